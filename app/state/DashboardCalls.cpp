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

} // namespace dashboards
