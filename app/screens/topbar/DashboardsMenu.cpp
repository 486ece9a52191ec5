/*
 * Builds a tool button whose popup lists the dashboards that have data. When the state reports a
 * change of the dashboards, refresh() takes a snapshot with DashboardsMenuState::read(), compares
 * it with the one on show and rebuilds the popup if they differ. Each dashboard becomes a
 * QWidgetAction holding a self-painted row; a left click on the row triggers the action, whose
 * handler closes the popup and pushes the dashboard's page. A new theme goes through restyle() for
 * the button's icon, while the rows read the colours each time they paint.
 */
#include "DashboardsMenu.h"

#include "screens/Opener.h"
#include "state/AppState.h"
#include "state/DashboardCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/MoreLine.h"
#include "ui/Navigator.h"
#include "ui/RowText.h"
#include "ui/SoftShadow.h"
#include "ui/ThemeFollow.h"
#include "ui/ViewBinding.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>
#include <algorithm>

namespace {

// One entry of the menu: icon, title over the headline cut to one line, and the urgent badge.
class Entry : public QWidget {
public:
    // The row keeps its own copy of the entry, since the snapshot it came from is a local of
    // refresh(). It does not own the action: the action takes this widget as its default widget
    // and deletes it, so the pointer is good for as long as the row lives.
    Entry(const DashboardsMenuState::Entry& entry, QAction* action, QWidget* parent)
        : QWidget(parent)
        , m_entry(entry)
        , m_action(action) {
        setObjectName(QStringLiteral("dashboardsEntry"));
        setAccessibleName(entry.title);
        // What the entry shows, readable by tests and assistive tools alike.
        setProperty("headline", entry.headline);
        // Taken once. A changed count reaches the property because refresh() then builds new rows.
        setProperty("badge", badge());
        setFixedSize(DashboardsMenu::entryWidth, DashboardsMenu::entryHeight);
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
    }
    // Empty for a count of 0, which paintEvent() reads as "draw no badge".
    QString badge() const { return m_entry.high > 0 ? QString::number(m_entry.high) : QString(); }

protected:
    // The hover state is not stored: entering and leaving just ask for a repaint, and paintEvent()
    // asks underMouse().
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    // Qt sends the release to the widget that took the press, even when the pointer has left it,
    // so the position is tested: pressing a row and letting go outside it chooses nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_action->trigger();
    }
    // Works inwards from both ends: the icon pushes x to the right, the badge pulls the right edge
    // to the left, and the text gets what lies between. With neither, the text runs from 14 to 300
    // - 14 = 286, which is 272 px.
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(t.surfaceAlt);
            p.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 8, 8);
        }
        int x = 14;
        if (!m_entry.icon.isEmpty()) {
            p.setFont(ui::textFont(18));
            // The icon is a piece of text, not an image, so its width has to be measured in the
            // font just set.
            const int w = p.fontMetrics().horizontalAdvance(m_entry.icon);
            p.setPen(t.text);
            p.drawText(QRect(x, 0, w + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, m_entry.icon);
            x += w + 10;
        }
        int right = width() - 14;
        if (const QString high = badge(); !high.isEmpty()) {
            p.setFont(ui::textFont(11, QFont::Bold));
            // The badge grows with its number but stays at least 20 px wide: a text of 7 px would
            // give 19 and gets 20, one of 16 px gets 28. The corner radius of 9 is half the height
            // of 18, which makes the ends round.
            const int w = std::max(20, p.fontMetrics().horizontalAdvance(high) + 12);
            const QRect box(right - w, (height() - 18) / 2, w, 18);
            QColor fill = t.danger;
            fill.setAlphaF(0.15f);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(box), 9, 9);
            p.setPen(t.danger);
            p.drawText(box, Qt::AlignCenter, high);
            right = box.left() - 8;
        }
        // A wide icon and a wide badge could meet; the text width then stops at 0 instead of going
        // negative.
        const int textWidth = std::max(0, right - x);
        const QFont titleFont = ui::textFont(14, QFont::DemiBold);
        const QFont lineFont = ui::textFont(12);
        const int titleHeight = QFontMetrics(titleFont).height();
        // Without a headline the second line counts as 0 high, so the title is centred alone. With
        // heights of 18 and 15 the text starts at (48 - 18 - 15) / 2 = 7; with the title alone it
        // starts at 15.
        const int lineHeight = m_entry.headline.isEmpty() ? 0 : QFontMetrics(lineFont).height();
        int y = (height() - titleHeight - lineHeight) / 2;
        p.setFont(titleFont);
        p.setPen(t.text);
        p.drawText(QRect(x, y, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(m_entry.title, Qt::ElideRight, textWidth));
        if (lineHeight > 0) {
            y += titleHeight;
            p.setFont(lineFont);
            p.setPen(t.textMuted);
            p.drawText(QRect(x, y, textWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(m_entry.headline, Qt::ElideRight, textWidth));
        }
    }

private:
    DashboardsMenuState::Entry m_entry;
    QAction* m_action;
};

