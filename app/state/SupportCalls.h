#pragma once

#include "api/ApiResult.h"
#include "base/Json.h"
#include "models/HelpPage.h"

#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class AppState;
class QObject;

// The help pages and the problem reports. Answers go to `context` and are dropped once it is gone;
// no failure reaches the banner.
namespace support {

using Failure = std::optional<ApiException>;

// A help page; an answer without a Markdown text fails.
void loadHelpPage(AppState& state, const QString& slug, QObject* context,
                  std::function<void(ApiResult<HelpPage>)> done);
// The problem report's body: the category, the text trimmed, the open page and, with a window
// size, the diagnostics (else an empty map). It never holds a token, nor the user name or password
// of the service address.
Json reportBody(const AppState& state, const QString& category, const QString& text,
                const std::optional<QSize>& window);
void sendReport(AppState& state, const Json& body, QObject* context, std::function<void(Failure)> done);

} // namespace support
