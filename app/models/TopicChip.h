#pragma once

#include "base/Json.h"

#include <QString>

// One suggested topic of a category.
struct TopicChip {
    QString icon = QStringLiteral("\u2022");
    QString label;
    // The text sent when the topic is picked.
    QString prompt;

    static TopicChip fromJson(const Json& map);
};
