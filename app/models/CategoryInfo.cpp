#include "CategoryInfo.h"

#include "base/TextCaps.h"

CategoryInfo CategoryInfo::fromJson(const Json& map) {
    CategoryInfo c;
    c.id = json::requiredText(map, "id");
    c.title = caps::requiredText(map, "title", caps::line);
    c.icon = caps::optText(map, "icon", caps::icon).value_or(QStringLiteral("\u2022"));
    // A stray non-text prompt is dropped rather than failing every later guess or tile that
    // reads the prompts.
    if (const Json* prompts = json::optArray(map, "prompts")) {
        for (const Json& prompt : *prompts) {
            if (prompt.is_string()) c.prompts << json::toQString(prompt.get_ref<const std::string&>());
        }
    }
    for (const Json* connector : json::objectList(map, "connectors")) {
        c.connectors << ConnectorInfo::fromJson(*connector);
    }
    // "more" and "group" count only as objects; any other value is treated as absent.
    if (const Json* more = json::find(map, "more"); more && more->is_object()) {
        c.hasMore = true;
        c.moreQuery = json::text(*more, "query");
        c.moreCategory = json::text(*more, "category");
    }
    for (const Json* topic : json::objectList(map, "topics")) {
        c.topics << TopicChip::fromJson(*topic);
    }
    c.comingSoon = json::onlyTrue(map, "coming_soon");
    c.rollout = json::text(map, "rollout", QStringLiteral("live"));
    if (const Json* group = json::find(map, "group"); group && group->is_object()) {
        c.groupId = json::text(*group, "id");
        c.groupTitle = caps::text(*group, "title", caps::line);
        c.groupIcon = caps::text(*group, "icon", caps::icon);
        c.order = json::integer(*group, "order", 99);
    }
    return c;
}
