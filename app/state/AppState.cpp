/*
 * Carries a session through its life: restored from the device or adopted from a sign-in answer,
 * saved, loaded, and cleared at sign-out. Both ways in hand the tokens to the client first and
 * reach refreshAll, which starts the loads together and runs the follow-ups and the notification
 * poll once they have all reported. Tokens belong in the system keyring; when it refuses them, a
 * flag marks the session as living in memory only, and reading and saving both obey it. A serial
 * raised at each clearing lets late work see that its session has ended. Failed calls come through
 * the guard, which sets the banner or signs out.
 */
#include "AppStatePrivate.h"
#include "IdeaCalls.h"

#include "api/RunStream.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferenceStore.h"
#include "platform/SecureStore.h"
#include "platform/TestMode.h"
#include "services/BrowserServices.h"
#include "services/ClientActions.h"
#include "services/Speech.h"
#include "services/Updater.h"
#include "state/DeviceKeys.h"

#include <QJsonDocument>
#include <QTimer>
#include <memory>

namespace {

// Runs `done` once after `count` completions.
std::function<void()> countdown(int count, std::function<void()> done) {
    // The counter is shared because copying a std::function copies its captures: every copy handed
    // to a load must lower the same number. With a count of 8 the eighth call reaches 0 and runs
    // `done`; a ninth would reach -1 and do nothing. A count of 0 would never run it.
    auto left = std::make_shared<int>(count);
    return [left, done = std::move(done)] {
        if (--*left == 0 && done) done();
    };
}

// Runs `done` once after `count` store writes, telling whether every one of them worked.
std::function<void(bool)> allWritten(int count, std::function<void(bool)> done) {
    // The flag only goes from true to false, so for two writes the results false, true still end
    // in done(false). It is set before the write is counted, since the last count reads it. `done`
    // must not be empty: the wrapper calls it without a test.
    auto ok = std::make_shared<bool>(true);
    auto finish = countdown(count, [ok, done = std::move(done)] { done(*ok); });
    return [ok, finish](bool written) {
        if (!written) *ok = false;
        finish();
    };
}

// True for a failed connection (as opposed to a service answer or an unreadable one): told by the
// failure's kind (refused, reset, closed, unreachable, timed out, TLS), never by its message.
bool isNetworkError(const ApiException& error) {
    return error.isNetwork();
}

} // namespace

// guardSucceeded recognises an offline banner by comparing with this very text, so the banner must
// be set from this constant and not from a reworded copy.
const QString AppState::offlineText =
    QStringLiteral("Can't reach Morvik AI right now \u2014 check your internet. It reconnects by itself.");

bool AppState::Private::testMode() {
    return testModeOn();
}

AppState::AppState(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this)) {
    auto& registry = PlatformRegistry::instance();
    d->m_prefs = registry.get<PreferenceStore>(QString::fromLatin1(PlatformNames::preferences));
    // With no store registered, preferences are kept in memory, so the rest of the code can use
    // m_prefs without testing it. The secure store below gets no such replacement and may be null,
    // which is why its uses test it first.
    if (!d->m_prefs) d->m_prefs = new MemoryPreferenceStore(this);
    d->m_secure = registry.get<SecureStore>(QString::fromLatin1(PlatformNames::secureStore));

    d->m_speech = new Speech(this);
    d->m_services = new BrowserServices(this);

    d->m_api = new KeltoApi(this);
    // Tokens the client reports take the same path as those of a sign-in, so a session marked as
    // memory-only stays out of the keyring here as well.
    d->m_api->onTokens = [this](const QString& access, const QString& refresh) {
        d->persistTokens(access, refresh);
    };
    // The client reports the session as over, so the sign-out is local and sends no request of its
    // own.
    d->m_api->onLoggedOut = [this] { logout(false); };
    d->m_api->readStoredTokens = [this](KeltoApi::StoredTokens give) {
        d->readStoredTokens([give = std::move(give)](auto access, auto refresh) { give(access, refresh); });
    };

    d->m_api->setClientTag(Updater::clientTag());
    // The first check runs at once and the timer repeats it. In test mode neither happens and no
    // timer is made, so dispose tests for one before stopping it.
    if (!d->testMode()) {
        checkForUpdate();
        d->m_updateTimer = new QTimer(this);
        connect(d->m_updateTimer, &QTimer::timeout, this, [this] { checkForUpdate(); });
        d->m_updateTimer->start(d->m_durations.updateCheck);
    }
    // Made last: the executor reads the state through its interface.
    d->m_clientActions = new ClientActions(this, this);
}

