#pragma once

#include "base/Json.h"

// The network's overview record: how many contacts, the LinkedIn link and the summary counts.
// A failed load reads as an overview without contacts and without a LinkedIn record.
struct NetworkOverview {
    qint64 contacts = 0;
    bool configured = false; // the service can link a LinkedIn account
    bool linked = false;     // an account is linked
    qint64 reviewWaiting = 0;
    qint64 decisionMakers = 0; // C-level, VP and director together
    qint64 waitingForReply = 0;
    qint64 toEnrich = 0;

    bool operator==(const NetworkOverview&) const = default;

    static NetworkOverview fromJson(const Json& map);
};
