#pragma once

#include "TapRow.h"
#include "base/Json.h"

class AppState;

// The first row of a category tile whose category has a dashboard: "Dashboard", tinted when it
// has data, with the number of waiting actions ("dashboardBadge"; danger when any is high).
// A tap opens the category's dashboard.
class DashboardRow : public TapRow {
    Q_OBJECT
public:
    struct Summary {
        QString category;
        bool hasData = false;
        int high = 0;
        int actions = 0;

        static Summary read(const Json& summary);
    };

    DashboardRow(AppState* state, const Json& summary, QWidget* parent = nullptr);

    const Summary& summary() const { return m_summary; }

private:
    Summary m_summary;
};
