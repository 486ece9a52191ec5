#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class AppState;
class QObject;

// The ideas page's own call.
namespace ideas {

// Asks the service to compute the ideas anew, then reloads the state's ideas whatever it
// answered; `done` runs after the reload while `context` lives. The reload belongs to the state:
// it runs even when the page has closed meanwhile. No failure reaches the banner.
void refresh(AppState& state, QObject* context, std::function<void()> done);

// Bound to the state: a failure shows in the banner, and the idea leaves the state's list
// whatever the outcome.
// Gives the text to show: "Sent to the chat", "Task started — it runs in the background" or
// "Could not accept".
void accept(AppState& state, const QString& id, std::function<void(QString)> done = {});
void dismiss(AppState& state, const QString& id, std::function<void()> done = {});
// The state's ideas whose status is "new", with those of the last answer past what was read (it
// asked for new ones).
int newCount(const AppState& state);

// Ideas are a short list: the state reads the first `kept` ideas of an answer into records and
// only counts the rest.
constexpr int kept = 200;

} // namespace ideas
