#pragma once

#include "base/Json.h"
#include "base/JsonNode.h"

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

    // Throws json::TypeError without an "id", "kind" or "title" text.
    static AppNotification fromJson(const Json& map);
    static AppNotification fromJson(const json::Node& map);
};
