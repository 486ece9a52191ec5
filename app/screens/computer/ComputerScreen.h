#pragma once

#include "ui/TabbedPage.h"

class AppState;

// The agent's own computer: Terminal (the commands that ran and a command line), Files (the
// workspace folder and a plain editor) and Tools (the scripts it saved). Only the tab in view
// lives; a tab made again loads again. Unsaved edits of the Files tab are asked about before the
// tab or the page is left.
class ComputerScreen : public TabbedPage {
    Q_OBJECT
public:
    enum Tab { terminal, files, tools };

    ComputerScreen(AppState& state, int initialTab, QWidget* parent = nullptr);

private:
    bool mayLeave(std::function<void()> proceed);

    AppState& m_state;
};
