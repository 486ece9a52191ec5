// Campaign page and review queue figures: a campaign of 5,000 enrollments and a review queue of
// 500 written messages, of which the tab reads and builds cards for the first few and counts the
// rest: from the reply to the first painted frame, the time until every card is made, the longest
// of 100 scroll steps, and a reload of the queue while the user has typed into some of its
// editors.
#include "AllocatorTuning.h"
#include "ListFrames.h"
#include "screens/network/CampaignScreen.h"
#include "screens/network/NetworkScreen.h"
#include "screens/network/ReviewTab.h"
#include "state/AppState.h"
#include "state/Loader.h"
#include "support/FakeService.h"
#include "ui/GrowingTextEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

using listframes::ms;
using listframes::ReplyFrame;
using listframes::replyToPaint;
using listframes::scrollSteps;

// Builds the campaign reply from the index alone, so each run gets the same rows. States follow i
// % 7: person 0 is queued, person 3 has replied, person 4 has failed, and person 7 is queued
// again.
Json bigCampaign(int people) {
    static const char* const states[] = {"queued", "scheduled", "review", "replied",
                                         "failed", "done",      "invited"};
    Json enrollments = Json::array();
    for (int i = 0; i < people; ++i) {
        Json e = {{"contact",
                   {{"id", "p" + std::to_string(i)},
                    {"name", "Person " + std::to_string(i) + " Surname"},
                    {"title", "Founder"},
                    {"company", "Company " + std::to_string(i % 97)},
                    {"seniority_label", i % 3 ? "VP" : ""}}},
                  {"state", states[i % 7]},
                  {"sent", i % 4}};
        // These remainders are positions in `states`: 3 is "replied" and 4 is "failed". Reordering
        // that array means changing them too, or replies and errors land on rows in other states.
        if (i % 7 == 3) e["reply"] = Json{{"summary", "Asked for a call next week"}};
        if (i % 7 == 4) e["last_error"] = "Daily cap reached";
        enrollments.push_back(e);
    }
    // The totals are fractions of `people`, not counts of the rows: 5000 people give 2500 reached,
    // 500 replied and 125 interested, while 714 rows carry the state "replied".
    return Json{{"name", "Reconnect with fintech founders"},
                {"goal", "Warm back up the founders I met in 2023."},
                {"status", "active"},
                {"mode", "copilot"},
                {"daily_limit", 25},
                {"people", people},
                {"reached", people / 2},
                {"replied", people / 10},
                {"interested", people / 40},
                {"steps", Json::array({Json{{"brief", "Congratulate them"}, {"delay_days", 0}},
                                       Json{{"brief", "Ask for 15 minutes"}, {"delay_days", 4}}})},
                {"enrollments", enrollments}};
}

// Two queues built with different `version` values share ids, states and kinds, and differ only in
// the end of each draft's text. A reload from one to the other therefore meets the same
// enrollments with new wording.
Json bigQueue(int items, const char* version) {
    static const char* const kinds[] = {"message", "invite", "meeting"};
    Json queue = Json::array();
    for (int i = 0; i < items; ++i)
        queue.push_back(
            Json{{"enrollment_id", "e" + std::to_string(i)},
                 {"contact", {{"name", "Person " + std::to_string(i)}, {"title", "CTO"}}},
                 {"campaign", "Founders"},
                 {"state", i % 5 == 0 ? "ready" : "review"},
                 {"mode", i % 3 == 0 ? "manual" : "copilot"},
                 {"draft",
                  {{"kind", kinds[i % 3]},
                   {"text", std::string("Hi, congratulations on the round! Would love to hear what you "
                                        "are building next. ") +
                                version},
                   {"note", "Mentions the Series A"}}}});
    return queue;
}

