/*
 * Turns the memory editor's actions into requests to the service and shapes each answer for
 * `done`. Loading the notes tells a missing file from other failures in its callback, loading the
 * facts builds the records before `done` gets them, and the three writing calls answer through
 * failureOnly. No write loads anything again, so a caller that wants to show the new state has to
 * ask for it.
 */
#include "MemoryCalls.h"

#include "AppState.h"
#include "CallAnswers.h"
#include "api/Endpoints.h"

using namespace calls;

namespace memory {

namespace {

// loadNotes and saveNotes both build their path from this name; they have to agree, or a saved
// text would not be the one loaded next.
const char* const notesFile = "AGENTS.md";

} // namespace

void loadNotes(AppState& state, QObject* context, std::function<void(ApiResult<QString>)> done) {
    state.api()->get(endpoints::memoryFile(QString::fromLatin1(notesFile)), context,
                     [done = std::move(done)](ApiResult<Json> result) {
                         if (!done) return;
                         if (!result.ok()) {
                             // The kind of failure is tested before its status, so only an HTTP
                             // answer can count as a missing file; a failure of another kind falls
                             // through to the error below.
                             if (result.error().isHttp() && result.error().status() == 404)
                                 return done(QString());
                             return done(result.error());
                         }
                         if (!result.value().is_object())
                             return done(
                                 ApiException::format(QStringLiteral("The notes file could not be read.")));
                         done(json::optAnyText(result.value(), "content").value_or(QString()));
                     });
}

void saveNotes(AppState& state, const QString& text, QObject* context, std::function<void(Failure)> done) {
    // The text goes out whole and untrimmed, so clearing the editor sends an empty "content"
    // rather than no request.
    state.api()->put(endpoints::memoryFile(QString::fromLatin1(notesFile)),
                     Json{{"content", json::toStd(text)}}, context, failureOnly(std::move(done)));
}

void loadFacts(AppState& state, QObject* context, std::function<void(ApiResult<QList<MemoryFact>>)> done) {
    // Read off the window's thread, where the parser left it: the first facts, maps only.
    state.api()->getRecord<QList<MemoryFact>>(
        endpoints::memories(), std::nullopt, context,
        [](const json::Answer& answer) {
            return answer.read([](const auto& list) {
                return firstObjects<MemoryFact>(
                    list, [](const auto& map) { return MemoryFact::fromJson(keptValue(map)); });
            });
        },
        std::move(done));
}

void addFact(AppState& state, const QString& text, QObject* context, std::function<void(Failure)> done) {
    state.api()->post(endpoints::memories(), Json{{"text", json::toStd(text)}}, context,
                      failureOnly(std::move(done)));
}

void forgetFact(AppState& state, const QString& factId, QObject* context, std::function<void(Failure)> done) {
    state.api()->del(endpoints::memory(factId), context, failureOnly(std::move(done)));
}

} // namespace memory
