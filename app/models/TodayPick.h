#pragma once

#include "Contact.h"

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
    // The "picks" of a reply, in order; other entries than maps are left out.
    static QList<TodayPick> listOf(const Json& reply);
};
