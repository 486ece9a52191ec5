#pragma once

#include "api/ApiResult.h"
#include "api/KeltoApi.h"
#include "models/AppNotification.h"
#include "models/AppToast.h"
#include "models/AppUpdate.h"
#include "models/Attachment.h"
#include "models/CategoryInfo.h"
#include "models/ChatMessage.h"
#include "models/DashboardSummary.h"
#include "models/Idea.h"
#include "models/NavRequest.h"
#include "models/PhoneInfo.h"
#include "models/Profile.h"
#include "models/SlashCommand.h"
#include "models/Thread.h"
#include "models/WaitingTask.h"
#include "models/WorkLists.h"
#include "services/ActionTarget.h"
#include "state/CategoryFocus.h"
#include "state/Prefs.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class BrowserServices;
class ClientActions;
class PreferenceStore;
class RunStream;
class SecureStore;
class Speech;
class QTimer;

// The one change-notifying state of the application. Everything runs on the one event loop; an
// operation that waits re-reads the state when it resumes.
//
// How a view reads it: the view gets the state through its constructor, reads members through
// the const getters below and changes the state only through its operations. It follows only the
// change kinds it shows: `changed(Changes)` says which kinds changed (skip the refresh when the
// kinds you show are not among them); a row of a streaming message follows
// `messageChanged(message, parts)`, which is all a streamed token emits; `signedOut()` marks the
// end of a session. Views connect through ViewBinding (ui/), which refreshes at most once per
// event-loop turn and not while hidden.
//
// Asynchronous operations take an optional `done` callback; it runs on the event loop while this
// state lives.
class AppState : public QObject, public ActionTarget {
    Q_OBJECT
public:
    // What a notification changed.
    enum class Change : quint32 {
        session = 1u << 0,       // signed in or out, user id, e-mail, pending second factor
        threads = 1u << 1,       // the thread list
        conversation = 1u << 2,  // the open thread and its message list, a message's feedback
        run = 1u << 3,           // the live run, background runs, a message's streaming state
        queue = 1u << 4,         // the send queue, its pause and the unsent text
        attachments = 1u << 5,   // pending attachments and the upload in progress
        preferences = 1u << 6,   // settings, catalogue, cached appearance, mind, location lookup
        profile = 1u << 7,       // the profile
        work = 1u << 8,          // work lists and waiting tasks
        notifications = 1u << 9, // the notification list
        banner = 1u << 10,       // the banner
        categories = 1u << 11,   // categories and the category focus
        update = 1u << 12,       // available update, its dismissal, install progress and error
        dashboards = 1u << 13,   // dashboard summaries
        ideas = 1u << 14,        // ideas
        phone = 1u << 15,        // the verified phone
    };
    Q_DECLARE_FLAGS(Changes, Change)
    static constexpr Changes everything = Changes::fromInt(0xffffu);

    // Intervals of the periodic work, in milliseconds; tests shorten them.
    struct Durations {
        int updateCheck = 6 * 3600 * 1000;
        int notificationPoll = 20 * 1000;
        int stall = 60 * 1000;
        int backgroundPoll = 6 * 1000;
        int connectionWatch = 3 * 1000;
        int connectionWatchTicks = 200;
    };

    struct BackgroundRun {
        ChatMessagePtr message;
        QString threadId;
    };

    // The banner text of a network failure; it clears itself at the next successful call.
    static const QString offlineText;
    // The service endpoint used until a stored base URL replaces it.
    static QString defaultBaseUrl();
    // Test mode switches off the update check, the notification poll and the client tag.
    static bool testMode();

    // Takes the preference and secure stores from the platform registry (in-memory stand-ins
    // when the host registered none).
    explicit AppState(QObject* parent = nullptr);
    ~AppState() override;

    const Durations& durations() const { return m_durations; }

