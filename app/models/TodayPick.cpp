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

QList<TodayPick> TodayPick::listOf(const Json& reply) {
    QList<TodayPick> picks;
    const Json* list = json::find(reply, "picks");
    if (!list || !list->is_array()) return picks;
    for (const Json& item : *list)
        if (item.is_object()) picks.append(fromJson(item));
    return picks;
}
