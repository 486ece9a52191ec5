#pragma once

#include "base/Json.h"

#include <QString>
#include <functional>
#include <optional>

class AppState;

// Connecting and disconnecting the connectors of the catalogue, from the sidebar and the
// conversation's connect cards. Bound to the state, not to a view: a failure shows in the banner,
// and the catalogue reload that follows a change belongs to the state.
namespace connectors {

// The service's answer when it is a map (the catalogue is then reloaded), else none.
void connect(AppState& state, const QString& connectorId, const std::optional<QString>& token = std::nullopt,
             std::function<void(std::optional<Json>)> done = {});
// The sign-in address of the integration service, or none.
void startIntegration(AppState& state, const QString& slug,
                      std::function<void(std::optional<QString>)> done = {});
// Reloads the catalogue afterwards, whatever the outcome.
void disconnect(AppState& state, const QString& connectorId,
                const std::optional<QString>& accountId = std::nullopt, std::function<void()> done = {});

} // namespace connectors
