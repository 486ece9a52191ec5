/*
 * Reads sessions and authenticator setups, and derives a short device name from a session's device
 * text. The name comes from two ordered rule tables searched by firstMatch(), one for the browser
 * and one for the system.
 */
#include "SecurityRecords.h"

#include <array>
#include <utility>

SessionInfo SessionInfo::fromJson(const Json& map) {
    SessionInfo s;
    s.id = json::optAnyText(map, "id").value_or(QString());
    s.device = json::optAnyText(map, "device").value_or(QString());
    s.lastUsedAt = json::optAnyText(map, "last_used_at").value_or(QString());
    s.ip = json::optAnyText(map, "ip");
    return s;
}

namespace {

using Rule = std::pair<const char*, const char*>; // contained text, name

// Order matters: an Edge text usually contains "chrome" and "safari" too, and a Chrome text
// contains "safari", so the more specific rule must stand first. Needles must be lower case, as
// the searched text is.
constexpr std::array<Rule, 6> browsers{{{"edg/", "Edge"},
                                        {"chrome", "Chrome"},
                                        {"safari", "Safari"},
                                        {"firefox", "Firefox"},
                                        {"python", "API client"},
                                        {"curl", "API client"}}};

// The phones come first because iPhone texts usually say "like Mac OS X" and Android texts name
// Linux.
constexpr std::array<Rule, 5> systems{{{"iphone", "iPhone"},
                                       {"android", "Android"},
                                       {"mac", "Mac"},
                                       {"windows", "Windows"},
                                       {"linux", "Linux"}}};

template <std::size_t N>
std::optional<QString> firstMatch(const QString& lower, const std::array<Rule, N>& rules) {
    for (const auto& [needle, name] : rules)
        if (lower.contains(QLatin1String(needle))) return QString::fromLatin1(name);
    return std::nullopt;
}

} // namespace

QString deviceLabel(const QString& device) {
    const QString lower = device.toLower();
    const QString browser = firstMatch(lower, browsers).value_or(QStringLiteral("Browser"));
    const std::optional<QString> system = firstMatch(lower, systems);
    // An unrecognised system is left out, so "curl/8" gives just "API client".
    return system ? browser + QStringLiteral(" on ") + *system : browser;
}

bool phoneDevice(const QString& device) {
    const QString lower = device.toLower();
    return lower.contains(QLatin1String("iphone")) || lower.contains(QLatin1String("android"));
}

std::optional<TotpSetup> TotpSetup::read(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    // A map lacking either key still yields a setup, with that text empty.
    return TotpSetup{json::optAnyText(answer, "secret").value_or(QString()),
                     json::optAnyText(answer, "otpauth_uri").value_or(QString())};
}
