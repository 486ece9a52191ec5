/*
 * Gives tests direct access to the data an AppState keeps behind its private pointer, so that a
 * situation can be set up without playing it through the service. The accessors hand back
 * references to the live members: reading shows what the state holds now, and assigning replaces
 * it at once. A test that wants views to follow such a change emits the state's changed signal
 * itself. The work lists can also be built from JSON with the same readers the program's types
 * offer, then assigned through the accessor for them. Timers, the run stream and the loading
 * records are given for looking at, from a const state.
 */
#pragma once

#include "api/RunStream.h"
#include "state/AppStatePrivate.h"

// How tests put an AppState into the situation they test, and what they look at inside it beyond
// what views may read (its timers, the followed stream, the callers waiting for a load). Each
// member is reached by its name; the state does not notify about changes made here.
class StateSetup {
public:
    // The return type is deduced from the member, so a change of the member's type needs no change
    // here, but the private header must be included for it to compile. The reference points into
    // the state given: take it again after StateTestBed::makeState(), which destroys the previous
    // state.
    static auto& availableUpdate(AppState& state) { return state.d->m_availableUpdate; }
    static auto& updateDismissed(AppState& state) { return state.d->m_updateDismissed; }
    static auto& installProgress(AppState& state) { return state.d->m_installProgress; }
    static auto& installError(AppState& state) { return state.d->m_installError; }
    static auto& screen(AppState& state) { return state.d->m_screen; }
    static auto& screenDashboard(AppState& state) { return state.d->m_screenDashboard; }
    static auto& screenSettingsSection(AppState& state) { return state.d->m_screenSettingsSection; }
    static auto& commandsCache(AppState& state) { return state.d->m_commandsCache; }
    static auto& userId(AppState& state) { return state.d->m_userId; }
    static auto& email(AppState& state) { return state.d->m_email; }
    static auto& threads(AppState& state) { return state.d->m_threads; }
    static auto& currentThread(AppState& state) { return state.d->m_currentThread; }
    static auto& messages(AppState& state) { return state.d->m_messages; }
    static auto& mind(AppState& state) { return state.d->m_mind; }
    static auto& backgroundRuns(AppState& state) { return state.d->m_backgroundRuns; }
    static auto& seenNotificationIds(AppState& state) { return state.d->m_seenNotificationIds; }
    static auto& pendingAttachments(AppState& state) { return state.d->m_pendingAttachments; }
    static auto& uploading(AppState& state) { return state.d->m_uploading; }
    static auto& categories(AppState& state) { return state.d->m_categories; }
    static auto& notifications(AppState& state) { return state.d->m_notifications; }
    static auto& me(AppState& state) { return state.d->m_me; }
    static auto& featuresHidden(AppState& state) { return state.d->m_featuresHidden; }
    static auto& languages(AppState& state) { return state.d->m_languages; }
    static auto& banner(AppState& state) { return state.d->m_banner; }
    // This and settingsLocked() reach one level deeper, into the preferences member, so a test
    // sets the map and the lock separately. Changing one leaves the other as it was.
    static auto& settings(AppState& state) { return state.d->m_preferences.map; }
    static auto& catalogue(AppState& state) { return state.d->m_catalogue; }
    static auto& settingsLocked(AppState& state) { return state.d->m_preferences.locked; }
    static auto& cachedAppearance(AppState& state) { return state.d->m_cachedAppearance; }
    static auto& cachedAccent(AppState& state) { return state.d->m_cachedAccent; }
    static auto& cachedContrast(AppState& state) { return state.d->m_cachedContrast; }
    static auto& focus(AppState& state) { return state.d->m_focus; }
    static auto& locating(AppState& state) { return state.d->m_locating; }
    static auto& mfaToken(AppState& state) { return state.d->m_mfaToken; }
    static auto& lastAnnouncementId(AppState& state) { return state.d->m_lastAnnouncementId; }
    static auto& mailSyncing(AppState& state) { return state.d->m_mailSyncing; }
    static auto& dashboards(AppState& state) { return state.d->m_dashboards; }
    static auto& dashboardsLoaded(AppState& state) { return state.d->m_dashboardsLoaded; }
    static auto& work(AppState& state) { return state.d->m_work; }
    static auto& alarmSound(AppState& state) { return state.d->m_alarmSound; }
    static auto& phone(AppState& state) { return state.d->m_phone; }
    static auto& threadCreationLimitMs(AppState& state) { return state.d->m_threadCreationLimitMs; }
    static auto& phoneLoaded(AppState& state) { return state.d->m_phoneLoaded; }
    static auto& prefsLoaded(AppState& state) { return state.d->m_prefsLoaded; }
    static auto& sendQueue(AppState& state) { return state.d->m_sendQueue; }
    static auto& queuePaused(AppState& state) { return state.d->m_queuePaused; }
    static auto& ideas(AppState& state) { return state.d->m_ideas; }
    static auto& waitingTasks(AppState& state) { return state.d->m_waitingTasks; }
    static auto& watchedConnections(AppState& state) { return state.d->m_watchedConnections; }
    static auto& durations(AppState& state) { return state.d->m_durations; }
    static auto& unsentText(AppState& state) { return state.d->m_unsentText; }

    // Work lists read from a map of the four lists as the service sends them (the tasks unfiltered).
    static WorkLists workFrom(const Json& lists) {
        // Starts with four empty lists, and a kind that is absent from the map simply stays empty.
        // For example, {"goals": [{"id": "g1"}, 7]} gives one goal and no reminders, watches or
        // tasks.
        WorkLists out;
        // Shared walk over one list: it finds the list by its key and passes each usable entry to
        // the function given, which knows the type to build.
        auto each = [&lists](const char* kind, auto add) {
            // A missing key and a value that is not an array are both passed over without an
            // error, and entries that are not objects are dropped in the loop below. The readers
            // are therefore called with maps only.
            if (const Json* list = json::find(lists, kind); list && list->is_array())
                for (const Json& map : *list)
                    if (map.is_object()) add(map);
        };
        each("goals", [&out](const Json& map) { out.goals << Goal::fromJson(map); });
        // Reminders go through fromWorkList() where the other three kinds use fromJson(), so keep
        // that difference when adding a kind.
        each("reminders", [&out](const Json& map) { out.reminders << Reminder::fromWorkList(map); });
        each("watches", [&out](const Json& map) { out.watches << Watch::fromJson(map); });
        // Tasks are added whatever their status, finished ones included; a test that expects them
        // gone has to leave them out of its JSON.
        each("tasks", [&out](const Json& map) { out.tasks << WorkTask::fromJson(map); });
        return out;
    }

    // From here on the state is taken as const. The pointer is returned by value, so a test can
    // inspect or drive the object behind it but cannot put another one in its place.
    static QTimer* updateTimer(const AppState& state) { return state.d->m_updateTimer; }
    static QTimer* stallTimer(const AppState& state) { return state.d->m_stallTimer; }
    static QTimer* backgroundPollTimer(const AppState& state) { return state.d->m_backgroundPollTimer; }
    static QTimer* notificationPollTimer(const AppState& state) { return state.d->m_notificationPollTimer; }
    static RunStream* runSubscription(const AppState& state) { return state.d->m_runSubscription; }
    // Returned as const references, unlike the accessors at the top: a test can see what is
    // recorded as loading but cannot alter it.
    static const auto& commandsLoading(const AppState& state) { return state.d->m_commandsLoading; }
    static const auto& phoneLoading(const AppState& state) { return state.d->m_phoneLoading; }
};
