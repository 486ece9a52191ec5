#include "AppNotification.h"

#include "base/TextCaps.h"

#include "base/Clock.h"

AppNotification AppNotification::fromJson(const Json& map) {
    AppNotification n;
    n.id = json::requiredText(map, "id");
    n.kind = json::requiredText(map, "kind");
    n.title = caps::requiredText(map, "title", caps::line);
    n.body = caps::optText(map, "body", caps::paragraph);
    if (const Json* data = json::optObject(map, "data")) n.data = *data;
    n.readAt = json::optDate(map, "read_at");
    n.createdAt = json::optDate(map, "created_at").value_or(Clock::now());
    return n;
}
