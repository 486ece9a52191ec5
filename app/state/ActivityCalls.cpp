#include "ActivityCalls.h"

#include "AppState.h"
#include "CallAnswers.h"
#include "api/Endpoints.h"

namespace activity {
namespace {

KeltoApi::JsonCallback always(std::function<void()> done) {
    return [done = std::move(done)](ApiResult<Json>) {
        if (done) done();
    };
}

} // namespace

void loadLog(AppState& state, QObject* context, std::function<void(QList<AuditEntry>)> done) {
    // The log can be long: it is read off the window's thread, where the parser left it.
    state.api()->getRecord<QList<AuditEntry>>(
        endpoints::activity(), ApiQuery{{QStringLiteral("limit"), QStringLiteral("200")}}, context,
        &calls::answerList<AuditEntry>, calls::listOrEmpty(std::move(done)));
}

void loadGrants(AppState& state, QObject* context, std::function<void(QList<Grant>)> done) {
    // Read off the window's thread, where the parser left it: the first grants, maps only.
    state.api()->getRecord<QList<Grant>>(
        endpoints::grants(), std::nullopt, context,
        [](const json::Answer& answer) {
            return answer.read([](const auto& list) {
                return calls::firstObjects<Grant>(
                    list, [](const auto& map) { return Grant::fromJson(calls::keptValue(map)); });
            });
        },
        calls::listOrEmpty(std::move(done)));
}

void revokeGrant(AppState& state, const QString& id, QObject* context, std::function<void()> done) {
    state.api()->del(endpoints::grant(id), context, always(std::move(done)));
}

void revokeAllGrants(AppState& state, QObject* context, std::function<void()> done) {
    state.api()->post(endpoints::grantsRevokeAll(), context, always(std::move(done)));
}

} // namespace activity
