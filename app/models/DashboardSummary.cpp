#include "DashboardSummary.h"

#include "base/TextCaps.h"

#include <climits>

namespace {

int wholeAt(const Json& map, const char* key) {
    if (!map.contains(key) || !map[key].is_number()) return 0;
    // Counts past the range of int are clamped rather than converted out of range.
    return int(qBound(double(INT_MIN), map[key].get<double>(), double(INT_MAX)));
}

} // namespace

DashboardSummary DashboardSummary::fromJson(const Json& map) {
    DashboardSummary out;
    if (!map.is_object()) return out;
    out.category = caps::optPlainText(map, "category", caps::line).value_or(QString());
    out.categoryIsText = map.contains("category") && map["category"].is_string();
    out.title = caps::optPlainText(map, "title", caps::line).value_or(QString());
    out.icon = caps::optPlainText(map, "icon", caps::icon).value_or(QString());
    out.headline = caps::optPlainText(map, "headline", caps::paragraph).value_or(QString());
    out.emptyHint = caps::optPlainText(map, "empty_hint", caps::paragraph);
    if (const Json* top = json::find(map, "top");
        top && top->is_array() && !top->empty() && top->front().is_object())
        out.topText = caps::optPlainText(top->front(), "text", caps::paragraph).value_or(QString());
    out.hasData = map.contains("has_data") && map["has_data"] == Json(true);
    out.high = wholeAt(map, "high");
    out.actions = wholeAt(map, "actions");
    return out;
}
