/*
 * Shows one connector as a row with its logo, its name and one control for its state. controlFor()
 * chooses the control and makeControl() builds it: a plain label, a label that can be tapped, or
 * the "Connect" button. A tap either goes to startConnecting() or opens the accounts menu, whose
 * entries carry a short text value. choose() reads that value back and starts connecting or
 * disconnects, so accountsMenu() and choose() must agree on the values "add", "off" and the "off:"
 * prefix.
 */
#include "ConnectorRow.h"

#include "screens/cards/ConnectFlow.h"
#include "state/AppState.h"
#include "state/ConnectorCalls.h"
#include "state/ServiceAddress.h"
#include "theme/KeltoThemeX.h"
#include "ui/BrandLogo.h"
#include "ui/ElidedLabel.h"
#include "ui/FocusMarks.h"
#include "ui/Fonts.h"
#include "ui/InertText.h"
#include "ui/ThemeFollow.h"
#include "ui/Themed.h"
#include "ui/TintChip.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <functional>

namespace {

constexpr int logoPx = 24;
constexpr int buttonHeight = 28;

// Marks a menu value that names one account; the plain value "off" names the connector without an
// account.
const QString offPrefix = QStringLiteral("off:");

// A state label that answers a tap.
class TapChip : public TintChip {
public:
    // The callback receives the chip itself, so that a menu can be placed against it.
    TapChip(const QString& text, ui::Tone ink, ui::Tone fill, QWidget* parent, const QString& icon,
            std::function<void(QWidget*)> onTap)
        : TintChip(text, std::move(ink), std::move(fill), parent, icon)
        , m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // An accepted left press keeps the mouse with the chip, so the release arrives here too.
        // Other buttons are ignored and pass on to the parent.
        event->setAccepted(event->button() == Qt::LeftButton);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the chip does nothing, so a press can be called off by dragging away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_onTap(this);
    }

private:
    std::function<void(QWidget*)> m_onTap;
};

