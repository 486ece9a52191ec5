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

struct ReplyFrame {
    qint64 ready = -1;      // ns from the release until `ready()` first held
    qint64 firstPaint = -1; // ns until the first paint of `viewport` after that
};

// Releases the held reply and waits for the first paint of `viewport` after `ready()` turned
// true; a frame that does not come within 20 s is reported as -1, not waited for.
template <typename Ready> ReplyFrame replyToPaint(FakeService& service, QWidget* viewport, Ready ready) {
    QElapsedTimer clock;
    PaintWatch watch;
    viewport->installEventFilter(&watch);
    while (service.heldCount() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    watch.clock = &clock;
    clock.start();
    service.release();
    qint64 readyAt = -1;
    while ((readyAt < 0 || watch.firstPaint < 0) && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (readyAt < 0 && ready()) {
            readyAt = clock.nsecsElapsed();
            watch.firstPaint = -1; // the frame that counts is the first one after the rows arrived
            // Rows equal to the shown ones repaint nothing by themselves; ask for the frame the
            // user would see next.
            viewport->update();
        }
    }
    viewport->removeEventFilter(&watch);
    return {readyAt, watch.firstPaint};
}

// The same for a list, printed with its row count.
template <typename Ready>
void replyToFrame(FakeService& service, QListView* list, Ready ready, const char* what) {
    const ReplyFrame frame = replyToPaint(service, list->viewport(), ready);
    std::printf("%s: reply sent to rows ready %.1f ms, to first painted frame %.1f ms (%d rows)\n", what,
                ms(frame.ready), ms(frame.firstPaint), list->model()->rowCount());
}

// 100 scroll steps over the whole scrolled content, each painted at once.
inline void scrollSteps(QAbstractScrollArea* area, const char* what) {
    QScrollBar* bar = area->verticalScrollBar();
    const int step = std::max(1, bar->maximum() / 100);
    qint64 longest = 0;
    qint64 total = 0;
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->value() + step);
        area->viewport()->repaint();
        const qint64 spent = t.nsecsElapsed();
        longest = std::max(longest, spent);
        total += spent;
    }
    std::printf("100 scroll steps of %d px over %s: longest %.2f ms, mean %.2f ms\n", step, what, ms(longest),
                ms(total) / 100);
}

} // namespace listframes
