#include "AppStatePrivate.h"
#include "CallAnswers.h"
#include "IdeaCalls.h"

#include "api/Endpoints.h"
#include "base/TextCaps.h"
#include "services/BrowserServices.h"

#include <QFile>
#include <memory>

// The workspace beside the conversation: notifications and reminder alarms, the work lists, the
// dashboard list, ideas, tasks waiting for an answer, the announcement and the mail sync. Each
// load replaces its member whole and notifies once; a guarded load that fails keeps the old value,
// except a work list, which a failed load empties.

namespace {

const QString alarmAsset = QStringLiteral(":/morvik/assets/sounds/alarm.wav");

void finish(const std::function<void()>& done) {
    if (done) done();
}

bool hasText(const Json& map, std::string_view key, const QString& expected) {
    return json::optPlainText(map, key) == expected;
}

// An idea of either kind of map: a Node through its generic value (only a handful are read).
Idea ideaOf(const Json& map) {
    return Idea::fromJson(map);
}
Idea ideaOf(const json::Node& map) {
    return Idea::fromJson(map.toJson());
}

// Tasks the work lists keep: those that run, wait for their next run or are paused.
bool liveTask(const WorkTask& task) {
    return task.status == QLatin1String("running") || task.status == QLatin1String("paused") ||
           task.status == QLatin1String("scheduled");
}

// The first records of a list answer read where the parser left it, off the window's thread:
// `read` gives a record of a map or refuses it; anything but a list reads as none.
template <typename T, typename Read> auto firstRecordsOf(Read read) {
    return [read](const json::Answer& answer) {
        return answer.read([&read](const auto& list) -> std::optional<QList<T>> {
            if (!list.is_array()) return std::nullopt;
            return calls::firstObjects<T>(list, read);
        });
    };
}

// A record of any map (for a list whose records need no key).
template <typename T> std::optional<T> anyRecord(const auto& map) {
    return T::fromJson(map);
}

} // namespace

bool AppState::Private::sameSession(const std::optional<QString>& user) const {
    // An answer to a request of a session that has since ended must not reach the next one.
    return m_api->accessToken().has_value() && m_userId == user;
}

// --- Notifications -------------------------------------------------------------------------------

void AppState::loadNotifications(std::function<void()> done) {
    const auto user = d->m_userId;
    // The ids are gathered where the list is read: a first load learns them all.
    struct Read {
        QList<AppNotification> items;
        QSet<QString> ids;
    };
    using Inbox = std::optional<Read>;
    // A long inbox is read off the window's thread, where the parser left it.
    d->m_api->getRecord<Inbox>(
        endpoints::notifications(), ApiQuery{{QStringLiteral("limit"), QStringLiteral("50")}}, this,
        [](const json::Answer& answer) -> Inbox {
            try {
                return answer.read([](const auto& list) -> Inbox {
                    if (!list.is_array()) return std::nullopt;
                    Read out{json::readFirst<AppNotification>(
                                 list, calls::keptRecords,
                                 [](const auto& item) -> std::optional<AppNotification> {
                                     return AppNotification::fromJson(item);
                                 }),
                             {}};
                    out.ids.reserve(out.items.size());
                    for (const AppNotification& n : out.items)
                        out.ids.insert(n.id);
                    return out;
                });
            } catch (const std::exception&) {
                // A malformed entry fails the whole load; the old list stays.
                return std::nullopt;
            }
        },
        guarded<Inbox>([this, user, done](std::optional<Inbox> read) {
            if (!read || !*read || !d->sameSession(user)) return finish(done);
            d->m_notifications = std::move((*read)->items);
            const QList<AppNotification> loaded = d->m_notifications;

            if (!d->m_seenNotificationIds) {
                // The first load only learns what is there; nothing old is announced.
                d->m_seenNotificationIds = std::move((*read)->ids);
                notify(Change::notifications);
                return finish(done);
            }

            for (const auto& n : loaded) {
                // The walk may ring or announce; re-check in case a listener signed out.
                if (!d->m_seenNotificationIds) break;
                if (n.readAt || d->m_seenNotificationIds->contains(n.id)) continue;
                d->m_seenNotificationIds->insert(n.id);
                const Json data = n.data.value_or(Json::object());
                if (n.kind == QLatin1String("reminder") &&
                    hasText(data, "channel", QStringLiteral("alarm"))) {
                    d->ring(n);
                    continue;
                }
                // A run followed in the background announces its own end.
                if (const auto runId = json::optPlainText(data, "run_id")) {
                    const bool followed =
                        std::any_of(d->m_backgroundRuns.cbegin(), d->m_backgroundRuns.cend(),
                                    [&](const auto& entry) { return entry.first == *runId; });
                    if (followed) continue;
                }
                const QString body = n.body.value_or(QString());
                Q_EMIT notices(body.isEmpty() ? n.title : n.title + QStringLiteral(" \u2014 ") + body);
            }
            notify(Change::notifications);
            finish(done);
        }));
}

