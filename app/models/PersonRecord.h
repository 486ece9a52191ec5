#pragma once

#include "base/Json.h"

#include <QList>
#include <QString>
#include <optional>

// One message of the conversation with a contact.
struct PersonMessage {
    bool out = false; // sent by the user; anything else came from the person
    QString text;

    bool operator==(const PersonMessage&) const = default;
};

// The conversation facts of a contact; missing counts are 0.
struct PersonFacts {
    qint64 messagesIn = 0;
    qint64 messagesOut = 0;
    std::optional<qint64> daysSinceContact;
    bool theyWroteLast = false;

    bool operator==(const PersonFacts&) const = default;
};

// The whole record of one contact, as its sheet shows it. Texts are plain; a text key holding
// another kind of value counts as missing.
struct PersonRecord {
    QString name; // empty when missing
    std::optional<QString> title;
    std::optional<QString> company;
    std::optional<QString> city;
    std::optional<QString> summary;
    std::optional<QString> profileUrl;
    PersonFacts facts;
    bool optedOut = false;
    QList<PersonMessage> thread; // in the service's order; entries that are no maps left out

    bool operator==(const PersonRecord&) const = default;

    static PersonRecord fromJson(const Json& map);

    // "title · company · city" of those present; a present empty one keeps its place.
    QString roleLine() const;
    // "7 messages · last today", "4 messages · last 9 days ago · they wrote last",
    // "3 messages · last ?" or "No messages yet".
    QString factsLine() const;
    // The last `count` messages, the newest first.
    QList<PersonMessage> latest(int count = 15) const;
};
