#pragma once

#include "api/ApiResult.h"
#include "models/McpServer.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class AppState;
class QObject;

// The plugins section's calls: the user's tool servers and the automation account. Answers go to
// `context` and are dropped once it is gone; no failure reaches the banner.
namespace plugins {

using Failure = std::optional<ApiException>;

// The user's tool servers in the service's order; an answer that is not a list of maps fails.
void loadServers(AppState& state, QObject* context, std::function<void(ApiResult<QList<McpServer>>)> done);
// Adds a server; "token" is sent only when one is given.
void addServer(AppState& state, const QString& name, const QString& url, const std::optional<QString>& token,
               QObject* context, std::function<void(Failure)> done);
void removeServer(AppState& state, const QString& serverId, QObject* context,
                  std::function<void(Failure)> done);
// Connects or disconnects the automation account, then reloads the profile and then the
// connectors; a failure skips the reloads. The reloads belong to the state and end even when
// `context` is gone; `done` follows them.
void connectZapier(AppState& state, const QString& token, QObject* context,
                   std::function<void(Failure)> done);
void disconnectZapier(AppState& state, QObject* context, std::function<void(Failure)> done);

} // namespace plugins
