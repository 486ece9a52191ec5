#include "ComputerScreen.h"

ComputerScreen::ComputerScreen(AppState*, int initialTab, QWidget* parent)
    : TabbedPage(QStringLiteral("Computer"), {QStringLiteral("Screen"), QStringLiteral("Files")}, initialTab,
                 parent) {
    setObjectName(QStringLiteral("computerScreen"));
}
