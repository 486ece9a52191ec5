// Work screen figures with 5,000 tasks: from the service's reply to the first painted frame of the
// list, and the longest of 100 scroll steps.
#include "screens/work/WorkLoader.h"
#include "screens/work/WorkScreen.h"
#include "state/AppState.h"
#include "support/FakeService.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

Json manyTasks(int n) {
    static const char* const statuses[] = {"running", "paused", "scheduled",
                                           "failed",  "done",   "waiting_input"};
    Json out = Json::array();
    for (int i = 0; i < n; ++i) {
        const char* status = statuses[i % 6];
        if (i % 6 == 5 && i % 600 != 5) status = "running"; // a few questions, as in life
        Json task = {{"id", "task-" + std::to_string(i)},
                     {"title", "Task number " + std::to_string(i) + " with a title of ordinary length"},
                     {"status", status},
                     {"question", "Which of the two options should I take?"}};
        if (i % 3 == 0) task["attempts"] = i % 5;
        if (i % 4 == 0) task["note"] = "a short note from the agent";
        out.push_back(task);
    }
    return out;
}

// Counts the paints of a widget and notes the time of the first one.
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

} // namespace

int main(int argc, char** argv) {
    qputenv("MORVIK_TEST_MODE", "1");
    QApplication app(argc, argv);
    FakeService service;
    if (!service.listen()) return 1;
    AppState state;
    state.api()->setBaseUrl(service.baseUrl());
    state.api()->setTokens(QStringLiteral("a"), QStringLiteral("r"));
    const Json tasks = manyTasks(5000);
    for (const char* path : {"/api/goals", "/api/watches", "/api/reminders", "/api/notifications"})
        service.route("GET", QString::fromLatin1(path), FakeReply::json(Json::array()));

    for (const char* which : {"first", "second"}) {
        // The tasks reply is held so the clock starts when it is sent.
        service.route("GET", QStringLiteral("/api/tasks"), FakeReply::json(tasks).held());
        WorkScreen screen(&state, WorkScreen::tasks);
        screen.resize(900, 800);
        screen.show();
        if (!QTest::qWaitForWindowExposed(&screen)) return 1;
        RowListView* list = screen.list(WorkScreen::tasks);
        QElapsedTimer clock;
        PaintWatch watch;
        list->viewport()->installEventFilter(&watch);
        while (service.heldCount() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        watch.clock = &clock;
        watch.firstPaint = -1;
        bool ready = false;
        qint64 readyAt = 0;
        QObject::connect(screen.loader(), &WorkLoader::changed, &screen, [&] {
            if (screen.loader()->status().ready() && !ready) {
                ready = true;
                readyAt = clock.nsecsElapsed();
            }
        });
        clock.start();
        service.release();
        // The first paint after the lists arrived is the one that shows them.
        while (!ready || watch.firstPaint < readyAt)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::printf(
            "5000 tasks (%s screen): reply sent to lists ready %.1f ms, to first painted frame %.1f ms "
            "(%d rows)\n",
            which, ms(readyAt), ms(watch.firstPaint), list->rowModel()->rowCount());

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
        std::printf("100 scroll steps of %d px over 5000 tasks: longest %.2f ms, mean %.2f ms\n", step,
                    ms(longest), ms(total) / 100);
    }
    return 0;
}
