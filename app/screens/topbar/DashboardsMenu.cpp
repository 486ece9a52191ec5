#include "DashboardsMenu.h"

#include "screens/Router.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/ViewBinding.h"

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
    // An icon button like its neighbours: the menu's own arrow would sit apart, on the divider.
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    setMenu(new QMenu(this));
    auto* binding = new ViewBinding(this, [this] { refresh(); });
    binding->followChanges(state, &AppState::changed, AppState::Change::dashboards);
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
