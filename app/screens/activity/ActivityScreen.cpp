#include "ActivityScreen.h"

ActivityScreen::ActivityScreen(AppState*, int initialTab, QWidget* parent)
    : TabbedPage(QStringLiteral("Activity"), {QStringLiteral("Activity")}, initialTab, parent) {
    setObjectName(QStringLiteral("activityScreen"));
}
