#pragma once

#include <QString>
#include <functional>

class AppState;
class QWidget;

// Asks for the user's location when the account has none enabled: a modal dialog over the window
// of `context` that only a stored location closes (not Escape, a click outside or the window's
// close button). `done` runs once the dialog has gone, or at once when no location is needed.
// Children: "locationGate" (the dialog), "gateUseDevice", "gateUseDeviceMark", "gateUseDeviceRing",
// "gateCity", "gateError", "gateSaveCity".
void showLocationGate(QWidget* context, AppState& state, std::function<void()> done = {});
