#pragma once

#include "base/Json.h"
#include "base/JsonNode.h"

#include <QString>
#include <optional>

// One element of the dashboard list, read once from its map.
struct DashboardSummary {
    QString category;            // the category id; empty when missing
    bool categoryIsText = false; // "category" came as a JSON text; the life areas skip the rest
    QString title;               // empty when missing
    QString icon;                // an emoji; empty when missing
    QString headline;            // empty when missing
    std::optional<QString> emptyHint;
    // The "text" of the first item of "top" when that item is a map ("" when it has none); none
    // when "top" is missing, empty or starts with something else.
    std::optional<QString> topText;
    bool hasData = false;
    int high = 0;    // actions of high severity
    int actions = 0; // actions waiting

    bool operator==(const DashboardSummary&) const = default;

    static DashboardSummary fromJson(const Json& map);
    static DashboardSummary fromJson(const json::Node& map);
};
