/*
 * Fetches and rewrites dashboard documents through the api, and answers small questions from the
 * summaries the state already holds. load and rewrite read their replies the same way, with
 * DashboardDoc::read, so a rewritten document can take the place of a loaded one. withData and
 * summaryFor send no request.
 */
#include "DashboardCalls.h"

#include "AppState.h"
#include "CallAnswers.h"
#include "api/Endpoints.h"

namespace dashboards {

void load(AppState& state, const QString& categoryId, QObject* context, DocDone done) {
    state.api()->get(endpoints::dashboard(categoryId), context,
                     [done = std::move(done)](ApiResult<Json> result) {
                         if (done) done(calls::readRecord(std::move(result), &DashboardDoc::read));
                     });
}

void rewrite(AppState& state, const QString& categoryId, QObject* context, DocDone done) {
    state.api()->post(endpoints::dashboardRefresh(categoryId), Json::object(), context,
                      [done = std::move(done)](ApiResult<Json> result) {
                          if (done) done(calls::readRecord(std::move(result), &DashboardDoc::read));
                      });
}

QList<DashboardSummary> withData(const AppState& state) {
    QList<DashboardSummary> out;
    for (const DashboardSummary& summary : state.dashboards())
        if (summary.hasData) out.append(summary);
    return out;
}

std::optional<DashboardSummary> summaryFor(const AppState& state, const QString& categoryId) {
    for (const DashboardSummary& summary : state.dashboards())
        if (summary.category == categoryId) return summary;
    return std::nullopt;
}

void ask(AppState& state, const QString& question) {
    // The new conversation must come first, or the question would go to the one that is open.
    state.newThread();
    state.send(question);
}

} // namespace dashboards
