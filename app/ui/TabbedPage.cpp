#include "TabbedPage.h"

#include "BusyRing.h"
#include "Fonts.h"
#include "Icons.h"
#include "LabelText.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tabs as labels with an accent line under the current one; arrows scroll a row wider than the
// page.
class TabStrip : public QTabBar {
public:
    explicit TabStrip(QWidget* parent)
        : QTabBar(parent) {
        setObjectName(QStringLiteral("tabs"));
        setDrawBase(false);
        setExpanding(false);
        setUsesScrollButtons(true);
        setElideMode(Qt::ElideNone);
        setFont(ui::textFont(14, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        ui::followTheme(this, &TabStrip::restyle);
        restyle();
    }

    // Equal parts of the whole width for every tab, and no arrows.
    void spread() {
        m_spread = true;
        setExpanding(true);
        setUsesScrollButtons(false);
        updateGeometry();
    }

protected:
    QSize tabSizeHint(int index) const override {
        const int natural = fontMetrics().horizontalAdvance(tabText(index)) + 32;
        // With four tabs on 400 px each gets at least 100; a label 90 wide needs 122 and keeps it.
        // The count check avoids a division by zero.
        return {m_spread && count() > 0 ? qMax(natural, width() / count()) : natural, 44};
    }
    // Short of room, tabs give up some of their padding before the row has to scroll.
    QSize minimumTabSizeHint(int index) const override {
        return {fontMetrics().horizontalAdvance(tabText(index)) + 14, 44};
    }

    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.fillRect(rect(), t.bg);
        p.fillRect(QRect(0, height() - 1, width(), 1), t.border);
        // Beside the arrows only whole tabs show: a label cut by an arrow reads as another word.
        QRect room = rect();
        for (const QToolButton* arrow : findChildren<QToolButton*>()) {
            if (!arrow->isVisible()) continue;
            // The side is judged from where each arrow sits, so two arrows at the same end both
            // narrow the room from that end.
            if (arrow->geometry().center().x() > width() / 2)
                room.setRight(std::min(room.right(), arrow->geometry().left() - 1));
            else
                room.setLeft(std::max(room.left(), arrow->geometry().right() + 1));
        }
        for (int i = 0; i < count(); ++i) {
            const QRect r = tabRect(i);
            // A tab may reach 6 px under an arrow and still count as whole: even at its minimum
            // width it has 7 px of padding on each side, so no letter is covered.
            if (!room.contains(r.adjusted(6, 0, -6, 0))) continue;
            const bool current = i == currentIndex();
            p.setPen(current ? t.accent : t.textSecondary);
            p.drawText(r, Qt::AlignCenter, tabText(i));
            // QRect's bottom is inclusive, so the line fills the last three rows, 41 to 43 on a 44
            // px strip, and covers the grey line there.
            if (current) p.fillRect(QRect(r.left() + 8, r.bottom() - 2, r.width() - 16, 3), t.accent);
        }
    }

private:
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPalette palette = this->palette();
        palette.setColor(QPalette::Button, t.bg);
        palette.setColor(QPalette::Window, t.bg);
        palette.setColor(QPalette::ButtonText, t.textSecondary);
        palette.setColor(QPalette::WindowText, t.textSecondary);
        setPalette(palette);
        for (QToolButton* arrow : findChildren<QToolButton*>())
            arrow->setPalette(palette);
        styleArrows();
        update();
    }

    // The scroll arrows, when the row needs them, are flat chevrons on the page colour.
    void styleArrows() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        for (QToolButton* arrow : findChildren<QToolButton*>()) {
            const bool left = arrow->objectName() == QLatin1String("ScrollLeftButton");
            // Cleared ahead of the check below, on every pass, because a new layout brings the
            // arrow type back.
            arrow->setArrowType(Qt::NoArrow);
            // Each arrow remembers the page colour it was styled for, so repeated layouts skip the
            // style sheet and icon until that colour changes.
            if (arrow->property("styledOn").value<QColor>() == t.bg) continue;
            arrow->setProperty("styledOn", t.bg);
            arrow->setAutoRaise(true);
            // The row's bottom line runs on under the arrows.
            arrow->setStyleSheet(
                QStringLiteral("QToolButton { border: none; border-bottom: 1px solid %2; background: %1; }")
                    .arg(t.bg.name(QColor::HexRgb), t.border.name(QColor::HexRgb)));
            arrow->setIcon(ui::icon(left ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"),
                                    t.textSecondary, 20));
            arrow->setIconSize(QSize(20, 20));
        }
    }

protected:
    // The tab bar sets its arrows up again as it lays the tabs out.
    void tabLayoutChange() override {
        QTabBar::tabLayoutChange();
        styleArrows();
    }

private:
    bool m_spread = false;
};

} // namespace

