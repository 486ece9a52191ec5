#include "WorkCalls.h"

#include "AppState.h"
#include "CallAnswers.h"
#include "api/Endpoints.h"

#include <memory>

// The work screen keeps lists of its own beside the state's work lists: all tasks whatever their
// status, read in the screen's order.

namespace work {
namespace {

// The next list of the chain, or the whole set once the last one has answered. The lists can be
// long: their records are read where the parser left them.
void loadList(KeltoApi* api, int index, std::shared_ptr<WorkLists> lists, QObject* context,
              std::function<void(WorkLists)> done) {
    static const char* const kinds[] = {"tasks", "goals", "watches", "reminders"};
    if (index == 4) {
        if (done) done(std::move(*lists));
        return;
    }
    const bool reminders = index == 3;
    const ApiQuery query =
        reminders ? ApiQuery{{QStringLiteral("status"), QStringLiteral("active")}} : ApiQuery{};
    api->getAnswer(endpoints::workList(QLatin1String(kinds[index])), query, context,
                   [api, index, lists, context, done](ApiResult<json::Answer> result) {
                       switch (index) {
                       case 0:
                           lists->tasks = calls::answerObjects<WorkTask>(result);
                           break;
                       case 1:
                           lists->goals = calls::answerObjects<Goal>(result);
                           break;
                       case 2:
                           lists->watches = calls::answerObjects<Watch>(result);
                           break;
                       default:
                           lists->reminders = calls::answerObjects<Reminder>(result, &Reminder::fromWorkList,
                                                                             &Reminder::fromWorkList);
                       }
                       loadList(api, index + 1, lists, context, done);
                   });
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
