#pragma once

#include "base/Json.h"

#include <QString>

// A passage that the guard cut from what the agent read, read once from a "sentinel" event. Each
// field is its key's text form, empty when missing.
struct SentinelFlag {
    QString pattern; // what kind of instruction was found
    QString tool;    // the tool whose output held it
    QString snippet; // the removed text

    bool operator==(const SentinelFlag&) const = default;

    static SentinelFlag fromJson(const Json& map);
};
