#pragma once

#include "AppState.h"

#include <QHash>
#include <QPointer>
#include <memory>
#include <vector>

class QTimer;

// What only the state's own operations see: the members the getters read, the timers, the
// followed stream, the callers waiting for a load, and the steps the operations share. Included by
// the state's files (and the tests' state set-up), never by a view.
struct AppState::Private {
    explicit Private(AppState* owner)
        : q(owner) {}

    AppState* const q;

    // Test mode switches off the update check, the notification poll and the client tag.
    static bool testMode();

    // --- Following runs (shared by the conversation runs and the thread operations) -----------
    // Follows a run stream into an assistant message; ends the previous subscription first.
    void attachRun(RunStream* stream, const ChatMessagePtr& message, bool backgroundAtOnce = false,
                   bool reconnecting = false, const std::optional<QString>& threadId = std::nullopt);
    // Releases the followed run before the open thread changes.
    void letGo();
    // --- Conversation runs ---
    void sendText(const QString& text, bool fromQueue);
    void sendInThread(const QString& text);
    // POST "/api/threads"; the new thread becomes the open one. `then` gets false on a failure.
    void createThread(const std::optional<QString>& title, std::function<void(bool)> then);
    // Creates a thread when none is open.
    void ensureThread(std::function<void()> done = {});
    bool stillInBackground(const QString& runId, const ChatMessagePtr& message) const;
    void keepUnsent(const QString& text, bool fromQueue);
    void onRunEvent(const SseEvent& event, ChatMessagePtr message, bool backgroundAtOnce,
                    std::optional<QString> threadId);
    void onRunError(const ApiException& error, const ChatMessagePtr& message, bool reconnecting,
                    const std::optional<QString>& threadId);
    void onRunEnd(const ChatMessagePtr& message);
    void failRun(const ChatMessagePtr& message, const QString& errorText);
    void stopStallTimer();
    void flushQueue();
    void toBackground(const ChatMessagePtr& message, const QString& threadId, bool announce = false,
                      const std::optional<QString>& reason = std::nullopt);
    void startPolling();
    void pollBackground();
    void pollNext(std::shared_ptr<QList<std::pair<QString, BackgroundRun>>> snapshot, qsizetype index);
    void finishBackgroundRun(const QString& runId, const BackgroundRun& run, const QString& status,
                             const std::optional<QString>& errorText);
    QString threadTitle(const QString& threadId) const;
    // Runs a client action and puts its result in place of the note that the action left.
    void runClientAction(const ChatMessagePtr& message, const ClientAction& action,
                         std::optional<qsizetype> noteIndex);
    bool m_creatingThread = false;
    // How long making a thread may take before the text goes back to the composer.
    int m_threadCreationLimitMs = 30000;
    bool m_polling = false;
    // The message of the run followed last, and its thread.
    std::weak_ptr<ChatMessage> m_followed;
    std::optional<QString> m_followedThread;

    // --- Thread operations ---------------------------------------------------------------------
    void resend(const ChatMessagePtr& prompt, const ChatMessagePtr& oldAnswer, bool edited);
    ChatMessagePtr promptFor(const ChatMessagePtr& answer) const;
    // Changes with every change of the open conversation, so late answers can tell they are late.
    quint64 m_conversationSerial = 0;
    bool m_historyLoading = false;
    // The run resumed by the last decision and the message whose approval it answers.
    struct PendingDecision {
        std::weak_ptr<ChatMessage> resumed;
        std::weak_ptr<ChatMessage> asking;
        std::optional<QString> grantBefore;
    };
    std::optional<PendingDecision> m_pendingDecision;
    // Reopens the approval when its resume failed before the service took the decision.
    void takeBackDecision(const ChatMessagePtr& resumed, const ApiException& error);

    // --- Preferences and profile ---------------------------------------------------------------
    void cacheTheme();
    void syncTimeZone(std::function<void()> done);
    QSet<QString> hiddenFeatures() const;
    // The device time zone read at start-up, or none.
    static std::optional<QString> deviceTz();

    // --- Session -------------------------------------------------------------------------------
    void adoptSession(const Json& answer, const std::optional<QString>& fallbackEmail,
                      std::function<void(ApiResult<bool>)> done);
    // Stores a refreshed or adopted token pair on the device.
    void persistTokens(const QString& access, const std::optional<QString>& refresh,
                       std::function<void()> done = {});
    void readStoredTokens(std::function<void(std::optional<QString>, std::optional<QString>)> done);
    void moveLegacyTokens(std::function<void(std::optional<QString>, std::optional<QString>)> done);
    void dropLegacyTokens();
    // Keeps this session in memory only, drops any stored pair and tells the user once.
    void keepSessionInMemory();
    void restoreDeviceValues();
    void decideAfterRestore(std::function<void()> done);
    void stopTimers();
    void clearSession();
    void startNotificationPoll();
    void dispose();