void AppState::Private::ring(const AppNotification& reminder) {
    Q_EMIT q->alarmRings(reminder);
    m_services->notify(QStringLiteral("\u23F0 ") + reminder.title, reminder.body.value_or(QString()));
    if (!m_alarmSound) {
        QFile asset(alarmAsset);
        if (asset.open(QIODevice::ReadOnly)) m_alarmSound = asset.readAll();
    }
    // A missing sound or player leaves the notice and the desktop notification on their own.
    if (m_alarmSound) m_services->ring(*m_alarmSound);
}

// --- Work lists and reminders ----------------------------------------------------------------------

void AppState::loadWork(std::function<void()> done) {
    d->loadWorkKind(0, std::make_shared<WorkLists>(), d->m_userId, d->m_sessionSerial, std::move(done));
}

void AppState::Private::loadWorkKind(int index, std::shared_ptr<WorkLists> lists, std::optional<QString> user,
                                     quint64 session, std::function<void()> done) {
    // The lists of a session that ended meanwhile are neither asked for nor kept.
    if (index > 0 && !sessionLasts(session)) return finish(done);
    const auto next = [this, index, lists, user, session, done] {
        loadWorkKind(index + 1, lists, user, session, done);
    };
    const ApiQuery active{{QStringLiteral("status"), QStringLiteral("active")}};
    switch (index) {
    case 0:
        return loadWorkList<Goal>("goals", active, &WorkLists::goals, lists, next,
                                  [](const auto& map) { return anyRecord<Goal>(map); });
    case 1:
        // A reminder is acted on by its id: one without is of no use.
        return loadWorkList<Reminder>("reminders", active, &WorkLists::reminders, lists, next,
                                      [](const auto& map) -> std::optional<Reminder> {
                                          Reminder reminder = Reminder::fromWorkList(map);
                                          if (reminder.id.isEmpty()) return std::nullopt;
                                          return reminder;
                                      });
    case 2:
        return loadWorkList<Watch>("watches", active, &WorkLists::watches, lists, next,
                                   [](const auto& map) { return anyRecord<Watch>(map); });
    case 3:
        return loadWorkList<WorkTask>("tasks", {}, &WorkLists::tasks, lists, next,
                                      [](const auto& map) -> std::optional<WorkTask> {
                                          WorkTask task = WorkTask::fromJson(map);
                                          if (!liveTask(task)) return std::nullopt;
                                          return task;
                                      });
    default:
        if (sameSession(user)) {
            m_work = std::move(*lists);
            q->notify(Change::work);
        }
        return finish(done);
    }
}

template <typename T, typename Read>
void AppState::Private::loadWorkList(const char* kind, const ApiQuery& query, QList<T> WorkLists::*member,
                                     const std::shared_ptr<WorkLists>& lists, std::function<void()> next,
                                     Read read) {
    // One after the other: the next list is asked for once this one has answered. A long list is
    // read off the window's thread; a failed load empties its list rather than keeping the old one.
    m_api->getRecord<std::optional<QList<T>>>(
        endpoints::workList(QLatin1String(kind)), query, q, firstRecordsOf<T>(std::move(read)),
        q->guarded<std::optional<QList<T>>>(
            [lists, member, next = std::move(next)](std::optional<std::optional<QList<T>>> answer) {
                if (answer && *answer) (*lists).*member = std::move(**answer);
                next();
            }));
}

