#pragma once

#include "base/Json.h"
#include "base/JsonNode.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One of the user's watches (a condition checked on a cadence), read once from its map.
struct Watch {
    std::optional<QString> id; // the text form; ids may come as numbers
    QString target;            // what is watched; empty when missing
    QString condition;         // empty when missing
    std::optional<double> cadenceMinutes;
    QString status; // empty when missing
    std::optional<QString> lastValue;
    std::optional<QDateTime> nextCheckAt;

    bool operator==(const Watch&) const = default;

    static Watch fromJson(const Json& map);
    static Watch fromJson(const json::Node& map);
};
