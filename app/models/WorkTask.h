#pragma once

#include "base/Json.h"
#include "base/JsonNode.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One of the agent's tasks of the work lists, read once from its map.
struct WorkTask {
    std::optional<QString> id; // the text form; ids may come as numbers
    QString title;             // empty when missing
    QString status;            // "running", "paused", "scheduled", ...; empty when missing
    qint64 attempts = 0;       // truncated
    std::optional<QString> note;
    QString question; // empty when missing
    std::optional<QDateTime> nextRunAt;

    bool operator==(const WorkTask&) const = default;

    static WorkTask fromJson(const Json& map);
    static WorkTask fromJson(const json::Node& map);
};
