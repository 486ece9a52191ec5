#pragma once

#include "base/Json.h"
#include "base/JsonNode.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// A reminder with its chase state.
struct Reminder {
    QString id;
    QString text;
    std::optional<QDateTime> at;
    QString status = QStringLiteral("pending");
    QString chase = QStringLiteral("normal");
    std::optional<QDateTime> deadlineAt;
    qint64 attempts = 0;
    std::optional<QDateTime> nextAttemptAt;
    std::optional<QString> lastChannel;
    std::optional<QString> repeat; // how the reminder repeats, as the service words it

    bool operator==(const Reminder&) const = default;

    // Fails (json::TypeError) on a missing id or a value of the wrong kind.
    static Reminder fromJson(const Json& map);
    static Reminder fromJson(const json::Node& map);
    // The reading of the work lists, which never fails: a value of the wrong kind counts as
    // missing, a missing id is empty, ids and texts that come as numbers are their text form.
    static Reminder fromWorkList(const Json& map);
    static Reminder fromWorkList(const json::Node& map);

    bool active() const;
    bool chasing() const;
    // Pending with a next attempt in the future that also lies after the due time.
    bool snoozed() const;
    QString chaseLabel() const;
    // The line under the reminder; `format` turns a date-time into the caller's display text.
    QString statusLine(const std::function<QString(const QDateTime&)>& format) const;
};
