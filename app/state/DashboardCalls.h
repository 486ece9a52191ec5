#pragma once

#include "api/ApiResult.h"
#include "models/DashboardDoc.h"
#include "models/DashboardSummary.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class AppState;
class QObject;

// The dashboard page's own calls. Answers go to `context` and are dropped once it is gone; an
// answer that is no map fails.
namespace dashboards {

using DocDone = std::function<void(ApiResult<DashboardDoc>)>;

// One category's document.
void load(AppState& state, const QString& categoryId, QObject* context, DocDone done);
// Asks the service to rewrite the document's overview with today's numbers; answers the new one.
void rewrite(AppState& state, const QString& categoryId, QObject* context, DocDone done);

// The state's dashboard summaries with data, in list order.
QList<DashboardSummary> withData(const AppState& state);
// The first summary of a category, or none.
std::optional<DashboardSummary> summaryFor(const AppState& state, const QString& categoryId);
// Starts a new conversation with the question.
void ask(AppState& state, const QString& question);

} // namespace dashboards
