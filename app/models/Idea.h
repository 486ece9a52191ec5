#pragma once

#include "base/Json.h"

#include <QList>
#include <QString>
#include <optional>

// One suggestion the service computed from the user's data, read once from its map.
struct Idea {
    // What one idea rests on.
    struct Evidence {
        QString source; // empty when missing
        std::optional<QString> label;
        bool operator==(const Evidence&) const = default;
    };

    std::optional<QString> id; // the text form; ids may come as numbers
    QString title;             // empty when missing
    std::optional<QString> why;
    QString kind = QStringLiteral("task"); // "prompt": a question for the agent; else a task
    QString severity = QStringLiteral("medium");
    std::optional<QString> category;
    QList<Evidence> evidence;
    std::optional<QString> status; // "new" for an idea not yet seen

    bool operator==(const Idea&) const = default;

    static Idea fromJson(const Json& map);
};
