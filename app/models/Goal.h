#pragma once

#include "base/Json.h"
#include "base/JsonNode.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One of the user's goals, read once from its map.
struct Goal {
    std::optional<QString> id; // the text form; ids may come as numbers
    QString title;             // empty when missing
    QString cadence;           // "daily", ...; empty when missing
    QString status;            // empty when missing
    std::optional<QDateTime> nextCheckAt;

    bool operator==(const Goal&) const = default;

    static Goal fromJson(const Json& map);
    static Goal fromJson(const json::Node& map);
};
