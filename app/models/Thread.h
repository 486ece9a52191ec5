#pragma once

#include "base/Json.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One conversation of the thread list.
struct Thread {
    QString id;
    std::optional<QString> title;
    QDateTime updatedAt;

    // Throws json::TypeError on a missing id or a key of the wrong kind.
    static Thread fromJson(const Json& map);
};
