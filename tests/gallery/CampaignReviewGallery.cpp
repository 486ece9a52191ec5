/*
 * Registers gallery pictures of a single campaign's page and of the network screen's review tab,
 * in loading, failed, empty, full and narrow forms. `campaign` and `queue` make the JSON; `page`
 * and `review` route it through the fake service, build the screen on a fresh AppState and wait
 * for it to load. Routes have to be set before the screen is made, and anything that clicks or
 * scrolls has to come after the load. A held reply keeps a screen in its loading state, so those
 * builds skip the waits that need data.
 */
#include "Gallery.h"

#include "screens/network/CampaignScreen.h"
#include "screens/network/NetworkScreen.h"
#include "screens/network/ReviewTab.h"
#include "state/AppState.h"
#include "support/FakeService.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// `page` builds every campaign screen at this size, even when its entry is registered with another
// one; `review` takes its size as a parameter.
const QSize pageSize(820, 760);

// `review_waiting` agrees with the four entries of `queue`. The seniority counts add up to 439 of
// the 812 contacts, so the rest have no listed level.
const char* const overview = R"({"contacts": 812, "review_waiting": 4, "waiting_for_reply": 5,
  "by_seniority": {"c_level": 38, "vp": 71, "director": 126, "manager": 204},
  "linkedin": {"configured": true, "linked": true}})";
// The same network with nothing written to review and no reply waiting: what an empty queue shows.
const char* const quietOverview = R"({"contacts": 812, "review_waiting": 0, "waiting_for_reply": 0,
  "by_seniority": {"c_level": 38, "vp": 71, "director": 126, "manager": 204},
  "linkedin": {"configured": true, "linked": true}})";

// Makes n rows by cycling through three tables with the same index, so a name keeps its state and
// level each time it comes round. For i = 9 the index is 2: the third name, "failed", "Director",
// and 9 % 3 = 0 sent. The tables must keep seven entries each, or the % 7 has to change with them.
Json enrollments(int n) {
    static const char* const names[] = {
        "Asha Raghunathan", "Ravi", "Meera Krishnamoorthy-Venkataraman 🌿", "Karan Mehta", "Li Wei",
        "Sofia Alvarez",    "Tom"};
    static const char* const states[] = {"replied",   "scheduled",  "failed", "review",
                                         "opted_out", "warming_up", "queued"};
    static const char* const levels[] = {"C-level", "VP", "Director", "", "C-level", "", "Manager"};
    Json list = Json::array();
    for (int i = 0; i < n; ++i) {
        Json e = {
            {"contact", {{"name", names[i % 7]}, {"seniority_label", levels[i % 7]}, {"title", "Founder"}}},
            {"state", states[i % 7]},
            {"sent", i % 3}};
        // The extras follow the states table: index 0 is "replied" and gets a reply, 2 is "failed"
        // and 4 is "opted_out", and these two get an error text. Reordering that table means
        // changing these numbers too.
        if (i % 7 == 0)
            e["reply"] =
                Json{{"summary", "Asked for a call next Tuesday — wants to hear about the diagnostics "
                                 "network and the hiring plan 🙂"}};
        if (i % 7 == 2) e["last_error"] = "Daily cap reached";
        if (i % 7 == 4) e["last_error"] = "They asked not to be contacted again";
        list.push_back(e);
    }
    if (n > 0) list.push_back(Json{{"state", "queued"}}); // no contact: counted, not shown
    return list;
}

// A campaign with `contacts` people shown and, when there are any, one more without a contact;
// its "people" counts both, as the service does.
Json campaign(const char* status, int contacts) {
    const Json enrolled = enrollments(contacts);
    // Taken from the finished list so that the extra row is counted. With 60 contacts this is 61,
    // which gives 30 reached, 12 replied and 6 interested by whole-number division; with 0
    // contacts there is no extra row and all of them are 0.
    const int people = int(enrolled.size());
    return Json{
        {"name", "Reconnect with fintech founders 🚀"},
        {"goal", "Warm back up the founders I met in 2023, learn who is raising this year and offer "
                 "an intro to the two investors who asked me about diagnostics."},
        {"status", status},
        {"mode", "copilot"},
        {"daily_limit", 25},
        {"people", people},
        {"reached", people / 2},
        {"replied", people / 5},
        {"interested", people / 10},
        {"steps", Json::array({Json{{"brief", "Congratulate them on something recent and ask one "
                                              "question about it"},
                                    {"delay_days", 0}},
                               Json{{"brief", "Share the article on UPI credit lines 📈"}, {"delay_days", 3}},
                               Json{{"brief", "Ask for 15 minutes"}, {"delay_days", 7}}})},
        {"enrollments", enrolled}};
}

