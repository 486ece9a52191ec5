#pragma once

// Shared by the list benchmarks: the time from a held reply to the first frame that shows its
// rows, and the cost of scrolling a long list.
#include "base/LocalZone.h"
#include "state/AppState.h"
#include "support/FakeService.h"

#include <QAbstractItemModel>
#include <QListView>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace listframes {

// The fake service and a signed-in state that talks to it, as every list benchmark starts.
struct Served {
    FakeService service;
    AppState state;
    bool ready = false;

    explicit Served(bool strict = true) {
        localzone::pin(); // as the program does
        service.setStrict(strict);
        ready = service.listen();
        state.api()->setBaseUrl(service.baseUrl());
        state.api()->setTokens(QStringLiteral("a"), QStringLiteral("r"));
    }
};

// Shows `page` at the size of a window and waits until it is on screen.
inline bool showPage(QWidget& page, QSize size = {900, 800}) {
    page.resize(size);
    page.show();
    return QTest::qWaitForWindowExposed(&page);
}

// Resident and peak resident memory of the process, in MiB.
inline std::pair<double, double> memoryMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    double rss = 0;
    double peak = 0;
    if (!status.open(QIODevice::ReadOnly)) return {0, 0};
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2) continue;
        if (parts.at(0) == "VmRSS:") rss = parts.at(1).toDouble() / 1024;
        if (parts.at(0) == "VmHWM:") peak = parts.at(1).toDouble() / 1024;
    }
    return {rss, peak};
}

inline double ms(qint64 ns) {
    return double(ns) / 1e6;
}

// Notes the time of the first paint after the clock was armed: of the watched widget, or with
// watchInside() of it or anything inside it (a scrolled page paints its rows, not its viewport).
class PaintWatch : public QObject {
public:
    QElapsedTimer* clock = nullptr;
    qint64 firstPaint = -1;

    void watchInside(QWidget* widget) {
        m_inside = widget;
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || firstPaint >= 0 || !clock) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (m_inside && !(widget && (widget == m_inside || m_inside->isAncestorOf(widget)))) return false;
        firstPaint = clock->nsecsElapsed();
        return false;
    }

private:
    QWidget* m_inside = nullptr;
};

struct ReplyFrame {
    qint64 ready = -1;      // ns from the release until `ready()` first held
    qint64 firstPaint = -1; // ns until the first paint of `viewport` after that
    qint64 longestTurn = 0; // ns of the longest event-loop turn meanwhile
};

// With MORVIK_BENCH_PERF_CTL naming perf's control fifo (`perf record -D -1 --control
// fifo:PATH`), perf samples only between enable and disable: the measured span, not the set-up.
inline void perfControl(const char* command) {
    static QFile* fifo = [] {
        const QByteArray path = qgetenv("MORVIK_BENCH_PERF_CTL");
        auto* file = new QFile(QString::fromLocal8Bit(path));
        if (!path.isEmpty() && !file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            file->setFileName({});
        return file;
    }();
    if (!fifo->isOpen()) return;
    fifo->write(command);
    fifo->write("\n");
}

// Releases the held reply and waits for the first paint of `viewport` (or of a widget inside
// it) after `ready()` turned true; a frame that does not come within `limitMs` is reported as
// -1, not waited for.
template <typename Ready>
ReplyFrame replyToPaint(FakeService& service, QWidget* viewport, Ready ready, int limitMs = 20000) {
    QElapsedTimer clock;
    PaintWatch watch;
    watch.watchInside(viewport);
    while (service.heldCount() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    watch.clock = &clock;
    perfControl("enable");
    clock.start();
    service.release();
    qint64 readyAt = -1;
    qint64 longestTurn = 0;
    while ((readyAt < 0 || watch.firstPaint < 0) && clock.elapsed() < limitMs) {
        const qint64 turnStart = clock.nsecsElapsed();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        longestTurn = std::max(longestTurn, clock.nsecsElapsed() - turnStart);
        if (readyAt < 0 && ready()) {
            readyAt = clock.nsecsElapsed();
            watch.firstPaint = -1; // the frame that counts is the first one after the rows arrived
            // Rows equal to the shown ones repaint nothing by themselves; ask for the frame the
            // user would see next.
            viewport->update();
        }
    }
    return {readyAt, watch.firstPaint, longestTurn};
}

// The same for a list, printed with its row count.
template <typename Ready>
void replyToFrame(FakeService& service, QListView* list, Ready ready, const char* what) {
    const ReplyFrame frame = replyToPaint(service, list->viewport(), ready);
    std::printf("%s: reply sent to rows ready %.1f ms, to first painted frame %.1f ms (%d rows)\n", what,
                ms(frame.ready), ms(frame.firstPaint), list->model()->rowCount());
    // A long list sizes the rows past its first screen over later turns: until its last row has a
    // place, and the longest turn meanwhile.
    const QModelIndex lastRow = list->model()->index(list->model()->rowCount() - 1, 0);
    QElapsedTimer all;
    all.start();
    qint64 longest = 0;
    while (lastRow.isValid() && !list->visualRect(lastRow).isValid() && all.elapsed() < 10000) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        longest = std::max(longest, turn.nsecsElapsed());
    }
    std::printf("%s: every row sized %.1f ms after the first frame, longest turn meanwhile %.2f ms\n", what,
                ms(all.nsecsElapsed()), ms(longest));
}

// 100 scroll steps over the whole scrolled content, each painted at once: the longest and the
// mean step in ns.
inline std::pair<qint64, qint64> scrollTimes(QAbstractScrollArea* area) {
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
    return {longest, total / 100};
}

inline void scrollSteps(QAbstractScrollArea* area, const char* what) {
    const int step = std::max(1, area->verticalScrollBar()->maximum() / 100);
    const auto [longest, mean] = scrollTimes(area);
    std::printf("100 scroll steps of %d px over %s: longest %.2f ms, mean %.2f ms\n", step, what, ms(longest),
                ms(mean));
}

} // namespace listframes