    // --- Members, in the order of the state's table (read-only) -----------------------------
    const std::optional<AppUpdate>& availableUpdate() const { return m_availableUpdate; }
    bool updateDismissed() const { return m_updateDismissed; }
    const std::optional<double>& installProgress() const { return m_installProgress; }
    const std::optional<QString>& installError() const { return m_installError; }
    const QString& screen() const { return m_screen; }
    const std::optional<QString>& screenDashboard() const { return m_screenDashboard; }
    const std::optional<QString>& screenSettingsSection() const { return m_screenSettingsSection; }
    const std::optional<QList<SlashCommand>>& commandsCache() const { return m_commandsCache; }
    KeltoApi* api() const { return m_api; }
    const std::optional<QString>& userId() const { return m_userId; }
    const std::optional<QString>& email() const { return m_email; }
    const QList<Thread>& threads() const { return m_threads; }
    const std::optional<Thread>& currentThread() const { return m_currentThread; }
    const ChatMessageList& messages() const { return m_messages; }
    // The open thread's stored history is on its way (false again once it arrived or failed).
    bool historyLoading() const { return m_historyLoading; }
    const QString& mind() const { return m_mind; }
    const QList<std::pair<QString, BackgroundRun>>& backgroundRuns() const { return m_backgroundRuns; }
    const std::optional<QSet<QString>>& seenNotificationIds() const { return m_seenNotificationIds; }
    const QList<Attachment>& pendingAttachments() const { return m_pendingAttachments; }
    bool uploading() const { return m_uploading; }
    const QList<CategoryInfo>& categories() const { return m_categories; }
    const QList<AppNotification>& notifications() const { return m_notifications; }
    const std::optional<Profile>& me() const { return m_me; }
    const std::optional<QStringList>& featuresHidden() const { return m_featuresHidden; }
    const std::optional<Json>& languages() const { return m_languages; }
    const std::optional<QString>& banner() const { return m_banner; }
    const Json& settings() const { return m_preferences.map; }
    const Json& catalogue() const { return m_catalogue; }
    bool settingsLocked() const { return m_preferences.locked; }
    const QString& cachedAppearance() const { return m_cachedAppearance; }
    const QString& cachedAccent() const { return m_cachedAccent; }
    const QString& cachedContrast() const { return m_cachedContrast; }
    const CategoryFocus& focus() const { return m_focus; }
    Speech* speech() const { return m_speech; }
    BrowserServices* services() const { return m_services; }
    bool locating() const { return m_locating; }
    const std::optional<QString>& mfaToken() const { return m_mfaToken; }
    const std::optional<QString>& lastAnnouncementId() const { return m_lastAnnouncementId; }
    bool mailSyncing() const { return m_mailSyncing; }
    const QList<DashboardSummary>& dashboards() const { return m_dashboards; }
    bool dashboardsLoaded() const { return m_dashboardsLoaded; }
    const WorkLists& work() const { return m_work; }
    const std::optional<QByteArray>& alarmSound() const { return m_alarmSound; }
    const std::optional<PhoneInfo>& phone() const { return m_phone; }
    bool phoneLoaded() const { return m_phoneLoaded; }
    bool prefsLoaded() const { return m_prefsLoaded; }
    const QStringList& sendQueue() const { return m_sendQueue; }
    bool queuePaused() const { return m_queuePaused; }
    const QList<Idea>& ideas() const { return m_ideas; }
    const QList<WaitingTask>& waitingTasks() const { return m_waitingTasks; }
    const QSet<QString>& watchedConnections() const { return m_watchedConnections; }

    const std::optional<QString>& activeCategory() const { return m_focus.activeCategory; }
    const std::optional<QString>& activeTopic() const { return m_focus.activeTopic; }
    qint64 categoryChangeCount() const { return m_focus.changeCount; }
    const CategoryUse& categoryUse() const { return m_focus.use; }

    PreferenceStore* preferences() const { return m_prefs; }
    SecureStore* secureStore() const { return m_secure; }

    // The conversation view's size and the text selected in it, sent with every run. Set without
    // notifying: nothing shown depends on them.
    QSizeF viewport() const { return m_viewport; }
    void setViewport(const QSizeF& size) { m_viewport = size; }
    const std::optional<QString>& selectedText() const { return m_selectedText; }
    void setSelectedText(const std::optional<QString>& text) { m_selectedText = text; }

    // --- Session -----------------------------------------------------------------------------
    void restore(std::function<void()> done = {});
    // True when a session was adopted, false when a second factor is required; an error when
    // the answer holds no access token.
    void adoptAuthResponse(const Json& answer, const std::optional<QString>& typedEmail,
                           std::function<void(ApiResult<bool>)> done);
    // False without a pending second factor; a wrong code fails with the service's error and
    // keeps the pending second factor.
    void mfaLogin(const QString& code, std::function<void(ApiResult<bool>)> done);
    void logout(bool remote = true, std::function<void()> done = {});
    void refreshAll(std::function<void()> done = {});
    void clearBanner();
    void dispose();
    // True for a failed connection (as opposed to a service answer or an unreadable one).
    static bool isNetworkError(const ApiException& error);

