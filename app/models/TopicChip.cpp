#include "TopicChip.h"

TopicChip TopicChip::fromJson(const Json& map) {
    TopicChip t;
    t.icon = json::text(map, "icon", QStringLiteral("\u2022"));
    t.label = json::text(map, "label");
    t.prompt = json::text(map, "prompt");
    return t;
}
