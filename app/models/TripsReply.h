#pragma once

#include "Contact.h"

#include <optional>

// One of the user's trips with the contacts at its destination.
struct Trip {
    QString destination;           // empty when missing
    std::optional<QString> fromOn; // when the trip begins, as the service writes it
    qint64 total = 0;
    QList<Contact> contacts; // entries that are no maps left out

    bool operator==(const Trip&) const = default;

    // "Lisbon · 12 May — 3 people"; without a start "Lisbon — 3 people".
    QString header() const;
    // What the agent is asked to plan meetings at the destination.
    QString planPrompt() const;
};

// The trips reply: a remark of the service and the trips in the reply's order.
struct TripsReply {
    std::optional<QString> note;
    QList<Trip> trips; // entries that are no maps left out

    bool operator==(const TripsReply&) const = default;

    static TripsReply fromJson(const Json& map);
    static TripsReply fromJson(const json::Node& map);
};