    // Wraps a service callback in the guard: a 401 signs out locally, a service error shows its
    // detail in the banner, a network failure the offline text; `then` gets none after a failure.
    // A success clears the offline text.
    template <typename T = Json> KeltoApi::Callback<T> guarded(std::function<void(std::optional<T>)> then) {
        return [this, then = std::move(then)](ApiResult<T> result) {
            if (result.ok()) {
                guardSucceeded();
                if (then) then(std::move(result).value());
                return;
            }
            guardFailed(result.error(), [then] {
                if (then) then(std::nullopt);
            });
        };
    }

    // --- Loads run by refreshAll --------------------------------------------------------------
    void loadThreads(std::function<void()> done = {});
    void loadConnectors(std::function<void()> done = {});
    void loadNotifications(std::function<void()> done = {});
    void loadMe(std::function<void()> done = {});
    void loadWork(std::function<void()> done = {});
    void loadPrefs(std::function<void()> done = {});
    // Fails (with the error) only for a failure other than a service error.
    void loadDashboards(std::function<void(std::optional<ApiException>)> done = {});
    void loadPhone(bool force = false, std::function<void()> done = {});
    void maybeFirstMailSync();
    void loadIdeas(std::function<void()> done = {});
    void loadWaitingTasks(std::function<void()> done = {});
    void loadAnnouncement(std::function<void()> done = {});
    void checkForUpdate(std::function<void()> done = {});

    // --- Conversation runs and client actions ----------------------------------------------------
    // The executor of the service's client actions; made once with this state.
    ClientActions* clientActions() const { return m_clientActions; }
    // A typed text that could not be sent (its thread or run could not be started); the composer
    // takes it back with takeUnsentText().
    const std::optional<QString>& unsentText() const { return m_unsentText; }
    std::optional<QString> takeUnsentText() { return std::exchange(m_unsentText, std::nullopt); }

    // Sends a text as the next run of the open thread (creating the thread when none is open), or
    // queues it while a run is live.
    void send(const QString& text);
    // Starts a run with a plain request and follows it by replaying its events.
    void sendBackground(const QString& text, std::function<void()> done = {});
    // Asks the service to cancel the live (or last) run; pauses a non-empty queue.
    void cancel(std::function<void()> done = {});
    void resumeQueue();
    void removeQueued(qsizetype index);
    // The screen context sent with every run.
    Json clientContext() const;
    // YYYY-MM-DDTHH:MM:SS+HH:MM in the time's own offset (local time for a UTC time).
    static QString isoWithOffset(const QDateTime& time);
    // The last assistant message of the open thread that streams outside the background.
    ChatMessagePtr live() const;
    bool streaming() const { return live() != nullptr; }
    qsizetype backgroundCount() const { return m_backgroundRuns.size(); }

    // Small operations of the client actions.
    void navigate(const QString& to, const std::optional<QString>& id = std::nullopt) override;
    void showToast(const QString& text) override;
    void scrollTo(const QString& target) override;
    // `done` gets true once the system clipboard holds the text.
    void copyText(const QString& text, std::function<void(bool copied)> done = {}) override;
    // Offers the text in the save dialog; `done` gets the dialog's outcome.
    void downloadText(const QString& fileName, const QString& text, const QString& mime,
                      std::function<void(bool saved)> done = {}) override;
    void highlightCategory(const QString& id) override;

