/*
 * Shows one app of the integrations grid: logo, name and either a busy ring, a connected chip with
 * a menu, or a Connect button. A tile is reused for other apps, so present() has to bring every
 * part up to date, and it returns early when nothing differs. Both the menu and the button report
 * through picked(), with the slug of the app held at that moment and a value naming the choice.
 * The tooltip runs on the tile's own timer, started and stopped in event().
 */
#include "AppTile.h"

#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/BrandLogo.h"
#include "ui/BusyRing.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/InertText.h"
#include "ui/LabelText.h"
#include "ui/MoreLine.h"
#include "ui/RowText.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QToolTip>

namespace {

// The app's name in one line, cut with an ellipsis, and when it signs in by OAuth2 a small shield
// right after it.
class NameLine : public QWidget {
public:
    explicit NameLine(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("appName"));
        setFont(ui::textFont(16, QFont::Medium));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // The shield is only painted, so the accessible name has to say OAuth2 in words.
    void set(const QString& name, bool shield) {
        m_text = name;
        m_shield = shield;
        setAccessibleName(shield ? name + QStringLiteral(", OAuth2") : name);
        update();
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override { return {120, fontMetrics().height() + 4}; }
    QSize minimumSizeHint() const override { return {24, fontMetrics().height() + 4}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPainter p(this);
        const int shieldRoom = m_shield ? shieldSide + gap : 0;
        const int room = qMax(0, width() - shieldRoom);
        const QString shown = fontMetrics().elidedText(ui::rowText(m_text, 1, room), Qt::ElideRight, room);
        p.setPen(t.text);
        // The rectangle is as wide as the shown text, not the widget, which puts the shield right
        // behind the name. As right() is the last pixel inside, a text 90 wide ends at 89 and the
        // shield starts at 96.
        const QRect textRect(0, 0, fontMetrics().horizontalAdvance(shown), height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
        if (m_shield)
            p.drawPixmap(textRect.right() + 1 + gap, (height() - shieldSide) / 2,
                         ui::iconPixmap(QStringLiteral("verified_user"), t.textMuted, shieldSide,
                                        devicePixelRatioF()));
    }

private:
    static constexpr int shieldSide = 16;
    static constexpr int gap = 6;
    QString m_text;
    bool m_shield = false;
};

// The connected state with its menu: the state, then a chevron centred on the text. The style's
// own menu arrow sits small in the bottom corner, under the text's baseline.
class MenuChip : public QToolButton {
public:
    explicit MenuChip(QWidget* parent)
        : QToolButton(parent) {}
    // Adds the strip that paintEvent() keeps free for the chevron; without it the text would lose
    // that width.
    QSize sizeHint() const override { return QToolButton::sizeHint() + QSize(chevronSide, 0); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // Without this feature flag the style leaves out its own arrow, and the narrower rectangle
        // keeps its drawing off the chevron's strip.
        option.features &= ~QStyleOptionToolButton::HasMenu;
        option.rect.setWidth(option.rect.width() - chevronSide);
        p.drawComplexControl(QStyle::CC_ToolButton, option);
        p.drawPixmap(width() - chevronSide, (height() - chevronSide) / 2,
                     ui::iconPixmap(QStringLiteral("expand_more"), palette().color(QPalette::ButtonText),
                                    chevronSide, devicePixelRatioF()));
    }

private:
    static constexpr int chevronSide = 16;
};

} // namespace

AppTile::AppTile(QWidget* parent)
    : QWidget(parent)
    , m_name(new NameLine(this))
    , m_ring(new BusyRing(20, 2, BusyRing::Tone::Accent, this))
    , m_connected(new MenuChip(this))
    , m_menu(new QMenu(this))
    , m_connect(new QPushButton(QStringLiteral("Connect"), this)) {
    setObjectName(QStringLiteral("appTile"));
    // AppGrid works out rows and scroll range from this same constant, so the height must not
    // follow the content.
    setFixedHeight(tileHeight);
    // Makes Qt send the hover events that event() handles.
    setAttribute(Qt::WA_Hover);
    m_ring->setObjectName(QStringLiteral("tileBusy"));
    m_connected->setObjectName(QStringLiteral("connectedButton"));
    m_connected->setToolTip(QStringLiteral("Connected"));
    m_connected->setAutoRaise(true);
    m_connected->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_connected->setPopupMode(QToolButton::InstantPopup);
    m_connected->setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a click opens the menu without leaving a focus frame on the chip.
    m_connected->setFocusPolicy(Qt::TabFocus);
    m_connected->setMenu(m_menu);
    m_connected->setFont(ui::textFont(13, QFont::DemiBold));
    m_menu->setObjectName(QStringLiteral("tileMenu"));
    // One connection serves every app the tile will show: the slug is read when an entry is
    // chosen, and the entry's data holds the value.
    connect(m_menu, &QMenu::triggered, this,
            [this](QAction* action) { Q_EMIT picked(m_app.slug, action->data().toString()); });
    m_connect->setObjectName(QStringLiteral("connectButton"));
    m_connect->setCursor(Qt::PointingHandCursor);
    // Inside a dialog, Return would otherwise be able to press this button.
    m_connect->setAutoDefault(false);
    connect(m_connect, &QPushButton::clicked, this,
            [this] { Q_EMIT picked(m_app.slug, QStringLiteral("connect")); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(12);
    m_logo = new BrandLogo(QStringLiteral("?"), std::nullopt, logoSide, 8, QString(), nullptr, this);
    row->addWidget(m_logo);
    row->addWidget(m_name, 1);
    row->addWidget(m_ring);
    row->addWidget(m_connected);
    row->addWidget(m_connect);

    m_tipTimer.setSingleShot(true);
    m_tipTimer.setInterval(tipDelayMs);
    connect(&m_tipTimer, &QTimer::timeout, this, [this] {
        // The open menu is what the user looks at: the tip would cover it.
        if (underMouse() && !m_menu->isVisible())
            QToolTip::showText(QCursor::pos(), ui::plainTip(tipText(m_app)), this);
    });
    // Opening the menu ends a waiting tip as well as one already on screen; the check in the
    // timeout covers a timer started again while the menu is open.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        m_tipTimer.stop();
        QToolTip::hideText();
    });
    ui::followTheme(this, &AppTile::restyle);
    restyle();
}

// The description comes first, then a line with the sign-in labels and, when the count is known,
// the number of tools, such as "12 tools".
QString AppTile::tipText(const IntegrationApp& app) {
    QStringList labels;
    for (const QString& scheme : app.auth)
        labels << authLabel(scheme);
    QString text = app.description + QLatin1Char('\n') + labels.join(QStringLiteral(" \u00b7 "));
    if (app.toolsCount)
        text += QStringLiteral(" \u00b7 ") + QString::number(*app.toolsCount) + QStringLiteral(" tools");
    return text;
}

// Read only wins over the number of accounts. A count of 0 or 1 reads "Active", and 3 reads "3
// accounts".
QString AppTile::stateLabelOf(const IntegrationApp& app, bool readOnly) {
    if (readOnly) return QStringLiteral("Read only");
    if (app.accountCount < 2) return QStringLiteral("Active");
    return QString::number(app.accountCount) + QStringLiteral(" accounts");
}

// Each pair is the text to show and the value that picked() sends. With fewer than two accounts a
// plain "disconnect" is enough; with more, each entry names its account as "off:" and the id, so
// receivers of picked() depend on these exact strings.
QList<std::pair<QString, QString>> AppTile::menuEntries(const IntegrationApp& app, bool readOnly) {
    QList<std::pair<QString, QString>> out;
    out.append({readOnly ? QStringLiteral("Allow actions (send, create, delete)")
                         : QStringLiteral("Read only: turn actions off"),
                QStringLiteral("actions")});
    out.append({QStringLiteral("Add another account"), QStringLiteral("add")});
    if (app.accountCount < 2) {
        out.append({QStringLiteral("Disconnect"), QStringLiteral("disconnect")});
        return out;
    }
    // A menu of a real user's accounts: past the first ones it would cost more to build than anyone
    // reads.
    for (const IntegrationAccount& account : app.accounts.mid(0, ui::shownEntries))
        out.append({QStringLiteral("Disconnect ") + (account.label.isEmpty() ? account.id : account.label),
                    QStringLiteral("off:") + account.id});
    return out;
}

QString AppTile::stateLabel() const {
    return m_app.connected ? stateLabelOf(m_app, m_readOnly) : QString();
}

void AppTile::present(const IntegrationApp& app, const std::optional<QUrl>& logo, bool readOnly, bool busy) {
    // m_shown lets the first call through even if its arguments equal the members' starting
    // values.
    if (m_shown && app == m_app && logo == m_logoUrl && readOnly == m_readOnly && busy == m_busy) return;
    // The name counts too, because BrandLogo is built with it.
    const bool newLogo = !m_shown || logo != m_logoUrl || app.name != m_app.name;
    m_shown = true;
    m_app = app;
    m_logoUrl = logo;
    m_readOnly = readOnly;
    m_busy = busy;
    setAccessibleName(app.shownName());
    if (newLogo) {
        auto* fresh = new BrandLogo(app.name.isEmpty() ? QStringLiteral("?") : app.name, logo, logoSide, 8,
                                    QString(), nullptr, this);
        fresh->setObjectName(QStringLiteral("appLogo"));
        // replaceWidget() hands the old layout item to the caller but leaves the old widget alive,
        // so both are deleted here, the widget only after it is out of the layout.
        delete layout()->replaceWidget(m_logo, fresh);
        delete m_logo;
        m_logo = fresh;
    }
    static_cast<NameLine*>(m_name)->set(app.shownName(), app.auth.contains(QLatin1String("oauth2")));
    // Exactly one of the three shows: busy hides both the chip and the button, and otherwise the
    // connected state decides.
    m_ring->setVisible(busy);
    m_connected->setVisible(!busy && app.connected);
    m_connect->setVisible(!busy && !app.connected);
    if (app.connected) {
        m_connected->setText(stateLabelOf(app, readOnly));
        // Cleared first, or a reused tile would keep the entries of the app before. When the app
        // is not connected the menu stays as it was, since the chip that opens it is hidden.
        m_menu->clear();
        for (const auto& [text, value] : menuEntries(app, readOnly)) {
            // Only the visible text is cut, at 320 pixels; the value in the action's data stays
            // whole.
            QAction* action = m_menu->addAction(
                ui::literalLabel(m_menu->fontMetrics().elidedText(text, Qt::ElideRight, 320)));
            action->setData(value);
        }
    }
    // The chip's icon depends on the read-only state just stored, so a change of app needs this as
    // much as a change of theme.
    restyle();
}

bool AppTile::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip:
        return true; // shown by the tile's own timer
    case QEvent::Enter:
    case QEvent::HoverEnter:
        // Starting a running timer restarts it, so when both enter events arrive the delay counts
        // from the later one.
        m_tipTimer.start();
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        m_tipTimer.stop();
        QToolTip::hideText();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void AppTile::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel in, so that the one pixel border stays sharp and inside the widget. It is drawn
    // after the fill, which would cover its inner half.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, t.bg);
    p.setPen(QPen(t.border, 1));
    p.drawPath(path);
}

void AppTile::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    // The name line reads the theme while painting, so a repaint is enough.
    m_name->update();
    m_connected->setIcon(
        ui::icon(m_readOnly ? QStringLiteral("visibility") : QStringLiteral("check_circle"), t.success, 16));
    ui::setTextColor(m_connected, contrast::textTone(t, t.success));
    // The sheet holds fixed colour values, so it has to be built again whenever the theme changes.
    m_connect->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: 4px; padding: 0 14px;"
                       " min-height: 32px; font-weight: 500; background: %1; color: %2; }")
            .arg(t.accent.name(), contrast::inkOn(t.accent).name()));
}
