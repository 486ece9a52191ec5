#pragma once

#include "base/Json.h"
#include "base/JsonNode.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The records of the agent's computer, each read once from its map. A value of the wrong kind
// counts as missing.

// One command that ran, with its outcome.
struct Receipt {
    QString command;
    qint64 exitCode = 0;
    bool timedOut = false;
    qint64 durationMs = 0;
    std::optional<QDateTime> startedAt; // none when missing or not a date-time
    QString stdoutText;
    QString stderrText;
    bool fromUser = false; // "source" is "user"

    bool operator==(const Receipt&) const = default;
    static Receipt fromJson(const Json& map);
    static Receipt fromJson(const json::Node& map);
};

// Whether the computer is on, how many files it keeps and how commands run.
struct ComputerStatus {
    bool enabled = false;
    qint64 files = 0;
    bool isolated = false;

    bool operator==(const ComputerStatus&) const = default;
    static ComputerStatus fromJson(const Json& map);
};

// One entry of a folder listing.
struct FileEntry {
    QString name;
    QString path;
    bool dir = false;
    bool text = false;
    std::optional<qint64> size;

    bool operator==(const FileEntry&) const = default;
    static FileEntry fromJson(const Json& map);
    static FileEntry fromJson(const json::Node& map);
};

// A file read for the editor.
struct FileRecord {
    QString path;
    QString content;

    bool operator==(const FileRecord&) const = default;
    static FileRecord fromJson(const Json& map);
};

// One saved tool; `args` keeps its names in the service's order.
struct SavedTool {
    QString name;
    QString description;
    QString language;
    qint64 uses = 0;
    std::optional<QString> lastRunAt; // as sent
    std::optional<qint64> lastExitCode;
    QList<std::pair<QString, QString>> args; // name, description

    bool operator==(const SavedTool&) const = default;
    static SavedTool fromJson(const Json& map);
    static SavedTool fromJson(const json::Node& map);
};

// A saved tool's script.
struct ToolScript {
    QString entry;
    QString script;

    static ToolScript fromJson(const Json& map);
};

// The outcome of running a saved tool.
struct ToolRun {
    qint64 exitCode = 0;
    qint64 durationMs = 0;
    QString stdoutText;
    QString stderrText;

    static ToolRun fromJson(const Json& map);
};
