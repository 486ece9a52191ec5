/*
 * Keeps the state's copy of the account settings, profile and phone in step with the service, and
 * runs theme, speech, location and update actions around it. Requests go out through the API
 * client, and an accepted answer replaces the members it concerns before notify tells the
 * listeners. Settings, profile and phone answers count only while the user who asked is still
 * signed in, so a late one cannot fill another user's session. Theme values and hidden features
 * are also kept apart from the loaded copy, which gives their getters something to return before a
 * load finishes.
 */
#include "AppStatePrivate.h"

#include "api/Endpoints.h"
#include "base/TextCaps.h"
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
    const auto user = d->m_userId;
    d->m_api->get(endpoints::settings(), this, guarded<Json>([this, done, user](std::optional<Json> answer) {
                      // A failed, non-object or outdated answer changes nothing and sends no
                      // notice, but done still runs, so done means the attempt is over, not that
                      // settings arrived.
                      if (answer && answer->is_object() && d->sameSession(user)) {
                          d->m_preferences = Preferences::read(*answer);
                          const Json* catalogue = json::find(*answer, "catalogue");
                          // Kept for the whole session: its texts are cut as the preferences' are.
                          d->m_catalogue = catalogue && catalogue->is_object()
                                               ? caps::withTextsCut(*catalogue, caps::paragraph)
                                               : Json::object();
                          // Set only after a usable answer; until then needsLocation returns
                          // false.
                          d->m_prefsLoaded = true;
                          d->cacheTheme();
                          notify(Change::preferences);
                      }
                      if (done) done();
                  }));
}

void AppState::savePrefs(const Json& fragment, std::function<void(bool)> done) {
    const auto user = d->m_userId;
    d->m_api->patch(endpoints::settings(), fragment, this,
                    guarded<Json>([this, done, user](std::optional<Json> answer) {
                        // A session change counts as a failed save here even if the service took
                        // the fragment, because the answer belongs to the earlier user.
                        if (!answer || !answer->is_object() || !d->sameSession(user)) {
                            if (done) done(false);
                            return;
                        }
                        // The answer is the whole settings map: nothing of the fragment is merged here.
                        d->m_preferences = Preferences::read(*answer);
                        d->cacheTheme();
                        notify(Change::preferences);
                        if (done) done(true);
                    }));
}

// --- Theme -------------------------------------------------------------------------------------------

QString AppState::appearance() const {
    // The account's own setting wins; the cached value fills in only when the settings hold none.
    return d->m_preferences.find(prefs::appearance).value_or(d->m_cachedAppearance);
}

QString AppState::accent() const {
    return d->m_preferences.find(prefs::accent).value_or(d->m_cachedAccent);
}

QString AppState::contrast() const {
    return d->m_preferences.find(prefs::contrast).value_or(d->m_cachedContrast);
}

QString AppState::resolvedAppearance() const {
    const QString value = appearance();
    if (value == QLatin1String("dark") || value == QLatin1String("light")) return value;
    // Reached for "system" and for any unknown value alike, so callers only ever get "dark" or
    // "light". With "system" on a dark desktop the result is "dark".
    return SystemBrightness::isDark() ? QStringLiteral("dark") : QStringLiteral("light");
}

bool AppState::highContrast() const {
    // Only the exact value "high" counts; "system" is not looked up on the platform as
    // resolvedAppearance does for brightness.
    return contrast() == QLatin1String("high");
}

// Must run after m_preferences has been replaced, since it reads the new values through the
// getters. It then writes all three to the device store, including those the settings did not
// contain.
void AppState::Private::cacheTheme() {
    // The getters fall back to the cached values, so a value missing from the settings keeps the
    // last known one.
    m_cachedAppearance = q->appearance();
    m_cachedAccent = q->accent();
    m_cachedContrast = q->contrast();
    m_prefs->setText(DeviceKeys::theme, m_cachedAppearance);
    m_prefs->setText(DeviceKeys::accent, m_cachedAccent);
    m_prefs->setText(DeviceKeys::contrast, m_cachedContrast);
}

void AppState::setAppearance(const QString& value, std::function<void(bool)> done) {
    // Without an access token there is no account to save to, so the value goes only into the
    // cached member and done gets true at once, with no request.
    if (!d->m_api->accessToken()) {
        d->m_cachedAppearance = value;
        notify(Change::preferences);
        if (done) done(true);
        return;
    }
    setPref(prefs::appearance, value, std::move(done));
}

// --- Shortcuts, channels, features --------------------------------------------------------------------

QSet<QString> AppState::Private::hiddenFeatures() const {
    // A loaded profile wins over the separately held list; with neither, the set is empty, which
    // is why feature() tests for that case first.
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
    if (!d->m_me && !d->m_featuresHidden) return false;
    // An id that is not listed counts as on. With "mail" as the only hidden entry, "mail" gives
    // false and "notes" gives true, and so would a misspelt id.
    return !d->hiddenFeatures().contains(id);
}

