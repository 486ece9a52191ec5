#include "DashboardScreen.h"

#include "state/AppState.h"

DashboardScreen::DashboardScreen(AppState* state, const QString& categoryId, QWidget* parent)
    : PageFrame(QStringLiteral("Dashboard"), parent)
    , m_categoryId(categoryId) {
    setObjectName(QStringLiteral("dashboardScreen"));
    state->fetchDashboard(categoryId, this, [this](ApiResult<Json> result) {
        if (!result.ok()) return;
        m_dashboard = std::move(result).value();
        if (m_dashboard->is_object() && m_dashboard->contains("title") && (*m_dashboard)["title"].is_string())
            setTitle(QString::fromStdString((*m_dashboard)["title"].get<std::string>()));
        Q_EMIT loaded();
    });
}
