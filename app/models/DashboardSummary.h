#pragma once

#include "base/Json.h"

#include <QString>

// One element of the dashboard list, read once from its map.
struct DashboardSummary {
    QString category; // the category id; empty when missing
    QString title;    // empty when missing
    bool hasData = false;
    int high = 0;    // actions of high severity
    int actions = 0; // actions waiting

    bool operator==(const DashboardSummary&) const = default;

    static DashboardSummary fromJson(const Json& map);
};
