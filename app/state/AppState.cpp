#include "AppState.h"

#include "api/RunStream.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferenceStore.h"
#include "platform/SecureStore.h"
#include "platform/TestMode.h"
#include "services/BrowserServices.h"
#include "services/Speech.h"
#include "services/Updater.h"
#include "state/DeviceKeys.h"

#include <QJsonDocument>
#include <QTimer>
#include <memory>

namespace {

// Runs `done` once after `count` completions.
std::function<void()> countdown(int count, std::function<void()> done) {
    auto left = std::make_shared<int>(count);
    return [left, done = std::move(done)] {
        if (--*left == 0 && done) done();
    };
}

// Runs `done` once after `count` store writes, telling whether every one of them worked.
std::function<void(bool)> allWritten(int count, std::function<void(bool)> done) {
    auto ok = std::make_shared<bool>(true);
    auto finish = countdown(count, [ok, done = std::move(done)] { done(*ok); });
    return [ok, finish](bool written) {
        if (!written) *ok = false;
        finish();
    };
}

// A session the keyring would not keep lives in memory until sign-out; the user hears of it once
// in the state's life. Both marks are kept on the state object.
const char* const sessionInMemory = "sessionInMemory";
const char* const keyringRefusalTold = "keyringRefusalTold";

bool inMemory(const QObject& state) {
    return state.property(sessionInMemory).toBool();
}

void keepSessionInMemory(AppState& state) {
    state.setProperty(sessionInMemory, true);
    // Half a pair, or an older one, would be restored at the next start in place of this session.
    if (SecureStore* secure = state.secureStore(); secure && secure->available()) {
        secure->remove(DeviceKeys::token, &state, [](bool) {});
        secure->remove(DeviceKeys::refresh, &state, [](bool) {});
    }
    if (state.property(keyringRefusalTold).toBool()) return;
    state.setProperty(keyringRefusalTold, true);
    // Posted: at start-up and at sign-in the window that shows notices comes with the session,
    // which the caller has just announced.
    QMetaObject::invokeMethod(
        &state,
        [&state] {
            Q_EMIT state.notices(QStringLiteral(
                "The system keyring didn't save your sign-in, so you'll sign in again next time."));
        },
        Qt::QueuedConnection);
}

} // namespace

const QString AppState::offlineText =
    QStringLiteral("Can't reach Morvik AI right now \u2014 check your internet. It reconnects by itself.");

QString AppState::defaultBaseUrl() {
    return KeltoApi::defaultBaseUrl();
}

bool AppState::testMode() {
    return testModeOn();
}

AppState::AppState(QObject* parent)
    : QObject(parent) {
    auto& registry = PlatformRegistry::instance();
    m_prefs = registry.get<PreferenceStore>(QString::fromLatin1(PlatformNames::preferences));
    if (!m_prefs) m_prefs = new MemoryPreferenceStore(this);
    m_secure = registry.get<SecureStore>(QString::fromLatin1(PlatformNames::secureStore));

    m_speech = new Speech(this);
    m_services = new BrowserServices(this);

    m_api = new KeltoApi(this);
    m_api->onTokens = [this](const QString& access, const QString& refresh) {
        persistTokens(access, refresh);
    };
    m_api->onLoggedOut = [this] { logout(false); };
    m_api->readStoredTokens = [this](KeltoApi::StoredTokens give) {
        readStoredTokens([give = std::move(give)](auto access, auto refresh) { give(access, refresh); });
    };

    m_api->setClientTag(Updater::clientTag());
    if (!testMode()) {
        checkForUpdate();
        m_updateTimer = new QTimer(this);
        connect(m_updateTimer, &QTimer::timeout, this, [this] { checkForUpdate(); });
        m_updateTimer->start(m_durations.updateCheck);
    }
}

AppState::~AppState() {
    dispose();
}

// --- Device state ------------------------------------------------------------------------------

void AppState::readStoredTokens(std::function<void(std::optional<QString>, std::optional<QString>)> done) {
    // Always read afresh: another running copy may have refreshed the pair. A session the keyring
    // refused has no stored pair: what it holds is older and must not be adopted.
    if (!m_secure || !m_secure->available() || inMemory(*this)) return done(std::nullopt, std::nullopt);
    m_secure->read(DeviceKeys::token, this, [this, done = std::move(done)](std::optional<QString> access) {
        m_secure->read(DeviceKeys::refresh, this,
                       [access, done](std::optional<QString> refresh) { done(access, refresh); });
    });
}

void AppState::persistTokens(const QString& access, const std::optional<QString>& refresh,
                             std::function<void()> done) {
    // Tokens an earlier installation left in the plain settings are stale once a new pair exists,
    // whether the keyring takes it or not.
    dropLegacyTokens();
    if (inMemory(*this)) {
        if (done) done();
        return;
    }
    // Without a reachable keyring the session lives in memory only; tokens are never written
    // anywhere in the clear.
    if (!m_secure || !m_secure->available()) {
        if (done) done();
        if (m_secure) keepSessionInMemory(*this);
        return;
    }
    const auto taken = allWritten(refresh ? 2 : 1, [this, done = std::move(done)](bool all) {
        if (!all) setProperty(sessionInMemory, true);
        if (done) done();
        if (!all) keepSessionInMemory(*this);
    });
    m_secure->write(DeviceKeys::token, access, this, taken);
    if (refresh) m_secure->write(DeviceKeys::refresh, *refresh, this, taken);
}

