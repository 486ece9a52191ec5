/*
 * Fetches and changes the account's tool servers, its automation account and the agent's memory
 * over the HTTP API, and reports back through the caller's callback. These methods store none of
 * the fetched lists or texts in AppState, so each load asks the service again. Writes answer with
 * a Failure, where an empty value means success. The two Zapier changes differ from the rest: they
 * are issued with AppState as context and reload the profile and the connectors before they report
 * success.
 */
#include "AppState.h"

#include "api/Endpoints.h"

#include <QPointer>

// Data the settings sections keep for themselves: the user's tool servers, the automation
// account and the agent's memory. Answered to the sections, never to the banner.

namespace {

const char* const notesFile = "AGENTS.md";

// Adapts a callback that only wants an error to the API's Json callback. The reply body is
// dropped, and an empty `done` is accepted.
std::function<void(ApiResult<Json>)> failureOnly(std::function<void(AppState::Failure)> done) {
    return [done = std::move(done)](ApiResult<Json> result) {
        if (!done) return;
        if (result.ok()) return done(std::nullopt);
        done(result.error());
    };
}

} // namespace

void AppState::loadMcpServers(QObject* context, std::function<void(std::optional<QList<McpServer>>)> done) {
    m_api->get(endpoints::meMcp(), context, [done = std::move(done)](ApiResult<Json> result) {
        if (!done) return;
        // A failed request and a body that is not a list both give nullopt, so the caller can tell
        // a failed load from an empty list, but not why it failed.
        if (!result.ok() || !result.value().is_array()) return done(std::nullopt);
        QList<McpServer> servers;
        for (const Json& item : result.value()) {
            // One entry that is not an object fails the whole load, whereas loadMemoryFacts skips
            // such entries.
            if (!item.is_object()) return done(std::nullopt);
            servers.append(McpServer::fromJson(item));
        }
        done(servers);
    });
}

void AppState::addMcpServer(const QString& name, const QString& url, const std::optional<QString>& token,
                            QObject* context, std::function<void(Failure)> done) {
    Json body{{"name", json::toStd(name)}, {"url", json::toStd(url)}};
    // Without a token the key is left out of the body altogether.
    if (token) body["token"] = json::toStd(*token);
    m_api->post(endpoints::meMcp(), body, context, failureOnly(std::move(done)));
}

void AppState::removeMcpServer(const QString& serverId, QObject* context, std::function<void(Failure)> done) {
    m_api->del(endpoints::meMcpServer(serverId), context, failureOnly(std::move(done)));
}

namespace {

// After a change of the automation account: the profile, then the connectors, then `done`.
KeltoApi::JsonCallback thenReload(AppState* state, QObject* context,
                                  std::function<void(AppState::Failure)> done) {
    // The section may be destroyed while the requests run, so it is held weakly: the reloads go on
    // without it and only the call to `done` is dropped.
    return [state, context = QPointer<QObject>(context), done = std::move(done)](ApiResult<Json> result) {
        if (!result.ok()) {
            if (context && done) done(result.error());
            return;
        }
        // Chained, so `done` runs after both reloads have called back. Neither passes on a result;
        // success here means that the change itself was accepted.
        state->loadMe([state, context, done] {
            state->loadConnectors([context, done] {
                if (context && done) done(std::nullopt);
            });
        });
    };
}

} // namespace

void AppState::connectZapier(const QString& token, QObject* context, std::function<void(Failure)> done) {
    m_api->post(endpoints::meZapier(), Json{{"token", json::toStd(token)}}, this,
                thenReload(this, context, std::move(done)));
}

void AppState::disconnectZapier(QObject* context, std::function<void(Failure)> done) {
    m_api->del(endpoints::meZapier(), this, thenReload(this, context, std::move(done)));
}

void AppState::loadMemoryNotes(QObject* context, std::function<void(ApiResult<QString>)> done) {
    m_api->get(endpoints::memoryFile(QString::fromLatin1(notesFile)), context,
               [done = std::move(done)](ApiResult<Json> result) {
                   if (!done) return;
                   if (!result.ok()) {
                       // A missing notes file reads as blank notes. Any other failure is passed
                       // on.
                       if (result.error().isHttp() && result.error().status() == 404) return done(QString());
                       return done(result.error());
                   }
                   if (!result.value().is_object())
                       return done(ApiException::format(QStringLiteral("The notes file could not be read.")));
                   done(json::optAnyText(result.value(), "content").value_or(QString()));
               });
}

void AppState::saveMemoryNotes(const QString& text, QObject* context, std::function<void(Failure)> done) {
    m_api->put(endpoints::memoryFile(QString::fromLatin1(notesFile)), Json{{"content", json::toStd(text)}},
               context, failureOnly(std::move(done)));
}

void AppState::loadMemoryFacts(QObject* context, std::function<void(ApiResult<QList<MemoryFact>>)> done) {
    m_api->get(endpoints::memories(), context, [done = std::move(done)](ApiResult<Json> result) {
        if (!done) return;
        if (!result.ok()) return done(result.error());
        QList<MemoryFact> facts;
        // A body that is not a list gives an empty list, not an error.
        if (result.value().is_array())
            for (const Json& item : result.value())
                if (item.is_object()) facts.append(MemoryFact::fromJson(item));
        done(facts);
    });
}

void AppState::addMemoryFact(const QString& text, QObject* context, std::function<void(Failure)> done) {
    m_api->post(endpoints::memories(), Json{{"text", json::toStd(text)}}, context,
                failureOnly(std::move(done)));
}

void AppState::forgetMemoryFact(const QString& factId, QObject* context, std::function<void(Failure)> done) {
    m_api->del(endpoints::memory(factId), context, failureOnly(std::move(done)));
}
