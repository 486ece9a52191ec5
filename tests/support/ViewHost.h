#pragma once

#include <QTest>
#include <QWidget>

// A plain window that holds one view at a fixed place. It has no layout, so the view's changing
// size hints never reach the platform window (the offscreen platform warns about those).
class ViewHost : public QWidget {
public:
    explicit ViewHost(const QSize& size = QSize(800, 900)) { resize(size); }

    // Shows the window with `view` at the top left, `size` large; false when it never appeared.
    bool hold(QWidget* view, const QSize& size) {
        view->setParent(this);
        view->setGeometry(QRect(QPoint(0, 0), size));
        view->show();
        show();
        return QTest::qWaitForWindowExposed(this);
    }
};
