#pragma once

#include "api/KeltoApi.h"

#include <QString>

class AppState;

// The call of a statement source's password request in the conversation.
namespace sources {

// Hands the service the password of a statement source. The answer is bound to the state, not to
// the view that asked: once the service holds the password and no run is live, `followUp` is sent
// (after `done`) so the agent syncs the source even when the view has gone meanwhile.
void savePassword(AppState& state, const QString& source, const QString& password, const QString& followUp,
                  KeltoApi::JsonCallback done);

} // namespace sources
