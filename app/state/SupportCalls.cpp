/*
 * Fetches help pages and files problem reports through the state's client. A report takes two
 * steps: reportBody builds the JSON from the state without sending anything, and sendReport posts
 * the body it is given unchanged.
 */
#include "SupportCalls.h"

#include "AppState.h"
#include "CallAnswers.h"
#include "api/Endpoints.h"

#include <QUrl>

using namespace calls;

namespace support {

void loadHelpPage(AppState& state, const QString& slug, QObject* context,
                  std::function<void(ApiResult<HelpPage>)> done) {
    state.api()->get(endpoints::help(slug), context, [done = std::move(done)](ApiResult<Json> result) {
        if (!done) return;
        if (!result.ok()) return done(result.error());
        std::optional<HelpPage> page = HelpPage::read(result.value());
        // A successful call can still bring no readable page. It becomes a format error here, so
        // `done` has one failure path for both cases.
        if (!page) return done(ApiException::format(QStringLiteral("The help page has no text.")));
        done(std::move(*page));
    });
}

Json reportBody(const AppState& state, const QString& category, const QString& text,
                const std::optional<QSize>& window) {
    const std::optional<Thread>& thread = state.currentThread();
    // With thread 42 open the page reads "thread 42", without an open thread "new chat".
    Json body{
        {"category", json::toStd(category)},
        {"text", json::toStd(text.trimmed())},
        {"page", json::toStd(thread ? QStringLiteral("thread ") + thread->id : QStringLiteral("new chat"))}};
    // A window 1280 wide and 800 high gives the screen value "1280x800".
    if (window) {
        body["diagnostics"] =
            // The address without a user name or password it may carry.
            Json{{"api", json::toStd(QUrl(state.api()->baseUrl()).adjusted(QUrl::RemoveUserInfo).toString())},
                 {"screen", json::toStd(QString::number(window->width()) + QLatin1Char('x') +
                                        QString::number(window->height()))},
                 {"mind", json::toStd(state.mind())},
                 {"appearance", json::toStd(state.appearance())}};
    } else {
        body["diagnostics"] = Json::object();
    }
    return body;
}

void sendReport(AppState& state, const Json& body, QObject* context, std::function<void(Failure)> done) {
    state.api()->post(endpoints::feedback(), body, context, failureOnly(std::move(done)));
}

} // namespace support
