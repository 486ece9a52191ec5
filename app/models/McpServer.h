#pragma once

#include "base/Json.h"

#include <QString>

// One of the user's own tool servers, read once from its map.
struct McpServer {
    QString id;   // any value as text; the server's path segment
    QString name; // "name" as text, or the id when it has none
    QString url;  // empty when missing or not a text
    bool hasToken = false;

    bool operator==(const McpServer&) const = default;

    static McpServer fromJson(const Json& map);
};