// Both callers put their route on a held reply and show the window first, so building the window
// stays out of the printed times. `ready` has to test the loaded data as well as visibility.
template <typename Ready> void shown(FakeService& service, QWidget* content, Ready ready, const char* what) {
    const ReplyFrame frame = replyToPaint(service, content, ready);
    std::printf("%s: reply sent to shown %.1f ms, to first painted frame %.1f ms\n", what, ms(frame.ready),
                ms(frame.firstPaint));
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    // Set before the application and the state are constructed, so that anything reading it while
    // they start up sees it.
    qputenv("MORVIK_TEST_MODE", "1");
    QApplication app(argc, argv);
    FakeService service;
    service.setStrict(false);
    if (!service.listen()) return 1;
    AppState state;
    state.api()->setBaseUrl(service.baseUrl());
    state.api()->setTokens(QStringLiteral("a"), QStringLiteral("r"));
    // These two replies are not held, unlike the timed ones, so the screens get them without a
    // release.
    service.route("GET", QStringLiteral("/api/network/overview"), FakeReply::json(Json{{"contacts", 5000}}));
    service.route("GET", QStringLiteral("/api/network/campaigns"), FakeReply::json(Json::array()));
    // The payloads are built once, outside the loop, which keeps their cost out of the figures and
    // gives both passes identical data.
    const Json campaign = bigCampaign(5000);
    const Json queue = bigQueue(500, "v1");
    const Json rewritten = bigQueue(500, "v2");

    // Both passes run in one process: the first also pays one-time costs such as loading fonts,
    // the second shows the screens without them.
    for (const char* which : {"first", "second"}) {
        // The string_view makes this compare characters; two plain char pointers would compare
        // addresses.
        const bool first = which == std::string_view("first");
        service.route("GET", QStringLiteral("/api/network/campaigns/*"), FakeReply::json(campaign).held());
        {
            // The page lives only in this block, so it is destroyed before the review screen is
            // built and measured.
            CampaignScreen page(state, QStringLiteral("k1"));
            page.resize(900, 800);
            page.show();
            if (!QTest::qWaitForWindowExposed(&page)) return 1;
            auto* area = page.findChild<QScrollArea*>(QStringLiteral("campaignContent"));
            shown(
                service, area->widget(), [&] { return page.campaign().has_value() && area->isVisible(); },
                first ? "campaign of 5000 people (first page)" : "campaign of 5000 people (second page)");
            scrollSteps(area, "a campaign of 5000 people");
        }

        // The reload below leaves this route on the "v2" queue, so each pass has to put "v1" back
        // before opening the screen.
        service.route("GET", QStringLiteral("/api/network/review"), FakeReply::json(queue).held());
        {
            NetworkScreen screen(state, NetworkScreen::review);
            screen.resize(900, 800);
            screen.show();
            if (!QTest::qWaitForWindowExposed(&screen)) return 1;
            while (!screen.reviewTab())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ReviewTab* tab = screen.reviewTab();
            auto* area = tab->findChild<QScrollArea*>(QStringLiteral("reviewList"));
            shown(
                service, area->widget(), [&] { return tab->queue().has_value() && area->isVisible(); },
                first ? "review queue of 500 (first screen)" : "review queue of 500 (second screen)");
            std::printf("the queue keeps %d items and counts %d more\n", int(tab->queue()->items.size()),
                        int(tab->queue()->more));
            // The rest of the cards come in later turns; scrolling and typing wait for them.
            QElapsedTimer all;
            all.start();
            // The tab builds the queue's first cards and counts the rest.
            const QString last = QStringLiteral("e%1").arg(ReviewTab::shownCards - 1);
            // Ids follow the queue's index, so with 20 shown cards this waits for "e19". The wait
            // has no time limit and needs `shownCards` to be no more than the 500 queued items.
            while (!tab->card(last))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::printf("all %d shown cards made %.1f ms after the first frame\n", ReviewTab::shownCards,
                        double(all.elapsed()));
            // Lets work posted by the last card, such as layout, run before the scroll steps are
            // timed.
            QCoreApplication::processEvents();
            scrollSteps(area, "a review queue of 500");

            int typed = 0;
            QString lastTyped;
            // Types into every fifth card: with 20 cards these are e0, e5, e10 and e15, so `typed`
            // ends at 4 and `lastTyped` at "e15".
            for (int i = 0; i < ReviewTab::shownCards; i += 5, ++typed) {
                lastTyped = QStringLiteral("e%1").arg(i);
                tab->editor(lastTyped)->setText(QStringLiteral("My own words %1").arg(i));
            }
            service.route("GET", QStringLiteral("/api/network/review"), FakeReply::json(rewritten).held());
            bool loaded = false;
            QElapsedTimer clock;
            // The tab's loader says when the new queue is in.
            auto* loader = tab->findChild<LoaderBase*>();
            // The signal can also come while the load is still pending, so only a change that
            // finds it finished counts.
            QObject::connect(loader, &LoaderBase::changed, tab, [&] {
                if (!loader->pending()) loaded = true;
            });
            tab->load();
            // Waits until the request has reached the service, so the clock starts at the release
            // of the reply and leaves out the sending of the request.
            while (service.heldCount() == 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            clock.start();
            service.release();
            while (!loaded)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const qint64 applied = clock.nsecsElapsed();
            // repaint() paints at once instead of queuing an update, so `painted` is `applied`
            // plus this one paint.
            area->viewport()->repaint();
            const qint64 painted = clock.nsecsElapsed();
            // Checks the last typed editor only. For "e15", mid(1) gives "15" and the text must
            // still be "My own words 15"; an editor that is gone after the reload counts as not
            // kept.
            const bool kept =
                tab->editor(lastTyped) && tab->editor(lastTyped)->toPlainText() ==
                                              QStringLiteral("My own words %1").arg(lastTyped.mid(1));
            std::printf(
                "reload of 500 with %d typed editors: reply sent to applied %.1f ms, to painted %.1f ms "
                "(typed text kept: %s)\n",
                typed, ms(applied), ms(painted), kept ? "yes" : "NO");
        }
    }
    return 0;
}
