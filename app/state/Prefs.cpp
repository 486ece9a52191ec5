/*
 * Turns a settings answer into the Preferences record and converts the stored location between
 * JSON and LocationPref. Texts are cut while the map is copied, so later typed lookups work on the
 * shortened copy.
 */
#include "Prefs.h"

#include "base/TextCaps.h"

Preferences Preferences::read(const Json& answer) {
    Preferences out;
    if (const Json* settings = json::find(answer, "settings"); settings && settings->is_object()) {
        // Preferences are read again at every change of state: each is cut once, here, as it is
        // copied.
        out.map = caps::withTextsCut(*settings, caps::paragraph);
    }
    // The flag sits beside "settings", not inside it, so it is read even when that map is missing
    // and `map` stays empty.
    out.locked = json::onlyTrue(answer, "locked");
    return out;
}

Json Preferences::section(const QString& name) const {
    const auto it = map.find(json::toStd(name));
    return it != map.end() && it->is_object() ? *it : Json::object();
}

std::optional<LocationPref> PrefValue<LocationPref>::read(const Json& v) {
    if (!v.is_object()) return std::nullopt;
    LocationPref out;
    out.enabled = json::onlyTrue(v, "enabled");
    // A coordinate that is missing or not a number becomes none without rejecting the rest of the
    // location.
    const auto number = [&v](std::string_view key) -> std::optional<double> {
        const Json* n = json::find(v, key);
        if (!n || !n->is_number()) return std::nullopt;
        return n->get<double>();
    };
    out.lat = number("lat");
    out.lon = number("lon");
    out.city = caps::textOrNone(v, "city", caps::line);
    return out;
}

Json PrefValue<LocationPref>::write(const LocationPref& v) {
    const auto orNull = [](const auto& value) { return value ? Json(*value) : Json(); };
    return Json{{"enabled", v.enabled},
                {"lat", orNull(v.lat)},
                {"lon", orNull(v.lon)},
                {"city", v.city ? Json(json::toStd(*v.city)) : Json()}};
}