AppState::~AppState() {
    d->dispose();
}

// --- Device state ------------------------------------------------------------------------------

void AppState::Private::readStoredTokens(
    std::function<void(std::optional<QString>, std::optional<QString>)> done) {
    // Always read afresh: another running copy may have refreshed the pair. A session the keyring
    // refused has no stored pair: what it holds is older and must not be adopted.
    if (!m_secure || !m_secure->available() || m_sessionInMemory) return done(std::nullopt, std::nullopt);
    // The second read starts only when the first has answered, so `done` runs once and receives
    // both values together.
    m_secure->read(DeviceKeys::token, q, [this, done = std::move(done)](std::optional<QString> access) {
        m_secure->read(DeviceKeys::refresh, q,
                       [access, done](std::optional<QString> refresh) { done(access, refresh); });
    });
}

void AppState::Private::persistTokens(const QString& access, const std::optional<QString>& refresh,
                                      std::function<void()> done) {
    // Tokens an earlier installation left in the plain settings are stale once a new pair exists,
    // whether the keyring takes it or not.
    dropLegacyTokens();
    // Once the keyring has refused a session, later pairs of that session are not offered to it
    // again. clearSession lifts the mark.
    if (m_sessionInMemory) {
        if (done) done();
        return;
    }
    // Without a reachable keyring the session lives in memory only; tokens are never written
    // anywhere in the clear.
    if (!m_secure || !m_secure->available()) {
        if (done) done();
        // Reached with a store that exists but cannot be used. A platform with no store at all
        // runs from memory without the notice.
        if (m_secure) keepSessionInMemory();
        return;
    }
    // The count must equal the number of writes started below: two with a refresh token, one
    // without. If it were higher, `done` would never run and a sign-in would wait forever.
    const auto taken = allWritten(refresh ? 2 : 1, [this, done = std::move(done)](bool all) {
        // Marked before `done` runs, because `done` may start requests that lead back to
        // readStoredTokens, which must not hand out a pair that was only half written.
        if (!all) m_sessionInMemory = true;
        if (done) done();
        if (!all) keepSessionInMemory();
    });
    m_secure->write(DeviceKeys::token, access, q, taken);
    if (refresh) m_secure->write(DeviceKeys::refresh, *refresh, q, taken);
}

// Settles a session the keyring did not take: marks it, removes what the keyring still holds of
// either token, and tells the user. Callers run their `done` first, so the session is announced
// before the notice is posted.
void AppState::Private::keepSessionInMemory() {
    m_sessionInMemory = true;
    // Half a pair, or an older one, would be restored at the next start in place of this session.
    if (m_secure && m_secure->available()) {
        m_secure->remove(DeviceKeys::token, q, [](bool) {});
        m_secure->remove(DeviceKeys::refresh, q, [](bool) {});
    }
    // clearSession leaves this flag alone, so a further refusal at the next sign-in in the same
    // run brings no second notice.
    if (m_keyringRefusalTold) return;
    m_keyringRefusalTold = true;
    // Posted: at start-up and at sign-in the window that shows notices comes with the session,
    // which the caller has just announced.
    QMetaObject::invokeMethod(
        q,
        [state = q] {
            Q_EMIT state->notices(QStringLiteral(
                "The system keyring didn't save your sign-in, so you'll sign in again next time."));
        },
        Qt::QueuedConnection);
}

void AppState::Private::dropLegacyTokens() {
    m_prefs->remove(DeviceKeys::token);
    m_prefs->remove(DeviceKeys::refresh);
}

