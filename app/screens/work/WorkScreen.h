#pragma once

#include "ui/TabbedPage.h"

class AppState;

// The tasks-and-goals page: Tasks, Goals, Watches, Reminders, Notifications. Loads the work
// lists when it opens.
class WorkScreen : public TabbedPage {
    Q_OBJECT
public:
    WorkScreen(AppState* state, int initialTab, QWidget* parent = nullptr);
};
