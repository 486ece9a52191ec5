#pragma once

#include "models/IntegrationCatalogue.h"

#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <optional>

class BrandLogo;
class BusyRing;
class QMenu;
class QPushButton;
class QToolButton;

// One app of the integrations grid: its logo, its name with a shield for sign-in by OAuth2, and
// its state control: a ring while busy, a "Connected" menu, or "Connect". Hovering it for 600 ms
// shows the description, the auth labels and the tool count. A choice emits picked() with
// "connect", "actions", "add", "disconnect" or "off:" and an account id.
class AppTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileHeight = 84;
    static constexpr int logoSide = 40;
    static constexpr int tipDelayMs = 600;

    explicit AppTile(QWidget* parent = nullptr);

    // `logo` is the logo's checked whole address, or none.
    void present(const IntegrationApp& app, const std::optional<QUrl>& logo, bool readOnly, bool busy);
    const IntegrationApp& app() const { return m_app; }
    // The connected control's label: "Read only", "Active" or "N accounts"; empty when not connected.
    QString stateLabel() const;

    // The hover text of an app.
    static QString tipText(const IntegrationApp& app);
    // The connected control's label and its menu entries (text, value) in order.
    static QString stateLabelOf(const IntegrationApp& app, bool readOnly);
    static QList<std::pair<QString, QString>> menuEntries(const IntegrationApp& app, bool readOnly);

Q_SIGNALS:
    void picked(const QString& slug, const QString& value);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    IntegrationApp m_app;
    std::optional<QUrl> m_logoUrl;
    bool m_readOnly = false;
    bool m_busy = false;
    bool m_shown = false;
    BrandLogo* m_logo = nullptr;
    QWidget* m_name; // the name, cut to fit, and the OAuth2 shield right after it
    BusyRing* m_ring;
    QToolButton* m_connected;
    QMenu* m_menu;
    QPushButton* m_connect;
    QTimer m_tipTimer;
};
