/*
 * Asks the agent's browser for screenshots and sends it input, reducing each answer to a plain
 * value.
 */
#include "TakeoverCalls.h"

#include "AppState.h"
#include "api/Endpoints.h"

namespace takeover {

void screenshot(AppState& state, const QString& sessionId, std::function<void(std::optional<Json>)> done) {
    state.api()->get(endpoints::browserScreenshot(sessionId), &state, [done](ApiResult<Json> result) {
        if (!done) return;
        // An answer that is not a map counts as none, so `done` never gets another JSON type.
        if (result.ok() && result.value().is_object()) return done(result.value());
        done(std::nullopt);
    });
}

void input(AppState& state, const QString& sessionId, const Json& input, std::function<void(bool)> done) {
    state.api()->post(endpoints::browserInput(sessionId), input, &state, [done](ApiResult<Json> result) {
        // A successful call is not enough: the body's "ok" is checked too.
        if (done) done(result.ok() && json::onlyTrue(result.value(), "ok"));
    });
}

} // namespace takeover