// The small tonal "Connect" button: accent text on the soft accent, fully rounded.
class ConnectButton : public QPushButton {
public:
    explicit ConnectButton(QWidget* parent)
        : QPushButton(QStringLiteral("Connect"), parent) {
        setFont(ui::textFont(12.5, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        // Keeps Enter in a dialog from pressing this button when the focus is elsewhere.
        setAutoDefault(false);
        setFixedHeight(buttonHeight);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        ui::setFocusShape(this, QMargins(), buttonHeight / 2.0);
    }
    QSize sizeHint() const override {
        // Adds 12 px on each side of the text and 2 px to spare: a text 50 px wide gives a button
        // 76 px wide. paintEvent() draws the whole button, so the style's own margins play no
        // part.
        return {fontMetrics().horizontalAdvance(text()) + 2 * 12 + 2, buttonHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? KeltoTokens::blendOver(t.accent, 0.25, t.panel) : t.accentSoft);
        const qreal radius = height() / 2.0;
        p.drawRoundedRect(QRectF(rect()), radius, radius);
        p.setPen(t.accent);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

// A state label's tint of its tone over the panel.
ui::Tone chipFill(QColor KeltoTokens::*tone) {
    return [tone](const KeltoTokens& k) { return KeltoTokens::blendOver(k.*tone, 0.14, k.panel); };
}

} // namespace

// The order decides when several states hold at once: built in comes before coming soon, which
// hides a connection, and a connected connector shows its accounts even if an approval is still
// awaited. Whatever is left can be connected.
ConnectorRow::Control ConnectorRow::controlFor(const ConnectorInfo& connector) {
    if (connector.builtin()) return Control::builtIn;
    if (connector.comingSoon()) return Control::comingSoon;
    if (connector.connected) return Control::accounts;
    if (connector.awaitingApproval()) return Control::awaitingApproval;
    return Control::connect;
}

// A connected connector may have an empty account list, so zero reads "Connected" just as one
// does; a number appears from two on.
QString ConnectorRow::accountsLabel(const ConnectorInfo& connector) {
    const qsizetype n = connector.accounts.size();
    return n <= 1 ? QStringLiteral("Connected") : QString::number(n) + QStringLiteral(" accounts");
}

QString ConnectorRow::accountsTooltip(const ConnectorInfo& connector) {
    const qsizetype n = connector.accounts.size();
    return n <= 1 ? QStringLiteral("Connected") : QString::number(n) + QStringLiteral(" accounts connected");
}

// Pairs each entry's label with the value choose() understands. With "composio" and two accounts,
// a1 labelled "Work" and a2 without a label, the entries are "Add another account" (add),
// "Disconnect Work" (off:a1) and "Disconnect a2" (off:a2).
QList<ConnectorRow::MenuItem> ConnectorRow::accountsMenu(const ConnectorInfo& connector) {
    QList<MenuItem> items;
    if (connector.auth == QLatin1String("composio"))
        items.append({QStringLiteral("Add another account"), QStringLiteral("add")});
    const QList<ConnectedAccount>& accounts = connector.accounts;
    if (accounts.size() >= 2) {
        // One item per account; nothing disconnects them all at once.
        for (const ConnectedAccount& account : accounts)
            items.append(
                {QStringLiteral("Disconnect ") + (account.label.isEmpty() ? account.id : account.label),
                 offPrefix + account.id});
        return items;
    }
    // With one account or none the value is "off". A single account without a label gets the bare
    // "Disconnect", not its id, as there is nothing to tell it apart from.
    const bool named = accounts.size() == 1 && !accounts.first().label.isEmpty();
    items.append(
        {named ? QStringLiteral("Disconnect ") + accounts.first().label : QStringLiteral("Disconnect"),
         QStringLiteral("off")});
    return items;
}

ConnectorRow::ConnectorRow(AppState& state, const ConnectorInfo& connector, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_connector(connector) {
    setObjectName(QStringLiteral("connectorRow"));
    const KeltoTokens& t = KeltoThemeX::tokens();
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(8, 4, 8, 4);
    line->setSpacing(8);
    auto* logo =
        new BrandLogo(connector.name, service::url(state, connector.logo), logoPx, 6,
                      connector.builtin() ? QStringLiteral("auto_awesome") : QString(), nullptr, this);
    logo->setObjectName(QStringLiteral("connectorLogo"));
    line->addWidget(logo);
    auto* name = new ElidedLabel(connector.name, 1, ui::textFont(13), t.textSecondary, this);
    name->setObjectName(QStringLiteral("connectorName"));
    name->setAccessibleName(connector.name);
    // This label takes a finished colour, not a tone, so the colour has to be set again when the
    // theme changes.
    ui::followTheme(name, [name] { name->setColor(KeltoThemeX::tokens().textSecondary); });
    line->addWidget(name, 1, Qt::AlignVCenter);
    QWidget* control = makeControl();
    control->setObjectName(QStringLiteral("connectorState"));
    line->addWidget(control, 0, Qt::AlignVCenter);
    // A coming-soon row reads as dimmed through its logo and name; its "Coming soon" label stays
    // whole, as faded it would read below body text.
    if (connector.comingSoon()) {
        for (QWidget* part : {static_cast<QWidget*>(logo), static_cast<QWidget*>(name)}) {
            // Each part needs its own effect: Qt lets an effect sit on one widget at a time, and
            // setting it on a second would take it off the first.
            auto* dim = new QGraphicsOpacityEffect(part);
            dim->setOpacity(0.6);
            part->setGraphicsEffect(dim);
        }
    }
}

QWidget* ConnectorRow::makeControl() {
    switch (controlFor(m_connector)) {
    case Control::builtIn:
        return new TintChip(QStringLiteral("Built in"), ui::ink(&KeltoTokens::accent),
                            chipFill(&KeltoTokens::accent), this);
    case Control::comingSoon:
        return new TintChip(QStringLiteral("Coming soon"), ui::ink(&KeltoTokens::textMuted),
                            chipFill(&KeltoTokens::textMuted), this);
    case Control::awaitingApproval:
        // A tap while approval is awaited goes through the same connecting step as the button; the
        // anchor isn't needed for that.
        return new TapChip(QStringLiteral("Awaiting approval"), ui::ink(&KeltoTokens::warning),
                           chipFill(&KeltoTokens::warning), this, {},
                           [this](QWidget*) { startConnecting(); });
    case Control::connect: {
        auto* button = new ConnectButton(this);
        connect(button, &QPushButton::clicked, this, &ConnectorRow::startConnecting);
        return button;
    }
    case Control::accounts: {
        auto* chip = new TapChip(accountsLabel(m_connector), ui::ink(&KeltoTokens::success),
                                 chipFill(&KeltoTokens::success), this, QStringLiteral("check"),
                                 [this](QWidget* anchor) { openMenu(anchor); });
        chip->setToolTip(ui::plainTip(accountsTooltip(m_connector)));
        return chip;
    }
    }
    return nullptr;
}

void ConnectorRow::openMenu(QWidget* anchor) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("connectorMenu"));
    // Each tap creates a new menu as a child of the row; without this the closed ones would pile
    // up until the row is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItem& item : accountsMenu(m_connector)) {
        QAction* action = menu->addAction(item.label);
        action->setData(item.value);
        // popup() returns at once and the loop's items are gone before an entry is chosen, so the
        // handler keeps its own copy of the value.
        connect(action, &QAction::triggered, this, [this, value = item.value] { choose(value); });
    }
    // The menu's corner goes 2 px below the chip's lower left corner.
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height() + 2)));
}

// Exact values are compared first, then the prefix. "off:x:7" is not equal to "off", starts with
// the four-character prefix and leaves the account id "x:7". A value that fits none of these does
// nothing.
void ConnectorRow::choose(const QString& value) {
    if (value == QLatin1String("add")) return startConnecting();
    if (value == QLatin1String("off")) return connectors::disconnect(m_state, m_connector.id);
    // The account id is all that follows the prefix, colons included.
    if (value.startsWith(offPrefix))
        connectors::disconnect(m_state, m_connector.id, value.mid(offPrefix.size()));
}

// Shared by the "Connect" button, the "Awaiting approval" label and the "Add another account"
// entry.
void ConnectorRow::startConnecting() {
    connectFlow(this, m_state, m_connector);
}
