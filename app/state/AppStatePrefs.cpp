#include "AppState.h"

#include "api/Endpoints.h"
#include "platform/PreferenceStore.h"
#include "platform/SystemBrightness.h"
#include "services/BrowserServices.h"
#include "services/Speech.h"
#include "services/Updater.h"
#include "state/DeviceKeys.h"

// Preferences, profile and device settings. The account settings live on the service; this
// state keeps a copy that only a load or a save's answer replaces.

// --- Loading and saving ----------------------------------------------------------------------------

void AppState::loadPrefs(std::function<void()> done) {
    const auto user = m_userId;
    m_api->get(endpoints::settings(), this, guarded<Json>([this, done, user](std::optional<Json> answer) {
                   if (answer && answer->is_object() && sameSession(user)) {
                       m_preferences = Preferences::read(*answer);
                       const Json* catalogue = json::find(*answer, "catalogue");
                       m_catalogue = catalogue && catalogue->is_object() ? *catalogue : Json::object();
                       m_prefsLoaded = true;
                       cacheTheme();
                       notify(Change::preferences);
                   }
                   if (done) done();
               }));
}

void AppState::savePrefs(const Json& fragment, std::function<void(bool)> done) {
    const auto user = m_userId;
    m_api->patch(endpoints::settings(), fragment, this,
                 guarded<Json>([this, done, user](std::optional<Json> answer) {
                     if (!answer || !answer->is_object() || !sameSession(user)) {
                         if (done) done(false);
                         return;
                     }
                     // The answer is the whole settings map: nothing of the fragment is merged here.
                     m_preferences = Preferences::read(*answer);
                     cacheTheme();
                     notify(Change::preferences);
                     if (done) done(true);
                 }));
}

// --- Theme -------------------------------------------------------------------------------------------

QString AppState::appearance() const {
    return m_preferences.find(prefs::appearance).value_or(m_cachedAppearance);
}

QString AppState::accent() const {
    return m_preferences.find(prefs::accent).value_or(m_cachedAccent);
}

QString AppState::contrast() const {
    return m_preferences.find(prefs::contrast).value_or(m_cachedContrast);
}

QString AppState::resolvedAppearance() const {
    const QString value = appearance();
    if (value == QLatin1String("dark") || value == QLatin1String("light")) return value;
    return SystemBrightness::isDark() ? QStringLiteral("dark") : QStringLiteral("light");
}

AppState::ThemeMode AppState::themeMode() const {
    const QString value = appearance();
    if (value == QLatin1String("dark")) return ThemeMode::dark;
    if (value == QLatin1String("light")) return ThemeMode::light;
    return ThemeMode::system;
}

bool AppState::highContrast() const {
    return contrast() == QLatin1String("high");
}

void AppState::cacheTheme() {
    // The getters fall back to the cached values, so a value missing from the settings keeps the
    // last known one.
    m_cachedAppearance = appearance();
    m_cachedAccent = accent();
    m_cachedContrast = contrast();
    m_prefs->setText(DeviceKeys::theme, m_cachedAppearance);
    m_prefs->setText(DeviceKeys::accent, m_cachedAccent);
    m_prefs->setText(DeviceKeys::contrast, m_cachedContrast);
}

void AppState::setAppearance(const QString& value, std::function<void(bool)> done) {
    if (!m_api->accessToken()) {
        m_cachedAppearance = value;
        notify(Change::preferences);
        if (done) done(true);
        return;
    }
    setPref(prefs::appearance, value, std::move(done));
}

// --- Shortcuts, channels, features --------------------------------------------------------------------

Json AppState::shortcuts() const {
    Json table = Json::object();
    if (const auto it = m_catalogue.find("shortcuts"); it != m_catalogue.end() && it->is_array()) {
        for (const Json& entry : *it) {
            if (!entry.is_object()) continue;
            const Json* id = json::find(entry, "id");
            if (!id || !id->is_string()) continue;
            const auto field = [&entry](const char* key) {
                const auto f = entry.find(key);
                return f != entry.end() ? *f : Json();
            };
            table[id->get<std::string>()] = Json{{"enabled", true},
                                                 {"keys", field("default_keys")},
                                                 {"title", field("title")},
                                                 {"group", field("group")},
                                                 {"default_keys", field("default_keys")}};
        }
    }
    const Json overrides = pref(prefs::shortcuts);
    if (overrides.is_object()) {
        for (const auto& [id, override] : overrides.items()) {
            if (!override.is_object()) continue;
            const auto keys = override.find("keys");
            if (!table.contains(id)) {
                table[id] = Json{{"title", id},
                                 {"group", "app"},
                                 {"default_keys", keys != override.end() ? *keys : Json()}};
            }
            Json& entry = table[id];
            const auto enabled = override.find("enabled");
            entry["enabled"] = enabled != override.end() && !enabled->is_null() ? *enabled : Json(true);
            const bool ownKeys =
                keys != override.end() && keys->is_string() && !keys->get_ref<const std::string&>().empty();
            entry["keys"] = ownKeys ? *keys : entry.value("default_keys", Json());
        }
    }
    return table;
}