void AppState::Private::moveLegacyTokens(
    std::function<void(std::optional<QString>, std::optional<QString>)> done) {
    // An earlier installation kept the tokens among the plain settings: they leave the settings
    // now and go into the keyring. When the keyring cannot take them, the session runs from
    // memory until sign-out; they never stay in the clear.
    const auto legacyAccess = m_prefs->text(DeviceKeys::token);
    const auto legacyRefresh = m_prefs->text(DeviceKeys::refresh);
    if (!legacyAccess && !legacyRefresh) return readStoredTokens(std::move(done));
    // Both values are already held in locals, so the settings can be emptied before it is known
    // whether the keyring takes them.
    dropLegacyTokens();
    if (!m_secure || !m_secure->available()) {
        done(legacyAccess, legacyRefresh);
        if (m_secure) keepSessionInMemory();
        return;
    }
    // Counts only the tokens that were found: an access token alone gives 1 and one write. Zero
    // cannot occur, since having neither returned above.
    const auto taken = allWritten((legacyAccess ? 1 : 0) + (legacyRefresh ? 1 : 0),
                                  [this, done, legacyAccess, legacyRefresh](bool all) {
                                      // After a full success the pair is read back from the
                                      // keyring, so the caller gets what is really stored there.
                                      if (all) return readStoredTokens(done);
                                      // Set before `done`, which sets the tokens and may begin
                                      // loading. A pair refreshed during those loads then stays in
                                      // memory too.
                                      m_sessionInMemory = true;
                                      done(legacyAccess, legacyRefresh);
                                      keepSessionInMemory();
                                  });
    if (legacyAccess) m_secure->write(DeviceKeys::token, *legacyAccess, q, taken);
    if (legacyRefresh) m_secure->write(DeviceKeys::refresh, *legacyRefresh, q, taken);
}

// Fills in the values kept on the device, so there is something to show before the service
// answers. It must run before decideAfterRestore, which judges the stored user id.
void AppState::Private::restoreDeviceValues() {
    m_userId = m_prefs->text(DeviceKeys::userId);
    m_email = m_prefs->text(DeviceKeys::email);
    m_cachedAppearance = m_prefs->text(DeviceKeys::theme).value_or(QStringLiteral("system"));
    m_cachedAccent = m_prefs->text(DeviceKeys::accent).value_or(QStringLiteral("default"));
    m_cachedContrast = m_prefs->text(DeviceKeys::contrast).value_or(QStringLiteral("system"));
    m_featuresHidden = m_prefs->textList(DeviceKeys::featuresHidden);
    // Cleared first, so a stored text that is not valid JSON, or is valid but not a list, leaves
    // no languages instead of the earlier ones.
    m_languages.reset();
    if (const auto stored = m_prefs->text(DeviceKeys::languages)) {
        const Json parsed = json::tryParse(json::toStd(*stored));
        if (!parsed.is_discarded() && parsed.is_array()) m_languages = parsed;
    }
    m_focus.use = CategoryUse::restore(*m_prefs);
}

void AppState::restore(std::function<void()> done) {
    d->m_prefs->reload();
    // The address adoptSession saved is put back before any token is set, so the first request of
    // the restored session goes to the service that issued its tokens.
    if (const auto base = d->m_prefs->text(DeviceKeys::baseUrl)) d->m_api->setBaseUrl(*base);
    d->moveLegacyTokens(
        [this, done = std::move(done)](std::optional<QString> access, std::optional<QString> refresh) {
            // The tokens must be in the client before the decision below, which asks the client
            // and not the store what the session has.
            d->m_api->setTokens(access, refresh);
            d->restoreDeviceValues();
            d->decideAfterRestore(done);
        });
}

// Sorts a restored session into four cases. An old-style user id signs out at the service too; no
// access token means signed out, with nothing to load; both tokens start the loads; an access
// token alone is signed out locally. `done` runs at the end of each.
void AppState::Private::decideAfterRestore(std::function<void()> done) {
    const auto finish = [done] {
        if (done) done();
    };
    // A user id that looks like an address or a domain was stored by an old sign-in scheme.
    if (m_userId && (m_userId->contains(QLatin1Char('@')) || m_userId->contains(QLatin1Char('.')))) {
        return q->logout(true, finish);
    }
    const bool hasAccess = m_api->accessToken().has_value();
    // True unless there is an access token without a refresh token. The session is announced in
    // both remaining cases, but only one with an access token goes on to load.
    if (!hasAccess || m_api->refreshToken()) {
        q->notify(Change::session);
        if (hasAccess) return q->refreshAll(finish);
        return finish();
    }
    // A lone access token could not be renewed once it expires, so the session ends here and the
    // user signs in again.
    q->logout(false, finish);
}

// --- Sign-in -----------------------------------------------------------------------------------