    // --- Workspace loaders ---------------------------------------------------------------------
    struct ConnectionWatch;
    void ring(const AppNotification& reminder);
    int activeCount(const QString& slug) const;
    void scheduleWatchPoll(const std::shared_ptr<ConnectionWatch>& watch);
    void pollConnection(const std::shared_ptr<ConnectionWatch>& watch);
    void endWatch(const std::shared_ptr<ConnectionWatch>& watch);
    // True while the session that started a load is still the signed-in one.
    bool sameSession(const std::optional<QString>& user) const;
    // True while the session of the serial taken at a request's start is the signed-in one.
    bool sessionLasts(quint64 serial) const;
    // Changes at every sign-out: nothing started by an ended session goes on.
    quint64 m_sessionSerial = 0;
    void loadWorkKind(int index, std::shared_ptr<WorkLists> lists, std::optional<QString> user,
                      quint64 session, std::function<void()> done);
    // One list of loadWorkKind into its member of `lists`, then `next`; `read` makes a record of a
    // map or refuses it.
    template <typename T, typename Read>
    void loadWorkList(const char* kind, const ApiQuery& query, QList<T> WorkLists::*member,
                      const std::shared_ptr<WorkLists>& lists, std::function<void()> next, Read read);
    QHash<QString, std::shared_ptr<ConnectionWatch>> m_connectionWatches;

    // What the getters read; changed only by the operations.
    Durations m_durations;
    std::optional<AppUpdate> m_availableUpdate;
    bool m_updateDismissed = false;
    std::optional<double> m_installProgress;
    std::optional<QString> m_installError;
    QString m_screen = QStringLiteral("chat");
    std::optional<QString> m_screenDashboard;
    std::optional<QString> m_screenSettingsSection;
    std::optional<QList<SlashCommand>> m_commandsCache;
    KeltoApi* m_api = nullptr;
    std::optional<QString> m_userId;
    std::optional<QString> m_email;
    QList<Thread> m_threads;
    std::optional<Thread> m_currentThread;
    ChatMessageList m_messages;
    QString m_mind = QStringLiteral("auto");
    QList<std::pair<QString, BackgroundRun>> m_backgroundRuns; // by run id, in insertion order
    std::optional<QSet<QString>> m_seenNotificationIds;
    QList<Attachment> m_pendingAttachments;
    bool m_uploading = false;
    QList<CategoryInfo> m_categories;
    QList<AppNotification> m_notifications;
    std::optional<Profile> m_me;
    std::optional<QStringList> m_featuresHidden;
    std::optional<Json> m_languages; // a JSON list
    std::optional<QString> m_banner;
    Preferences m_preferences;
    Json m_catalogue = Json::object();
    QString m_cachedAppearance = QStringLiteral("system");
    QString m_cachedAccent = QStringLiteral("default");
    QString m_cachedContrast = QStringLiteral("system");
    CategoryFocus m_focus; // active category and topic, change count, use counts
    Speech* m_speech = nullptr;
    BrowserServices* m_services = nullptr;
    bool m_locating = false;
    std::optional<QString> m_mfaToken;
    std::optional<QString> m_lastAnnouncementId;
    bool m_mailSyncing = false;
    QList<DashboardSummary> m_dashboards;
    bool m_dashboardsLoaded = false;
    WorkLists m_work;
    std::optional<QByteArray> m_alarmSound;
    std::optional<PhoneInfo> m_phone;
    bool m_phoneLoaded = false;
    bool m_prefsLoaded = false;
    QStringList m_sendQueue;
    bool m_queuePaused = false;
    QList<Idea> m_ideas;
    qsizetype m_ideasNotRead = 0;
    QList<WaitingTask> m_waitingTasks;
    QSet<QString> m_watchedConnections;
    std::optional<QString> m_unsentText;

    // Timers, the followed stream and the callers waiting for a load: the state's own business.
    QTimer* m_updateTimer = nullptr;
    std::vector<std::function<void(QList<SlashCommand>)>> m_commandsLoading;
    QPointer<RunStream> m_runSubscription;
    QTimer* m_stallTimer = nullptr;
    QTimer* m_backgroundPollTimer = nullptr;
    QTimer* m_notificationPollTimer = nullptr;
    std::vector<std::function<void()>> m_phoneLoading;

    QSizeF m_viewport;
    std::optional<QString> m_selectedText;
    PreferenceStore* m_prefs = nullptr;
    SecureStore* m_secure = nullptr;
    // A session the keyring would not keep lives in memory until sign-out; the user hears of it
    // once in the state's life.
    bool m_sessionInMemory = false;
    bool m_keyringRefusalTold = false;
    bool m_disposed = false;
    // Made in the state's constructor, last: the executor reads the state through its interface.
    ClientActions* m_clientActions = nullptr;
};