// --- Simple getters, voice and mind -----------------------------------------------------------------

bool AppState::avatars3dEnabled() const {
    return false;
}

bool AppState::autoRead() const {
    return pref(prefs::autoRead);
}

QString AppState::voiceLanguage() const {
    return pref(prefs::voiceLanguage);
}

int AppState::unread() const {
    int count = 0;
    for (const auto& n : d->m_notifications)
        count += n.readAt ? 0 : 1;
    return count;
}

void AppState::toggleAutoRead(std::function<void()> done) {
    const bool next = !autoRead();
    // Speech stops before the save is sent, so switching off silences the current reading even if
    // the save then fails. The save's result is dropped: done runs either way.
    if (!next && d->m_speech) d->m_speech->stop();
    setPref(prefs::autoRead, next, [done](bool) {
        if (done) done();
    });
}

void AppState::readAloud(const QString& text, std::function<void()> done) {
    if (d->m_speech) d->m_speech->speak(text, voiceLanguage(), pref(prefs::voice));
    // Not tied to the end of the reading: done is called as soon as speak returns, or straight
    // away when there is no speech service.
    if (done) done();
}

bool AppState::thinking() const {
    return d->m_mind == QLatin1String("deep");
}

void AppState::toggleThinking() {
    // Any value other than "deep" turns into "deep", so "auto" goes to "deep" and the next call
    // goes back to "auto".
    setMind(thinking() ? QStringLiteral("auto") : QStringLiteral("deep"));
}

void AppState::setMind(const QString& value) {
    d->m_mind = value;
    notify(Change::preferences);
}

// --- Profile -----------------------------------------------------------------------------------------

std::optional<QString> AppState::Private::deviceTz() {
    return BrowserServices::timeZone();
}

void AppState::loadMe(std::function<void()> done) {
    const auto user = d->m_userId;
    d->m_api->get(endpoints::me(), this, guarded<Json>([this, done, user](std::optional<Json> answer) {
                      if (!answer || !answer->is_object() || !d->sameSession(user)) {
                          if (done) done();
                          return;
                      }
                      d->m_me = Profile::fromJson(*answer);
                      notify(Change::profile);
                      // A second copy outside the profile, also stored on the device, lets
                      // hiddenFeatures answer while m_me is empty.
                      d->m_featuresHidden = d->m_me->featuresHidden;
                      d->m_prefs->setTextList(DeviceKeys::featuresHidden, *d->m_featuresHidden);
                      // A profile without languages leaves the stored ones untouched.
                      if (d->m_me->languages)
                          d->m_prefs->setText(DeviceKeys::languages, json::dump(*d->m_me->languages));
                      // Hands done on, so a caller of loadMe may wait for a second request, the
                      // time zone update, before it hears back.
                      d->syncTimeZone(done);
                  }));
}

void AppState::Private::syncTimeZone(std::function<void()> done) {
    const auto tz = deviceTz();
    const std::optional<QString> profileTz = m_me ? m_me->tz : std::nullopt;
    // Nothing is sent when the device zone is unknown or already in the profile. A device in
    // "Europe/Paris" with a profile zone of "UTC", or none, leads to a patch.
    if (!tz || (m_me && profileTz == tz)) {
        if (done) done();
        return;
    }
    const auto user = m_userId;
    m_api->patch(endpoints::meProfile(), Json{{"tz", json::toStd(*tz)}}, q,
                 [this, done, user](ApiResult<Json> result) {
                     // The answer is read as a whole profile and replaces m_me. After a failure
                     // the old zone stays, so the next loadMe finds the difference again and
                     // retries.
                     if (result.ok() && result.value().is_object() && sameSession(user)) {
                         m_me = Profile::fromJson(result.value());
                         q->notify(Change::profile);
                     }
                     if (done) done();
                 });
}

// --- Phone -------------------------------------------------------------------------------------------

