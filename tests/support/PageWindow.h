#pragma once

#include "ui/Navigator.h"
#include "ui/NoticeHost.h"

#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// A window like the root view's: the navigator's page stack with a home page, and a notice host
// whose clock stands at `now` (a test moves it). Screens are pushed over the home page.
struct PageWindow {
    QWidget window;
    QStackedWidget* stack = nullptr;
    QWidget* home = nullptr;
    NoticeHost* host = nullptr;
    qint64 now = 0;

    explicit PageWindow(QSize size) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        stack = new QStackedWidget(&window);
        stack->setObjectName(QLatin1String(Navigator::stackName));
        layout->addWidget(stack);
        home = new QWidget(stack);
        stack->addWidget(home);
        host = new NoticeHost(&window);
        host->setTimeSource([this] { return now; });
        window.resize(size);
        window.show();
    }
    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;

    // Pushes `page` over the home page once the window is on screen.
    template <typename Page> Page* push(Page* page) {
        Navigator::push(home, page);
        [&] { QVERIFY(QTest::qWaitForWindowExposed(&window)); }();
        return page;
    }
};
