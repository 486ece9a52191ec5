#include "TodayPick.h"

#include "base/TextCaps.h"

TodayPick TodayPick::fromJson(const Json& map) {
    TodayPick pick;
    pick.id = json::optPlainText(map, "id").value_or(QString());
    const Json* contact = json::find(map, "contact");
    pick.contact = Contact::fromJson(contact ? *contact : Json::object());
    pick.why = caps::textOrNone(map, "why", caps::paragraph);
    pick.opener = caps::textOrNone(map, "opener", caps::paragraph).value_or(QString());
    return pick;
}

namespace {

const Json& generic(const Json& map) {
    return map;
}
Json generic(const json::Node& map) {
    return map.toJson();
}

template <typename Map> TodayPicks readPicks(const Map& reply) {
    TodayPicks out;
    const auto list = json::find(reply, "picks");
    if (!list || !list->is_array()) return out;
    for (const auto& item : json::elements(*list)) {
        if (!item.is_object()) continue;
        if (out.picks.size() < TodayPicks::kept)
            out.picks.append(TodayPick::fromJson(generic(item)));
        else
            ++out.more;
    }
    return out;
}

} // namespace

TodayPicks TodayPicks::read(const Json& reply) {
    return readPicks(reply);
}

TodayPicks TodayPicks::read(const json::Node& reply) {
    return readPicks(reply);
}