void AppState::loadPhone(bool force, std::function<void()> done) {
    // A finished load answers unforced calls from memory; force asks the service again.
    if (d->m_phoneLoaded && !force) {
        if (done) done();
        return;
    }
    // A load in flight is shared, also by a forced call.
    const bool inFlight = !d->m_phoneLoading.empty();
    // An empty function is queued when there is no done, because a non-empty list is itself the
    // sign that a request is running. Skipping it would let a second call start a second request.
    d->m_phoneLoading.push_back(done ? std::move(done) : [] {});
    if (inFlight) return;
    const auto user = d->m_userId;
    d->m_api->get(endpoints::mePhone(), this, [this, user](ApiResult<Json> result) {
        // The phone of a session that ended meanwhile is not the next session's phone.
        if (d->sameSession(user)) {
            if (result.ok() && result.value().is_object()) {
                try {
                    d->m_phone = PhoneInfo::fromJson(result.value());
                } catch (const json::TypeError&) {
                    // An unreadable answer leaves the phone as it was.
                }
            }
            // Set after a failed or unreadable answer too, so unforced calls do not ask again;
            // only force does.
            d->m_phoneLoaded = true;
        }
        // The list is emptied before anyone is called, so a listener or waiter that calls
        // loadPhone again starts a new request instead of joining this finished one. Waiters run
        // even if the session has changed.
        const auto waiters = std::move(d->m_phoneLoading);
        d->m_phoneLoading.clear();
        notify(Change::phone);
        for (const auto& waiter : waiters)
            waiter();
    });
}

// --- Location ----------------------------------------------------------------------------------------

void AppState::useCurrentLocation(std::function<void(bool)> done) {
    d->m_locating = true;
    notify(Change::preferences);
    // Each way out of the steps below goes through finish; a path that skipped it would leave
    // m_locating true and the caller waiting.
    const auto finish = [this, done](bool saved) {
        d->m_locating = false;
        notify(Change::preferences);
        if (done) done(saved);
    };
    d->m_services->currentPosition(this, [this, finish](std::optional<BrowserServices::Position> position) {
        if (!position) return finish(false);
        const double lat = position->lat;
        const double lon = position->lon;
        const ApiQuery query{{QStringLiteral("lat"), json::anyText(Json(lat))},
                             {QStringLiteral("lon"), json::anyText(Json(lon))}};
        d->m_api->get(endpoints::mapReverse(), query, this, [this, finish, lat, lon](ApiResult<Json> result) {
            LocationPref location{true, lat, lon, std::nullopt}; // no city unless the lookup named one
            // A failed lookup does not stop the save: the coordinates are stored without a city.
            if (result.ok()) {
                location.city = caps::optPlainText(result.value(), "city", caps::line);
            }
            // finish is passed on as the save's callback, so m_locating stays true until the save
            // has ended and done gets the save's result.
            setPref(prefs::location, location, finish);
        });
    });
}

void AppState::setLocationByName(const QString& city, std::function<void(bool)> done) {
    // "  Paris " is saved as "Paris", while a name of spaces alone gives false without a request.
    // The new location carries no coordinates, only the name.
    const QString name = city.trimmed();
    if (name.isEmpty()) {
        if (done) done(false);
        return;
    }
    setPref(prefs::location, LocationPref{true, std::nullopt, std::nullopt, name}, std::move(done));
}

bool AppState::needsLocation() const {
    // Before the settings arrive it is unknown whether a location is set, so none is asked for
    // yet.
    if (!d->m_prefsLoaded) return false;
    return !pref(prefs::location).enabled;
}

// --- Desktop alerts ------------------------------------------------------------------------------------

// --- Updates -----------------------------------------------------------------------------------------

void AppState::checkForUpdate(std::function<void()> done) {
    Updater::checkForUpdate(d->m_api, this, [this, done](ApiResult<std::optional<AppUpdate>> result) {
        if (result.ok()) {
            const std::optional<AppUpdate>& found = result.value();
            // Equal when both are empty or both hold the same update. Comparing has_value first
            // ensures that m_availableUpdate is dereferenced only when it is filled.
            const bool same = found.has_value() == d->m_availableUpdate.has_value() &&
                              (!found || found->sameAs(*d->m_availableUpdate));
            if (!same) {
                d->m_availableUpdate = found;
                // A dismissal holds for one update only: finding the same one again keeps it
                // hidden, a different result clears the flag. A failed check touches neither.
                d->m_updateDismissed = false;
                notify(Change::update);
            }
        }
        if (done) done();
    });
}

void AppState::dismissUpdate() {
    d->m_updateDismissed = true;
    notify(Change::update);
}

void AppState::installUpdate(std::function<void()> done) {
    // A filled m_installProgress means an install is running, so a second call returns through
    // done without starting another.
    if (!d->m_availableUpdate || d->m_installProgress) {
        if (done) done();
        return;
    }
    d->m_installError.reset();
    // Filled before the updater starts, so the guard above already works before the first progress
    // report.
    d->m_installProgress = 0.0;
    notify(Change::update);
    Updater::installUpdate(
        *d->m_availableUpdate,
        [this](double fraction) {
            d->m_installProgress = fraction;
            notify(Change::update);
        },
        this,
        [this, done](const QString& error) {
            d->m_installError = error;
            // Clearing the progress ends the running state and lets installUpdate be called again,
            // with the error kept until then.
            d->m_installProgress.reset();
            notify(Change::update);
            if (done) done();
        });
}
