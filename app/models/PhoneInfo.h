/*
 * Holds the user's phone number and two flags, both off by default.
 */
#pragma once

#include "base/Json.h"

#include <QString>
#include <optional>

// The user's phone.
struct PhoneInfo {
    std::optional<QString> phone;
    bool verified = false;
    bool whatsappEnabled = false;

    static PhoneInfo fromJson(const Json& map);
};
