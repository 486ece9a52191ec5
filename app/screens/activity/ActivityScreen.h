#pragma once

#include "ui/TabbedPage.h"

class AppState;

// The activity page.
class ActivityScreen : public TabbedPage {
    Q_OBJECT
public:
    ActivityScreen(AppState* state, int initialTab, QWidget* parent = nullptr);
};
