// Computer screen figures: 100 receipts holding 10,000 output lines in all, from the service's
// reply to the first painted frame, 100 scroll steps over them, a run's reply to the frame that
// shows it at the end of the list, and a 2 MB file from the reply into the editor.
#include "AllocatorTuning.h"
#include "ListFrames.h"
#include "screens/computer/ComputerScreen.h"
#include "screens/computer/ReceiptList.h"
#include "state/AppState.h"
#include "support/FakeService.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <ctime>

namespace {

// Receipts differ by index in a fixed pattern, so repeated runs lay out the same text. Every
// seventh line, from k = 0, is long enough to wrap at narrow widths, and every ninth receipt fails
// and has stderr text. For example receipt 99 (99 % 9 = 0, odd) has exit code 1 and source "user",
// while receipt 100 has exit code 0 and source "agent".
Json receipt(int i, int lines) {
    std::string out;
    for (int k = 0; k < lines; ++k)
        out +=
            "row " + std::to_string(k) + "\tvalue " + std::to_string(i * 1000 + k) +
            (k % 7 == 0 ? "  a longer line of output that goes on for a while to wrap at narrow widths, maybe"
                        : "") +
            "\n";
    return Json{{"command", "python3 job_" + std::to_string(i) + ".py --verbose"},
                {"exit_code", i % 9 == 0 ? 1 : 0},
                {"duration_ms", 100 + i},
                {"started_at", "2026-12-14T09:12:00Z"},
                {"stdout", out},
                {"stderr", i % 9 == 0 ? "warning: something odd\n" : ""},
                {"source", i % 2 ? "user" : "agent"}};
}

// Waits for `done`, then for the first paint of `view` after it held.
template <typename Done> double untilPainted(QWidget* view, QElapsedTimer& clock, Done done) {
    listframes::PaintWatch watch;
    view->installEventFilter(&watch);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // The watch gets its clock only once the condition holds, so a paint of an earlier state, such
    // as an empty list, is not the one timed.
    watch.clock = &clock;
    // Asks for a paint even if the view has already drawn the new state; without it the loop below
    // could wait for a frame that never comes.
    view->update();
    while (watch.firstPaint < 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    view->removeEventFilter(&watch);
    return listframes::ms(watch.firstPaint);
}

// Counts the calling thread only and leaves out the time it sleeps, so both readings of a
// difference must be taken on the same thread. 1 s and 500,000,000 ns give 1500 ms.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    qputenv("MORVIK_TEST_MODE", "1");
    QApplication app(argc, argv);
    FakeService service;
    if (!service.listen()) return 1;
    AppState state;
    state.api()->setBaseUrl(service.baseUrl());
    state.api()->setTokens(QStringLiteral("a"), QStringLiteral("r"));

    Json history = Json::array();
    // Receipt 99 comes first in the reply and receipt 0 last; the run further down adds number
    // 100.
    for (int i = 99; i >= 0; --i)
        history.push_back(receipt(i, 100));
    service.route("GET", QStringLiteral("/api/computer"),
                  FakeReply::json(Json{{"enabled", true}, {"files", 3}}));

    // Both passes share the service and the state, so the second shows what a new screen costs
    // once the process has already built one.
    for (const char* which : {"first", "second"}) {
        // Held before the screen exists, so its request cannot be answered before the clock runs.
        service.route("GET", QStringLiteral("/api/computer/commands"), FakeReply::json(history).held());
        ComputerScreen screen(state, ComputerScreen::terminal);
        screen.resize(900, 800);
        screen.show();
        if (!QTest::qWaitForWindowExposed(&screen)) return 1;
        auto* list = screen.findChild<ReceiptList*>(QStringLiteral("receiptList"));
        const QByteArray what = QByteArray("100 receipts, 10,000 output lines (") + which + " screen)";
        listframes::replyToFrame(
            service, list, [&] { return list->model()->rowCount() == 100 && list->isVisible(); },
            what.constData());
        listframes::scrollSteps(list, "100 receipts");

        // A run's reply to the frame that shows it at the end of the list.
        service.route("POST", QStringLiteral("/api/computer/run"), FakeReply::json(receipt(100, 100)).held());
        screen.findChild<QLineEdit*>(QStringLiteral("commandField"))
            ->setText(QStringLiteral("python3 job.py"));
        screen.findChild<QPushButton*>(QStringLiteral("runButton"))->click();
        // The request must have reached the service before release(), or there would be no held
        // reply to let go.
        while (service.heldCount() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QElapsedTimer clock;
        clock.start();
        service.release();
        QScrollBar* bar = list->verticalScrollBar();
        // 101 rows are the 100 loaded ones plus the run. A list not yet laid out has value and
        // maximum both 0, which would pass for being at the end, hence the check that the maximum
        // is above 0.
        const double shown = untilPainted(list->viewport(), clock, [&] {
            return list->model()->rowCount() == 101 && bar->value() == bar->maximum() && bar->maximum() > 0;
        });
        std::printf("run reply to the frame showing it at the end: %.1f ms\n", shown);
    }

    // A 2 MB file from its reply into the editor.
    std::string big;
    // Stops at the first line that reaches 2,097,152 bytes, so the text is at least that long and
    // less than one line over.
    for (int k = 0; big.size() < 2 * 1024 * 1024; ++k)
        big +=
            "line " + std::to_string(k) + ": the quick brown fox jumps over the lazy dog, again and again.\n";
    service.route(
        "GET", QStringLiteral("/api/computer/files"),
        FakeReply::json(Json{
            {"items",
             Json::array(
                 {Json{{"name", "big.txt"}, {"path", "big.txt"}, {"text", true}, {"size", big.size()}}})}}));
    for (const char* which : {"first", "second"}) {
        service.route("GET", QStringLiteral("/api/computer/file"),
                      FakeReply::json(Json{{"path", "big.txt"}, {"content", big}}).held());
        ComputerScreen screen(state, ComputerScreen::files);
        screen.resize(1100, 800);
        screen.show();
        if (!QTest::qWaitForWindowExposed(&screen)) return 1;
        auto* files = screen.findChild<RowListView*>(QStringLiteral("fileList"));
        // The file list's reply is not held; its row has to be there before it is activated.
        while (files->rowModel()->rowCount() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Q_EMIT files->rowActivated(QStringLiteral("big.txt"));
        while (service.heldCount() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        auto* editor = screen.findChild<QPlainTextEdit*>(QStringLiteral("fileEditor"));
        QElapsedTimer clock;
        clock.start();
        // Read before release(), so the service's sending on this thread is counted too.
        const double cpuBefore = threadCpuMs();
        service.release();
        // The text is plain ASCII, one character per byte, and a document counts one more than its
        // text, so even exactly 2,097,152 bytes would pass the strict comparison. The viewport is
        // watched because a scroll area's contents are painted there.
        const double shown = untilPainted(editor->viewport(), clock, [&] {
            return editor->document()->characterCount() > 2 * 1024 * 1024 && editor->isVisible();
        });
        // The main thread's own time tells a change apart from a busy machine's waits.
        std::printf("2 MB file (%s screen): reply sent to the editor's first painted frame %.1f ms (main "
                    "thread CPU %.1f ms, the fake service's sending included)\n",
                    which, shown, threadCpuMs() - cpuBefore);
    }
    return 0;
}
