#pragma once

#include "api/ApiException.h"
#include "api/ApiResult.h"
#include "base/Json.h"
#include "base/JsonNode.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QNetworkReply;

// Reading answers of the service: charsets, details of failures, connection failures.
namespace httpbody {

// The body as text by the charset its content type names: UTF-8 (strict), Latin-1 or ASCII
// (strict). A JSON content type without a charset is UTF-8; an unknown charset, no charset on
// another type, or no content type gives Latin-1. None for malformed bytes.
std::optional<QString> decodeText(const QByteArray& body, const QByteArray& contentType);
// The same text as UTF-8 bytes (no copy when the body already is UTF-8).
std::optional<std::string> utf8Text(const QByteArray& body, const QByteArray& contentType);

// The detail of a failed answer: the text form of a non-null "detail" of a JSON map, else the
// whole body text. Malformed bytes are replaced here, so a failure always keeps its status.
QString detailOf(const QByteArray& body, const QByteArray& contentType);

// A 2xx body as JSON: null when the text is empty, a Format error when it is not JSON.
ApiResult<Json> jsonOf(const QByteArray& body, const QByteArray& contentType);
// jsonOf() read in place (json::readAnswer): `use` gets the answer's root, valid only while it
// runs, or the same failure.
void answerOf(const QByteArray& body, const QByteArray& contentType,
              const std::function<void(ApiResult<json::Answer>)>& use);

// The connection failed (no HTTP answer, or the answer broke off); none when the service answered.
std::optional<ApiException> transportFailure(QNetworkReply* reply);

} // namespace httpbody
