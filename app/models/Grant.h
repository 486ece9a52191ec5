#pragma once

#include "base/Json.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One standing permission of the agent, read once from its map. A value of the wrong kind counts
// as missing.
struct Grant {
    std::optional<QString> id; // the text form; ids may come as numbers
    std::optional<QString> tool;
    QString description; // empty when missing
    QString scope;       // "chat", "task", "24h"; anything else means always
    std::optional<QDateTime> expiresAt;
    qint64 uses = 0; // truncated

    bool operator==(const Grant&) const = default;

    static Grant fromJson(const Json& map);
};
