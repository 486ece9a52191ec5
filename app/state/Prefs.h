#pragma once

#include "state/PrefKey.h"

// The account preferences as the service last answered them. A settings answer is read once
// into this record; views read typed values through the keys below and change them only with
// AppState::setPref.
struct Preferences {
    Json map = Json::object(); // always a map
    bool locked = false;

    // The "settings" map and "locked" flag of a settings answer.
    static Preferences read(const Json& answer);

    template <typename T> T get(const PrefKey<T>& key) const { return key.read(map); }
    template <typename T> std::optional<T> find(const PrefKey<T>& key) const { return key.find(map); }
    // The value at a dotted path as the service sent it, or none.
    std::optional<Json> at(const QString& path) const { return PrefKey<Json>{path, {}}.find(map); }
    // A section's map, or an empty map.
    Json section(const QString& name) const;
};

// The stored location: on or off, with the device position or only a typed place name.
struct LocationPref {
    bool enabled = false;
    std::optional<double> lat;
    std::optional<double> lon;
    std::optional<QString> city;

    bool operator==(const LocationPref&) const = default;
};

template <> struct PrefValue<LocationPref> {
    static std::optional<LocationPref> read(const Json& v);
    // Every field is written, absent ones as null, so a new location replaces the old one whole.
    static Json write(const LocationPref& v);
};

// The preferences the client reads or writes, with the value each shows when the service holds
// none.
namespace prefs {
inline const PrefKey<QString> appearance{QStringLiteral("general.appearance"), QStringLiteral("system")};
inline const PrefKey<QString> accent{QStringLiteral("general.accent"), QStringLiteral("default")};
inline const PrefKey<QString> contrast{QStringLiteral("general.contrast"), QStringLiteral("system")};
inline const PrefKey<QString> language{QStringLiteral("general.language"), QString()};
inline const PrefKey<bool> avatars{QStringLiteral("general.avatars"), true};
inline const PrefKey<bool> avatars3d{QStringLiteral("general.avatars_3d"), true};
inline const PrefKey<bool> dictation{QStringLiteral("general.dictation"), true};
inline const PrefKey<bool> autoRead{QStringLiteral("voice.auto_read"), false};
inline const PrefKey<QString> voiceLanguage{QStringLiteral("voice.language"), QStringLiteral("auto")};
inline const PrefKey<QString> voice{QStringLiteral("voice.voice"), QStringLiteral("arya")};
inline const PrefKey<QString> voiceModel{QStringLiteral("voice.model"), QStringLiteral("standard")};
inline const PrefKey<bool> reduceSensitive{QStringLiteral("safety.reduce_sensitive"), false};
// The linked parent's choice for this account, as the service reports it; read only.
inline const PrefKey<bool> parentReduceSensitive{QStringLiteral("parental.reduce_sensitive"), false};
inline const PrefKey<QString> proactivity{QStringLiteral("notifications.proactivity"),
                                          QStringLiteral("normal")};
inline const PrefKey<bool> whatsappChat{QStringLiteral("notifications.whatsapp_chat"), true};
// The channels of one notification topic, in the order they were chosen.
inline PrefKey<QStringList> topicChannels(const QString& topicId) {
    return {QStringLiteral("notifications.") + topicId, {QStringLiteral("push")}};
}
inline const PrefKey<QString> style{QStringLiteral("personalization.style"), QStringLiteral("default")};
inline const PrefKey<QString> warmth{QStringLiteral("personalization.warmth"), QStringLiteral("default")};
inline const PrefKey<QString> enthusiasm{QStringLiteral("personalization.enthusiasm"),
                                         QStringLiteral("default")};
inline const PrefKey<QString> headersLists{QStringLiteral("personalization.headers_lists"),
                                           QStringLiteral("default")};
inline const PrefKey<QString> emoji{QStringLiteral("personalization.emoji"), QStringLiteral("default")};
inline const PrefKey<bool> fastAnswers{QStringLiteral("personalization.fast_answers"), true};
inline const PrefKey<bool> memory{QStringLiteral("personalization.memory"), true};
inline const PrefKey<bool> chatHistory{QStringLiteral("personalization.chat_history"), true};
inline const PrefKey<QString> customInstructions{QStringLiteral("personalization.custom_instructions"),
                                                 QString()};
inline const PrefKey<QString> nickname{QStringLiteral("personalization.nickname"), QString()};
inline const PrefKey<QString> occupation{QStringLiteral("personalization.occupation"), QString()};
inline const PrefKey<QString> about{QStringLiteral("personalization.about"), QString()};
// The whole personalization section, for the one save of its four texts together.
inline const PrefKey<Json> personalization{QStringLiteral("personalization"), Json::object()};
inline const PrefKey<QString> permissionMode{QStringLiteral("plugins.permission_mode"),
                                             QStringLiteral("allow_low_risk")};
inline const PrefKey<LocationPref> location{QStringLiteral("data_controls.location"), LocationPref{}};
inline const PrefKey<bool> improveModel{QStringLiteral("data_controls.improve_model"), true};
// The channels of product news and of personalised tips; none until the user picks one.
inline const PrefKey<QStringList> marketing{QStringLiteral("notifications.marketing"), {}};
inline const PrefKey<QStringList> tips{QStringLiteral("notifications.tips"), {}};
inline const PrefKey<Json> shortcuts{QStringLiteral("keyboard.shortcuts"), Json::object()};
} // namespace prefs
