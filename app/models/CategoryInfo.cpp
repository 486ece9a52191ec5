#include "CategoryInfo.h"

#include "base/TextCaps.h"

namespace {

// An element of json::objectList: a pointer for the generic value, the node itself else.
const Json& mapOf(const Json* map) {
    return *map;
}
const json::Node& mapOf(const json::Node& map) {
    return map;
}

template <typename Map> CategoryInfo readCategory(const Map& map) {
    CategoryInfo c;
    c.id = json::requiredText(map, "id");
    c.title = caps::requiredText(map, "title", caps::line);
    c.icon = caps::optText(map, "icon", caps::icon).value_or(QStringLiteral("\u2022"));
    // A stray non-text prompt is dropped rather than failing every later guess or tile that
    // reads the prompts.
    if (const auto prompts = json::optArray(map, "prompts")) {
        for (const auto& prompt : json::elements(*prompts)) {
            if (prompt.is_string()) c.prompts << json::textOf(prompt);
        }
    }
    for (const auto& connector : json::objectList(map, "connectors"))
        c.connectors << ConnectorInfo::fromJson(mapOf(connector));
    // "more" and "group" count only as objects; any other value is treated as absent.
    if (const auto more = json::find(map, "more"); more && more->is_object()) {
        c.hasMore = true;
        c.moreQuery = json::text(*more, "query");
        c.moreCategory = json::text(*more, "category");
    }
    for (const auto& topic : json::objectList(map, "topics"))
        c.topics << TopicChip::fromJson(mapOf(topic));
    c.comingSoon = json::onlyTrue(map, "coming_soon");
    c.rollout = json::text(map, "rollout", QStringLiteral("live"));
    if (const auto group = json::find(map, "group"); group && group->is_object()) {
        c.groupId = json::text(*group, "id");
        c.groupTitle = caps::text(*group, "title", caps::line);
        c.groupIcon = caps::text(*group, "icon", caps::icon);
        c.order = json::integer(*group, "order", 99);
    }
    return c;
}

} // namespace

CategoryInfo CategoryInfo::fromJson(const Json& map) {
    return readCategory(map);
}

CategoryInfo CategoryInfo::fromJson(const json::Node& map) {
    return readCategory(map);
}