void AppState::adoptAuthResponse(const Json& answer, const std::optional<QString>& typedEmail,
                                 std::function<void(ApiResult<bool>)> done) {
    if (json::onlyTrue(answer, "mfa_required")) {
        const Json* token = json::find(answer, "mfa_token");
        // A token that is missing or not text clears any earlier one, and mfaLogin then answers
        // false without a request. `done` gets false here because the sign-in still needs its
        // code.
        d->m_mfaToken =
            token && token->is_string() ? std::optional<QString>(json::anyText(*token)) : std::nullopt;
        notify(Change::session);
        if (done) done(false);
        return;
    }
    // The typed address is only a fallback, used when the answer names none. It is trimmed and put
    // in lower case first; an empty text counts as none.
    d->adoptSession(answer, typedEmail ? typedEmail->trimmed().toLower() : QString(), std::move(done));
}

void AppState::mfaLogin(const QString& code, std::function<void(ApiResult<bool>)> done) {
    if (!d->m_mfaToken) {
        if (done) done(false);
        return;
    }
    d->m_api->mfaVerify(*d->m_mfaToken, code.trimmed(), this,
                        [this, done = std::move(done)](ApiResult<Json> result) {
                            if (!result.ok()) {
                                if (done) done(result.error());
                                return;
                            }
                            // Dropped only after a code was accepted. A refused code keeps the
                            // token, so the user can try another without entering the password
                            // again.
                            d->m_mfaToken.reset();
                            d->adoptSession(result.value(), std::nullopt, done);
                        });
}

void AppState::Private::adoptSession(const Json& answer, const std::optional<QString>& fallbackEmail,
                                     std::function<void(ApiResult<bool>)> done) {
    const Json* access = json::find(answer, "access_token");
    // The access token is the one part an answer must have. The test comes before anything is
    // changed, so an unusable answer leaves the client, the settings and the keyring as they were.
    if (!access || !access->is_string()) {
        if (done) done(ApiException::format(QStringLiteral("The sign-in answer holds no access token.")));
        return;
    }
    const QString accessToken = json::anyText(*access);
    const Json* refreshValue = json::find(answer, "refresh_token");
    const std::optional<QString> refreshToken = refreshValue && refreshValue->is_string()
                                                    ? std::optional<QString>(json::anyText(*refreshValue))
                                                    : std::nullopt;
    m_api->setTokens(accessToken, refreshToken);
    if (const Json* id = json::find(answer, "user_id"); id && id->is_string()) m_userId = json::anyText(*id);
    if (const Json* mail = json::find(answer, "email")) {
        m_email = json::anyText(*mail);
    } else if (fallbackEmail && !fallbackEmail->isEmpty()) {
        m_email = fallbackEmail;
    }

    // Saved with the session so that restore can point the client at the same service at the next
    // start.
    m_prefs->setText(DeviceKeys::baseUrl, m_api->baseUrl());
    if (m_userId) m_prefs->setText(DeviceKeys::userId, *m_userId);
    if (m_email) m_prefs->setText(DeviceKeys::email, *m_email);
    // The session is announced only when the keyring has answered or been passed over, and
    // done(true) follows when the loads have reported. A load that failed does not turn the
    // sign-in into a failure.
    persistTokens(accessToken, refreshToken, [this, done = std::move(done)] {
        q->notify(Change::session);
        q->refreshAll([done] {
            if (done) done(true);
        });
    });
}

// --- Sign-out ----------------------------------------------------------------------------------

void AppState::Private::stopTimers() {
    // The list holds the addresses of the members, so the null written in the loop reaches the
    // member itself; startNotificationPoll relies on that null to make a new timer for the next
    // session. deleteLater keeps a timer alive until control returns, in case the stop comes from
    // its own timeout.
    for (QTimer** timer : {&m_stallTimer, &m_backgroundPollTimer, &m_notificationPollTimer}) {
        if (*timer) {
            (*timer)->stop();
            (*timer)->deleteLater();
            *timer = nullptr;
        }
    }
    m_backgroundRuns.clear();
    m_seenNotificationIds.reset();
}

bool AppState::Private::sessionLasts(quint64 serial) const {
    // The token alone is not enough. Work begun at serial 3 may finish after a sign-out made it 4
    // and a new sign-in brought a token again; 3 against 4 shows that it belongs to the earlier
    // session.
    return serial == m_sessionSerial && m_api->accessToken().has_value();
}