    // --- Thread operations --------------------------------------------------------------------
    // Lets the followed run go and starts an empty conversation; the queue and the pending
    // attachments stay.
    void newThread();
    // Opens a thread with its stored history; a run still active is replayed from its first
    // event and then followed. A history that arrives after another thread was opened is dropped.
    void openThread(const Thread& thread, std::function<void()> done = {});
    // Removes the thread from the list whatever the service answered.
    void deleteThread(const Thread& thread, std::function<void()> done = {});
    // Renames the thread in the list with the title the service answers with.
    void renameThread(const Thread& thread, const QString& title, std::function<void()> done = {});
    // The share link, or none.
    void shareThread(const Thread& thread, std::function<void(std::optional<QString>)> done = {});
    // Offers the thread as Markdown in the save dialog; the notice follows a written file.
    void downloadChat(const Thread& thread, std::function<void()> done = {});
    // "Trip-Goa-Jan-a1b2c3.md" for the title "Trip: Goa / Jan" and an id ending in a1b2c3.
    static QString chatFileName(const Thread& thread);
    // Runs a user message again with a new text; its answer is replaced in place.
    void editAndResend(const ChatMessagePtr& message, const QString& text);
    // Runs the prompt of an answer again; the new answer takes the old one's place.
    void regenerate(const ChatMessagePtr& answer);
    // Records the decision on an approval and resumes its run with the decisions (each approve
    // and edit decision carrying the grant scope when one is given). An approval already decided
    // is left alone. When the service refuses the resume, or it fails before any event of the
    // run arrived, the approval of a message of the open thread becomes undecided again.
    // The message asking is named by its handle; one without an approval is left alone.
    void decide(const ChatMessagePtr& asking, const QList<Json>& decisions, const QString& decision,
                const std::optional<QString>& grant = std::nullopt);
    // Rates an answer; the service is told when the answer has a run id. Failures are silent.
    void sendFeedback(const ChatMessagePtr& message, const QString& rating,
                      const std::optional<QString>& comment = std::nullopt);
    // Creates a thread when none is open.
    void ensureThread(std::function<void()> done = {});
    // Uploads a file for the next send. A service failure shows in the banner; any other failure
    // reaches `done`.
    void attach(const QString& fileName, const QByteArray& bytes, const std::optional<QString>& contentType,
                std::function<void(std::optional<ApiException>)> done = {});
    void removePending(const QString& id);
    // Marks the message's takeover cleared and tells the agent (the task, or the conversation) to
    // go on. A message without a takeover, or with a cleared one, is left alone.
    void takeoverDone(const ChatMessagePtr& message, std::function<void()> done = {});
    // The screenshot map ("png_base64", "width", "height"), or none.
    void takeoverScreenshot(const QString& sessionId, std::function<void(std::optional<Json>)> done);
    // True when the browser took the input.
    void takeoverInput(const QString& sessionId, const Json& input, std::function<void(bool)> done = {});
    // Records the visible screen for the run context; does not notify.
    void setScreen(const QString& name, const std::optional<QString>& dashboard = std::nullopt,
                   const std::optional<QString>& settingsSection = std::nullopt);
    // Opens a web or mail link; false when it could not be opened.
    bool openUrl(const QString& url);

    // --- Preferences and profile --------------------------------------------------------------
    enum class ThemeMode { light, dark, system };

