/*
 * Turns the raw bytes of an answer into text, JSON or a failure. charsetOf() picks the charset,
 * and the readers build on it: decodeText() and utf8Text() give text, while jsonOf() and
 * answerOf() share jsonText(), which avoids copying a body that is UTF-8 already. detailOf() is
 * the lenient reader for failed answers. transportFailure() is asked first, since a body is only
 * worth reading when the connection held.
 */
#include "api/HttpBody.h"

#include "api/ApiResult.h"
#include "api/Utf8Validator.h"

#include <QNetworkReply>

namespace {

enum class Charset { Utf8, Latin1, Ascii };

// The first charset parameter decides and ends the search. For `text/plain; Charset="UTF-8"` the
// key is lowered to "charset", the quotes are stripped, and "utf-8" gives Utf8.
Charset charsetOf(const QByteArray& contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray mime = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset") continue;
        QByteArray name = param.mid(eq + 1).trimmed().toLower();
        if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
            name = name.mid(1, name.size() - 2);
        if (name == "utf-8" || name == "utf8") return Charset::Utf8;
        if (name == "us-ascii" || name == "ascii" || name == "iso646-us" || name == "ansi_x3.4-1968" ||
            name == "cp367" || name == "ibm367" || name == "csascii" || name == "iso-ir-6" || name == "us")
            return Charset::Ascii;
        return Charset::Latin1;
    }
    if (mime == "application/json" || mime.endsWith("+json")) return Charset::Utf8;
    return Charset::Latin1;
}

bool isAscii(const QByteArray& bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) > 0x7F) return false;
    return true;
}

} // namespace

namespace httpbody {

std::optional<QString> decodeText(const QByteArray& body, const QByteArray& contentType) {
    switch (charsetOf(contentType)) {
    case Charset::Utf8:
        if (!Utf8Validator::isValid(body)) return std::nullopt;
        return QString::fromUtf8(body);
    case Charset::Ascii:
        if (!isAscii(body)) return std::nullopt;
        return QString::fromLatin1(body);
    case Charset::Latin1:
        return QString::fromLatin1(body);
    }
    return std::nullopt;
}

std::optional<std::string> utf8Text(const QByteArray& body, const QByteArray& contentType) {
    if (charsetOf(contentType) == Charset::Utf8) {
        if (!Utf8Validator::isValid(body)) return std::nullopt;
        return body.toStdString();
    }
    const std::optional<QString> text = decodeText(body, contentType);
    if (!text) return std::nullopt;
    return text->toStdString();
}

QString detailOf(const QByteArray& body, const QByteArray& contentType) {
    QString text = decodeText(body, contentType).value_or(QString());
    // A null text marks malformed bytes; fromUtf8 puts replacement characters in their place
    // instead of failing.
    if (text.isNull()) text = QString::fromUtf8(body);
    const Json parsed = json::tryParse(text.toStdString());
    if (parsed.is_object()) {
        const auto it = parsed.find("detail");
        if (it != parsed.end() && !it->is_null()) return json::anyText(*it);
    }
    return text;
}

namespace {

ApiException malformedText() {
    return ApiException::format(QStringLiteral("The answer is not valid text in its charset"));
}

ApiException notJson() {
    return ApiException::format(QStringLiteral("The answer is not JSON"));
}

// The body as UTF-8 text, read where it stands when it already is (an answer can hold megabytes),
// else converted into `converted`; none for malformed bytes. `roomAfter` says whether the reader
// may look ahead past its end: a body gathered to its declared length keeps room after it.
std::optional<std::string_view> jsonText(const QByteArray& body, const QByteArray& contentType,
                                         std::string& converted, bool& roomAfter) {
    roomAfter = false;
    if (charsetOf(contentType) == Charset::Utf8) {
        if (!Utf8Validator::isValid(body)) return std::nullopt;
        // Looking ahead reads past the text, so it is allowed only when the allocation extends at
        // least kReadAhead bytes beyond the last byte.
        roomAfter = body.capacity() - body.size() >= qsizetype(json::kReadAhead);
        // The view borrows the bytes of `body`, which must stay unchanged while it is read.
        return std::string_view(body.constData(), size_t(body.size()));
    }
    std::optional<std::string> decoded = utf8Text(body, contentType);
    if (!decoded) return std::nullopt;
    converted = std::move(*decoded);
    return std::string_view(converted);
}

} // namespace

ApiResult<Json> jsonOf(const QByteArray& body, const QByteArray& contentType) {
    std::string converted;
    bool roomAfter = false;
    const std::optional<std::string_view> text = jsonText(body, contentType, converted, roomAfter);
    if (!text) return malformedText();
    // An empty success, such as a 204, is an answer and not a parse error.
    if (text->empty()) return Json(nullptr);
    Json value = roomAfter ? json::tryParseInPlace(*text) : json::tryParse(*text);
    if (value.is_discarded()) return notJson();
    return value;
}

void answerOf(const QByteArray& body, const QByteArray& contentType,
              const std::function<void(ApiResult<json::Answer>)>& use) {
    std::string converted;
    bool roomAfter = false;
    const std::optional<std::string_view> text = jsonText(body, contentType, converted, roomAfter);
    if (!text) return use(malformedText());
    if (text->empty()) {
        // A local value stands behind this root, so it is gone once `use` returns.
        const Json null(nullptr);
        return use(json::Answer(null));
    }
    if (!json::readAnswer(*text, roomAfter, [&use](const json::Answer& root) { use(root); })) use(notJson());
}

std::optional<ApiException> transportFailure(QNetworkReply* reply) {
    const QNetworkReply::NetworkError error = reply->error();
    // A status is present as soon as the head arrived. A 404 is reported by Qt as
    // ContentNotFoundError, outside the range below, so it counts as answered;
    // RemoteHostClosedError after a 200 head counts as a failed connection.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // Qt also reports most failed statuses as errors (400 as a protocol error, 407 as a proxy
    // one); those are read as their status. Connection errors and a broken protocol after the
    // head mean the answer is unusable.
    const bool transport = (error > QNetworkReply::NoError && error < QNetworkReply::UnknownNetworkError) ||
                           error == QNetworkReply::UnknownNetworkError ||
                           error == QNetworkReply::ProtocolFailure;
    if (answered && !transport) return std::nullopt;
    // With no answer and no error the code becomes UnknownNetworkError, so a Network failure does
    // not carry NoError.
    return ApiException::network(error == QNetworkReply::NoError ? QNetworkReply::UnknownNetworkError : error,
                                 reply->errorString());
}

} // namespace httpbody