QList<Json> AppState::notificationChannels() const {
    if (const auto it = m_catalogue.find("notification_channels");
        it != m_catalogue.end() && it->is_array() && !it->empty()) {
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

QSet<QString> AppState::hiddenFeatures() const {
    QStringList hidden;
    if (m_me) {
        hidden = m_me->featuresHidden;
    } else if (m_featuresHidden) {
        hidden = *m_featuresHidden;
    }
    return QSet<QString>(hidden.begin(), hidden.end());
}

bool AppState::feature(const QString& id) const {
    // Before anything is known every gated control stays hidden.
    if (!m_me && !m_featuresHidden) return false;
    return !hiddenFeatures().contains(id);
}

// --- Simple getters, voice and mind -----------------------------------------------------------------

bool AppState::avatarsEnabled() const {
    return pref(prefs::avatars);
}

bool AppState::avatars3dEnabled() const {
    return false;
}

bool AppState::dictationEnabled() const {
    return pref(prefs::dictation);
}

bool AppState::autoRead() const {
    return pref(prefs::autoRead);
}

QString AppState::voiceLanguage() const {
    return pref(prefs::voiceLanguage);
}

QString AppState::voiceId() const {
    return pref(prefs::voice);
}

int AppState::unread() const {
    int count = 0;
    for (const auto& n : m_notifications)
        count += n.readAt ? 0 : 1;
    return count;
}

void AppState::toggleAutoRead(std::function<void()> done) {
    const bool next = !autoRead();
    if (!next && m_speech) m_speech->stop();
    setPref(prefs::autoRead, next, [done](bool) {
        if (done) done();
    });
}

void AppState::readAloud(const QString& text, std::function<void()> done) {
    if (m_speech) m_speech->speak(text, voiceLanguage(), voiceId());
    if (done) done();
}

bool AppState::thinking() const {
    return m_mind == QLatin1String("deep");
}

void AppState::toggleThinking() {
    setMind(thinking() ? QStringLiteral("auto") : QStringLiteral("deep"));
}

void AppState::setMind(const QString& value) {
    m_mind = value;
    notify(Change::preferences);
}

// --- Profile -----------------------------------------------------------------------------------------

std::optional<QString> AppState::deviceTz() {
    return BrowserServices::timeZone();
}

void AppState::loadMe(std::function<void()> done) {
    const auto user = m_userId;
    m_api->get(endpoints::me(), this, guarded<Json>([this, done, user](std::optional<Json> answer) {
                   if (!answer || !answer->is_object() || !sameSession(user)) {
                       if (done) done();
                       return;
                   }
                   m_me = Profile::fromJson(*answer);
                   notify(Change::profile);
                   m_featuresHidden = m_me->featuresHidden;
                   m_prefs->setTextList(DeviceKeys::featuresHidden, *m_featuresHidden);
                   if (m_me->languages) m_prefs->setText(DeviceKeys::languages, json::dump(*m_me->languages));
                   syncTimeZone(done);
               }));
}

void AppState::syncTimeZone(std::function<void()> done) {
    const auto tz = deviceTz();
    const std::optional<QString> profileTz = m_me ? m_me->tz : std::nullopt;
    if (!tz || (m_me && profileTz == tz)) {
        if (done) done();
        return;
    }
    const auto user = m_userId;
    m_api->patch(endpoints::meProfile(), Json{{"tz", json::toStd(*tz)}}, this,
                 [this, done, user](ApiResult<Json> result) {
                     if (result.ok() && result.value().is_object() && sameSession(user)) {
                         m_me = Profile::fromJson(result.value());
                         notify(Change::profile);
                     }
                     if (done) done();
                 });
}

// --- Phone -------------------------------------------------------------------------------------------

void AppState::loadPhone(bool force, std::function<void()> done) {
    if (m_phoneLoaded && !force) {
        if (done) done();
        return;
    }
    // A load in flight is shared, also by a forced call.
    const bool inFlight = !m_phoneLoading.empty();
    m_phoneLoading.push_back(done ? std::move(done) : [] {});
    if (inFlight) return;
    const auto user = m_userId;
    m_api->get(endpoints::mePhone(), this, [this, user](ApiResult<Json> result) {
        // The phone of a session that ended meanwhile is not the next session's phone.
        if (sameSession(user)) {
            if (result.ok() && result.value().is_object()) {
                try {
                    m_phone = PhoneInfo::fromJson(result.value());
                } catch (const json::TypeError&) {
                    // An unreadable answer leaves the phone as it was.
                }
            }
            m_phoneLoaded = true;
        }
        const auto waiters = std::move(m_phoneLoading);
        m_phoneLoading.clear();
        notify(Change::phone);
        for (const auto& waiter : waiters)
            waiter();
    });
}

void AppState::sendPhoneCode(const QString& number, std::function<void(ApiResult<Json>)> done) {
    m_api->post(endpoints::mePhone(), Json{{"phone", json::toStd(number)}}, this,
                [done](ApiResult<Json> result) {
                    if (!done) return;
                    if (result.ok() && !result.value().is_object())
                        return done(ApiException::format(QStringLiteral("The answer is not a map.")));
                    done(std::move(result));
                });
}

void AppState::verifyPhone(const QString& code, std::function<void(std::optional<ApiException>)> done) {
    m_api->post(endpoints::mePhoneVerify(), Json{{"code", json::toStd(code)}}, this,
                [this, done](ApiResult<Json> result) {
                    if (!result.ok()) {
                        if (done) done(result.error());
                        return;
                    }
                    loadPhone(true, [done] {
                        if (done) done(std::nullopt);
                    });
                });
}

void AppState::removePhone(std::function<void(std::optional<ApiException>)> done) {
    m_api->del(endpoints::mePhone(), this, [this, done](ApiResult<Json> result) {
        if (!result.ok()) {
            if (done) done(result.error());
            return;
        }
        loadPhone(true, [done] {
            if (done) done(std::nullopt);
        });
    });
}

// --- Location ----------------------------------------------------------------------------------------

void AppState::useCurrentLocation(std::function<void(bool)> done) {
    m_locating = true;
    notify(Change::preferences);
    const auto finish = [this, done](bool saved) {
        m_locating = false;
        notify(Change::preferences);
        if (done) done(saved);
    };
    m_services->currentPosition(this, [this, finish](std::optional<BrowserServices::Position> position) {
        if (!position) return finish(false);
        const double lat = position->lat;
        const double lon = position->lon;
        const ApiQuery query{{QStringLiteral("lat"), json::anyText(Json(lat))},
                             {QStringLiteral("lon"), json::anyText(Json(lon))}};
        m_api->get(endpoints::mapReverse(), query, this, [this, finish, lat, lon](ApiResult<Json> result) {
            LocationPref location{true, lat, lon, std::nullopt}; // no city unless the lookup named one
            if (result.ok()) {
                if (const Json* c = json::find(result.value(), "city")) location.city = json::anyText(*c);
            }
            setPref(prefs::location, location, finish);
        });
    });
}

void AppState::setLocationByName(const QString& city, std::function<void(bool)> done) {
    const QString name = city.trimmed();
    if (name.isEmpty()) {
        if (done) done(false);
        return;
    }
    setPref(prefs::location, LocationPref{true, std::nullopt, std::nullopt, name}, std::move(done));
}

bool AppState::needsLocation() const {
    if (!m_prefsLoaded) return false;
    return !pref(prefs::location).enabled;
}

// --- Desktop alerts ------------------------------------------------------------------------------------

QString AppState::desktopAlerts() const {
    return BrowserServices::notifyPermission();
}

void AppState::enableDesktopAlerts(std::function<void(const QString&)> done) {
    BrowserServices::askNotifyPermission(this, [done](const QString& state) {
        if (done) done(state);
    });
}

void AppState::stopRinging() {
    if (m_services) m_services->stopRinging();
}

// --- Updates -----------------------------------------------------------------------------------------

void AppState::checkForUpdate(std::function<void()> done) {
    Updater::checkForUpdate(m_api, this, [this, done](ApiResult<std::optional<AppUpdate>> result) {
        if (result.ok()) {
            const std::optional<AppUpdate>& found = result.value();
            const bool same = found.has_value() == m_availableUpdate.has_value() &&
                              (!found || found->sameAs(*m_availableUpdate));
            if (!same) {
                m_availableUpdate = found;
                m_updateDismissed = false;
                notify(Change::update);
            }
        }
        if (done) done();
    });
}

void AppState::dismissUpdate() {
    m_updateDismissed = true;
    notify(Change::update);
}

void AppState::installUpdate(std::function<void()> done) {
    if (!m_availableUpdate || m_installProgress) {
        if (done) done();
        return;
    }
    m_installError.reset();
    m_installProgress = 0.0;
    notify(Change::update);
    Updater::installUpdate(
        *m_availableUpdate,
        [this](double fraction) {
            m_installProgress = fraction;
            notify(Change::update);
        },
        this,
        [this, done](const QString& error) {
            m_installError = error;
            m_installProgress.reset();
            notify(Change::update);
            if (done) done();
        });
}
