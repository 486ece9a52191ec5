#pragma once

#include "base/Json.h"

#include <QString>

// What the LinkedIn confirmation says: linked, or a note why not.
struct LinkConfirmation {
    bool linked = false;
    QString note; // empty when none came

    static LinkConfirmation fromJson(const Json& map);
};

// The counts of a sync or an import; missing counts are 0.
struct NetworkCounts {
    qint64 connections = 0; // "relations" of a sync, "connections" of an import
    qint64 messages = 0;
    qint64 toEnrich = 0; // import only

    static NetworkCounts ofSync(const Json& map);
    static NetworkCounts ofImport(const Json& map);
};
