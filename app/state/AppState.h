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
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <functional>
#include <memory>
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

    // Takes the preference and secure stores from the platform registry (in-memory stand-ins
    // when the host registered none).
    explicit AppState(QObject* parent = nullptr);
    ~AppState() override;

    const Durations& durations() const;

    // --- Members, in the order of the state's table (read-only) -----------------------------
    const std::optional<AppUpdate>& availableUpdate() const;
    bool updateDismissed() const;
    const std::optional<double>& installProgress() const;
    const std::optional<QString>& installError() const;
    const QString& screen() const;
    const std::optional<QString>& screenDashboard() const;
    const std::optional<QString>& screenSettingsSection() const;
    const std::optional<QList<SlashCommand>>& commandsCache() const;
    KeltoApi* api() const;
    const std::optional<QString>& userId() const;
    const std::optional<QString>& email() const;
    const QList<Thread>& threads() const;
    const std::optional<Thread>& currentThread() const;
    const ChatMessageList& messages() const;
    // The open thread's stored history is on its way (false again once it arrived or failed).
    bool historyLoading() const;
    const QString& mind() const;
    const QList<std::pair<QString, BackgroundRun>>& backgroundRuns() const;
    const std::optional<QSet<QString>>& seenNotificationIds() const;
    const QList<Attachment>& pendingAttachments() const;
    bool uploading() const;
    const QList<CategoryInfo>& categories() const;
    const QList<AppNotification>& notifications() const;
    const std::optional<Profile>& me() const;
    const std::optional<QStringList>& featuresHidden() const;
    const std::optional<Json>& languages() const;
    const std::optional<QString>& banner() const;
    const Json& settings() const;
    const Json& catalogue() const;
    bool settingsLocked() const;
    const QString& cachedAppearance() const;
    const QString& cachedAccent() const;
    const QString& cachedContrast() const;
    const CategoryFocus& focus() const;
    Speech* speech() const;
    BrowserServices* services() const;
    bool locating() const;
    const std::optional<QString>& mfaToken() const;
    const std::optional<QString>& lastAnnouncementId() const;
    bool mailSyncing() const;
    const QList<DashboardSummary>& dashboards() const;
    bool dashboardsLoaded() const;
    const WorkLists& work() const;
    const std::optional<QByteArray>& alarmSound() const;
    const std::optional<PhoneInfo>& phone() const;
    bool phoneLoaded() const;
    bool prefsLoaded() const;
    const QStringList& sendQueue() const;
    bool queuePaused() const;
    const QList<Idea>& ideas() const;
    // Ideas of the last answer past the ones read into `ideas()`: counted, not kept.
    qsizetype ideasNotRead() const;
    const QList<WaitingTask>& waitingTasks() const;
    const QSet<QString>& watchedConnections() const;

    const std::optional<QString>& activeCategory() const { return focus().activeCategory; }
    const std::optional<QString>& activeTopic() const { return focus().activeTopic; }
    const CategoryUse& categoryUse() const { return focus().use; }

    PreferenceStore* preferences() const;
    SecureStore* secureStore() const;

    // The conversation view's size and the text selected in it, sent with every run. Set without
    // notifying: nothing shown depends on them.
    QSizeF viewport() const;
    void setViewport(const QSizeF& size);
    const std::optional<QString>& selectedText() const;
    void setSelectedText(const std::optional<QString>& text);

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
    ClientActions* clientActions() const;
    // A typed text that could not be sent (its thread or run could not be started); the composer
    // takes it back with takeUnsentText().
    const std::optional<QString>& unsentText() const;
    std::optional<QString> takeUnsentText();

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
    qsizetype backgroundCount() const { return backgroundRuns().size(); }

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
    // Uploads a file for the next send. A service failure shows in the banner; any other failure
    // reaches `done`.
    void attach(const QString& fileName, const QByteArray& bytes, const std::optional<QString>& contentType,
                std::function<void(std::optional<ApiException>)> done = {});
    void removePending(const QString& id);
    // Marks the message's takeover cleared and tells the agent (the task, or the conversation) to
    // go on. A message without a takeover, or with a cleared one, is left alone.
    void takeoverDone(const ChatMessagePtr& message, std::function<void()> done = {});
    // Records the visible screen for the run context; does not notify.
    void setScreen(const QString& name, const std::optional<QString>& dashboard = std::nullopt,
                   const std::optional<QString>& settingsSection = std::nullopt);
    // Opens a web or mail link; false when it could not be opened.
    bool openUrl(const QString& url);

    // --- Preferences and profile --------------------------------------------------------------
    // The account preferences, read once from the last settings answer.
    const Preferences& prefs() const;
    // A preference's value, or its default.
    template <typename T> T pref(const PrefKey<T>& key) const { return prefs().get(key); }
    // The setting at a dotted path ("general.appearance") as the service sent it, or none.
    std::optional<Json> pref(const QString& path) const { return prefs().at(path); }
    // The section's map, or an empty map.
    Json section(const QString& name) const { return prefs().section(name); }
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
    bool highContrast() const;
    // False while neither the profile nor a cached list of hidden features is known.
    bool feature(const QString& id) const;
    bool avatars3dEnabled() const;
    bool autoRead() const;
    void toggleAutoRead(std::function<void()> done = {});
    QString voiceLanguage() const;
    void readAloud(const QString& text, std::function<void()> done = {}) override;
    bool thinking() const;
    void toggleThinking();
    void setMind(const QString& value);
    // Stores the device position and its city as the location; false when none was stored.
    void useCurrentLocation(std::function<void(bool)> done = {});
    void setLocationByName(const QString& city, std::function<void(bool)> done = {});
    bool needsLocation() const;
    void dismissUpdate();
    // Installs the available update; a second call while one runs does nothing.
    void installUpdate(std::function<void()> done = {});
    // Notifications without a read time.
    int unread() const;

    // --- Category focus -----------------------------------------------------------------------
    // Makes a category the conversation's focus; notifies when it changed.
    void setActiveCategory(const std::optional<QString>& id,
                           const std::optional<QString>& topic = std::nullopt, bool force = false);

    // --- Shared parts of the workspace operations (their calls live in the areas' call files) ---
    // Takes an idea off the list (accepted or dismissed).
    void dropIdea(const QString& id);
    // True when the service took the answer.
    void answerTask(const QString& taskId, const QString& answer, std::function<void(bool)> done = {});
    // One sync at a time, only while signed in; failures end it silently.
    void startMailSync(std::function<void()> done = {});
    // Polls the connection of an integration until it gains an account, the polls run out or the
    // user signs out; one watch per slug (a second one completes at once). `done` runs when the
    // watch ends.
    void watchConnection(const QString& slug, const QString& name, std::function<void()> done = {});
    // Loaded once per process and shared by concurrent callers; a failure gives an empty list.
    void loadCommands(std::function<void(QList<SlashCommand>)> done = {});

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
    void notify(Changes what) { Q_EMIT changed(what); }
    void notifyMessage(const ChatMessagePtr& message, MessageParts parts) {
        Q_EMIT messageChanged(message, parts);
    }
    void guardSucceeded();
    void guardFailed(const ApiException& error, std::function<void()> then);
    void savePrefs(const Json& fragment, std::function<void(bool)> done);

    // The members the getters read, the timers, the followed stream and the callers waiting for
    // a load, with the steps that only the state's own operations take (AppStatePrivate.h).
    struct Private;
    friend class StateSetup; // the tests' state set-up
    const std::unique_ptr<Private> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AppState::Changes)
