#pragma once

#include <functional>

class AppState;
class QObject;

// The ideas page's own call.
namespace ideas {

// Asks the service to compute the ideas anew, then reloads the state's ideas whatever it
// answered; `done` runs after the reload while `context` lives. The reload belongs to the state:
// it runs even when the page has closed meanwhile. No failure reaches the banner.
void refresh(AppState& state, QObject* context, std::function<void()> done);

} // namespace ideas
