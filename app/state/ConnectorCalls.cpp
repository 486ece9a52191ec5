/*
 * Changes connectors on behalf of the state and then reloads its catalogue, so that views reading
 * the state see the result. Replies pass through state.guarded, which hands the callbacks here an
 * optional answer. connect reloads only after a map answer, disconnect after any, and
 * startIntegration only fetches an address without a reload.
 */
#include "ConnectorCalls.h"

#include "AppState.h"
#include "api/Endpoints.h"

namespace connectors {
namespace {

// The connectors of the integration service carry this prefix before their slug.
const QString composioPrefix = QStringLiteral("composio:");

} // namespace

void connect(AppState& state, const QString& connectorId, const std::optional<QString>& token,
             std::function<void(std::optional<Json>)> done) {
    const QString path = endpoints::connectorConnect(connectorId);
    auto then = state.guarded<Json>([&state, done](std::optional<Json> answer) {
        if (!answer || !answer->is_object()) {
            if (done) done(std::nullopt);
            return;
        }
        // `done` runs from the reload's callback and not straight from the answer, so the caller
        // is told only after the reload has come back.
        state.loadConnectors([done, answer] {
            if (done) done(answer);
        });
    });
    // With a token the post carries a body, without one the overload that takes no body is used.
    // `then` is moved in both calls, which works because the return lets only one of them run.
    if (token) return state.api()->post(path, Json{{"token", json::toStd(*token)}}, &state, std::move(then));
    state.api()->post(path, &state, std::move(then));
}

void startIntegration(AppState& state, const QString& slug,
                      std::function<void(std::optional<QString>)> done) {
    state.api()->post(endpoints::integrationConnect(slug), &state,
                      state.guarded<Json>([done](std::optional<Json> answer) {
                          std::optional<QString> url;
                          if (answer) {
                              const Json* value = json::find(*answer, "redirect_url");
                              // A failed call, a missing address and one that is not a text all
                              // leave url unset, so the caller sees a single kind of "none".
                              if (value && value->is_string()) url = json::anyText(*value);
                          }
                          if (done) done(url);
                      }));
}

void disconnect(AppState& state, const QString& connectorId, const std::optional<QString>& accountId,
                std::function<void()> done) {
    QString path;
    // The prefix decides the address and is cut off first: the prefix followed by "mail" asks for
    // the integration "mail". accountId counts only in this branch and is ignored for other
    // connectors.
    if (connectorId.startsWith(composioPrefix)) {
        path = endpoints::integration(connectorId.mid(composioPrefix.size()));
        if (accountId) {
            path += QLatin1Char('?') +
                    QString::fromLatin1(KeltoApi::encodeQuery({{QStringLiteral("account_id"), *accountId}}));
        }
    } else {
        path = endpoints::connector(connectorId);
    }
    state.api()->del(path, &state, state.guarded<Json>([&state, done](std::optional<Json>) {
        state.loadConnectors(done);
    }));
}

} // namespace connectors