// --- Dashboards ------------------------------------------------------------------------------------

void AppState::loadDashboards(std::function<void(std::optional<ApiException>)> done) {
    const auto user = d->m_userId;
    const auto finishWith = [done](std::optional<ApiException> failure) {
        if (done) done(std::move(failure));
    };
    // A summary is known by its category: one without it is shown nowhere and counts nowhere.
    const auto summary = [](const auto& map) -> std::optional<DashboardSummary> {
        const auto category = json::find(map, "category");
        if (!category || !category->is_string()) return std::nullopt;
        return DashboardSummary::fromJson(map);
    };
    d->m_api->getRecord<std::optional<QList<DashboardSummary>>>(
        endpoints::dashboards(), ApiQuery{{QStringLiteral("all"), QStringLiteral("true")}}, this,
        firstRecordsOf<DashboardSummary>(summary),
        [this, user, finishWith](ApiResult<std::optional<QList<DashboardSummary>>> result) {
            std::optional<QList<DashboardSummary>> answer;
            if (result.ok()) {
                answer = std::move(result).value();
            } else if (result.error().isHttp() && result.error().status() == 404) {
                answer = QList<DashboardSummary>(); // no dashboards yet
            } else if (result.error().isHttp()) {
                return guardFailed(result.error(), [finishWith] { finishWith(std::nullopt); });
            } else {
                return finishWith(result.error());
            }
            if (answer && d->sameSession(user)) {
                d->m_dashboards = std::move(*answer);
                d->m_dashboardsLoaded = true;
                notify(Change::dashboards);
            }
            finishWith(std::nullopt);
        });
}

// --- Ideas -----------------------------------------------------------------------------------------

void AppState::loadIdeas(std::function<void()> done) {
    const auto user = d->m_userId;
    struct Read {
        QList<Idea> ideas;
        qsizetype notRead = 0;
    };
    // A long answer is read off the window's thread, where the parser left it: the first ideas
    // become records, the rest are only counted.
    d->m_api->getRecord<std::optional<Read>>(
        endpoints::ideas(), ApiQuery{{QStringLiteral("status"), QStringLiteral("new")}}, this,
        [](const json::Answer& answer) {
            return answer.read([](const auto& list) -> std::optional<Read> {
                if (!list.is_array()) return std::nullopt;
                Read out;
                for (const auto& item : json::elements(list)) {
                    if (!item.is_object()) continue;
                    if (out.ideas.size() == ideas::kept)
                        ++out.notRead;
                    else
                        out.ideas.append(ideaOf(item));
                }
                return out;
            });
        },
        [this, user, done](ApiResult<std::optional<Read>> result) {
            if (result.ok() && d->sameSession(user)) {
                if (result.value()) {
                    d->m_ideas = std::move(result.value()->ideas);
                    d->m_ideasNotRead = result.value()->notRead;
                }
                notify(Change::ideas);
            }
            finish(done);
        });
}

void AppState::dropIdea(const QString& id) {
    d->m_ideas.removeIf([&id](const Idea& idea) { return idea.id == id; });
    notify(Change::ideas);
}

// --- Tasks waiting for an answer -------------------------------------------------------------------

void AppState::loadWaitingTasks(std::function<void()> done) {
    const auto user = d->m_userId;
    d->m_api->getRecord<std::optional<QList<WaitingTask>>>(
        endpoints::tasks(), ApiQuery{{QStringLiteral("status"), QStringLiteral("waiting_input")}}, this,
        firstRecordsOf<WaitingTask>([](const auto& map) { return anyRecord<WaitingTask>(map); }),
        [this, user, done](ApiResult<std::optional<QList<WaitingTask>>> result) {
            if (result.ok() && d->sameSession(user)) {
                if (result.value()) d->m_waitingTasks = std::move(*result.value());
                notify(Change::work);
            }
            finish(done);
        });
}

