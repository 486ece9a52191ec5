/*
 * Sends one service request per account operation and turns the raw answer into the typed result
 * its caller asked for. Plain reads and single deletions name `context` as the receiver and only
 * convert the answer. Operations that must also change the application's state, or open its save
 * dialog, name the state as the receiver instead, so they finish after the asking widget has
 * closed; they hold `context` as a guarded pointer and test it before reporting. Archiving and
 * deleting all chats share one follow-up that reloads the threads, opens an empty conversation and
 * then reports the count.
 */
#include "AccountDataCalls.h"

#include "AppState.h"
#include "CallAnswers.h"
#include "api/Endpoints.h"
#include "base/Clock.h"

#include <QPointer>

using namespace calls;

namespace accountdata {

namespace {

ApiException unreadable() {
    return ApiException::format(QStringLiteral("The answer could not be read."));
}

// A figures record read from a map answer; any other answer fails.
template <typename T> KeltoApi::JsonCallback figures(std::function<void(ApiResult<T>)> done) {
    // With an empty `done` the answer is dropped unread, so callers may pass no callback.
    return [done = std::move(done)](ApiResult<Json> result) {
        if (!done) return;
        if (!result.ok()) return done(result.error());
        // An answer can arrive without a service error and still have the wrong form. The empty
        // optional is then turned into a failure, so `done` gets either a complete record or an
        // error.
        std::optional<T> read = T::read(result.value());
        if (!read) return done(unreadable());
        done(std::move(*read));
    };
}

// The first records of a list answer, read off the window's thread; an answer that is not a list of
// maps fails.
template <typename T>
void loadRecords(AppState& state, const QString& path, QObject* context,
                 std::function<void(ApiResult<QList<T>>)> done) {
    // The nullopt stands where a call with query parameters would pass them. The lambda runs for
    // each map of the list and must touch nothing of `state`, because it runs off the window's
    // thread.
    state.api()->getRecord<QList<T>>(
        path, std::nullopt, context,
        firstOfMapsOnly<T>([](const auto& map) { return T::fromJson(keptValue(map)); },
                           QStringLiteral("The answer could not be read.")),
        std::move(done));
}

// After archiving or deleting every chat: the thread list, an empty conversation, then the count.
KeltoApi::JsonCallback thenFreshStart(AppState& state, const char* countKey, QObject* context,
                                      std::function<void(ApiResult<QString>)> done) {
    // The QPointer turns null when `context` is destroyed, so the reload still happens and only
    // the report is dropped. `countKey` is kept as a bare pointer and must outlive the request,
    // which the string literals passed below do.
    return [&state, countKey, context = QPointer<QObject>(context),
            done = std::move(done)](ApiResult<Json> result) {
        if (!result.ok()) {
            if (context && done) done(result.error());
            return;
        }
        // The lookup is made only on an object; a list or a bare value leaves `count` null. An
        // answer of {"archived": 12} hands on 12 as text, while {"archived": null} or a missing
        // key gives "0".
        const Json* count = result.value().is_object() ? json::find(result.value(), countKey) : nullptr;
        const QString counted =
            count && (count->is_number() || count->is_string()) ? json::anyText(*count) : QStringLiteral("0");
        // The new conversation starts only after the reload has called back. That callback carries
        // no result, so `done` hears the count of the finished operation however the reload went.
        state.loadThreads([&state, context, done, counted] {
            state.newThread();
            if (context && done) done(counted);
        });
    };
}

} // namespace

void loadAnalytics(AppState& state, int days, QObject* context,
                   std::function<void(ApiResult<AnalyticsFigures>)> done) {
    state.api()->get(endpoints::meAnalytics(days), context, figures<AnalyticsFigures>(std::move(done)));
}

void loadUsage(AppState& state, QObject* context, std::function<void(ApiResult<UsageFigures>)> done) {
    state.api()->get(endpoints::meUsage(), context, figures<UsageFigures>(std::move(done)));
}

void loadStorage(AppState& state, QObject* context, std::function<void(ApiResult<StorageFigures>)> done) {
    state.api()->get(endpoints::meStorage(), context, figures<StorageFigures>(std::move(done)));
}

void loadSharedLinks(AppState& state, QObject* context,
                     std::function<void(ApiResult<QList<SharedLink>>)> done) {
    loadRecords<SharedLink>(state, endpoints::meShares(), context, std::move(done));
}

void deleteSharedLink(AppState& state, const QString& token, QObject* context,
                      std::function<void(Failure)> done) {
    state.api()->del(endpoints::meShare(token), context, failureOnly(std::move(done)));
}

void loadArchivedChats(AppState& state, QObject* context,
                       std::function<void(ApiResult<QList<ArchivedChat>>)> done) {
    loadRecords<ArchivedChat>(state, endpoints::threadsArchived(), context, std::move(done));
}

void unarchiveChat(AppState& state, const QString& threadId, QObject* context,
                   std::function<void(Failure)> done) {
    // The state is the receiver here, so the thread list is brought up to date even when the
    // asking widget closes before the answer.
    state.api()->post(
        endpoints::threadUnarchive(threadId), &state,
        [&state, context = QPointer<QObject>(context), done = std::move(done)](ApiResult<Json> result) {
            if (!result.ok()) {
                if (context && done) done(result.error());
                return;
            }
            // `context` is tested inside this callback and not before the reload, because it may
            // be destroyed while the threads are loading.
            state.loadThreads([context, done] {
                if (context && done) done(std::nullopt);
            });
        });
}

void deleteChatForever(AppState& state, const QString& threadId, QObject* context,
                       std::function<void(Failure)> done) {
    state.api()->del(endpoints::threadForever(threadId), context, failureOnly(std::move(done)));
}

void archiveAllChats(AppState& state, QObject* context, std::function<void(ApiResult<QString>)> done) {
    state.api()->post(endpoints::threadsArchiveAll(), &state,
                      thenFreshStart(state, "archived", context, std::move(done)));
}

void deleteAllChats(AppState& state, QObject* context, std::function<void(ApiResult<QString>)> done) {
    // Unlike archiving, this request carries a confirmation in its body.
    state.api()->post(endpoints::threadsDeleteAll(), Json{{"confirm", "DELETE"}}, &state,
                      thenFreshStart(state, "deleted", context, std::move(done)));
}

QString exportText(const Json& answer) {
    // Text stays as it came (no \u escapes for non-ASCII); bytes that are not UTF-8 cannot reach
    // here, but a replacement character beats an exception if they ever do.
    return json::toQString(answer.dump(2, ' ', false, Json::error_handler_t::replace));
}

QString exportFileName(const QDateTime& now) {
    // Month and day are padded with zeros, so exported files sort by date when sorted by name.
    return QStringLiteral("quenfold-export-") + now.date().toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".json");
}

void exportData(AppState& state, QObject* context, std::function<void(Failure)> done) {
    // With the state as receiver, the save dialog is offered even if the widget that asked is gone
    // by the time the answer comes.
    state.api()->get(
        endpoints::meExport(), &state,
        [&state, context = QPointer<QObject>(context), done = std::move(done)](ApiResult<Json> result) {
            if (!result.ok()) {
                if (context && done) done(result.error());
                return;
            }
            state.downloadText(exportFileName(Clock::now()), exportText(result.value()),
                               QStringLiteral("application/json"));
            // Success is reported as soon as downloadText returns. No result is taken from it, so
            // `done` says nothing about whether the user kept the file.
            if (context && done) done(std::nullopt);
        });
}

void deleteStoredFile(AppState& state, const QString& fileId, QObject* context,
                      std::function<void(Failure)> done) {
    state.api()->del(endpoints::file(fileId), context, failureOnly(std::move(done)));
}

} // namespace accountdata
