#pragma once

#include "base/Json.h"

#include <QString>
#include <optional>

// The one person the service may e-mail when a conversation shows a serious safety concern.
struct TrustedContact {
    QString name; // each shown as text, empty when missing
    QString relationship;
    QString email;
    QString phone;

    // The relationship, e-mail and phone that are not empty, joined by " · ".
    QString details() const;
    // The first character of the name, upper-cased; "?" without a name.
    QString letter() const;

    bool operator==(const TrustedContact&) const = default;
    static TrustedContact fromJson(const Json& map);
    // The contact of a load's answer: none when "contact" is missing or null. The outer none is an
    // answer that cannot be read (not a map, or a contact that is not a map), which must never be
    // taken for "no contact".
    static std::optional<std::optional<TrustedContact>> read(const Json& answer);
};
