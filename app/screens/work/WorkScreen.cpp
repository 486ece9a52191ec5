#include "WorkScreen.h"

#include "state/AppState.h"

WorkScreen::WorkScreen(AppState* state, int initialTab, QWidget* parent)
    : TabbedPage(QStringLiteral("Tasks & goals"),
                 {QStringLiteral("Tasks"), QStringLiteral("Goals"), QStringLiteral("Watches"),
                  QStringLiteral("Reminders"), QStringLiteral("Notifications")},
                 initialTab, parent) {
    setObjectName(QStringLiteral("workScreen"));
    state->loadWork();
}
