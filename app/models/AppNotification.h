#pragma once

#include "base/Json.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One notification of the inbox.
struct AppNotification {
    QString id;
    QString kind;
    QString title;
    std::optional<QString> body;
    // The notification's details ("channel", "run_id", "reminder_id", …), key order kept.
    std::optional<Json> data;
    std::optional<QDateTime> readAt;
    QDateTime createdAt;

    static AppNotification fromJson(const Json& map);
};
