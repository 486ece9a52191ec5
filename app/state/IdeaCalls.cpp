/*
 * Sends the requests of the ideas page and keeps the state's list in step with them. accept and
 * dismiss drop the idea when the answer comes, not when the request leaves, while refresh ignores
 * the answer and reloads the whole list. newCount works only on what the state already holds.
 */
#include "IdeaCalls.h"

#include "AppState.h"
#include "api/Endpoints.h"

#include <QPointer>
#include <algorithm>
#include <limits>

namespace ideas {

void refresh(AppState& state, QObject* context, std::function<void()> done) {
    // The page's object is held in a QPointer, which turns null once the object is deleted; the
    // test before `done` relies on that.
    state.api()->post(
        endpoints::ideasRefresh(), &state,
        [&state, context = QPointer<QObject>(context), done = std::move(done)](ApiResult<Json>) {
            state.loadIdeas([context, done] {
                if (context && done) done();
            });
        });
}

void accept(AppState& state, const QString& id, std::function<void(QString)> done) {
    state.api()->post(endpoints::ideaAccept(id), &state,
                      state.guarded<Json>([&state, id, done](std::optional<Json> answer) {
                          state.dropIdea(id);
                          // This text stands unless the answer is a map, so a failed call and an
                          // answer of another shape read the same.
                          QString outcome = QStringLiteral("Could not accept");
                          if (answer && answer->is_object()) {
                              const Json* text = json::find(*answer, "send");
                              if (text && text->is_string()) {
                                  state.send(json::anyText(*text));
                                  outcome = QStringLiteral("Sent to the chat");
                              } else {
                                  outcome = QStringLiteral("Task started \u2014 it runs in the background");
                              }
                          }
                          if (done) done(outcome);
                      }));
}

void dismiss(AppState& state, const QString& id, std::function<void()> done) {
    state.api()->post(endpoints::ideaDismiss(id), &state,
                      state.guarded<Json>([&state, id, done](std::optional<Json>) {
                          state.dropIdea(id);
                          if (done) done();
                      }));
}

int newCount(const AppState& state) {
    const QList<Idea>& ideas = state.ideas();
    // Despite its name, this counts only the held ideas whose status is "new".
    const qsizetype read = std::count_if(
        ideas.cbegin(), ideas.cend(), [](const Idea& idea) { return idea.status == QStringLiteral("new"); });
    // The sum is capped before the cast, so it cannot wrap to a negative int: 3 new ideas held and
    // 5 not read give 8.
    return int(qMin<qsizetype>(read + state.ideasNotRead(), std::numeric_limits<int>::max()));
}

} // namespace ideas
