/*
 * Sends the phone dialog's requests and, once the service took a verify or a remove, loads the
 * phone again before it answers. The state is the context of each request, so a dialog that closes
 * stops neither the reload nor `done`, which has to guard whatever it captured. sendCode changes
 * no number yet and hands back the answer without a reload.
 */
#include "PhoneCalls.h"

#include "AppState.h"
#include "api/Endpoints.h"

namespace phone {
namespace {

// Reloads the phone after a change the service took; a refused one reaches `done` alone.
auto thenReload(AppState& state, std::function<void(std::optional<ApiException>)> done) {
    return [&state, done = std::move(done)](ApiResult<Json> result) {
        if (!result.ok()) {
            if (done) done(result.error());
            return;
        }
        // This callback gets no result, so the empty failure reports the change itself and says
        // nothing about how the reload went.
        state.loadPhone(true, [done] {
            if (done) done(std::nullopt);
        });
    };
}

} // namespace

void sendCode(AppState& state, const QString& number, std::function<void(ApiResult<Json>)> done) {
    state.api()->post(endpoints::mePhone(), Json{{"phone", json::toStd(number)}}, &state,
                      [done](ApiResult<Json> result) {
                          if (!done) return;
                          // Only a successful answer is tested for its shape; a failure goes on to
                          // `done` as it came.
                          if (result.ok() && !result.value().is_object())
                              return done(ApiException::format(QStringLiteral("The answer is not a map.")));
                          done(std::move(result));
                      });
}

void verify(AppState& state, const QString& code, std::function<void(std::optional<ApiException>)> done) {
    state.api()->post(endpoints::mePhoneVerify(), Json{{"code", json::toStd(code)}}, &state,
                      thenReload(state, std::move(done)));
}

void remove(AppState& state, std::function<void(std::optional<ApiException>)> done) {
    state.api()->del(endpoints::mePhone(), &state, thenReload(state, std::move(done)));
}

} // namespace phone
