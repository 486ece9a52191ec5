// Trips and campaigns figures: a trips reply of 40 trips holding 5,000 contacts with pictures, and
// a campaigns reply of 2,000 campaigns: from the reply to the first painted frame of each list, and
// the longest of 100 scroll steps.
#include "AllocatorTuning.h"
#include "ListFrames.h"
#include "screens/network/CampaignsTab.h"
#include "screens/network/NetworkScreen.h"
#include "screens/network/TripList.h"
#include "screens/network/TripsTab.h"
#include "state/AppState.h"
#include "support/FakeService.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTest>
#include <cstdio>

namespace {

// Contacts are shared out evenly, and the first `contacts % trips` trips take one extra, so the
// sum is exactly `contacts`: 5000 over 40 gives 125 each, while 5002 would give the first two
// trips 126. `base` goes into each picture address, so it must be the address of a service that is
// already listening.
Json manyTrips(const QString& base, int trips, int contacts) {
    static const char* const titles[] = {"CTO", "Head of Growth", "Founder", "VP Engineering", "Designer"};
    static const char* const levels[] = {"C-level", "VP", "", "Director", "Manager"};
    Json list = Json::array();
    // Runs on across trips instead of restarting in each, which keeps every contact id and picture
    // address distinct.
    int n = 0;
    for (int t = 0; t < trips; ++t) {
        Json people = Json::array();
        const int here = contacts / trips + (t < contacts % trips ? 1 : 0);
        for (int i = 0; i < here; ++i, ++n)
            people.push_back(Json{{"id", "c-" + std::to_string(n)},
                                  {"name", "Person " + std::to_string(n) + " Surname"},
                                  {"title", titles[n % 5]},
                                  {"company", "Company " + std::to_string(n % 97)},
                                  {"city", "City " + std::to_string(t)},
                                  {"country", "Portugal"},
                                  {"seniority_label", levels[n % 5]},
                                  {"picture_url", base.toStdString() + "/pic/" + std::to_string(n) + ".png"},
                                  {"facts", {{"they_wrote_last", n % 7 == 0}}}});
        list.push_back(Json{{"destination", "City " + std::to_string(t)},
                            {"from_on", std::to_string(t % 28 + 1) + " May"},
                            {"total", here},
                            {"contacts", people}});
    }
    return Json{{"note", "From your calendar under Travel."}, {"trips", list}};
}

// Status and mode both follow `i % 3`, so they come in fixed pairs: an active campaign is on
// copilot, a draft on auto, a paused one on manual.
Json manyCampaigns(int n) {
    static const char* const statuses[] = {"active", "draft", "paused"};
    static const char* const modes[] = {"copilot", "auto", "manual"};
    Json list = Json::array();
    for (int i = 0; i < n; ++i) {
        Json campaign = {{"id", "k-" + std::to_string(i)},
                         {"name", "Campaign number " + std::to_string(i) + " for fintech founders"},
                         {"status", statuses[i % 3]},
                         {"mode", modes[i % 3]},
                         {"people", 10 + i % 90},
                         {"reached", i % 40},
                         {"replied", i % 9}};
        // Odd campaigns lack the key altogether, so the list has to handle rows with and without a
        // rate. Campaign 4 gets 10.0, and the highest value is 20.0, at remainder 8.
        if (i % 2 == 0) campaign["reply_rate"] = (i % 9) * 2.5;
        list.push_back(campaign);
    }
    return list;
}

QByteArray smallPng() {
    QImage image(64, 64, QImage::Format_RGB32);
    // A new QImage of a given size holds uninitialised pixels, so the fill has to come before the
    // save.
    image.fill(QColor(40, 140, 120));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Runs the event loop in turns of up to 5 ms until `find` returns something other than null, so
// `find` must return null while the tab does not exist yet. `Tab` cannot be deduced from the
// arguments, so callers name it.
template <typename Tab, typename Find> Tab* waitForTab(NetworkScreen& screen, Find find) {
    while (!find(screen))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return find(screen);
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    qputenv("MORVIK_TEST_MODE", "1");
    QApplication app(argc, argv);
    // Declared before `state`, so it is destroyed after it and outlives everything that sends
    // requests to it.
    FakeService service;
    service.setStrict(false);
    if (!service.listen()) return 1;
    AppState state;
    state.api()->setBaseUrl(service.baseUrl());
    state.api()->setTokens(QStringLiteral("a"), QStringLiteral("r"));
    service.route("GET", QStringLiteral("/api/network/overview"), FakeReply::json(Json{{"contacts", 5000}}));
    service.route("GET", QStringLiteral("/pic/*"), FakeReply::text(smallPng(), 200, "image/png"));
    // Both replies are built once, outside the timed parts, and serve both passes.
    const Json trips = manyTrips(service.baseUrl(), 40, 5000);
    const Json campaigns = manyCampaigns(2000);

    // The second pass repeats the work in the same process with the same state, so costs paid only
    // once show up as the difference between the two.
    for (const char* which : {"first", "second"}) {
        const bool first = which == std::string_view("first");
        // Each reply is held so the clock starts when it is sent.
        service.route("GET", QStringLiteral("/api/network/trips"), FakeReply::json(trips).held());
        // Forgets the requests of the pass before, so the picture count below belongs to this
        // screen.
        service.clearLog();
        {
            // The enclosing block destroys this screen before the campaigns part starts, so the
            // two are never alive together.
            NetworkScreen screen(state, NetworkScreen::trips);
            screen.resize(900, 800);
            screen.show();
            if (!QTest::qWaitForWindowExposed(&screen)) return 1;
            TripsTab* tab = waitForTab<TripsTab>(screen, [](NetworkScreen& s) { return s.tripsTab(); });
            TripListView* list = tab->list();
            // The list is complete at 5040 rows: 5000 contacts plus one row for each of the 40
            // trips. Change this number together with the arguments of `manyTrips`.
            listframes::replyToFrame(
                service, list, [&] { return list->model()->rowCount() == 5040; },
                first ? "40 trips, 5000 contacts (first screen)" : "40 trips, 5000 contacts (second screen)");
            // Keeps the event loop running so that picture requests can go out. The count is taken
            // before scrolling, which would bring further rows into view.
            QTest::qWait(300);
            std::printf("pictures asked for after the first frame: %d\n",
                        service.count("GET", QStringLiteral("/pic/*")));
            listframes::scrollSteps(list, "40 trips, 5000 contacts");
        }

        // Set before the screen is made, so the request sent on opening already meets the held
        // reply.
        service.route("GET", QStringLiteral("/api/network/campaigns"), FakeReply::json(campaigns).held());
        {
            NetworkScreen screen(state, NetworkScreen::campaigns);
            screen.resize(900, 800);
            screen.show();
            if (!QTest::qWaitForWindowExposed(&screen)) return 1;
            CampaignsTab* tab =
                waitForTab<CampaignsTab>(screen, [](NetworkScreen& s) { return s.campaignsTab(); });
            RowListView* list = tab->list();
            // Here a row stands for one campaign with no extra rows, so the count must equal the
            // argument of `manyCampaigns`.
            listframes::replyToFrame(
                service, list, [&] { return list->model()->rowCount() == 2000; },
                first ? "2000 campaigns (first screen)" : "2000 campaigns (second screen)");
            listframes::scrollSteps(list, "2000 campaigns");
        }
    }
    return 0;
}
