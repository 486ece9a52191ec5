#pragma once

#include "models/DashboardSummary.h"
#include "ui/TapRow.h"

class AppState;
class Opener;

// The first row of a category tile whose category has a dashboard: "Dashboard", tinted when it
// has data, with the number of waiting actions ("dashboardBadge"; danger when any is high).
// A tap opens the category's dashboard.
class DashboardRow : public TapRow {
    Q_OBJECT
public:
    DashboardRow(Opener& opener, const DashboardSummary& summary, QWidget* parent = nullptr);

    const DashboardSummary& summary() const { return m_summary; }

private:
    DashboardSummary m_summary;
};
