#pragma once

#include "models/CategoryInfo.h"
#include "models/ConnectCard.h"

#include "ui/CardFrame.h"

#include <functional>
#include <optional>

class AppState;
class QLabel;
class QPushButton;

// The agent's request to connect an outside app: the app's name, why, and a "Connect" button.
// With a sign-in link the button opens it and watches the connection; without one it starts
// the connect flow of the connector that the catalogue knows by that name.
class ConnectCardView : public CardFrame {
    Q_OBJECT
public:
    // Starts connecting a connector from a view; reports only through dialogs and notices.
    using ConnectFlow = std::function<void(QWidget* context, const ConnectorInfo& connector)>;

    ConnectCardView(AppState& state, const ConnectCard& card, QWidget* parent = nullptr);

    void setCard(const ConnectCard& card);
    const ConnectCard& card() const { return m_card; }
    // Replaces the flow run for a card without a link.
    void setConnectFlow(ConnectFlow flow) { m_flow = std::move(flow); }
    // What the button does.
    void connectApp();

    // The first connector, in catalogue order, whose id is the app or "composio:" and the app.
    static std::optional<ConnectorInfo> findConnector(const QList<CategoryInfo>& categories,
                                                      const QString& app);
    // The integration slug to watch: the connector's slug, else the app in lower case without
    // its first "composio:" and without blanks.
    static QString slugFor(const ConnectCard& card, const std::optional<ConnectorInfo>& connector);
    static QString displayName(const ConnectCard& card, const std::optional<ConnectorInfo>& connector);

private:
    void refresh();
    void applyTheme();

    AppState& m_state;
    ConnectCard m_card;
    ConnectFlow m_flow;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_reason;
    QPushButton* m_button;
};
