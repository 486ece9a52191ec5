/*
 * Builds a notification from either JSON form, the generic value or the node, through one
 * template, so both callers get the same keys and rules.
 */
#include "AppNotification.h"

#include "base/TextCaps.h"

#include "base/Clock.h"

namespace {

// Overloaded on the two forms so the template can hand over the details without knowing which one
// it reads; the struct stores the generic value either way.
Json generic(const Json& value) {
    return value;
}
Json generic(const json::Node& value) {
    return value.toJson();
}

template <typename Map> AppNotification readNotification(const Map& map) {
    AppNotification n;
    n.id = json::requiredText(map, "id");
    n.kind = json::requiredText(map, "kind");
    n.title = caps::requiredText(map, "title", caps::line);
    n.body = caps::optText(map, "body", caps::paragraph);
    if (const auto data = json::optObject(map, "data")) n.data = generic(*data);
    n.readAt = json::optDate(map, "read_at");
    n.createdAt = Clock::orNow(json::optDate(map, "created_at"));
    return n;
}

} // namespace

AppNotification AppNotification::fromJson(const Json& map) {
    return readNotification(map);
}

AppNotification AppNotification::fromJson(const json::Node& map) {
    return readNotification(map);
}
