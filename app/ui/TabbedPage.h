#pragma once

#include "PageFrame.h"

#include <QHash>
#include <QStringList>
#include <functional>

class QStackedWidget;
class QTabBar;

// A full page with a scrollable row of tabs (or a fixed one) under its header, opened at a given tab (clamped
// to the tabs). Each tab's page is made by the screen's page maker the first time the tab shows, then kept
// while the screen lives, or dropped when the tab is left and made again on return. While busy, a centred
// ring stands in place of every page; the tabs stay.
class TabbedPage : public PageFrame {
    Q_OBJECT
public:
    enum class Keep { whileScreenLives, whileShown };
    using PageMaker = std::function<QWidget*(int tab)>;

    TabbedPage(const QString& title, const QStringList& tabs, int initialTab, QWidget* parent = nullptr);

    // Spreads the tabs over the whole width in equal parts, in place of the scrollable row
    // aligned to the start.
    void spreadTabs();

    int currentTab() const;
    void setCurrentTab(int index);
    int tabCount() const;
    QString tabLabel(int index) const;
    void setTabLabel(int index, const QString& label);
    QTabBar* tabBar() const { return m_tabs; }

    // Makes the current tab's page at once and every other one when it first shows.
    void setPageMaker(PageMaker make, Keep keep = Keep::whileScreenLives);
    // The page of a tab, or none while it is not made.
    QWidget* page(int index) const;

    // Asked before the shown tab is left for another: true lets it go at once; false keeps the
    // tab, and the guard may call `proceed` later to go on to the tab that was chosen.
    using LeaveGuard = std::function<bool(std::function<void()> proceed)>;
    void setLeaveGuard(LeaveGuard guard) { m_leaveGuard = std::move(guard); }

    void setBusy(bool busy);
    bool busy() const;
    // Shows `widget` in place of the pages (and of the busy ring) while the tabs stay; none shows
    // the pages again. The page keeps a widget once shown, to show it again.
    void setStandIn(QWidget* widget);
    QWidget* standIn() const { return m_standIn; }

Q_SIGNALS:
    void currentTabChanged(int index);

private:
    void showTab(int index);

    QTabBar* m_tabs;
    QStackedWidget* m_body;
    QStackedWidget* m_pages;
    QWidget* m_cover;
    QWidget* m_standIn = nullptr;
    PageMaker m_make;
    Keep m_keep = Keep::whileScreenLives;
    QHash<int, QWidget*> m_made;
    LeaveGuard m_leaveGuard;
    int m_shown = -1;
};
