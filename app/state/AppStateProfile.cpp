/*
 * Sends changes to the profile and the account, fetches help pages, and builds and sends problem
 * reports, giving each result to the caller's callback. Most account changes share one path: the
 * request succeeds, the whole profile is loaded again, and only then does the caller hear of it.
 * Those requests run on the state, so the reload happens even if the asking view has closed.
 * Requests that change nothing in the state are given the view as their context instead.
 */
#include "AppState.h"

#include "api/Endpoints.h"
#include "services/BrowserServices.h"

#include <QPointer>

// The profile and the account itself (name, picture, e-mail address, model keys, deletion), the
// help pages and the problem reports. Answered to the asking view, never to the banner.

namespace {

// After a change: the profile, then `done` while `context` lives; a failure skips the reload.
KeltoApi::JsonCallback thenProfile(AppState* state, QObject* context,
                                   std::function<void(AppState::Failure)> done) {
    // The QPointer turns null when the view is destroyed, so done, which may refer to that view,
    // is skipped from then on. It guards only the callback, not the reload.
    return [state, context = QPointer<QObject>(context), done = std::move(done)](ApiResult<Json> result) {
        if (!result.ok()) {
            if (context && done) done(result.error());
            return;
        }
        // loadMe reports no result, so done gets "no failure" even if the reload failed: the
        // change itself was accepted, and the old profile stays in place until a later load.
        state->loadMe([context, done] {
            if (context && done) done(std::nullopt);
        });
    };
}

} // namespace

void AppState::saveProfile(const QString& displayName, const QString& username, QObject* context,
                           std::function<void(Failure)> done) {
    // The answer's own content is not used; the new names reach the state through the reload in
    // thenProfile.
    m_api->patch(endpoints::meProfile(),
                 Json{{"display_name", json::toStd(displayName)}, {"username", json::toStd(username)}}, this,
                 thenProfile(this, context, std::move(done)));
}

void AppState::uploadAvatar(const QString& fileName, const QByteArray& bytes, const QString& contentType,
                            QObject* context, std::function<void(Failure)> done) {
    m_api->uploadTo(endpoints::meAvatar(), fileName, bytes, contentType, this,
                    thenProfile(this, context, std::move(done)));
}

void AppState::removeAvatar(QObject* context, std::function<void(Failure)> done) {
    m_api->del(endpoints::meAvatar(), this, thenProfile(this, context, std::move(done)));
}

void AppState::pickImage(QObject* context, std::function<void(QString)> done) {
    m_services->openImage(context, std::move(done));
}

void AppState::requestEmailChange(const QString& email, QObject* context,
                                  std::function<void(ApiResult<std::optional<QString>>)> done) {
    m_api->post(endpoints::meEmailChange(), Json{{"email", json::toStd(email)}}, context,
                [done = std::move(done)](ApiResult<Json> result) {
                    if (!done) return;
                    if (!result.ok()) return done(result.error());
                    const Json& answer = result.value();
                    // An answer without the field, or one that is no object, is still a success
                    // and passes on an empty value; only a failed request yields an error.
                    done(answer.is_object() ? json::optAnyText(answer, "dev_code") : std::nullopt);
                });
}

void AppState::verifyEmailChange(const QString& email, const QString& code, QObject* context,
                                 std::function<void(Failure)> done) {
    // Unlike the request for the change, this step can alter the profile, so it runs on the state
    // and ends in a reload.
    m_api->post(endpoints::meEmailVerify(), Json{{"email", json::toStd(email)}, {"code", json::toStd(code)}},
                this, thenProfile(this, context, std::move(done)));
}

void AppState::addModelKey(const QString& provider, const QString& key, QObject* context,
                           std::function<void(Failure)> done) {
    m_api->post(endpoints::meKeys(), Json{{"provider", json::toStd(provider)}, {"key", json::toStd(key)}},
                this, thenProfile(this, context, std::move(done)));
}

void AppState::removeModelKey(const QString& provider, QObject* context, std::function<void(Failure)> done) {
    m_api->del(endpoints::meKey(provider), this, thenProfile(this, context, std::move(done)));
}

void AppState::deleteAccount(QObject* context, std::function<void(Failure)> done) {
    m_api->del(endpoints::me(), this,
               [this, context = QPointer<QObject>(context), done = std::move(done)](ApiResult<Json> result) {
                   // A refused deletion leaves the user signed in and reports the error.
                   if (!result.ok()) {
                       if (context && done) done(result.error());
                       return;
                   }
                   // Logout starts only once the service has confirmed the deletion, and done
                   // waits for it to finish. It runs even if the view has gone.
                   logout(true, [context, done] {
                       if (context && done) done(std::nullopt);
                   });
               });
}

void AppState::loadHelpPage(const QString& slug, QObject* context,
                            std::function<void(ApiResult<HelpPage>)> done) {
    m_api->get(endpoints::help(slug), context, [done = std::move(done)](ApiResult<Json> result) {
        if (!done) return;
        if (!result.ok()) return done(result.error());
        std::optional<HelpPage> page = HelpPage::read(result.value());
        // A successful answer that cannot be read as a page is turned into an error, so the caller
        // gets either a usable page or a failure.
        if (!page) return done(ApiException::format(QStringLiteral("The help page has no text.")));
        done(std::move(*page));
    });
}

// Only builds the body and sends nothing, so a caller can hold the exact content before passing it
// to sendReport. An open thread gives "thread " plus its id as the page, otherwise "new chat".
Json AppState::reportBody(const QString& category, const QString& text,
                          const std::optional<QSize>& window) const {
    Json body{{"category", json::toStd(category)},
              {"text", json::toStd(text.trimmed())},
              {"page", json::toStd(m_currentThread ? QStringLiteral("thread ") + m_currentThread->id
                                                   : QStringLiteral("new chat"))}};
    // The window size doubles as the switch for diagnostics: with 1280 by 720 the screen entry
    // reads "1280x720", and without a size no details are added.
    if (window) {
        body["diagnostics"] =
            Json{{"api", json::toStd(m_api->baseUrl())},
                 {"screen", json::toStd(QString::number(window->width()) + QLatin1Char('x') +
                                        QString::number(window->height()))},
                 {"mind", json::toStd(m_mind)},
                 {"appearance", json::toStd(appearance())}};
    } else {
        // The key stays present as an empty object, so the body has the same top-level keys in
        // both cases.
        body["diagnostics"] = Json::object();
    }
    return body;
}

void AppState::sendReport(const Json& body, QObject* context, std::function<void(Failure)> done) {
    // The body goes out as given. Nothing in the state changes, so no reload follows, and an empty
    // failure value means success.
    m_api->post(endpoints::feedback(), body, context, [done = std::move(done)](ApiResult<Json> result) {
        if (!done) return;
        if (result.ok()) return done(std::nullopt);
        done(result.error());
    });
}
