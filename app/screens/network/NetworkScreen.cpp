#include "NetworkScreen.h"

NetworkScreen::NetworkScreen(AppState*, int initialTab, bool flag, QWidget* parent)
    : TabbedPage(QStringLiteral("Network"),
                 {QStringLiteral("Today"), QStringLiteral("People"), QStringLiteral("Campaigns"),
                  QStringLiteral("Review"), QStringLiteral("Trips")},
                 initialTab, parent)
    , m_flag(flag) {
    setObjectName(QStringLiteral("networkScreen"));
}
