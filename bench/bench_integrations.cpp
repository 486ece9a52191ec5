// Integrations screen figures: a catalogue of 1,000 apps (a service that ignores the limit) at
// three columns, from the service's reply to the first painted frame, 100 scroll steps over the
// grid, and how many logos were asked for: only those of the tiles near the view.
#include "AllocatorTuning.h"
#include "ListFrames.h"
#include "screens/integrations/AppGrid.h"
#include "screens/integrations/IntegrationsScreen.h"
#include "state/AppState.h"
#include "support/FakeService.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

namespace {

// One small SVG answers each logo request, since the benchmark counts the requests and does not
// compare the pictures.
const QByteArray logo = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 40\"><rect width=\"40\" "
                        "height=\"40\" rx=\"8\" fill=\"#2E7D32\"/></svg>";

// Builds `count` apps whose variety comes from the index alone, so each run measures the same
// data. App 15 gets the longer name and api_key, app 16 the short name and oauth2.
Json catalogue(int count) {
    Json items = Json::array();
    for (int i = 0; i < count; ++i) {
        Json app = {
            {"slug", "app-" + std::to_string(i)},
            {"name", "App number " + std::to_string(i) + (i % 5 == 0 ? " with a longer name to cut" : "")},
            {"description", "Does useful things for app " + std::to_string(i)},
            {"logo", "/logos/" + std::to_string(i) + ".svg"},
            {"auth", i % 3 ? Json::array({"oauth2"}) : Json::array({"api_key"})},
            {"tools_count", i % 40},
            {"connected", i % 7 == 0}};
        // Multiples of 14 are also multiples of 7, so only connected apps get accounts: app 14 has
        // two, app 7 is connected without any. The second account's label is empty, which puts an
        // unnamed account in the data too.
        if (i % 14 == 0)
            app["accounts"] =
                Json::array({Json{{"id", "a"}, {"label", "Work"}}, Json{{"id", "b"}, {"label", ""}}});
        items.push_back(std::move(app));
    }
    return Json{{"enabled", true}, {"items", items}, {"total", count}, {"categories", {"Finance", "Travel"}}};
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    // Set before the application and the state are built, so that code reading it during their
    // construction already sees it.
    qputenv("MORVIK_TEST_MODE", "1");
    QApplication app(argc, argv);
    FakeService service;
    if (!service.listen()) return 1;
    AppState state;
    state.api()->setBaseUrl(service.baseUrl());
    state.api()->setTokens(QStringLiteral("a"), QStringLiteral("r"));
    // The wildcard covers each "/logos/<i>.svg" path that the catalogue names.
    service.route("GET", QStringLiteral("/logos/*"), FakeReply::text(logo, 200, "image/svg+xml"));
    const Json reply = catalogue(1000);

    for (const char* which : {"first", "second"}) {
        // Empties the request log, so the second pass does not count the logos of the first.
        service.clearLog();
        // Held again on each pass: the request waits while the window opens, which keeps the
        // opening out of the figure.
        service.route("GET", QStringLiteral("/api/integrations"), FakeReply::json(reply).held());
        IntegrationsScreen screen(state, QString(), QStringLiteral("all"), QString());
        screen.resize(1320, 860);
        screen.show();
        if (!QTest::qWaitForWindowExposed(&screen)) return 1;
        auto* grid = screen.findChild<AppGrid*>(QStringLiteral("appGrid"));

        // The 1000 here must match the size given to catalogue(), or the condition is never met.
        const listframes::ReplyFrame frame = listframes::replyToPaint(
            service, grid->viewport(), [&] { return grid->apps().size() == 1000 && grid->isVisible(); });
        std::printf(
            "1,000 apps at %d columns (%s screen): reply sent to tiles ready %.1f ms, to first painted "
            "frame %.1f ms (%d tiles made)\n",
            grid->columns(), which, listframes::ms(frame.ready), listframes::ms(frame.firstPaint),
            grid->tileCount());

        // Gives the logo requests started by the first frames time to reach the service before
        // they are counted.
        QTest::qWait(300);
        std::printf("logos asked for before scrolling: %d of 1,000\n",
                    service.count("GET", QStringLiteral("/logos/*")));

        // The log is not cleared here, so the count after scrolling includes the logos asked for
        // before it.
        listframes::scrollSteps(grid, "1,000 apps");
        QTest::qWait(200);
        std::printf("logos asked for after scrolling to the end: %d of 1,000 (tiles alive: %d)\n",
                    service.count("GET", QStringLiteral("/logos/*")), grid->tileCount());
    }
    return 0;
}
