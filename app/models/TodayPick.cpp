/*
 * Reads the day's picks, filling records up to a limit and counting the maps beyond it. One pair
 * of templates serves both JSON forms.
 */
#include "TodayPick.h"

#include "base/TextCaps.h"

namespace {

template <typename Map> TodayPick readPick(const Map& map) {
    TodayPick pick;
    pick.id = json::optPlainText(map, "id").value_or(QString());
    // Without this key the pick keeps a default contact.
    if (const auto contact = json::find(map, "contact")) pick.contact = Contact::fromJson(*contact);
    pick.why = caps::textOrNone(map, "why", caps::paragraph);
    pick.opener = caps::textOrNone(map, "opener", caps::paragraph).value_or(QString());
    return pick;
}

template <typename Map> TodayPicks readPicks(const Map& reply) {
    TodayPicks out;
    const auto list = json::find(reply, "picks");
    // A reply without a list gives no picks rather than an error.
    if (!list || !list->is_array()) return out;
    for (const auto& item : json::elements(*list)) {
        // Skipped before the limit is checked, so with 203 maps and one number, 200 are read and
        // `more` is 3.
        if (!item.is_object()) continue;
        if (out.picks.size() < TodayPicks::kept)
            out.picks.append(readPick(item));
        else
            ++out.more;
    }
    return out;
}

} // namespace

TodayPick TodayPick::fromJson(const Json& map) {
    return readPick(map);
}

TodayPick TodayPick::fromJson(const json::Node& map) {
    return readPick(map);
}

TodayPicks TodayPicks::read(const Json& reply) {
    return readPicks(reply);
}

TodayPicks TodayPicks::read(const json::Node& reply) {
    return readPicks(reply);
}
