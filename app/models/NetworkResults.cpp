/*
 * Maps the replies about linking, syncing and importing onto two small result types.
 */
#include "NetworkResults.h"

#include "Contact.h"

LinkConfirmation LinkConfirmation::fromJson(const Json& map) {
    return {json::onlyTrue(map, "linked"), json::textOrNone(map, "note").value_or(QString())};
}

// A sync has no count to enrich, so the last member is set to 0.
NetworkCounts NetworkCounts::ofSync(const Json& map) {
    return {Contact::count(map, "relations"), Contact::count(map, "messages"), 0};
}

NetworkCounts NetworkCounts::ofImport(const Json& map) {
    return {Contact::count(map, "connections"), Contact::count(map, "messages"),
            Contact::count(map, "to_enrich")};
}
