/*
 * Gathers the network's summary counts and link state from one map; anything but a map gives the
 * defaults.
 */
#include "NetworkOverview.h"

#include "Contact.h"

NetworkOverview NetworkOverview::fromJson(const Json& map) {
    NetworkOverview overview;
    if (!map.is_object()) return overview;
    overview.contacts = Contact::count(map, "contacts");
    // Without a "linkedin" map both flags stay false, and the other counts are still read.
    if (const Json* linkedin = json::find(map, "linkedin"); linkedin && linkedin->is_object()) {
        overview.configured = json::onlyTrue(*linkedin, "configured");
        overview.linked = json::onlyTrue(*linkedin, "linked");
    }
    overview.reviewWaiting = Contact::count(map, "review_waiting");
    if (const Json* levels = json::find(map, "by_seniority"); levels && levels->is_object()) {
        // Adds the three levels into one number: counts of 2, 3 and 5 give 10.
        for (const char* key : {"c_level", "vp", "director"})
            overview.decisionMakers += Contact::count(*levels, key);
    }
    overview.waitingForReply = Contact::count(map, "waiting_for_reply");
    overview.toEnrich = Contact::count(map, "to_enrich");
    return overview;
}