    // The account preferences, read once from the last settings answer.
    const Preferences& prefs() const { return m_preferences; }
    // A preference's value, or its default.
    template <typename T> T pref(const PrefKey<T>& key) const { return m_preferences.get(key); }
    // The setting at a dotted path ("general.appearance") as the service sent it, or none.
    std::optional<Json> pref(const QString& path) const { return m_preferences.at(path); }
    // The section's map, or an empty map.
    Json section(const QString& name) const { return m_preferences.section(name); }
    // Saves one preference: the only way a settings fragment ({"general": {"appearance": "dark"}})
    // is built and sent. The answer's settings replace the whole map. False, with nothing
    // changed, when the service did not accept it.
    template <typename T>
    void setPref(const PrefKey<T>& key, const std::type_identity_t<T>& value,
                 std::function<void(bool)> done = {}) {
        savePrefs(key.fragment(value), std::move(done));
    }
    // Signed out: only the cached appearance changes, for this run of the program. `done` gets
    // whether the appearance was taken.
    void setAppearance(const QString& value, std::function<void(bool ok)> done = {}) override;
    QString appearance() const;
    QString accent() const;
    QString contrast() const;
    // "dark" or "light".
    QString resolvedAppearance() const;
    ThemeMode themeMode() const;
    bool highContrast() const;
    // Shortcut id -> {"enabled", "keys", "title", "group", "default_keys"}: the catalogue's
    // shortcuts with the user's overrides, built afresh on each call.
    Json shortcuts() const;
    // {"id", "title", "needs_phone"} maps.
    QList<Json> notificationChannels() const;
    // False while neither the profile nor a cached list of hidden features is known.
    bool feature(const QString& id) const;
    QSet<QString> hiddenFeatures() const;
    bool avatarsEnabled() const;
    bool avatars3dEnabled() const;
    bool dictationEnabled() const;
    bool autoRead() const;
    void toggleAutoRead(std::function<void()> done = {});
    QString voiceLanguage() const;
    QString voiceId() const;
    void readAloud(const QString& text, std::function<void()> done = {}) override;
    bool thinking() const;
    void toggleThinking();
    void setMind(const QString& value);
    // The device time zone read at start-up, or none.
    static std::optional<QString> deviceTz();
    // The service's answer map; a failure reaches the caller.
    void sendPhoneCode(const QString& number, std::function<void(ApiResult<Json>)> done);
    // Reloads the phone after a success; a failure reaches the caller and skips the reload.
    void verifyPhone(const QString& code, std::function<void(std::optional<ApiException>)> done = {});
    void removePhone(std::function<void(std::optional<ApiException>)> done = {});
    // Stores the device position and its city as the location; false when none was stored.
    void useCurrentLocation(std::function<void(bool)> done = {});
    void setLocationByName(const QString& city, std::function<void(bool)> done = {});
    bool needsLocation() const;
    // "granted", "default", "denied" or "unsupported".
    QString desktopAlerts() const;
    void enableDesktopAlerts(std::function<void(const QString&)> done = {});
    void stopRinging();
    void dismissUpdate();
    // Installs the available update; a second call while one runs does nothing.
    void installUpdate(std::function<void()> done = {});
    // Notifications without a read time.
    int unread() const;

    // --- Service addresses and a saved password ---------------------------------------------
    // An address the service names (absolute, or relative to `base`) made whole; none when it is
    // empty or would leave the base. The second form joins to the client's own base address.
    static std::optional<QUrl> serviceUrl(const QUrl& base, const QString& address);
    std::optional<QUrl> serviceUrl(const QString& address) const;
    // The address of the service's map pictures, without a query.
    QString mapPictureService() const;
    // Hands the service the password of a statement source. The answer is bound to the state, not
    // to the view that asked: once the service holds the password and no run is live, `followUp`
    // is sent (after `done`) so the agent syncs the source even when the view has gone meanwhile.
    void saveSourcePassword(const QString& source, const QString& password, const QString& followUp,
                            KeltoApi::JsonCallback done);

    // --- Category focus -----------------------------------------------------------------------
    // Makes a category the conversation's focus; notifies when it changed.
    void setActiveCategory(const std::optional<QString>& id,
                           const std::optional<QString>& topic = std::nullopt, bool force = false);

    // Stores a refreshed or adopted token pair on the device.
    void persistTokens(const QString& access, const std::optional<QString>& refresh,
                       std::function<void()> done = {});

    // --- Workspace loaders: notifications, work, dashboards, ideas, tasks, mail, connectors ----