// The one entry of an empty list: what fills a dashboard.
class NoneEntry : public QWidget {
public:
    explicit NoneEntry(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("dashboardsNone"));
        setAccessibleName(text());
        setFixedSize(DashboardsMenu::entryWidth, DashboardsMenu::entryHeight);
        setEnabled(false);
    }
    // Shared by the accessible name and the painting, so that both say the same.
    static QString text() {
        return QStringLiteral(
            "No dashboards yet \u2014 upload a statement or a policy, or add a record in any section.");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(ui::textFont(13));
        p.setPen(KeltoThemeX::tokens().textMuted);
        // The margins leave 300 - 28 = 272 px, so a sentence this long has to wrap inside the
        // fixed height.
        p.drawText(rect().adjusted(14, 0, -14, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                   text());
    }
};

} // namespace

DashboardsMenuState DashboardsMenuState::read(const AppState& state) {
    DashboardsMenuState out;
    // A menu holds the dashboards a person keeps; past the first few dozen they are counted.
    for (const DashboardSummary& summary : dashboards::withData(state)) {
        // The loop runs on past the limit just to count: three summaries beyond it give more = 3.
        // The list grows by one a turn, so testing for equality is enough.
        if (out.dashboards.size() == ui::shownEntries) {
            ++out.more;
            continue;
        }
        // The braces fill Entry by position. Four of its fields are strings, so a changed field
        // order in the struct would still compile and has to be followed here by hand.
        out.dashboards.append({summary.category, summary.icon, ui::rowText(summary.title),
                               ui::rowText(summary.headline), summary.high});
    }
    return out;
}

// The popup must exist before the first refresh(), which clears and fills it. The calls at the end
// give the button its first icon and content without waiting for a signal.
DashboardsMenu::DashboardsMenu(AppState& state, Opener& opener, QWidget* parent)
    : QToolButton(parent)
    , m_state(state)
    , m_opener(opener) {
    setObjectName(QStringLiteral("dashboardsMenu"));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    // An icon button like its neighbours: the menu's own arrow would sit apart, on the divider.
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // setMenu() does not take ownership, so the button is handed over as the menu's parent.
    setMenu(new ui::FloatingMenu(this));
    menu()->setObjectName(QStringLiteral("dashboardsPopup"));
    auto* binding = new ViewBinding(this, [this] { refresh(); });
    binding->followChanges(&state, &AppState::changed, AppState::Change::dashboards);
    ui::followTheme(this, &DashboardsMenu::restyle);
    restyle();
    refresh();
}

void DashboardsMenu::restyle() {
    // The colour is baked into the icon, so a new theme needs a new icon.
    setIcon(ui::icon(QStringLiteral("analytics_outlined"), KeltoThemeX::tokens().textSecondary));
}

void DashboardsMenu::refresh() {
    const DashboardsMenuState next = DashboardsMenuState::read(m_state);
    // m_shown starts without a value and so equals no snapshot: the first call builds the popup
    // even when there are no dashboards. Later, an equal snapshot leaves the popup, which may be
    // open, untouched.
    if (m_shown == next) return;
    m_shown = next;
    setToolTip(next.dashboards.isEmpty() ? QStringLiteral("Dashboards \u2014 none yet")
                                         : QStringLiteral("Dashboards"));
    setAccessibleName(toolTip());
    QMenu* popup = menu();
    popup->clear(); // deletes the entries it owns
    if (next.dashboards.isEmpty()) {
        auto* none = new QWidgetAction(popup);
        none->setDefaultWidget(new NoneEntry(popup));
        none->setEnabled(false);
        popup->addAction(none);
        return;
    }
    for (const DashboardsMenuState::Entry& entry : next.dashboards) {
        auto* action = new QWidgetAction(popup);
        action->setText(entry.title);
        action->setData(entry.category);
        action->setDefaultWidget(new Entry(entry, action, popup));
        // The category is captured by copy, because the entry belongs to a snapshot that is gone
        // by the time of the click.
        connect(action, &QAction::triggered, this, [this, category = entry.category] {
            // The click was handled by the row's widget, not by the menu, so the popup has to be
            // closed by hand before the page is pushed.
            menu()->close();
            Navigator::push(this, m_opener.page(Route::Dashboard, category));
        });
        popup->addAction(action);
    }
    if (next.more > 0) {
        // A plain line that tells how many were left out; disabled, as there is nothing to open.
        QAction* more = popup->addAction(
            ui::moreText(next.more, QStringLiteral("dashboard"), QStringLiteral("dashboards")));
        more->setObjectName(QStringLiteral("dashboardsMore"));
        more->setEnabled(false);
    }
}
