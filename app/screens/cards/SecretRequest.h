#pragma once

#include "base/Json.h"

class AppState;
class QWidget;

namespace cards {

// The body of a "secret_request" card: asks for the password of a banking source's statements,
// stores it with the service for that source (never in the conversation) and then asks the agent
// to sync the source. Usable whatever the card's interactive flag says.
// Children: "secretHeading", "secretHint", "secretField" (its eye action "secretEye"),
// "secretSave", "secretSaved", "secretError", "secretNote".
QWidget* secretRequest(AppState& state, const Json& payload, QWidget* parent = nullptr);

} // namespace cards