TabbedPage::TabbedPage(const QString& title, const QStringList& tabs, int initialTab, QWidget* parent)
    : PageFrame(title, parent)
    , m_tabs(new TabStrip(this))
    , m_body(new QStackedWidget(this))
    , m_pages(new QStackedWidget(m_body))
    , m_cover(new QWidget(m_body)) {
    for (const QString& tab : tabs)
        m_tabs->addTab(ui::literalLabel(tab));
    // An index past the end is pulled in: 7 with three tabs gives 2. There must be at least one
    // tab for the range to be valid. The signal is not connected yet, so this selects the tab
    // without running the handler.
    m_tabs->setCurrentIndex(std::clamp(initialTab, 0, int(tabs.size()) - 1));
    auto* ringBox = new QGridLayout(m_cover);
    ringBox->addWidget(new BusyRing(28, m_cover), 0, 0, Qt::AlignCenter);
    m_pages->setObjectName(QStringLiteral("tabPages"));
    m_cover->setObjectName(QStringLiteral("tabsBusy"));
    m_body->addWidget(m_pages);
    m_body->addWidget(m_cover);
    body()->addWidget(m_tabs);
    body()->addWidget(m_body, 1);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // The bar has already moved to the new tab when this runs. The guard is asked only when a
        // page is on show and the move would leave it.
        if (m_leaveGuard && m_shown >= 0 && index != m_shown) {
            // The guard may keep this and call it later, for instance after a question is
            // answered; the QPointer makes it do nothing once the page is gone.
            const auto proceed = [self = QPointer<TabbedPage>(this), index] {
                if (!self) return;
                // The guard is taken out while the index changes, or the handler would ask it
                // again about the same move, and is put back afterwards.
                const LeaveGuard guard = std::exchange(self->m_leaveGuard, nullptr);
                self->m_tabs->setCurrentIndex(index);
                self->m_leaveGuard = guard;
            };
            if (!m_leaveGuard(proceed)) {
                // A refusal moves the bar back with its signals blocked, so the way back is not
                // taken for another tab change. From tab 0 to a refused tab 2, the bar returns to
                // 0 and currentTabChanged() is not sent.
                const QSignalBlocker quiet(m_tabs);
                m_tabs->setCurrentIndex(m_shown);
                return;
            }
        }
        showTab(index);
        Q_EMIT currentTabChanged(index);
    });
}

void TabbedPage::spreadTabs() {
    static_cast<TabStrip*>(m_tabs)->spread();
}

int TabbedPage::currentTab() const {
    return m_tabs->currentIndex();
}

void TabbedPage::setCurrentTab(int index) {
    m_tabs->setCurrentIndex(std::clamp(index, 0, m_tabs->count() - 1));
}

int TabbedPage::tabCount() const {
    return m_tabs->count();
}

QString TabbedPage::tabLabel(int index) const {
    return ui::shownLabel(m_tabs->tabText(index));
}

void TabbedPage::setTabLabel(int index, const QString& label) {
    const QString literal = ui::literalLabel(label);
    // Compared in the literal form, which is what the bar stores, so an unchanged label does not
    // set the text again.
    if (m_tabs->tabText(index) != literal) m_tabs->setTabText(index, literal);
}

void TabbedPage::setPageMaker(PageMaker make, Keep keep) {
    m_make = std::move(make);
    m_keep = keep;
    // Shows the current tab's page at once. A page already made for it is kept, and the new maker
    // is not asked.
    showTab(currentTab());
}

QWidget* TabbedPage::page(int index) const {
    // Null for a tab whose page has not been made yet or has been dropped.
    return m_made.value(index);
}

void TabbedPage::showTab(int index) {
    if (!m_make || index < 0) return;
    if (m_keep == Keep::whileShown) {
        for (auto it = m_made.begin(); it != m_made.end();) {
            if (it.key() == index) {
                ++it;
                continue;
            }
            // Deletion waits for the event loop, so a page whose own signal led here outlives its
            // handler. removeWidget() only takes it out of the stack.
            it.value()->deleteLater();
            m_pages->removeWidget(it.value());
            it = m_made.erase(it);
        }
    }
    QWidget* shown = m_made.value(index);
    if (!shown) {
        shown = m_make(index);
        // When the maker returns null nothing is stored and m_shown stays, so the maker is asked
        // again the next time this tab is shown.
        if (!shown) return;
        m_made.insert(index, shown);
        m_pages->addWidget(shown);
    }
    m_pages->setCurrentWidget(shown);
    m_shown = index;
}

void TabbedPage::setBusy(bool busy) {
    if (m_standIn) return;
    m_body->setCurrentWidget(busy ? m_cover : m_pages);
}

bool TabbedPage::busy() const {
    return m_body->currentWidget() == m_cover;
}

void TabbedPage::setStandIn(QWidget* widget) {
    m_standIn = widget;
    if (!m_standIn) {
        m_body->setCurrentWidget(m_pages);
        return;
    }
    if (m_body->indexOf(m_standIn) < 0) m_body->addWidget(m_standIn);
    m_body->setCurrentWidget(m_standIn);
}
