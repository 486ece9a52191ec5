/*
 * Reads the service's trips answer into TripsReply and words the two texts built from a Trip. Both
 * fromJson overloads run the same template, so the two JSON forms follow one set of rules. Input
 * of the wrong shape raises no error here: it leaves a default or drops the entry.
 */
#include "TripsReply.h"

#include "base/TextCaps.h"

QString Trip::header() const {
    QString line = destination;
    // The count comes from the reply's own "total", not from contacts.size(), so the two may
    // differ.
    if (fromOn) line += QStringLiteral(" \u00b7 ") + *fromOn;
    return line + QStringLiteral(" \u2014 ") + QString::number(total) + QStringLiteral(" people");
}

QString Trip::planPrompt() const {
    return QStringLiteral("I'm travelling to ") + destination +
           (fromOn ? QStringLiteral(" on ") + *fromOn : QString()) +
           QStringLiteral(". Who should I meet there from my network, and draft a short note to each to set "
                          "up a coffee.");
}

namespace {

template <typename Map> TripsReply readTrips(const Map& map) {
    TripsReply reply;
    if (!map.is_object()) return reply;
    reply.note = caps::textOrNone(map, "note", caps::paragraph);
    const auto trips = json::find(map, "trips");
    // The note is already set here, so a reply without a usable list still keeps it.
    if (!trips || !trips->is_array()) return reply;
    reply.trips = json::readEach<Trip>(*trips, [](const auto& item) -> std::optional<Trip> {
        if (!item.is_object()) return std::nullopt;
        Trip trip;
        trip.destination = caps::textOrNone(item, "destination", caps::line).value_or(QString());
        trip.fromOn = caps::optPlainText(item, "from_on", caps::line);
        trip.total = Contact::count(item, "total");
        if (const auto contacts = json::find(item, "contacts"); contacts && contacts->is_array()) {
            const auto& people = json::elements(*contacts);
            trip.contacts.reserve(qsizetype(people.size()));
            for (const auto& contact : people)
                if (contact.is_object()) trip.contacts.append(Contact::fromJson(contact));
        }
        return trip;
    });
    return reply;
}

} // namespace

TripsReply TripsReply::fromJson(const Json& map) {
    return readTrips(map);
}

TripsReply TripsReply::fromJson(const json::Node& map) {
    return readTrips(map);
}
