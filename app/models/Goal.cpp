/*
 * Reads a goal from either JSON form with one template. A missing title, cadence or status becomes
 * an empty text, while the id and the next check are stored just as their readers return them.
 */
#include "Goal.h"

#include "base/TextCaps.h"

namespace {

template <typename Map> Goal readGoal(const Map& map) {
    Goal goal;
    goal.id = json::optPlainText(map, "id");
    goal.title = caps::optPlainText(map, "title", caps::line).value_or(QString());
    goal.cadence = caps::optPlainText(map, "cadence", caps::line).value_or(QString());
    goal.status = json::optPlainText(map, "status").value_or(QString());
    goal.nextCheckAt = json::dateOrNone(map, "next_check_at");
    return goal;
}

} // namespace

Goal Goal::fromJson(const Json& map) {
    return readGoal(map);
}

Goal Goal::fromJson(const json::Node& map) {
    return readGoal(map);
}
