/*
 * Sends the profile and account changes to the service and reports each outcome to the caller.
 * Changes to the name, picture, address and model keys are bound to the state and hand their
 * answer to thenProfile, which reloads the profile before `done`. The request for an e-mail code
 * is bound to `context` instead, as it has nothing to reload. Deleting the account ends in a
 * sign-out in place of the reload.
 */
#include "ProfileCalls.h"

#include "AppState.h"
#include "api/Endpoints.h"
#include "services/BrowserServices.h"

#include <QPointer>

namespace profile {

namespace {

// After a change: the profile, then `done` while `context` lives; a failure skips the reload.
KeltoApi::JsonCallback thenProfile(AppState& state, QObject* context, std::function<void(Failure)> done) {
    // The state is held by reference and must outlive the request, which is why callers pass
    // `&state` as the receiver. The QPointer turns null when `context` is destroyed, so `done` is
    // skipped then while the reload still starts.
    return [&state, context = QPointer<QObject>(context), done = std::move(done)](ApiResult<Json> result) {
        if (!result.ok()) {
            if (context && done) done(result.error());
            return;
        }
        // The callback carries no result, so `done` reports the change itself as successful and
        // says nothing about how the reload went.
        state.loadMe([context, done] {
            if (context && done) done(std::nullopt);
        });
    };
}

} // namespace

void save(AppState& state, const QString& displayName, const QString& username, QObject* context,
          std::function<void(Failure)> done) {
    state.api()->patch(endpoints::meProfile(),
                       Json{{"display_name", json::toStd(displayName)}, {"username", json::toStd(username)}},
                       &state, thenProfile(state, context, std::move(done)));
}

void uploadAvatar(AppState& state, const QString& fileName, const QByteArray& bytes,
                  const QString& contentType, QObject* context, std::function<void(Failure)> done) {
    state.api()->uploadTo(endpoints::meAvatar(), fileName, bytes, contentType, &state,
                          thenProfile(state, context, std::move(done)));
}

void removeAvatar(AppState& state, QObject* context, std::function<void(Failure)> done) {
    state.api()->del(endpoints::meAvatar(), &state, thenProfile(state, context, std::move(done)));
}

void pickImage(AppState& state, QObject* context, std::function<void(QString)> done) {
    state.services()->openImage(context, std::move(done));
}

void requestEmailChange(AppState& state, const QString& email, QObject* context,
                        std::function<void(ApiResult<std::optional<QString>>)> done) {
    state.api()->post(endpoints::meEmailChange(), Json{{"email", json::toStd(email)}}, context,
                      [done = std::move(done)](ApiResult<Json> result) {
                          if (!done) return;
                          if (!result.ok()) return done(result.error());
                          const Json& answer = result.value();
                          // A success without a "dev_code", or one that is not a map, still counts
                          // as a success: `done` then gets an empty optional, not an error.
                          done(answer.is_object() ? json::optAnyText(answer, "dev_code") : std::nullopt);
                      });
}

// The address is sent again together with the code. The request is bound to the state, unlike
// requestEmailChange, because a confirmed address changes the profile that has to be reloaded.
void verifyEmailChange(AppState& state, const QString& email, const QString& code, QObject* context,
                       std::function<void(Failure)> done) {
    state.api()->post(endpoints::meEmailVerify(),
                      Json{{"email", json::toStd(email)}, {"code", json::toStd(code)}}, &state,
                      thenProfile(state, context, std::move(done)));
}

void addModelKey(AppState& state, const QString& provider, const QString& key, QObject* context,
                 std::function<void(Failure)> done) {
    state.api()->post(endpoints::meKeys(),
                      Json{{"provider", json::toStd(provider)}, {"key", json::toStd(key)}}, &state,
                      thenProfile(state, context, std::move(done)));
}

void removeModelKey(AppState& state, const QString& provider, QObject* context,
                    std::function<void(Failure)> done) {
    state.api()->del(endpoints::meKey(provider), &state, thenProfile(state, context, std::move(done)));
}

void deleteAccount(AppState& state, QObject* context, std::function<void(Failure)> done) {
    state.api()->del(
        endpoints::me(), &state,
        [&state, context = QPointer<QObject>(context), done = std::move(done)](ApiResult<Json> result) {
            if (!result.ok()) {
                if (context && done) done(result.error());
                return;
            }
            // Runs even when `context` is gone, so closing the dialog during the request cannot
            // leave the client signed in to a deleted account.
            state.logout(true, [context, done] {
                if (context && done) done(std::nullopt);
            });
        });
}

} // namespace profile
