#include "Watch.h"

Watch Watch::fromJson(const Json& map) {
    Watch watch;
    watch.id = json::optPlainText(map, "id");
    watch.target = json::optPlainText(map, "target").value_or(QString());
    watch.condition = json::optPlainText(map, "condition").value_or(QString());
    if (const Json* minutes = json::find(map, "cadence_minutes"); minutes && minutes->is_number())
        watch.cadenceMinutes = minutes->get<double>();
    watch.status = json::optPlainText(map, "status").value_or(QString());
    watch.lastValue = json::optPlainText(map, "last_value");
    watch.nextCheckAt = json::dateOrNone(map, "next_check_at");
    return watch;
}
