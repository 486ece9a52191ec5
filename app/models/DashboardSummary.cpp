/*
 * Reads one entry of the dashboard list from either JSON form through a shared template. A value
 * that is not a map gives the default summary. Texts are cut by the role they play, and the two
 * counts are forced into the range of int.
 */
#include "DashboardSummary.h"

#include "base/TextCaps.h"

#include <climits>

namespace {

template <typename Map> int wholeAt(const Map& map, std::string_view key) {
    const auto value = json::find(map, key);
    if (!value || !value->is_number()) return 0;
    // Counts past the range of int are clamped rather than converted out of range.
    return int(qBound(double(INT_MIN), value->template get<double>(), double(INT_MAX)));
}

template <typename Map> DashboardSummary readSummary(const Map& map) {
    DashboardSummary out;
    if (!map.is_object()) return out;
    out.category = caps::optPlainText(map, "category", caps::line).value_or(QString());
    const auto category = json::find(map, "category");
    // The kind of the JSON value is noted separately, because it can't be told from the QString in
    // `category`.
    out.categoryIsText = category && category->is_string();
    out.title = caps::optPlainText(map, "title", caps::line).value_or(QString());
    out.icon = caps::optPlainText(map, "icon", caps::icon).value_or(QString());
    out.headline = caps::optPlainText(map, "headline", caps::paragraph).value_or(QString());
    out.emptyHint = caps::optPlainText(map, "empty_hint", caps::paragraph);
    if (const auto top = json::find(map, "top"); top && top->is_array()) {
        // The const reference also keeps a list returned by value alive while the iterator is in
        // use.
        const auto& items = json::elements(*top);
        // Only the first item is looked at: [5, {"text": "x"}] leaves `topText` unset, while [{}]
        // sets it to an empty text.
        if (auto first = items.begin(); first != items.end() && (*first).is_object())
            out.topText = caps::optPlainText(*first, "text", caps::paragraph).value_or(QString());
    }
    out.hasData = json::onlyTrue(map, "has_data");
    out.high = wholeAt(map, "high");
    out.actions = wholeAt(map, "actions");
    return out;
}

} // namespace

DashboardSummary DashboardSummary::fromJson(const Json& map) {
    return readSummary(map);
}

DashboardSummary DashboardSummary::fromJson(const json::Node& map) {
    return readSummary(map);
}
