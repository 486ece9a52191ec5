/*
 * Joins the three computer tabs into one page that makes a tab's content on demand, and sends both
 * ways out, changing the tab and going back, through the question about unsaved file edits.
 */
#include "ComputerScreen.h"

#include "ComputerTabs.h"

ComputerScreen::ComputerScreen(AppState& state, int initialTab, QWidget* parent)
    : TabbedPage(QStringLiteral("Computer"),
                 {QStringLiteral("Terminal"), QStringLiteral("Files"), QStringLiteral("Tools")}, initialTab,
                 parent)
    , m_state(state) {
    setObjectName(QStringLiteral("computerScreen"));
    setPageMaker(
        [this](int tab) -> QWidget* {
            // The titles above must keep the order of the Tab values, as the index picks both.
            switch (tab) {
            case terminal:
                return computer::makeTerminal(m_state, this);
            case files:
                return computer::makeFiles(m_state, this);
            default:
                return computer::makeTools(m_state, this);
            }
        },
        Keep::whileShown);
    setLeaveGuard([this](std::function<void()> proceed) { return mayLeave(std::move(proceed)); });
    setBackGuard([this](std::function<void()> proceed) { return mayLeave(std::move(proceed)); });
}

bool ComputerScreen::mayLeave(std::function<void()> proceed) {
    // Only the tab in view has a page.
    return computer::mayLeaveFiles(page(files), std::move(proceed));
}
