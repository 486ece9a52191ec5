#include "WorkCalls.h"

#include "AppState.h"
#include "CallAnswers.h"
#include "api/Endpoints.h"

#include <memory>

// The work screen keeps lists of its own beside the state's work lists: all tasks whatever their
// status, read in the screen's order.

namespace work {
namespace {

// The first keptItems records `read` makes of a list answer's maps, and how many maps follow them.
template <typename T> struct Kept {
    QList<T> items;
    qsizetype more = 0;
};
template <typename T, typename Read> Kept<T> firstItems(const json::Answer& answer, Read read) {
    return answer.read([&read](const auto& list) {
        Kept<T> out;
        if (!list.is_array()) return out;
        for (const auto& item : json::elements(list)) {
            if (!item.is_object()) continue;
            if (out.items.size() == keptItems) {
                ++out.more;
            } else if (std::optional<T> record = read(item)) {
                out.items.append(std::move(*record));
            }
        }
        return out;
    });
}

template <typename T> Kept<T> everyItem(const json::Answer& answer) {
    return firstItems<T>(answer, [](const auto& map) -> std::optional<T> { return T::fromJson(map); });
}

// A reminder is acted on by its id: one without is of no use, and costs nothing.
Kept<Reminder> remindersOf(const json::Answer& answer) {
    return firstItems<Reminder>(answer, [](const auto& map) -> std::optional<Reminder> {
        Reminder reminder = Reminder::fromWorkList(map);
        if (reminder.id.isEmpty()) return std::nullopt;
        return reminder;
    });
}

// One list of the chain into its member of `lists`, then `next`. The list can be long: it is read
// off the window's thread, where the parser left it. A failed list reads as empty.
template <typename T>
void loadInto(KeltoApi* api, const char* kind, const ApiQuery& query, QList<T> WorkLists::*member,
              qsizetype WorkLists::NotKept::*past, Kept<T> (*read)(const json::Answer&),
              const std::shared_ptr<WorkLists>& lists, QObject* context, std::function<void()> next) {
    api->getRecord<Kept<T>>(endpoints::workList(QLatin1String(kind)), query, context, read,
                            [lists, member, past, next = std::move(next)](ApiResult<Kept<T>> result) {
                                if (result.ok()) {
                                    (*lists).*member = std::move(result.value().items);
                                    lists->notKept.*past = result.value().more;
                                }
                                next();
                            });
}

// The next list of the chain, or the whole set once the last one has answered.
void loadList(KeltoApi* api, int index, std::shared_ptr<WorkLists> lists, QObject* context,
              std::function<void(WorkLists)> done) {
    const auto next = [api, index, lists, context, done] { loadList(api, index + 1, lists, context, done); };
    switch (index) {
    case 0:
        return loadInto(api, "tasks", {}, &WorkLists::tasks, &WorkLists::NotKept::tasks, &everyItem<WorkTask>,
                        lists, context, next);
    case 1:
        return loadInto(api, "goals", {}, &WorkLists::goals, &WorkLists::NotKept::goals, &everyItem<Goal>,
                        lists, context, next);
    case 2:
        return loadInto(api, "watches", {}, &WorkLists::watches, &WorkLists::NotKept::watches,
                        &everyItem<Watch>, lists, context, next);
    case 3:
        return loadInto(api, "reminders", ApiQuery{{QStringLiteral("status"), QStringLiteral("active")}},
                        &WorkLists::reminders, &WorkLists::NotKept::reminders, &remindersOf, lists, context,
                        next);
    default:
        if (done) done(std::move(*lists));
    }
}

KeltoApi::JsonCallback tookIt(std::function<void(bool)> done) {
    return [done = std::move(done)](ApiResult<Json> result) {
        if (done) done(result.ok());
    };
}

// Runs a reminder call's answer through the work reload and hands it on when it is a map.
auto afterReminder(AppState& state, std::function<void(std::optional<Json>)> done) {
    return [&state, done = std::move(done)](std::optional<Json> answer) {
        if (answer && !answer->is_object()) answer.reset();
        state.loadWork([done, answer = std::move(answer)] {
            if (done) done(answer);
        });
    };
}

} // namespace

void loadLists(AppState& state, QObject* context, std::function<void(WorkLists)> done) {
    loadList(state.api(), 0, std::make_shared<WorkLists>(), context, std::move(done));
}

void setStatus(AppState& state, const QString& kind, const QString& id, const QString& status,
               QObject* context, std::function<void(bool)> done) {
    state.api()->patch(endpoints::workItem(kind, id), Json{{"status", json::toStd(status)}}, context,
                       tookIt(std::move(done)));
}

void retryTask(AppState& state, const QString& id, QObject* context, std::function<void(bool)> done) {
    state.api()->post(endpoints::taskRetry(id), context, tookIt(std::move(done)));
}

void cancelReminder(AppState& state, const QString& id, QObject* context, std::function<void(bool)> done) {
    state.api()->del(endpoints::reminder(id), context, tookIt(std::move(done)));
}

void snoozeReminder(AppState& state, const QString& id, int minutes,
                    std::function<void(std::optional<Json>)> done) {
    state.api()->post(endpoints::reminderSnooze(id), Json{{"minutes", minutes}}, &state,
                      state.guarded<Json>(afterReminder(state, std::move(done))));
}

void ackReminder(AppState& state, const QString& id, std::function<void(std::optional<Json>)> done) {
    state.api()->post(endpoints::reminderAck(id), &state,
                      state.guarded<Json>(afterReminder(state, std::move(done))));
}

void setReminderChase(AppState& state, const QString& id, const QString& level,
                      std::function<void(std::optional<Json>)> done) {
    state.api()->patch(endpoints::reminder(id), Json{{"chase", json::toStd(level)}}, &state,
                       state.guarded<Json>(afterReminder(state, std::move(done))));
}

void markAllRead(AppState& state, std::function<void()> done) {
    state.api()->post(
        endpoints::notificationsRead(), Json::object(), &state,
        state.guarded<Json>([&state, done](std::optional<Json>) { state.loadNotifications(done); }));
}

} // namespace work