void AppState::dropLegacyTokens() {
    m_prefs->remove(DeviceKeys::token);
    m_prefs->remove(DeviceKeys::refresh);
}

void AppState::moveLegacyTokens(std::function<void(std::optional<QString>, std::optional<QString>)> done) {
    // An earlier installation kept the tokens among the plain settings: they leave the settings
    // now and go into the keyring. When the keyring cannot take them, the session runs from
    // memory until sign-out; they never stay in the clear.
    const auto legacyAccess = m_prefs->text(DeviceKeys::token);
    const auto legacyRefresh = m_prefs->text(DeviceKeys::refresh);
    if (!legacyAccess && !legacyRefresh) return readStoredTokens(std::move(done));
    dropLegacyTokens();
    if (!m_secure || !m_secure->available()) {
        done(legacyAccess, legacyRefresh);
        if (m_secure) keepSessionInMemory(*this);
        return;
    }
    const auto taken = allWritten((legacyAccess ? 1 : 0) + (legacyRefresh ? 1 : 0),
                                  [this, done, legacyAccess, legacyRefresh](bool all) {
                                      if (all) return readStoredTokens(done);
                                      setProperty(sessionInMemory, true);
                                      done(legacyAccess, legacyRefresh);
                                      keepSessionInMemory(*this);
                                  });
    if (legacyAccess) m_secure->write(DeviceKeys::token, *legacyAccess, this, taken);
    if (legacyRefresh) m_secure->write(DeviceKeys::refresh, *legacyRefresh, this, taken);
}

void AppState::restoreDeviceValues() {
    m_userId = m_prefs->text(DeviceKeys::userId);
    m_email = m_prefs->text(DeviceKeys::email);
    m_cachedAppearance = m_prefs->text(DeviceKeys::theme).value_or(QStringLiteral("system"));
    m_cachedAccent = m_prefs->text(DeviceKeys::accent).value_or(QStringLiteral("default"));
    m_cachedContrast = m_prefs->text(DeviceKeys::contrast).value_or(QStringLiteral("system"));
    m_featuresHidden = m_prefs->textList(DeviceKeys::featuresHidden);
    m_languages.reset();
    if (const auto stored = m_prefs->text(DeviceKeys::languages)) {
        const Json parsed = json::tryParse(json::toStd(*stored));
        if (!parsed.is_discarded() && parsed.is_array()) m_languages = parsed;
    }
    m_focus.use = CategoryUse::restore(*m_prefs);
}

void AppState::restore(std::function<void()> done) {
    m_prefs->reload();
    if (const auto base = m_prefs->text(DeviceKeys::baseUrl)) m_api->setBaseUrl(*base);
    moveLegacyTokens(
        [this, done = std::move(done)](std::optional<QString> access, std::optional<QString> refresh) {
            m_api->setTokens(access, refresh);
            restoreDeviceValues();
            decideAfterRestore(done);
        });
}

void AppState::decideAfterRestore(std::function<void()> done) {
    const auto finish = [done] {
        if (done) done();
    };
    // A user id that looks like an address or a domain was stored by an old sign-in scheme.
    if (m_userId && (m_userId->contains(QLatin1Char('@')) || m_userId->contains(QLatin1Char('.')))) {
        return logout(true, finish);
    }
    const bool hasAccess = m_api->accessToken().has_value();
    if (!hasAccess || m_api->refreshToken()) {
        notify(Change::session);
        if (hasAccess) return refreshAll(finish);
        return finish();
    }
    logout(false, finish);
}

// --- Sign-in -----------------------------------------------------------------------------------

void AppState::adoptAuthResponse(const Json& answer, const std::optional<QString>& typedEmail,
                                 std::function<void(ApiResult<bool>)> done) {
    if (json::onlyTrue(answer, "mfa_required")) {
        const Json* token = json::find(answer, "mfa_token");
        m_mfaToken =
            token && token->is_string() ? std::optional<QString>(json::anyText(*token)) : std::nullopt;
        notify(Change::session);
        if (done) done(false);
        return;
    }
    adoptSession(answer, typedEmail ? typedEmail->trimmed().toLower() : QString(), std::move(done));
}

void AppState::mfaLogin(const QString& code, std::function<void(ApiResult<bool>)> done) {
    if (!m_mfaToken) {
        if (done) done(false);
        return;
    }
    m_api->mfaVerify(*m_mfaToken, code.trimmed(), this,
                     [this, done = std::move(done)](ApiResult<Json> result) {
                         if (!result.ok()) {
                             if (done) done(result.error());
                             return;
                         }
                         m_mfaToken.reset();
                         adoptSession(result.value(), std::nullopt, done);
                     });
}

