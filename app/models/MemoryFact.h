#pragma once

#include "base/Json.h"

#include <QString>
#include <optional>

// One fact the agent recalls about the user, read once from its map.
struct MemoryFact {
    QString id;                    // any value as text; the fact's path segment
    QString text;                  // any value as text; empty when missing
    std::optional<QString> source; // where it came from, as text; none when missing or empty
    qint64 recalls = 0;            // whole; 0 when missing

    bool operator==(const MemoryFact&) const = default;

    // "chat · recalled 3×", or "recalled 3×" without a source.
    QString subtitle() const;

    static MemoryFact fromJson(const Json& map);
};