// A campaign page filled from `reply` (held: the ring; a status of 400 and up: the failure); with
// `previews`, after "Preview messages".
QWidget* page(const Json& reply, int status, bool held, std::optional<Json> previews = std::nullopt) {
    FakeService& service = gallery::service();
    FakeReply answer = FakeReply::json(reply, status);
    if (held) answer.held();
    // The wildcard stands for the campaign id, here the "c1" given to the screen below.
    service.route("GET", QStringLiteral("/api/network/campaigns/*"), answer);
    // Only a build that presses the preview button needs this route, and it must be there before
    // the click.
    if (previews)
        service.route("POST", QStringLiteral("/api/network/campaigns/*/preview"), FakeReply::json(*previews));
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* state = new AppState(frame);
    state->api()->setBaseUrl(service.baseUrl());
    state->api()->setTokens(QStringLiteral("gallery"), QStringLiteral("gallery-refresh"));
    auto* screen = new CampaignScreen(*state, QStringLiteral("c1"), frame);
    layout->addWidget(screen);
    // Set before show(), so that the frame is laid out without appearing on the screen.
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->resize(pageSize);
    frame->show();
    // A held answer never ends the loading, so the wait below could not be met; this branch
    // returns first.
    if (held) {
        gallery::settleAnswers(*state->api());
        return frame;
    }
    // Loading ends for a failure as well as for a filled page, so the 404 entry gets past this
    // wait too.
    gallery::settle([screen] { return !screen->status().loading(); });
    if (previews) {
        screen->findChild<QPushButton*>(QStringLiteral("previewMessages"))->click();
        // Both parts are needed: the previews must have arrived and the screen must have stopped
        // being busy, or the picture could catch it halfway.
        gallery::settle([screen] { return screen->previews().has_value() && !screen->busy(); });
    }
    gallery::settleAnswers(*state->api());
    return frame;
}

// Without a contact the key is left out altogether instead of being set to null.
Json reviewItem(const char* id, const char* kind, const char* state, const char* mode, const char* text,
                std::optional<Json> contact) {
    Json item = {{"enrollment_id", id},
                 {"campaign", "Reconnect with fintech founders"},
                 {"state", state},
                 {"mode", mode},
                 {"draft", {{"kind", kind}, {"text", text}}}};
    if (contact) item["contact"] = *contact;
    // `kind` is a plain char pointer, so == on it would compare addresses; the string_view
    // compares the text.
    if (std::string_view(kind) == "meeting")
        item["draft"]["note"] = "They asked for a call last week; your booking link is in the message.";
    return item;
}

// One entry for each look of a card: a message, an invite, a meeting that is "ready" while the
// others are in "review", and a message with empty text and no contact.
Json queue() {
    return Json::array(
        {reviewItem(
             "e1", "message", "review", "copilot",
             "Hi Asha — congratulations on the Series A! 🎉 Would love to hear what Lumen is building next. "
             "Coffee in Koramangala this week?",
             Json{{"name", "Asha Raghunathan"}, {"seniority_label", "C-level"}, {"title", "Founder & CEO"}}),
         reviewItem("e2", "invite", "review", "manual",
                    "Hi Ravi, we met at the fintech summit — let's connect.",
                    Json{{"name", "Ravi"}, {"seniority_label", "VP"}}),
         reviewItem("e3", "meeting", "ready", "manual",
                    "Great to hear from you, Meera! Here is my calendar: pick any slot that suits you.",
                    Json{{"name", "Meera Krishnamoorthy-Venkataraman 🌿"}, {"company", "Independent"}}),
         reviewItem("e4", "message", "review", "copilot", "", std::nullopt)});
}

// `count` entries of the queue over and over, each its own message.
Json longQueue(int count) {
    // The four entries are built once and copied in turn. For i = 5 the copy is the second entry
    // with the id "e5"; without new ids, every fourth item would carry the same one.
    const Json four = queue();
    Json items = Json::array();
    for (int i = 0; i < count; ++i) {
        Json item = four.at(size_t(i % 4));
        item["enrollment_id"] = "e" + std::to_string(i);
        items.push_back(item);
    }
    return items;
}

