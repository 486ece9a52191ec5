/*
 * Reads one plan step from a map or a bare value.
 */
#include "TodoItem.h"

TodoItem TodoItem::fromJson(const Json& entry) {
    TodoItem item;
    if (!entry.is_object()) {
        item.text = json::valueText(entry);
        return item;
    }
    // "title" is used only when "content" yields no value.
    item.text =
        json::optValueText(entry, "content").value_or(json::optValueText(entry, "title").value_or(QString()));
    item.status = json::optValueText(entry, "status").value_or(QString());
    return item;
}
