/*
 * Loads the learning record, starts a pass, and handles proposals and published skills, each with
 * a single request. load turns every failure into an empty record, while run and readSkill hand
 * the failure on beside their result. The remaining calls report only whether they failed, through
 * failureOnly. Nothing is cached or reloaded here, so a caller that changes something must load
 * again to see it.
 */
#include "LearningCalls.h"

#include "AppState.h"
#include "CallAnswers.h"
#include "api/Endpoints.h"

using namespace calls;

namespace learning {

void load(AppState& state, QObject* context, std::function<void(LearningRecord)> done) {
    // Read off the window's thread; the lists in the answer are kept to their first records.
    state.api()->getRecord<LearningRecord>(
        endpoints::learning(), std::nullopt, context,
        [](const json::Answer& answer) {
            return answer.read([](const auto& root) {
                // keptValue runs before fromJson, so the record is built from what was kept and
                // not from the whole answer.
                return root.is_object() ? LearningRecord::fromJson(keptValue(root)) : LearningRecord{};
            });
        },
        [done = std::move(done)](ApiResult<LearningRecord> result) {
            // A failed request gives the same default record as a reply of the wrong shape, so the
            // caller cannot tell them apart.
            if (done) done(result.ok() ? std::move(result).value() : LearningRecord{});
        });
}

void run(AppState& state, QObject* context, std::function<void(ApiResult<LearningPass>)> done) {
    state.api()->post(endpoints::learningRun(), context, [done = std::move(done)](ApiResult<Json> result) {
        if (!done) return;
        if (!result.ok()) return done(result.error());
        done(LearningPass::fromJson(mapOrEmpty(result.value())));
    });
}

void publish(AppState& state, const QString& proposalId, const QString& instructions, QObject* context,
             std::function<void(Failure)> done) {
    // The instructions are sent as given, even when empty; dismiss sends no body at all.
    const Json body = {{"instructions", json::toStd(instructions)}};
    state.api()->post(endpoints::learningPublish(proposalId), body, context, failureOnly(std::move(done)));
}

void dismiss(AppState& state, const QString& proposalId, QObject* context,
             std::function<void(Failure)> done) {
    state.api()->post(endpoints::learningDismiss(proposalId), context, failureOnly(std::move(done)));
}

void readSkill(AppState& state, const QString& name, QObject* context,
               std::function<void(ApiResult<QString>)> done) {
    state.api()->get(
        endpoints::learningSkill(name), context, [done = std::move(done)](ApiResult<Json> result) {
            if (!done) return;
            if (!result.ok()) return done(result.error());
            const Json* content = json::find(result.value(), "content");
            // A missing "content", or one that is not a text, is a success with an empty text.
            done(content && content->is_string() ? json::toQString(content->get<std::string>()) : QString());
        });
}

void saveSkill(AppState& state, const QString& name, const QString& content, QObject* context,
               std::function<void(Failure)> done) {
    // The text goes under the key readSkill takes it from, so what was read can be saved back in
    // the same form.
    const Json body = {{"content", json::toStd(content)}};
    state.api()->put(endpoints::learningSkill(name), body, context, failureOnly(std::move(done)));
}

void removeSkill(AppState& state, const QString& name, QObject* context, std::function<void(Failure)> done) {
    // Reading, saving and removing a skill share one address and differ only in the verb.
    state.api()->del(endpoints::learningSkill(name), context, failureOnly(std::move(done)));
}

} // namespace learning
