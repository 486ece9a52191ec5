#pragma once

#include "base/Json.h"
#include "base/JsonNode.h"

#include <QString>

// One suggested topic of a category.
struct TopicChip {
    QString icon = QStringLiteral("\u2022");
    QString label;
    // The text sent when the topic is picked.
    QString prompt;

    bool operator==(const TopicChip&) const = default;

    static TopicChip fromJson(const Json& map);
    static TopicChip fromJson(const json::Node& map);
};
