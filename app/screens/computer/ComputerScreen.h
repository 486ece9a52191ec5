#pragma once

#include "ui/TabbedPage.h"

class AppState;

// The page of the agent's computer; its second tab holds the files.
class ComputerScreen : public TabbedPage {
    Q_OBJECT
public:
    ComputerScreen(AppState* state, int initialTab, QWidget* parent = nullptr);
};
