#pragma once

#include "base/Json.h"

#include <QList>
#include <QString>
#include <optional>
#include <string_view>

// The family links of an account: the members linked to it, the invitations waiting for the
// user, and the controls a parent set for a teen.

// The controls of a teen, kept as the map the service sent so that a change the service answers
// with can be merged key by key.
struct TeenControls {
    Json map = Json::object();

    // "quiet_hours" as text; none when missing or null (quiet hours off).
    std::optional<QString> quietHours() const;
    // On only when "reduce_sensitive" is true.
    bool reduceSensitive() const;
    // "voice", "image_search" and "memory": on unless false.
    bool on(std::string_view key) const;
    // The keys of `controls` (a map; anything else changes nothing) overwrite these.
    void merge(const Json& controls);

    bool operator==(const TeenControls&) const = default;
    // An empty set for anything but a map.
    static TeenControls read(const Json* value);
};

struct FamilyMember {
    QString id;
    QString name;
    QString email;
    QString role;   // "teen" or "parent"
    QString status; // "linked"; anything else is still waiting
    TeenControls controls;

    bool teen() const { return role == QLatin1String("teen"); }
    // The name, else the e-mail, else a dash.
    QString displayName() const;
    // The first character of the name or e-mail, upper-cased; "?" when both are empty.
    QString letter() const;
    // "email · role · linked" (or "invited, waiting").
    QString subtitle() const;

    bool operator==(const FamilyMember&) const = default;
    static FamilyMember fromJson(const Json& map);
};

// An invitation addressed to the signed-in user.
struct FamilyInvitation {
    QString id;
    std::optional<QString> fromName;
    std::optional<QString> fromEmail;
    QString role; // the role the user would take

    // "<sender> wants to link as your parent" (or "teen").
    QString title() const;

    bool operator==(const FamilyInvitation&) const = default;
    static FamilyInvitation fromJson(const Json& map);
};

struct FamilyRecord {
    QList<FamilyMember> members;
    QList<FamilyInvitation> invitations;

    bool operator==(const FamilyRecord&) const = default;
    // None when the answer is not a map; list elements that are not maps are left out.
    static std::optional<FamilyRecord> read(const Json& answer);
};
