#pragma once

#include "Contact.h"
#include "base/JsonNode.h"

#include <optional>

// One person the service picks for the user to contact today, with the reason and an opening
// line.
struct TodayPick {
    QString id; // the contact's id
    Contact contact;
    std::optional<QString> why;
    QString opener;

    bool operator==(const TodayPick&) const = default;

    static TodayPick fromJson(const Json& map);
    static TodayPick fromJson(const json::Node& map);
};

// The picks of a reply ("picks"): a short list, so the first `kept` maps are read into records and
// the rest only counted. Other entries than maps are left out.
struct TodayPicks {
    static constexpr int kept = 200;
    QList<TodayPick> picks;
    qsizetype more = 0; // maps past the ones read

    qsizetype total() const { return picks.size() + more; }
    bool operator==(const TodayPicks&) const = default;

    static TodayPicks read(const Json& reply);
    static TodayPicks read(const json::Node& reply);
};