void AppState::Private::clearSession() {
    // Makes all work begun under the former serial stale. The cached appearance, accent and
    // contrast are not cleared below, so the look of the window outlasts the session.
    ++m_sessionSerial;
    m_api->clearTokens();
    m_sessionInMemory = false; // the next sign-in tries the keyring again
    m_userId.reset();
    m_email.reset();
    m_threads.clear();
    m_messages.clear();
    m_historyLoading = false;
    m_currentThread.reset();
    m_categories.clear();
    m_notifications.clear();
    m_me.reset();
    m_dashboardsLoaded = false;
    m_featuresHidden.reset();
    m_languages.reset();
    m_preferences = Preferences();
    m_phone.reset();
    m_phoneLoaded = false;
    // Nothing of one account may reach the next one's session: its queued texts and attachments
    // would otherwise be sent there.
    m_sendQueue.clear();
    m_queuePaused = false;
    m_pendingAttachments.clear();
    m_work = {};
    m_dashboards.clear();
    m_ideas.clear();
    m_ideasNotRead = 0;
    m_waitingTasks.clear();
    m_mfaToken.reset();
    m_lastAnnouncementId.reset();
    m_commandsCache.reset();
    m_unsentText.reset();
    m_watchedConnections.clear();
}

// The running stream and the timers stop at once, before any request, so nothing polls a session
// that is ending. All clearing waits in `finish`, so the client still holds its tokens when a
// remote sign-out is sent.
void AppState::logout(bool remote, std::function<void()> done) {
    if (d->m_runSubscription) d->m_runSubscription->cancel();
    d->m_runSubscription = nullptr;
    d->stopTimers();
    auto finish = [this, done = std::move(done)] {
        // The state is emptied before the notices go out, so listeners that read it on a change or
        // on signedOut find nothing of the old account. `done` comes after both.
        d->clearSession();
        if (d->m_speech) d->m_speech->stop();
        // The stored user id stays: it is not a secret and identifies the device's last user.
        if (d->m_secure && d->m_secure->available()) {
            // The empty callbacks mean that nothing waits for the removal; sign-out goes on
            // whatever the keyring answers.
            d->m_secure->remove(DeviceKeys::token, this, [](bool) {});
            d->m_secure->remove(DeviceKeys::refresh, this, [](bool) {});
        }
        // These belong to the account, and restoreDeviceValues would bring them back at the next
        // start.
        d->m_prefs->remove(DeviceKeys::featuresHidden);
        d->m_prefs->remove(DeviceKeys::languages);
        d->m_prefs->remove(DeviceKeys::email);
        d->dropLegacyTokens(); // a session run from them ends here too
        notify(everything);
        Q_EMIT signedOut();
        if (done) done();
    };
    if (remote) return d->m_api->logout(this, std::move(finish));
    finish();
}

// --- Reload after sign-in ----------------------------------------------------------------------

void AppState::refreshAll(std::function<void()> done) {
    // A failed load keeps its old data and reports through the guard; even a broken connection
    // in one of them must not skip the follow-ups and the notification poll. A session that ended
    // during the loads (a refused refresh) sends nothing more.
    const quint64 session = d->m_sessionSerial;
    // The count must match the eight loads started below, and each has to call back on failure
    // too. Add a load without raising it and the follow-ups run too early; raise it without a load
    // and they never run.
    const auto afterLoads = countdown(8, [this, session, done = std::move(done)] {
        // `done` still runs for an ended session, because a sign-in or a restore is waiting for
        // it.
        if (!d->sessionLasts(session)) {
            if (done) done();
            return;
        }
        maybeFirstMailSync();
        loadIdeas();
        loadWaitingTasks();
        loadAnnouncement();
        d->startNotificationPoll();
        if (done) done();
    });
    loadThreads(afterLoads);
    loadConnectors(afterLoads);
    loadNotifications(afterLoads);
    loadMe(afterLoads);
    loadWork(afterLoads);
    loadPrefs(afterLoads);
    // Its callback carries an error where the others carry nothing. The error is dropped here, so
    // a failed load counts as a finished one.
    loadDashboards([afterLoads](std::optional<ApiException>) { afterLoads(); });
    loadPhone(false, afterLoads);
}

