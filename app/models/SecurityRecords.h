#pragma once

#include "base/Json.h"

#include <QString>
#include <optional>

// What the security settings read from the service: the account's sessions and the key of a new
// authenticator app.

// One signed-in session of the account.
struct SessionInfo {
    QString id;         // any value as text; the path segment that ends the session
    QString device;     // the device text, empty when missing
    QString lastUsedAt; // ISO 8601 as sent, empty when missing
    std::optional<QString> ip;

    bool operator==(const SessionInfo&) const = default;
    static SessionInfo fromJson(const Json& map);
};

// A readable name for a device text: a browser name, " on " and a system name, the first rule of
// each kind that matches the lower-cased text ("Chrome on Windows"; "API client" for scripts;
// "Browser" alone when nothing matches).
QString deviceLabel(const QString& device);
// Whether the device text names a phone ("iphone" or "android").
bool phoneDevice(const QString& device);

// The shared key of an authenticator app being set up, and its setup link.
struct TotpSetup {
    QString secret;
    QString otpauthUri;

    bool operator==(const TotpSetup&) const = default;
    // None when the answer is not a map.
    static std::optional<TotpSetup> read(const Json& answer);
};
