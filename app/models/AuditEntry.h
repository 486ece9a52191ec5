#pragma once

#include "base/Json.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace json {
class Node;
}

// One tool call of the agent's activity log, read once from its map. A value of the wrong kind
// counts as missing.
struct AuditEntry {
    QString decision = QStringLiteral("auto"); // "approved", "granted", "rejected", ...
    QString tool;                              // empty when missing
    QString summary;                           // "result_summary" trimmed; empty when missing
    std::optional<QDateTime> at;               // "ts"; none when missing or unreadable

    bool operator==(const AuditEntry&) const = default;

    static AuditEntry fromJson(const Json& map);
    static AuditEntry fromJson(const json::Node& map);
};
