/*
 * Finds the changed item inside an event: the type is settled first because it is also the key
 * under which the item's map lies.
 */
#include "WorkItem.h"

WorkItem WorkItem::fromJson(const Json& data, const QString& type) {
    WorkItem work;
    const bool hasType = data.is_object() && data.contains("type");
    // A "type" key that is present but gives no text yields an empty type, not the event's name.
    work.type = hasType ? json::optValueText(data, "type").value_or(QString()) : type;
    work.action = json::optValueText(data, "action").value_or(QString());
    const Json* found = json::find(data, json::toStd(work.type));
    // Static, so the reference below stays valid when there is no item map; each lookup then falls
    // to its default, and an event of type "goal" gets the title "goal".
    static const Json empty = Json::object();
    const Json& item = found && found->is_object() ? *found : empty;
    work.title = json::optValueText(item, "title")
                     .value_or(json::optValueText(item, "text")
                                   .value_or(json::optValueText(item, "target").value_or(work.type)));
    work.at = json::optValueText(item, "at").value_or(QString());
    work.condition = json::optValueText(item, "condition");
    work.cadence = json::optValueText(item, "cadence");
    work.status = json::optValueText(item, "status").value_or(QString());
    return work;
}
