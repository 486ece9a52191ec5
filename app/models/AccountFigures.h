#pragma once

#include "base/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The figures and lists the account-area settings fetch on request, read once from the service's
// answers. A missing or mistyped figure reads as 0 (or an empty text); list elements that are not
// maps are left out.

// One counted entry: a day, a model mode, a category or a tool, with its count.
struct CountEntry {
    QString label;
    double n = 0;
    QString nText; // the count as sent ("12", "2.5"); "0" when missing

    bool operator==(const CountEntry&) const = default;
};

// Turns of the last days: in all, per day, per model mode, per category and per tool.
struct AnalyticsFigures {
    double turns = 0;
    QList<CountEntry> byDay; // "day" as YYYY-MM-DD
    QList<CountEntry> byMind;
    QList<CountEntry> categories;
    QList<CountEntry> tools; // tool names as sent

    bool operator==(const AnalyticsFigures&) const = default;

    // None when the answer is not a map.
    static std::optional<AnalyticsFigures> read(const Json& answer);
};

// The plan's turn limit and this month's consumption.
struct UsageFigures {
    std::optional<qint64> limit; // none: the plan has no daily limit
    qint64 used = 0;             // turns of the rolling 24 hours, fraction dropped
    QString monthTurns;          // as sent
    double inputTokens = 0;
    double outputTokens = 0;
    std::optional<QDateTime> resetsAt;
    QString backgroundTasks;  // as sent
    QString creditsAvailable; // as sent

    bool operator==(const UsageFigures&) const = default;

    static std::optional<UsageFigures> read(const Json& answer);
};

// One stored file or image.
struct StoredFile {
    QString id;
    QString name;
    double size = 0;
    QString createdAt; // ISO 8601, as sent

    bool operator==(const StoredFile&) const = default;
};

// How much of the storage quota the files and images take.
struct StorageFigures {
    struct Group {
        double bytes = 0;
        qint64 count = 0;
        QList<StoredFile> items;
        bool operator==(const Group&) const = default;
    };
    qint64 usedBytes = 0;
    qint64 quotaBytes = 0;
    Group files;
    Group images;

    bool operator==(const StorageFigures&) const = default;

    static std::optional<StorageFigures> read(const Json& answer);
};

// A chat shared by link.
struct SharedLink {
    std::optional<QString> title;
    QString url;
    QString createdAt;
    QString token;

    bool operator==(const SharedLink&) const = default;
    static SharedLink fromJson(const Json& map);
};

// An archived chat.
struct ArchivedChat {
    QString id;
    std::optional<QString> title;
    QString archivedAt;

    bool operator==(const ArchivedChat&) const = default;
    static ArchivedChat fromJson(const Json& map);
};