void AppState::Private::startNotificationPoll() {
    // refreshAll may run more than once in a session; the test for an existing timer keeps that
    // from starting a second poll.
    if (!BrowserServices::pollsNotifications() || m_notificationPollTimer) return;
    m_notificationPollTimer = new QTimer(q);
    QObject::connect(m_notificationPollTimer, &QTimer::timeout, q, [this] {
        // Tested at each tick, since the token can go while the timer is still running.
        if (m_api->accessToken()) q->loadNotifications();
    });
    m_notificationPollTimer->start(m_durations.notificationPoll);
}

// --- The guard ---------------------------------------------------------------------------------

void AppState::guardSucceeded() {
    // Only the offline text is lifted by a later success. A banner with a service error stays
    // until clearBanner or another failure replaces it.
    if (d->m_banner == offlineText) {
        d->m_banner.reset();
        notify(Change::banner);
    }
}

void AppState::guardFailed(const ApiException& error, std::function<void()> then) {
    // A 401 ends the session instead of showing a banner, and `then` travels along as the
    // sign-out's `done`. A 503 would go on to the next test and show the detail the service gave.
    if (error.isHttp() && error.status() == 401) return logout(false, std::move(then));
    if (error.isHttp()) {
        d->m_banner = error.detail();
    } else {
        // What remains is not an answer from the service: either the connection failed, which gets
        // the offline text, or the answer could not be read, which shows the error's own text.
        d->m_banner = isNetworkError(error) ? offlineText : error.text();
    }
    notify(Change::banner);
    if (then) then();
}

void AppState::clearBanner() {
    d->m_banner.reset();
    notify(Change::banner);
}

void AppState::Private::dispose() {
    // A second call does nothing, so teardown may be asked for early and again by the destructor.
    if (m_disposed) return;
    m_disposed = true;
    if (m_runSubscription) m_runSubscription->cancel();
    m_runSubscription = nullptr;
    stopTimers();
    if (m_updateTimer) m_updateTimer->stop();
    // Cuts what is connected to the state's own signals, so no listener hears of changes during
    // teardown. Connections in which the state is the receiver are not covered.
    QObject::disconnect(q, nullptr, nullptr, nullptr);
}

// --- Members ---------------------------------------------------------------------------------------

