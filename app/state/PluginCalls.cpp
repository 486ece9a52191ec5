/*
 * Lists, adds and removes MCP servers and connects or disconnects Zapier. The server calls are
 * bound to the caller's `context`. The Zapier calls are bound to the state instead, since the
 * reloads that follow a change must run even when the caller has gone; thenReload chains them and
 * answers last.
 */
#include "PluginCalls.h"

#include "AppState.h"
#include "CallAnswers.h"
#include "api/Endpoints.h"

#include <QPointer>

using namespace calls;

namespace plugins {

namespace {

// After a change of the automation account: the profile, then the connectors, then `done`.
KeltoApi::JsonCallback thenReload(AppState& state, QObject* context, std::function<void(Failure)> done) {
    // The QPointer turns null when the caller's object is deleted, which can happen during any of
    // the three requests, so it is tested right before each `done`. A null `context` means `done`
    // never runs.
    return [&state, context = QPointer<QObject>(context), done = std::move(done)](ApiResult<Json> result) {
        if (!result.ok()) {
            if (context && done) done(result.error());
            return;
        }
        // The loads are nested so that the connectors are asked for only after the profile's
        // callback.
        state.loadMe([&state, context, done] {
            state.loadConnectors([context, done] {
                if (context && done) done(std::nullopt);
            });
        });
    };
}

} // namespace

void loadServers(AppState& state, QObject* context, std::function<void(ApiResult<QList<McpServer>>)> done) {
    // Read off the window's thread, where the parser left it.
    state.api()->getRecord<QList<McpServer>>(
        endpoints::meMcp(), std::nullopt, context,
        firstOfMapsOnly<McpServer>([](const auto& map) { return McpServer::fromJson(keptValue(map)); },
                                   QStringLiteral("the answer is not a list")),
        std::move(done));
}

void addServer(AppState& state, const QString& name, const QString& url, const std::optional<QString>& token,
               QObject* context, std::function<void(Failure)> done) {
    Json body{{"name", json::toStd(name)}, {"url", json::toStd(url)}};
    // No token leaves the key out, while an empty one that is set is sent as an empty text.
    if (token) body["token"] = json::toStd(*token);
    state.api()->post(endpoints::meMcp(), body, context, failureOnly(std::move(done)));
}

void removeServer(AppState& state, const QString& serverId, QObject* context,
                  std::function<void(Failure)> done) {
    state.api()->del(endpoints::meMcpServer(serverId), context, failureOnly(std::move(done)));
}

void connectZapier(AppState& state, const QString& token, QObject* context,
                   std::function<void(Failure)> done) {
    state.api()->post(endpoints::meZapier(), Json{{"token", json::toStd(token)}}, &state,
                      thenReload(state, context, std::move(done)));
}

void disconnectZapier(AppState& state, QObject* context, std::function<void(Failure)> done) {
    state.api()->del(endpoints::meZapier(), &state, thenReload(state, context, std::move(done)));
}

} // namespace plugins
