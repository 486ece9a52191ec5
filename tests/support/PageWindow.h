#pragma once

#include "ui/Navigator.h"
#include "ui/NoticeHost.h"

#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

// A window like the root view's: the navigator's page stack with a home page, and a notice host
// whose clock stands at `now` (a test moves it). Screens are pushed over the home page. The home
// page is blank, or what `makeHome` makes on the stack (the shell, a panel, a view under test),
// in place before the window first shows.
struct PageWindow {
    QWidget window;
    QStackedWidget* stack = nullptr;
    QWidget* home = nullptr;
    NoticeHost* host = nullptr;
    qint64 now = 0;

    explicit PageWindow(QSize size, const std::function<QWidget*(QStackedWidget*)>& makeHome = {}) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        stack = new QStackedWidget(&window);
        stack->setObjectName(QLatin1String(Navigator::stackName));
        layout->addWidget(stack);
        home = makeHome ? makeHome(stack) : new QWidget(stack);
        if (!makeHome) m_blankHome = home;
        stack->addWidget(home);
        host = new NoticeHost(&window);
        host->setTimeSource([this] { return now; });
        window.resize(size);
        window.show();
    }
    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;

    // Makes `page` the home page in place of the blank one, once the window shows; a later page
    // goes on the stack above it. Returns `page`.
    template <typename Page> Page* setHome(Page* page) {
        if (!m_blankHome) {
            stack->addWidget(page);
            return page;
        }
        stack->insertWidget(0, page);
        stack->setCurrentWidget(page);
        delete m_blankHome;
        m_blankHome = nullptr;
        home = page;
        return page;
    }

    // Pushes `page` over the home page once the window is on screen.
    template <typename Page> Page* push(Page* page) {
        Navigator::push(home, page);
        [&] { QVERIFY(QTest::qWaitForWindowExposed(&window)); }();
        return page;
    }

    // Moves the notices' clock on by `ms` and lets the host act on it.
    void pass(qint64 ms) {
        now += ms;
        host->checkTime();
    }

    template <typename T = QWidget> T* find(const QString& name) const { return window.findChild<T*>(name); }
    template <typename T = QWidget> T* find(const char* name) const {
        return window.findChild<T*>(QLatin1String(name));
    }

private:
    QWidget* m_blankHome = nullptr;
};
