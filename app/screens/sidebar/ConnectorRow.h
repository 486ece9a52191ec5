#pragma once

#include "models/ConnectorInfo.h"

#include <QList>
#include <QString>
#include <QWidget>

class AppState;

// One outside app of an open category tile: its logo, its name and, at the right, the control
// that shows its state and leads on: "Built in", "Coming soon", "Awaiting approval" (tap to
// connect anyway), a "Connect" button, or the connected accounts with a menu to add another
// account or disconnect one. Drawn at 60% opacity while the app is coming soon.
// Children: "connectorLogo", "connectorName", "connectorState" (a TintChip, or the QPushButton
// "Connect"), and while open the QMenu "connectorMenu".
class ConnectorRow : public QWidget {
    Q_OBJECT
public:
    enum class Control { builtIn, comingSoon, awaitingApproval, connect, accounts };
    struct MenuItem {
        QString label;
        QString value; // "add", "off", or "off:" and an account id
        bool operator==(const MenuItem&) const = default;
    };

    static Control controlFor(const ConnectorInfo& connector);
    // The accounts chip's label and tooltip.
    static QString accountsLabel(const ConnectorInfo& connector);
    static QString accountsTooltip(const ConnectorInfo& connector);
    static QList<MenuItem> accountsMenu(const ConnectorInfo& connector);

    ConnectorRow(AppState& state, const ConnectorInfo& connector, QWidget* parent = nullptr);

    const ConnectorInfo& connector() const { return m_connector; }
    // Runs a value of the accounts menu.
    void choose(const QString& value);

private:
    QWidget* makeControl();
    void openMenu(QWidget* anchor);
    void startConnecting();

    AppState& m_state;
    ConnectorInfo m_connector;
};
