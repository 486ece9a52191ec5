#include "TopicChip.h"

#include "base/TextCaps.h"

TopicChip TopicChip::fromJson(const Json& map) {
    TopicChip t;
    t.icon = caps::optText(map, "icon", caps::icon).value_or(QStringLiteral("\u2022"));
    t.label = caps::text(map, "label", caps::line);
    t.prompt = json::text(map, "prompt");
    return t;
}