void AppState::adoptSession(const Json& answer, const std::optional<QString>& fallbackEmail,
                            std::function<void(ApiResult<bool>)> done) {
    const Json* access = json::find(answer, "access_token");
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

    m_prefs->setText(DeviceKeys::baseUrl, m_api->baseUrl());
    if (m_userId) m_prefs->setText(DeviceKeys::userId, *m_userId);
    if (m_email) m_prefs->setText(DeviceKeys::email, *m_email);
    persistTokens(accessToken, refreshToken, [this, done = std::move(done)] {
        notify(Change::session);
        refreshAll([done] {
            if (done) done(true);
        });
    });
}

// --- Sign-out ----------------------------------------------------------------------------------

void AppState::stopTimers() {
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

bool AppState::sessionLasts(quint64 serial) const {
    return serial == m_sessionSerial && m_api->accessToken().has_value();
}

void AppState::clearSession() {
    ++m_sessionSerial;
    m_api->clearTokens();
    setProperty(sessionInMemory, false); // the next sign-in tries the keyring again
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
    m_waitingTasks.clear();
    m_mfaToken.reset();
    m_lastAnnouncementId.reset();
    m_commandsCache.reset();
    m_unsentText.reset();
    m_watchedConnections.clear();
}

void AppState::logout(bool remote, std::function<void()> done) {
    if (m_runSubscription) m_runSubscription->cancel();
    m_runSubscription = nullptr;
    stopTimers();
    auto finish = [this, done = std::move(done)] {
        clearSession();
        if (m_speech) m_speech->stop();
        // The stored user id stays: it is not a secret and identifies the device's last user.
        if (m_secure && m_secure->available()) {
            m_secure->remove(DeviceKeys::token, this, [](bool) {});
            m_secure->remove(DeviceKeys::refresh, this, [](bool) {});
        }
        m_prefs->remove(DeviceKeys::featuresHidden);
        m_prefs->remove(DeviceKeys::languages);
        m_prefs->remove(DeviceKeys::email);
        dropLegacyTokens(); // a session run from them ends here too
        notify(everything);
        Q_EMIT signedOut();
        if (done) done();
    };
    if (remote) return m_api->logout(this, std::move(finish));
    finish();
}

// --- Reload after sign-in ----------------------------------------------------------------------

void AppState::refreshAll(std::function<void()> done) {
    // A failed load keeps its old data and reports through the guard; even a broken connection
    // in one of them must not skip the follow-ups and the notification poll. A session that ended
    // during the loads (a refused refresh) sends nothing more.
    const quint64 session = m_sessionSerial;
    const auto afterLoads = countdown(8, [this, session, done = std::move(done)] {
        if (!sessionLasts(session)) {
            if (done) done();
            return;
        }
        maybeFirstMailSync();
        loadIdeas();
        loadWaitingTasks();
        loadAnnouncement();
        startNotificationPoll();
        if (done) done();
    });
    loadThreads(afterLoads);
    loadConnectors(afterLoads);
    loadNotifications(afterLoads);
    loadMe(afterLoads);
    loadWork(afterLoads);
    loadPrefs(afterLoads);
    loadDashboards([afterLoads](std::optional<ApiException>) { afterLoads(); });
    loadPhone(false, afterLoads);
}

void AppState::startNotificationPoll() {
    if (!BrowserServices::pollsNotifications() || m_notificationPollTimer) return;
    m_notificationPollTimer = new QTimer(this);
    connect(m_notificationPollTimer, &QTimer::timeout, this, [this] {
        if (m_api->accessToken()) loadNotifications();
    });
    m_notificationPollTimer->start(m_durations.notificationPoll);
}

// --- The guard ---------------------------------------------------------------------------------

bool AppState::isNetworkError(const ApiException& error) {
    // Told by the failure's kind (the connection failed: refused, reset, closed, unreachable,
    // timed out, TLS), never by its message.
    return error.isNetwork();
}

void AppState::guardSucceeded() {
    if (m_banner == offlineText) {
        m_banner.reset();
        notify(Change::banner);
    }
}

void AppState::guardFailed(const ApiException& error, std::function<void()> then) {
    if (error.isHttp() && error.status() == 401) return logout(false, std::move(then));
    if (error.isHttp()) {
        m_banner = error.detail();
    } else {
        m_banner = isNetworkError(error) ? offlineText : error.text();
    }
    notify(Change::banner);
    if (then) then();
}

void AppState::clearBanner() {
    m_banner.reset();
    notify(Change::banner);
}

void AppState::dispose() {
    if (m_disposed) return;
    m_disposed = true;
    if (m_runSubscription) m_runSubscription->cancel();
    m_runSubscription = nullptr;
    stopTimers();
    if (m_updateTimer) m_updateTimer->stop();
    disconnect(this, nullptr, nullptr, nullptr);
}