// With `toEnd`, scrolled to the end of the queue. An empty queue comes with an overview that agrees.
QWidget* review(const Json& items, bool held, QSize size = pageSize, bool toEnd = false) {
    FakeService& service = gallery::service();
    // The loading picture also passes an empty list, but there the queue is still unknown, so it
    // keeps the overview with messages waiting.
    const bool empty = items.empty() && !held;
    service.route("GET", QStringLiteral("/api/network/overview"),
                  FakeReply::json(Json::parse(empty ? quietOverview : overview)));
    service.route("GET", QStringLiteral("/api/network/campaigns"), FakeReply::json(Json::array()));
    FakeReply answer = FakeReply::json(items);
    if (held) answer.held();
    service.route("GET", QStringLiteral("/api/network/review"), answer);
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* state = new AppState(frame);
    state->api()->setBaseUrl(service.baseUrl());
    state->api()->setTokens(QStringLiteral("gallery"), QStringLiteral("gallery-refresh"));
    auto* screen = new NetworkScreen(*state, NetworkScreen::review, frame);
    layout->addWidget(screen);
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->resize(size);
    frame->show();
    // The tab has to exist before the next wait, which calls through its pointer.
    gallery::settle([screen] { return screen->reviewTab() != nullptr; });
    // Skipped when held, because the queue would never get a value.
    if (!held) gallery::settle([screen] { return screen->reviewTab()->queue().has_value(); });
    gallery::settleAnswers(*state->api());
    if (toEnd) {
        // Waits for exactly `shownCards` cards, not one for each item, so `toEnd` needs a queue
        // with at least that many.
        gallery::settle([screen] {
            return screen->findChildren<QWidget*>(QStringLiteral("reviewCard")).size() ==
                   ReviewTab::shownCards;
        });
        QScrollBar* bar = screen->findChild<QScrollArea*>(QStringLiteral("reviewList"))->verticalScrollBar();
        // Lets pending layout work run first, since the bar's maximum is right only once the cards
        // have their heights.
        QCoreApplication::processEvents();
        bar->setValue(bar->maximum());
    }
    return frame;
}

} // namespace

namespace gallery {

void registerCampaignReview() {
    // The body does not matter here, as the reply is held.
    add(
        QStringLiteral("network/campaign-loading"), [] { return page(Json::object(), 200, true); },
        QSize(820, 420));
    add(
        QStringLiteral("network/campaign-failed"),
        [] {
            return page(Json{{"detail", "This campaign was deleted on another device."}}, 404, false);
        },
        QSize(820, 420));
    // No contacts means no enrollments at all, and every count on the page is 0.
    add(
        QStringLiteral("network/campaign-draft-empty"), [] { return page(campaign("draft", 0), 200, false); },
        pageSize);
    add(
        QStringLiteral("network/campaign-active"), [] { return page(campaign("active", 60), 200, false); },
        pageSize);
    add(
        QStringLiteral("network/campaign-done"), [] { return page(campaign("done", 14), 200, false); },
        pageSize);
    add(
        QStringLiteral("network/campaign-previews"),
        [] {
            // The second preview has only a recipient, and the third has a text but no note.
            const Json previews = Json::parse(
                R"({"previews": [{"to": "Asha Raghunathan", "text": "Hi Asha — congratulations on the Series A! 🎉 Would love to hear what Lumen is building next. Coffee in Koramangala this week?", "note": "Mentions the round from last week."},
                  {"to": "Ravi"},
                  {"to": "Meera Krishnamoorthy-Venkataraman 🌿", "text": "Hi Meera, it has been a while!"}]})");
            return page(campaign("paused", 6), 200, false, previews);
        },
        QSize(820, 900));
    // The same campaign as in the previews entry, without the previews and at a narrow entry
    // width.
    add(
        QStringLiteral("network/campaign-narrow"), [] { return page(campaign("paused", 6), 200, false); },
        QSize(440, 760));
    add(
        QStringLiteral("network/review-loading"), [] { return review(Json::array(), true, QSize(820, 420)); },
        QSize(820, 420));
    add(
        QStringLiteral("network/review-empty"), [] { return review(Json::array(), false, QSize(820, 480)); },
        QSize(820, 480));
    add(
        QStringLiteral("network/review"), [] { return review(queue(), false, QSize(820, 1200)); },
        QSize(820, 1200));
    // 1234 items are far more than the four of `queue`, and the picture is taken at the lower end
    // of the list.
    add(
        QStringLiteral("network/review-more"), [] { return review(longQueue(1234), false, pageSize, true); },
        pageSize);
    add(
        QStringLiteral("network/review-narrow"), [] { return review(queue(), false, QSize(440, 900)); },
        QSize(440, 900));
}

} // namespace gallery