void AppState::answerTask(const QString& taskId, const QString& answer, std::function<void(bool)> done) {
    d->m_api->post(endpoints::taskAnswer(taskId), Json{{"answer", json::toStd(answer.trimmed())}}, this,
                   guarded<Json>([this, taskId, done](std::optional<Json> reply) {
                       if (!reply || !reply->is_object()) {
                           if (done) done(false);
                           return;
                       }
                       d->m_waitingTasks.removeIf(
                           [&taskId](const WaitingTask& task) { return task.id == taskId; });
                       for (const auto& message : d->m_messages) {
                           for (InputRequest& request : message->inputRequests)
                               if (request.taskId == taskId) request.answered = true;
                       }
                       notify(Change::work | Change::conversation);
                       if (done) done(true);
                   }));
}

// --- Announcement ----------------------------------------------------------------------------------

void AppState::loadAnnouncement(std::function<void()> done) {
    struct Announcement {
        std::optional<QString> id;
        QString text;
    };
    // Only the first element counts: it is read off the window's thread, the rest not at all.
    d->m_api->getRecord<std::optional<Announcement>>(
        endpoints::meAnnouncements(), std::nullopt, this,
        [](const json::Answer& answer) {
            return answer.read([](const auto& list) -> std::optional<Announcement> {
                if (!list.is_array()) return std::nullopt;
                const auto& items = json::elements(list);
                const auto first = items.begin();
                if (first == items.end() || !(*first).is_object()) return std::nullopt;
                const auto& map = *first;
                const bool warning = json::optPlainText(map, "level") == QStringLiteral("warning");
                QString text = (warning ? QStringLiteral("\u26A0\uFE0F") : QStringLiteral("\U0001F4E3")) +
                               QLatin1Char(' ') +
                               caps::optPlainText(map, "title", caps::line).value_or(QString());
                const QString body =
                    caps::optPlainText(map, "body", caps::paragraph).value_or(QString()).trimmed();
                if (!body.isEmpty()) text += QStringLiteral(" \u2014 ") + body;
                return Announcement{json::optPlainText(map, "id"), text};
            });
        },
        [this, done](ApiResult<std::optional<Announcement>> result) {
            if (!result.ok() || !result.value()) return finish(done);
            // Shown once per process; one without an id is never shown.
            const Announcement& read = *result.value();
            if (!read.id || read.id == d->m_lastAnnouncementId) return finish(done);
            d->m_lastAnnouncementId = read.id;
            d->m_banner = read.text;
            notify(Change::banner);
            finish(done);
        });
}

// --- Mail sync -------------------------------------------------------------------------------------

void AppState::maybeFirstMailSync() {
    d->m_api->get(endpoints::mailStatus(), this, [this](ApiResult<Json> result) {
        if (!result.ok() || !result.value().is_object()) return;
        const Json& status = result.value();
        if (json::onlyTrue(status, "gmail_connected") && json::absent(status, "last_synced_at"))
            startMailSync();
    });
}

void AppState::startMailSync(std::function<void()> done) {
    if (d->m_mailSyncing || !d->m_api->accessToken()) return finish(done);
    d->m_mailSyncing = true;
    Q_EMIT notices(QStringLiteral("Reading your inbox for orders, bills and bookings\u2026"));
    const auto end = [this, done] {
        d->m_mailSyncing = false;
        finish(done);
    };
    d->m_api->post(endpoints::mailSync(), this, [this, end](ApiResult<Json> result) {
        if (!result.ok()) return end();
        qint64 added = 0;
        if (const Json* n = json::find(result.value(), "new"); n && n->is_number())
            added = json::truncate(*n);
        loadDashboards([this, end, added](std::optional<ApiException> failure) {
            if (!failure) {
                Q_EMIT notices(
                    added < 1
                        ? QStringLiteral("Inbox sync: nothing new")
                        : QStringLiteral("Inbox sync: %1 purchases added to your dashboards").arg(added));
            }
            end();
        });
    });
}
