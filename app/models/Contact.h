#pragma once

#include "base/Json.h"
#include "base/JsonNode.h"

#include <QList>
#include <QString>

// One of the user's professional contacts, read once from its map. Every text is plain; a
// missing or mistyped value is empty.
struct Contact {
    QString id;
    QString name; // empty when missing
    QString title;
    QString company;
    QString city;
    QString country;
    QString pictureUrl;
    QString seniorityLabel;
    bool theyWroteLast = false; // the last message of the conversation came from them

    bool operator==(const Contact&) const = default;

    // The name to show: "?" when there is none.
    QString displayName() const { return name.isEmpty() ? QStringLiteral("?") : name; }

    static Contact fromJson(const Json& map);
    static Contact fromJson(const json::Node& map);
    // A count as the network replies give it: a number cut to its whole part; anything else 0.
    static qint64 count(const Json& map, std::string_view key);
};
