#pragma once

#include "models/AuditEntry.h"
#include "models/Grant.h"

#include <QList>
#include <QString>
#include <functional>

class AppState;
class QObject;

// The activity screen's log and standing permissions. Answers go to `context` and are dropped
// once it is gone; no failure reaches the banner.
namespace activity {

// The last 200 tool calls in the service's order; a failure in any way gives an empty list.
void loadLog(AppState& state, QObject* context, std::function<void(QList<AuditEntry>)> done);
// The standing permissions in the service's order; a failure in any way gives an empty list.
void loadGrants(AppState& state, QObject* context, std::function<void(QList<Grant>)> done);
// Revoke one standing permission, or all; `done` runs whatever the outcome.
void revokeGrant(AppState& state, const QString& id, QObject* context, std::function<void()> done);
void revokeAllGrants(AppState& state, QObject* context, std::function<void()> done);

} // namespace activity
