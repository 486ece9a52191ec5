#pragma once

#include "base/Json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The signed-in user's profile, read once from the profile answer. A value of the wrong kind
// counts as missing.
struct Profile {
    // The plan the account is on.
    struct Plan {
        std::optional<QString> id; // the text form; ids may come as numbers
        std::optional<QString> name;
        std::optional<QString> tagline;
        bool operator==(const Plan&) const = default;
    };

    std::optional<QString> id;       // the text form; ids may come as numbers
    std::optional<QString> username; // any plain value as text
    std::optional<QString> email;    // any plain value as text
    std::optional<QString> displayName;
    std::optional<QString> avatar; // a data URL of the picture
    std::optional<QDateTime> createdAt;
    std::optional<QString> tier; // "free", "byok", "paid" or another tier
    std::optional<Plan> plan;    // only when "plan" is an object
    QStringList byokProviders;   // providers with a stored model key
    bool hasPassword = false;
    bool totpEnabled = false;
    bool zapierConnected = false;
    // Each element's text form, as the device keeps them; empty when missing.
    QStringList featuresHidden;
    // The reply languages as sent (the device stores this list as it is); only a list counts.
    std::optional<Json> languages;
    std::optional<QString> tz; // any plain value as text

    bool operator==(const Profile&) const = default;

    static Profile fromJson(const Json& map);
};
