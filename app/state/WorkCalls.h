#pragma once

#include "models/WorkLists.h"

#include "base/Json.h"

#include <QString>
#include <functional>
#include <optional>

class AppState;
class QObject;

// The work screen's own lists and the changes made from it. Answers go to `context` and are
// dropped once it is gone; nothing of the state changes and no failure reaches the banner.
namespace work {

// The most items of each list the screen keeps: far past any real list, so that a broken or hostile
// answer costs the window no more than this many rows.
constexpr qsizetype keptItems = 10000;

// The four lists, asked for one after the other: every task and goal and watch whatever its
// status, and the active reminders, each its first keptItems items with the maps past them counted
// in WorkLists::notKept. A list whose load fails in any way is empty.
void loadLists(AppState& state, QObject* context, std::function<void(WorkLists)> done);
// Sets the status of an item of "tasks", "goals" or "watches"; true when the service took it.
void setStatus(AppState& state, const QString& kind, const QString& id, const QString& status,
               QObject* context, std::function<void(bool)> done);
// Runs a failed task again; true when the service took it.
void retryTask(AppState& state, const QString& id, QObject* context, std::function<void(bool)> done);
// Deletes a reminder; true when the service took it.
void cancelReminder(AppState& state, const QString& id, QObject* context, std::function<void(bool)> done);

// Bound to the state, not to a view: a failure shows in the banner, and the reload that follows
// belongs to the state. Each reloads the state's work lists afterwards and gives the answer when
// it is a map.
void snoozeReminder(AppState& state, const QString& id, int minutes,
                    std::function<void(std::optional<Json>)> done = {});
void ackReminder(AppState& state, const QString& id, std::function<void(std::optional<Json>)> done = {});
void setReminderChase(AppState& state, const QString& id, const QString& level,
                      std::function<void(std::optional<Json>)> done = {});
// Marks every notification read, then reloads the state's notifications (also after a failure).
void markAllRead(AppState& state, std::function<void()> done = {});

} // namespace work
