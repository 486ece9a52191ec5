#pragma once

#include "api/ApiResult.h"
#include "models/DashboardDoc.h"

#include <QString>
#include <functional>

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

} // namespace dashboards
