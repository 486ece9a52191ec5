#pragma once

#include "ui/TabbedPage.h"

class AppState;

// The network page: Today, People, Campaigns, Review, Trips.
class NetworkScreen : public TabbedPage {
    Q_OBJECT
public:
    NetworkScreen(AppState* state, int initialTab, bool flag, QWidget* parent = nullptr);

    bool flag() const { return m_flag; }

private:
    bool m_flag;
};