const AppState::Durations& AppState::durations() const {
    // The accessors that return a reference hand out the live member and no copy. A caller that
    // keeps one sees later changes, such as the lists being emptied at sign-out, and must not use
    // it after the state is gone.
    return d->m_durations;
}
const std::optional<AppUpdate>& AppState::availableUpdate() const {
    return d->m_availableUpdate;
}
bool AppState::updateDismissed() const {
    return d->m_updateDismissed;
}
const std::optional<double>& AppState::installProgress() const {
    return d->m_installProgress;
}
const std::optional<QString>& AppState::installError() const {
    return d->m_installError;
}
const QString& AppState::screen() const {
    return d->m_screen;
}
const std::optional<QString>& AppState::screenDashboard() const {
    return d->m_screenDashboard;
}
const std::optional<QString>& AppState::screenSettingsSection() const {
    return d->m_screenSettingsSection;
}
const std::optional<QList<SlashCommand>>& AppState::commandsCache() const {
    return d->m_commandsCache;
}
KeltoApi* AppState::api() const {
    return d->m_api;
}
const std::optional<QString>& AppState::userId() const {
    return d->m_userId;
}
const std::optional<QString>& AppState::email() const {
    return d->m_email;
}
const QList<Thread>& AppState::threads() const {
    return d->m_threads;
}
const std::optional<Thread>& AppState::currentThread() const {
    return d->m_currentThread;
}
const ChatMessageList& AppState::messages() const {
    return d->m_messages;
}
bool AppState::historyLoading() const {
    return d->m_historyLoading;
}
const QString& AppState::mind() const {
    return d->m_mind;
}
const QList<std::pair<QString, AppState::BackgroundRun>>& AppState::backgroundRuns() const {
    return d->m_backgroundRuns;
}
const std::optional<QSet<QString>>& AppState::seenNotificationIds() const {
    // No set and an empty set are different values; stopTimers goes back to no set, so the next
    // session starts without a record of seen notifications.
    return d->m_seenNotificationIds;
}
const QList<Attachment>& AppState::pendingAttachments() const {
    return d->m_pendingAttachments;
}
bool AppState::uploading() const {
    return d->m_uploading;
}
const QList<CategoryInfo>& AppState::categories() const {
    return d->m_categories;
}
const QList<AppNotification>& AppState::notifications() const {
    return d->m_notifications;
}
const std::optional<Profile>& AppState::me() const {
    return d->m_me;
}
const std::optional<QStringList>& AppState::featuresHidden() const {
    return d->m_featuresHidden;
}
const std::optional<Json>& AppState::languages() const {
    return d->m_languages;
}
const std::optional<QString>& AppState::banner() const {
    return d->m_banner;
}
const Json& AppState::settings() const {
    // This, settingsLocked and prefs all read the same record, so the values and their lock are
    // replaced together.
    return d->m_preferences.map;
}
const Json& AppState::catalogue() const {
    return d->m_catalogue;
}
bool AppState::settingsLocked() const {
    return d->m_preferences.locked;
}
const QString& AppState::cachedAppearance() const {
    return d->m_cachedAppearance;
}
const QString& AppState::cachedAccent() const {
    return d->m_cachedAccent;
}
const QString& AppState::cachedContrast() const {
    return d->m_cachedContrast;
}
const CategoryFocus& AppState::focus() const {
    return d->m_focus;
}
Speech* AppState::speech() const {
    return d->m_speech;
}
BrowserServices* AppState::services() const {
    return d->m_services;
}
bool AppState::locating() const {
    return d->m_locating;
}
const std::optional<QString>& AppState::mfaToken() const {
    // Holds a value only between an answer that asked for a code and the code's acceptance or a
    // sign-out.
    return d->m_mfaToken;
}
const std::optional<QString>& AppState::lastAnnouncementId() const {
    return d->m_lastAnnouncementId;
}
bool AppState::mailSyncing() const {
    return d->m_mailSyncing;
}
const QList<DashboardSummary>& AppState::dashboards() const {
    return d->m_dashboards;
}
bool AppState::dashboardsLoaded() const {
    return d->m_dashboardsLoaded;
}
const WorkLists& AppState::work() const {
    return d->m_work;
}
const std::optional<QByteArray>& AppState::alarmSound() const {
    return d->m_alarmSound;
}
const std::optional<PhoneInfo>& AppState::phone() const {
    return d->m_phone;
}
bool AppState::phoneLoaded() const {
    return d->m_phoneLoaded;
}
bool AppState::prefsLoaded() const {
    return d->m_prefsLoaded;
}
const QStringList& AppState::sendQueue() const {
    return d->m_sendQueue;
}
bool AppState::queuePaused() const {
    return d->m_queuePaused;
}
qsizetype AppState::ideasNotRead() const {
    return d->m_ideasNotRead;
}

const QList<Idea>& AppState::ideas() const {
    return d->m_ideas;
}
const QList<WaitingTask>& AppState::waitingTasks() const {
    return d->m_waitingTasks;
}
const QSet<QString>& AppState::watchedConnections() const {
    return d->m_watchedConnections;
}
PreferenceStore* AppState::preferences() const {
    return d->m_prefs;
}
SecureStore* AppState::secureStore() const {
    // May be null, unlike the preference store, so callers must test it before use.
    return d->m_secure;
}
QSizeF AppState::viewport() const {
    return d->m_viewport;
}
void AppState::setViewport(const QSizeF& size) {
    // Only stores the size. No change notice goes out, so readers see it when they next ask;
    // setSelectedText works the same way.
    d->m_viewport = size;
}
const std::optional<QString>& AppState::selectedText() const {
    return d->m_selectedText;
}
void AppState::setSelectedText(const std::optional<QString>& text) {
    d->m_selectedText = text;
}
ClientActions* AppState::clientActions() const {
    return d->m_clientActions;
}
const std::optional<QString>& AppState::unsentText() const {
    return d->m_unsentText;
}
std::optional<QString> AppState::takeUnsentText() {
    // Hands the text over and leaves nothing in its place, so a second call gives no value and the
    // same text cannot be taken twice.
    return std::exchange(d->m_unsentText, std::nullopt);
}
const Preferences& AppState::prefs() const {
    return d->m_preferences;
}
