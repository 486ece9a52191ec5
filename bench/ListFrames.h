#pragma once

// Shared by the list benchmarks: the time from a held reply to the first frame that shows its
// rows, and the cost of scrolling a long list.
#include "support/FakeService.h"

#include <QAbstractItemModel>
#include <QListView>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>

namespace listframes {

inline double ms(qint64 ns) {
    return double(ns) / 1e6;
}

// Notes the time of the first paint after the clock was armed.
class PaintWatch : public QObject {
public:
    QElapsedTimer* clock = nullptr;
    qint64 firstPaint = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && firstPaint < 0 && clock) firstPaint = clock->nsecsElapsed();
        return false;
    }
};

// Releases the held reply and waits for the list's first paint after `ready()` turned true.
template <typename Ready>
void replyToFrame(FakeService& service, QListView* list, Ready ready, const char* what) {
    QElapsedTimer clock;
    PaintWatch watch;
    list->viewport()->installEventFilter(&watch);
    while (service.heldCount() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    watch.clock = &clock;
    clock.start();
    service.release();
    qint64 readyAt = -1;
    while (readyAt < 0 || watch.firstPaint < 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (readyAt < 0 && ready()) {
            readyAt = clock.nsecsElapsed();
            watch.firstPaint = -1; // the frame that counts is the first one after the rows arrived
            // Rows equal to the shown ones repaint nothing by themselves; ask for the frame the
            // user would see next.
            list->viewport()->update();
        }
    }
    std::printf("%s: reply sent to rows ready %.1f ms, to first painted frame %.1f ms (%d rows)\n", what,
                ms(readyAt), ms(watch.firstPaint), list->model()->rowCount());
    list->viewport()->removeEventFilter(&watch);
}

// 100 scroll steps over the whole list, each painted at once.
inline void scrollSteps(QListView* list, const char* what) {
    QScrollBar* bar = list->verticalScrollBar();
    const int step = std::max(1, bar->maximum() / 100);
    qint64 longest = 0;
    qint64 total = 0;
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->value() + step);
        list->viewport()->repaint();
        const qint64 spent = t.nsecsElapsed();
        longest = std::max(longest, spent);
        total += spent;
    }
    std::printf("100 scroll steps of %d px over %s: longest %.2f ms, mean %.2f ms\n", step, what, ms(longest),
                ms(total) / 100);
}

} // namespace listframes
