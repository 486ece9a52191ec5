/*
 * Reads a topic chip under the same rules for both JSON forms.
 */
#include "TopicChip.h"

#include "base/TextCaps.h"

namespace {

template <typename Map> TopicChip readTopic(const Map& map) {
    TopicChip t;
    // A missing icon becomes a bullet, so the chip still has one.
    t.icon = caps::optText(map, "icon", caps::icon).value_or(QStringLiteral("\u2022"));
    t.label = caps::text(map, "label", caps::line);
    t.prompt = json::text(map, "prompt");
    return t;
}

} // namespace

TopicChip TopicChip::fromJson(const Json& map) {
    return readTopic(map);
}

TopicChip TopicChip::fromJson(const json::Node& map) {
    return readTopic(map);
}
