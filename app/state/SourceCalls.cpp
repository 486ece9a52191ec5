/*
 * Sends a source's password with one PUT and may then post a follow-up message to the
 * conversation.
 */
#include "SourceCalls.h"

#include "AppState.h"
#include "api/Endpoints.h"

namespace sources {

void savePassword(AppState& state, const QString& source, const QString& password, const QString& followUp,
                  KeltoApi::JsonCallback done) {
    Json body = Json::object();
    body["password"] = json::toStd(password);
    state.api()->put(endpoints::bankingSourcePassword(source), body, &state,
                     [&state, followUp, done = std::move(done)](ApiResult<Json> result) {
                         // Read before the result is moved into `done`; `live()` is asked
                         // afterwards, so a run started by `done` holds back the follow-up.
                         const bool saved = result.ok();
                         if (done) done(std::move(result));
                         if (saved && !state.live()) state.send(followUp);
                     });
}

} // namespace sources
