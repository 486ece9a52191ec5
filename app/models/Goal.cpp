#include "Goal.h"

Goal Goal::fromJson(const Json& map) {
    Goal goal;
    goal.id = json::optPlainText(map, "id");
    goal.title = json::optPlainText(map, "title").value_or(QString());
    goal.cadence = json::optPlainText(map, "cadence").value_or(QString());
    goal.status = json::optPlainText(map, "status").value_or(QString());
    goal.nextCheckAt = json::dateOrNone(map, "next_check_at");
    return goal;
}