    // Marks every notification read, then reloads them (also after a failure).
    void markAllRead(std::function<void()> done = {});
    // Each reloads the work lists afterwards and gives the answer when it is a map.
    void snoozeReminder(const QString& id, int minutes, std::function<void(std::optional<Json>)> done = {});
    void ackReminder(const QString& id, std::function<void(std::optional<Json>)> done = {});
    void setReminderChase(const QString& id, const QString& level,
                          std::function<void(std::optional<Json>)> done = {});
    // Dashboard summaries with data, in list order.
    QList<DashboardSummary> dashboardsWithData() const;
    // The first summary of a category, or none.
    std::optional<DashboardSummary> dashboardFor(const QString& categoryId) const;
    // All work items of the four lists.
    int workCount() const;
    // Starts a new conversation with the question.
    void askFromDashboard(const QString& question);
    // Gives the text to show: "Sent to the chat", "Task started — it runs in the background" or
    // "Could not accept". The idea leaves the list whatever the outcome.
    void acceptIdea(const QString& id, std::function<void(QString)> done = {});
    void dismissIdea(const QString& id, std::function<void()> done = {});
    int newIdeas() const;
    // True when the service took the answer.
    void answerTask(const QString& taskId, const QString& answer, std::function<void(bool)> done = {});
    // One sync at a time, only while signed in; failures end it silently.
    void startMailSync(std::function<void()> done = {});
    // Polls the connection of an integration until it gains an account, the polls run out or the
    // user signs out; one watch per slug (a second one completes at once). `done` runs when the
    // watch ends.
    void watchConnection(const QString& slug, const QString& name, std::function<void()> done = {});
    // The service's answer when it is a map (the catalogue is then reloaded), else none.
    void connectConnector(const QString& connectorId, const std::optional<QString>& token = std::nullopt,
                          std::function<void(std::optional<Json>)> done = {});
    // The sign-in address of the integration service, or none.
    void startIntegration(const QString& slug, std::function<void(std::optional<QString>)> done = {});
    // Reloads the catalogue afterwards, whatever the outcome.
    void disconnectConnector(const QString& connectorId,
                             const std::optional<QString>& accountId = std::nullopt,
                             std::function<void()> done = {});
    // Loaded once per process and shared by concurrent callers; a failure gives an empty list.
    void loadCommands(std::function<void(QList<SlashCommand>)> done = {});
    // --- end of workspace loaders ------------------------------------------------------------

Q_SIGNALS:
    // Notify: the views that show one of the changed kinds re-read it.
    void changed(AppState::Changes what);
    // One message changed in place (a streamed event): only its row re-reads the given parts.
    void messageChanged(const ChatMessagePtr& message, MessageParts parts);
    // The session ended (after the state was cleared and `changed` told so).
    void signedOut();
    // Broadcast streams; delivered to the listeners connected at that moment.
    void navRequests(const NavRequest& request);
    void toasts(const AppToast& toast);
    void scrollCommands(const QString& where);
    void composerCommands(const QString& command);
    void alarmRings(const AppNotification& reminder);
    void notices(const QString& text);

private:
    // --- Following runs (shared by the conversation runs and the thread operations) -----------
    // Follows a run stream into an assistant message; ends the previous subscription first.
    void attachRun(RunStream* stream, const ChatMessagePtr& message, bool backgroundAtOnce = false,
                   bool reconnecting = false, const std::optional<QString>& threadId = std::nullopt);
    // Releases the followed run before the open thread changes.
    void letGo();
    // --- Conversation runs (private) ---
    ClientActions* makeClientActions();
    void sendText(const QString& text, bool fromQueue);
    void sendInThread(const QString& text);
    // POST "/api/threads"; the new thread becomes the open one. `then` gets false on a failure.
    void createThread(const std::optional<QString>& title, std::function<void(bool)> then);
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

    // --- Thread operations (private) -------------------------------------------------------------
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

    // --- Preferences and profile (private) ----------------------------------------------------
    void savePrefs(const Json& fragment, std::function<void(bool)> done);
    void cacheTheme();
    void syncTimeZone(std::function<void()> done);

    void notify(Changes what) { Q_EMIT changed(what); }
    void notifyMessage(const ChatMessagePtr& message, MessageParts parts) {
        Q_EMIT messageChanged(message, parts);
    }
    void guardSucceeded();
    void guardFailed(const ApiException& error, std::function<void()> then);
    void adoptSession(const Json& answer, const std::optional<QString>& fallbackEmail,
                      std::function<void(ApiResult<bool>)> done);
    void readStoredTokens(std::function<void(std::optional<QString>, std::optional<QString>)> done);
    void moveLegacyTokens(std::function<void(std::optional<QString>, std::optional<QString>)> done);
    void dropLegacyTokens();
    void restoreDeviceValues();
    void decideAfterRestore(std::function<void()> done);
    void stopTimers();
    void clearSession();
    void startNotificationPoll();

    // --- Workspace loaders (private) -----------------------------------------------------------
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
    QHash<QString, std::shared_ptr<ConnectionWatch>> m_connectionWatches;
    // --- end of workspace loaders ------------------------------------------------------------

    // What the getters read; changed only by the operations above.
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
    QList<WaitingTask> m_waitingTasks;
    QSet<QString> m_watchedConnections;
    std::optional<QString> m_unsentText;

    // Timers, the followed stream and the callers waiting for a load: the state's own business.
    friend class StateSetup; // the tests' state set-up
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
    bool m_disposed = false;
    // Made last: the executor reads the state through its interface.
    ClientActions* const m_clientActions = makeClientActions();
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AppState::Changes)
