#pragma once

#include <functional>

class AppState;
class QWidget;
struct ConnectorInfo;

// Connects one outside app, from the view that asked (`context`): the warning for an app that
// has not approved us yet, then the integration service's sign-in in the browser with a watch of
// the connection, a pasted connection token, or the app's own authorization page and a dialog to
// come back to. Reports through dialogs and `AppState::notices`; shows no dialog once `context`
// is hidden or gone. Only http and https addresses are opened. `done` runs once the flow ends.
void connectFlow(QWidget* context, AppState& state, const ConnectorInfo& connector,
                 std::function<void()> done = {});
