#include "Watch.h"

#include "base/TextCaps.h"

namespace {

// Reads a watch from either JSON form. Target, condition and status fall back to empty text, while
// the id, cadence, last value and next check stay unset, so callers can tell that they are
// missing.
template <typename Map> Watch readWatch(const Map& map) {
    Watch watch;
    watch.id = json::optPlainText(map, "id");
    watch.target = caps::optPlainText(map, "target", caps::line).value_or(QString());
    watch.condition = caps::optPlainText(map, "condition", caps::paragraph).value_or(QString());
    // A cadence sent as text, such as "60", is no number and leaves the field unset.
    if (const auto minutes = json::find(map, "cadence_minutes"); minutes && minutes->is_number())
        watch.cadenceMinutes = minutes->template get<double>();
    watch.status = json::optPlainText(map, "status").value_or(QString());
    watch.lastValue = caps::optPlainText(map, "last_value", caps::line);
    watch.nextCheckAt = json::dateOrNone(map, "next_check_at");
    return watch;
}

} // namespace

Watch Watch::fromJson(const Json& map) {
    return readWatch(map);
}

Watch Watch::fromJson(const json::Node& map) {
    return readWatch(map);
}
