/*
 * Turns the catalogue held by the application state into values the settings views can show. Both
 * functions read the catalogue through the state and pass over parts that are missing or have the
 * wrong shape. shortcuts() also lays the user's stored overrides on top, while
 * notificationChannels() has a built-in list to fall back on. What they return is a copy, so
 * changing it leaves the state as it was.
 */
#include "Catalogue.h"

#include "AppState.h"

namespace catalogue {

// Works in two passes: the catalogue fills the table first, then the overrides adjust it, since an
// override needs the catalogue's default keys to fall back on.
Json shortcuts(const AppState& state) {
    const Json& catalogue = state.catalogue();
    Json table = Json::object();
    if (const auto it = catalogue.find("shortcuts"); it != catalogue.end() && it->is_array()) {
        for (const Json& entry : *it) {
            if (!entry.is_object()) continue;
            const Json* id = json::find(entry, "id");
            if (!id || !id->is_string()) continue;
            // A missing field becomes JSON null, so the entry has its full set of keys either way.
            const auto field = [&entry](const char* key) {
                const auto f = entry.find(key);
                return f != entry.end() ? *f : Json();
            };
            // A later entry with the same id replaces the earlier one.
            table[id->get<std::string>()] = Json{{"enabled", true},
                                                 {"keys", field("default_keys")},
                                                 {"title", field("title")},
                                                 {"group", field("group")},
                                                 {"default_keys", field("default_keys")}};
        }
    }
    const Json overrides = state.pref(prefs::shortcuts);
    if (overrides.is_object()) {
        for (const auto& [id, override] : overrides.items()) {
            if (!override.is_object()) continue;
            const auto keys = override.find("keys");
            // An override for an id the catalogue lacks gets an entry of its own, with the id as
            // title and the override's keys as its defaults.
            if (!table.contains(id)) {
                table[id] = Json{{"title", id},
                                 {"group", "app"},
                                 {"default_keys", keys != override.end() ? *keys : Json()}};
            }
            Json& entry = table[id];
            const auto enabled = override.find("enabled");
            entry["enabled"] = enabled != override.end() && !enabled->is_null() ? *enabled : Json(true);
            // An empty or non-string "keys" brings the default back, so a shortcut is switched off
            // through "enabled", not by blanking its keys.
            const bool ownKeys =
                keys != override.end() && keys->is_string() && !keys->get_ref<const std::string&>().empty();
            entry["keys"] = ownKeys ? *keys : entry.value("default_keys", Json());
        }
    }
    return table;
}

QList<Json> notificationChannels(const AppState& state) {
    const Json& catalogue = state.catalogue();
    // A missing, empty or wrongly typed list leads to the four built-in channels below.
    if (const auto it = catalogue.find("notification_channels");
        it != catalogue.end() && it->is_array() && !it->empty()) {
        QList<Json> channels;
        for (const Json& channel : *it) {
            if (channel.is_object()) channels << channel;
        }
        return channels;
    }
    return {
        Json{{"id", "push"}, {"title", "Push"}, {"needs_phone", false}},
        Json{{"id", "email"}, {"title", "Email"}, {"needs_phone", false}},
        Json{{"id", "whatsapp"}, {"title", "WhatsApp"}, {"needs_phone", true}},
        Json{{"id", "call"}, {"title", "Call"}, {"needs_phone", true}},
    };
}

} // namespace catalogue
