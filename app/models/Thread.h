#pragma once

#include "base/Json.h"
#include "base/JsonNode.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One conversation of the thread list.
struct Thread {
    QString id;
    std::optional<QString> title;
    QDateTime updatedAt;

    bool operator==(const Thread&) const = default;

    // Throws json::TypeError on a missing id or a key of the wrong kind.
    static Thread fromJson(const Json& map);
    static Thread fromJson(const json::Node& map);
};
