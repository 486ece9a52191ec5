#pragma once

#include "base/Json.h"
#include "base/JsonNode.h"

#include <QString>
#include <optional>

// A task of the agent that waits for the user's answer, read once from its map.
struct WaitingTask {
    std::optional<QString> id; // the text form; ids may come as numbers
    QString title = QStringLiteral("Task");
    QString question; // empty when missing

    bool operator==(const WaitingTask&) const = default;

    static WaitingTask fromJson(const Json& map);
    static WaitingTask fromJson(const json::Node& map);
};
