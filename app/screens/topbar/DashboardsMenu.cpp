#include "DashboardsMenu.h"

#include "screens/Router.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"

#include <QMenu>

DashboardsMenuState DashboardsMenuState::read(const AppState& state) {
    DashboardsMenuState out;
    for (const DashboardSummary& summary : state.dashboardsWithData()) {
        const QString category = summary.category;
        QString title = summary.title;
        if (title.isEmpty()) title = category;
        out.dashboards.append({category, title});
    }
    return out;
}

DashboardsMenu::DashboardsMenu(AppState* state, QWidget* parent)
    : QToolButton(parent)
    , m_state(state) {
    setObjectName(QStringLiteral("dashboardsMenu"));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setMenu(new QMenu(this));
    connect(state, &AppState::changed, this, &DashboardsMenu::refresh);
    connect(KeltoThemeX::instance(), &KeltoThemeX::changed, this, [this] {
        setIcon(ui::icon(QStringLiteral("dashboard_outlined"), KeltoThemeX::tokens().textSecondary));
    });
    setIcon(ui::icon(QStringLiteral("dashboard_outlined"), KeltoThemeX::tokens().textSecondary));
    refresh();
}

void DashboardsMenu::refresh() {
    const DashboardsMenuState next = DashboardsMenuState::read(*m_state);
    if (m_shown == next) return;
    m_shown = next;
    setToolTip(next.dashboards.isEmpty() ? QStringLiteral("Dashboards — none yet")
                                         : QStringLiteral("Dashboards"));
    menu()->clear();
    for (const auto& [category, title] : next.dashboards) {
        menu()->addAction(title, this, [this, category = category] {
            Navigator::push(this, pageOf(m_state, Route::Dashboard, category));
        });
    }
}
