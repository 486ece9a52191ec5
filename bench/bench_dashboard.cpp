// Dashboard figures with a 12-section document: from the service's reply to the first painted
// frame of the page at 1280 wide, and each re-pack of the grid while the window narrows.
#include "AllocatorTuning.h"
#include "ListFrames.h"
#include "base/LocalZone.h"
#include "screens/dashboards/DashGrid.h"
#include "screens/dashboards/DashboardScreen.h"
#include "state/AppState.h"
#include "support/FakeService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QTest>
#include <cstdio>

namespace {

using listframes::ms;
using listframes::PaintWatch;

// Loads the spending fixture, resolved from the program's own directory rather than the working
// one, and pads it to twelve sections. A file that can't be opened yields an empty object, which
// main turns into an exit by counting the sections.
Json twelveSections() {
    // The program lives in build/bench/ of the checkout.
    QFile file(QDir(QCoreApplication::applicationDirPath())
                   .filePath(QStringLiteral("../../tests/fixtures/dashboard-spending.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
        return Json::object();
    }
    Json doc = Json::parse(file.readAll().toStdString());
    Json& sections = doc["sections"];
    // Copying the second-to-last entry each time repeats the last two sections in turn: a list
    // ending A, B grows to A, B, A, B. This needs at least two sections to start from; a list
    // already longer than twelve is left as it is.
    while (sections.size() < 12) {
        const Json again = sections[sections.size() - 2];
        sections.push_back(again);
    }
    return doc;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    localzone::pin(); // as the program does
    qputenv("MORVIK_TEST_MODE", "1");
    QApplication app(argc, argv);
    FakeService service;
    if (!service.listen()) return 1;
    AppState state;
    state.api()->setBaseUrl(service.baseUrl());
    state.api()->setTokens(QStringLiteral("a"), QStringLiteral("r"));
    const Json doc = twelveSections();
    if (doc.value("sections", Json::array()).size() != 12) {
        std::fprintf(stderr, "the 12-section document could not be read (%d sections)\n",
                     int(doc.value("sections", Json::array()).size()));
        return 1;
    }

    // Both rounds share the service and the state but build a new screen, so the second shows the
    // cost once the process has already made one such page.
    for (const char* which : {"first", "second"}) {
        // The reply is held back so that the clock can start at its release, leaving the screen's
        // construction, showing and request out of the figure.
        service.route("GET", QStringLiteral("/api/dashboards/spending"), FakeReply::json(doc).held());
        DashboardScreen screen(state, QStringLiteral("spending"));
        screen.resize(1280 + 32, 900);
        screen.show();
        if (!QTest::qWaitForWindowExposed(&screen)) {
            std::fprintf(stderr, "the page was not shown\n");
            return 1;
        }
        QElapsedTimer waited;
        waited.start();
        while (service.heldCount() == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (waited.elapsed() > 10000) {
                std::fprintf(stderr, "the page asked for nothing\n");
                return 1;
            }
        }
        QElapsedTimer clock;
        PaintWatch watch;
        clock.start();
        service.release();
        qint64 readyAt = -1;
        QWidget* page = nullptr;
        // Both figures start negative, meaning not yet seen. The page is looked for after each
        // short turn of the loop, so its time includes the rest of the turn that built it.
        while (readyAt < 0 || watch.firstPaint < 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            auto* scroll = screen.findChild<QScrollArea*>(QStringLiteral("dashboardScroll"));
            if (readyAt < 0 && scroll && scroll->widget()) {
                readyAt = clock.nsecsElapsed();
                // The page covers the viewport, so the frame shows as the page's own paint.
                page = scroll->widget();
                page->installEventFilter(&watch);
                watch.clock = &clock;
                // Asks for a fresh paint, in case the page was already painted before the filter
                // was there to see it.
                page->update();
            }
            if (clock.elapsed() > 20000) {
                std::fprintf(stderr, "no frame of the page within 20 s (page %s)\n",
                             readyAt < 0 ? "not built" : "built");
                return 1;
            }
        }
        // The loop ends only once the page was found, so the pointer is set here.
        page->removeEventFilter(&watch);
        std::printf("12 sections at 1280 wide (%s page): reply sent to page built %.1f ms, to first painted "
                    "frame %.1f ms\n",
                    which, ms(readyAt), ms(watch.firstPaint));

        auto* grid = screen.findChild<DashGrid*>(QStringLiteral("dashboardGrid"));
        // Starting from 1280, the first two steps narrow the page and the last widens it again.
        for (int width : {900, 600, 1280}) {
            QElapsedTimer t;
            t.start();
            screen.resize(width + 32, 900);
            // Delivers the posted layout requests now, and the repaint then draws at once, so both
            // fall inside the measured time instead of a later turn of the loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            screen.repaint();
            std::printf("  re-pack to %d wide: %.2f ms (%d columns)\n", width, ms(t.nsecsElapsed()),
                        grid ? grid->columns() : 0);
        }
    }
    return 0;
}
