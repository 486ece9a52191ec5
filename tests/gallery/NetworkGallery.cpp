/*
 * Builds the network screen, its tabs, the person sheet and its dialogs against a fake HTTP
 * service, and registers each state as a scene. The upper functions make JSON answers; a scene
 * puts them in a Setup, and screen() turns that into routes, builds the page and drives it to the
 * wanted state. Routes live in a service shared by the scenes, so screen() registers its main
 * endpoints again for each one before the page exists. Failures come from status codes, and
 * loading states from replies that are held back. The campaign editor has its own path, editor(),
 * which fills the real form fields.
 */
#include "Gallery.h"

#include "screens/network/CampaignEditor.h"
#include "screens/network/CampaignsTab.h"
#include "screens/network/NetworkPrefsDialog.h"
#include "screens/network/NetworkScreen.h"
#include "screens/network/PeopleTab.h"
#include "screens/network/PersonSheet.h"
#include "screens/network/TodayTab.h"
#include "screens/network/TripsTab.h"
#include "state/AppState.h"
#include "support/FakeService.h"
#include "ui/ConfirmDialog.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QSize screenSize(820, 760);

// The summary of a well-filled, linked account, used by scenes that are about something other than
// the overview itself.
const char* const overview =
    R"({"contacts": 812, "review_waiting": 3, "waiting_for_reply": 5, "to_enrich": 40,
  "by_seniority": {"c_level": 12, "vp": 31, "director": 58, "manager": 140, "founder": 9},
  "linkedin": {"configured": true, "linked": true}})";

// Only numbers 1 to 4 have an image behind them, as routeCommon() serves just those.
QString picture(int n) {
    return gallery::service().baseUrl() + QStringLiteral("/pic/%1.png").arg(n);
}

// Draws a simple head and shoulders in a lighter shade of the background. The lower ellipse starts
// at y 58 and is 60 high, so it would end at 118; the 96 pixel image cuts it off and leaves only
// the shoulders.
QByteArray portrait(const QColor& color) {
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color.lighter(150));
    p.drawEllipse(QRect(30, 16, 36, 36));
    p.drawEllipse(QRect(14, 58, 68, 60));
    // Painting is ended before the image is encoded, so that the painter no longer holds it when
    // save() reads it.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Three picks that differ in what they lack: the first is complete, the second has no picture, and
// the third has no opener, title or city but a very long name. The two picture addresses go in
// through one arg() call, which fills both places in a single pass, so a percent sign in the first
// address could not be taken for the second marker.
Json picks() {
    return Json::parse(QStringLiteral(R"({"picks": [
      {"id": "c1", "why": "Raised a ₹40 crore Series A last week and is hiring a CTO — you worked together at Flipkart.",
       "opener": "Congratulations on the round, Asha! Would love to hear what you are building next — coffee in Koramangala this week?",
       "contact": {"name": "Asha Raghunathan", "title": "Founder & CEO", "company": "Lumen Health", "city": "Bengaluru",
                   "country": "India", "seniority_label": "C-level", "picture_url": "%1", "facts": {"they_wrote_last": true}}},
      {"id": "c2", "why": "Moved to Singapore 🇸🇬 in March; you are there on the 14th.", "opener": "Hi Ravi — in Singapore next week, free for lunch?",
       "contact": {"name": "Ravi", "title": "VP Engineering", "company": "Grab", "city": "Singapore", "seniority_label": "VP"}},
      {"id": "c3", "why": "Asked you about angel investing two months ago and you never replied.",
       "contact": {"name": "Meera Krishnamoorthy-Venkataraman 🌿", "company": "Independent", "seniority_label": "Director", "picture_url": "%2"}}
    ]})")
                           .arg(picture(1), picture(2))
                           .toStdString());
}

// Makes n contacts by cycling through seven people, some with empty titles, companies, cities or
// levels. The total stays 250 whatever n is, so a list of 100 reads as one part of a longer
// result. The filters are fixed too and do not depend on what was asked.
Json contacts(int n) {
    static const char* const names[] = {
        "Asha Raghunathan", "Ravi", "Meera Krishnamoorthy-Venkataraman 🌿", "Karan Mehta", "Li Wei",
        "Sofia Alvarez",    "Tom"};
    static const char* const titles[] = {"Founder & CEO", "VP Engineering", "",        "Head of Growth",
                                         "CTO",           "Partner",        "Designer"};
    static const char* const companies[] = {"Lumen Health",
                                            "Grab",
                                            "Independent",
                                            "Razorpay",
                                            "Sea Group",
                                            "Sequoia Capital India & Southeast Asia",
                                            ""};
    static const char* const cities[] = {"Bengaluru", "Singapore", "", "Mumbai", "Singapore", "Madrid", ""};
    static const char* const levels[] = {"C-level", "VP", "Director", "", "C-level", "", "Manager"};
    Json list = Json::array();
    for (int i = 0; i < n; ++i) {
        // Names repeat every 7 contacts, the last-writer flag every 3 and pictures every 4, so a
        // repeated person rarely looks the same: contacts 0 and 7 are both Asha, but only contact
        // 0 has a picture and wrote last.
        Json contact = {{"id", "p" + std::to_string(i)},
                        {"name", names[i % 7]},
                        {"title", titles[i % 7]},
                        {"company", companies[i % 7]},
                        {"city", cities[i % 7]},
                        {"seniority_label", levels[i % 7]},
                        {"facts", {{"they_wrote_last", i % 3 == 0}}}};
        // Keeps the country in step with the cities column: 1 and 4 are Singapore, 5 is Spain, the
        // rest India. The seventh person gets no country key at all, which differs from the empty
        // strings used elsewhere.
        if (i % 7 != 6)
            contact["country"] = i % 7 == 5 ? "Spain" : i % 7 == 1 || i % 7 == 4 ? "Singapore" : "India";
        // Only even contacts have a picture, so i % 4 is 0 or 2 here and the address is number 1
        // or 3: contact 2 gets picture 3, contact 4 gets picture 1.
        if (i % 2 == 0) contact["picture_url"] = picture(i % 4 + 1).toStdString();
        list.push_back(contact);
    }
    return Json{
        {"contacts", list},
        {"total", 250},
        {"filters", {{"industry", "fintech"}, {"seniority", {"founder", "c_level"}}, {"city", "Singapore"}}}};
}

void routeCommon() {
    static const QColor colors[] = {QColor(120, 90, 200), QColor(40, 140, 120), QColor(200, 120, 60),
                                    QColor(60, 110, 190)};
    // The i + 1 matches the numbering picture() uses, which starts at 1.
    for (int i = 0; i < 4; ++i)
        gallery::service().route("GET", QStringLiteral("/pic/%1.png").arg(i + 1),
                                 FakeReply::text(portrait(colors[i]), 200, "image/png"));
}

// A full record with a nine-message thread. Even lines go out and odd ones come in, which gives
// five out and four in, the same as the message counts in the facts; adding a line means changing
// the loop bound and those counts as well.
Json person(bool optedOut) {
    Json thread = Json::array();
    const char* const lines[] = {
        "Hi Asha — loved your talk at the Bengaluru health-tech meetup. Would you be open to a coffee?",
        "Thanks! Happy to. Next week works 🙂",
        "Wonderful. Tuesday 10am at Third Wave, Koramangala?",
        "Tuesday is tricky, we close the round that day. Thursday?",
        "Thursday it is.",
        "Congratulations on closing the Series A! 🎉",
        "Thank you!! Now the real work begins. Are you still looking at diagnostics?",
        "Yes — and we are hiring. Would love your take on a CTO profile.",
        "Send it over, I know two people who might fit."};
    for (int i = 0; i < 9; ++i)
        thread.push_back(Json{{"direction", i % 2 ? "in" : "out"}, {"text", lines[i]}});
    return Json{
        {"name", "Asha Raghunathan"},
        {"title", "Founder & CEO"},
        {"company", "Lumen Health"},
        {"city", "Bengaluru"},
        {"summary", "Built Lumen Health from a two-person diagnostics lab into a network of 40 clinics. "
                    "Previously led product at Flipkart Health+. Angel investor in six health-tech "
                    "start-ups; mentors first-time founders at NSRCEL."},
        {"facts",
         {{"messages_in", 4}, {"messages_out", 5}, {"days_since_contact", 9}, {"they_wrote_last", true}}},
        {"profile_url", "https://www.linkedin.com/in/asha"},
        {"opted_out", optedOut},
        {"thread", thread}};
}

// Three trips with different gaps: Singapore has a date and five people, Lisbon has two people but
// no date, and Reykjavík has a date, a total of 0 and no contacts key.
Json trips() {
    Json list = Json::array();
    // Seven is the least that works here, since entries 5 and 6 are read below for Lisbon.
    const Json people = contacts(7)["contacts"];
    Json first = {
        {"destination", "Singapore"}, {"from_on", "14 March"}, {"total", 5}, {"contacts", Json::array()}};
    for (int i = 0; i < 5; ++i)
        first["contacts"].push_back(people[i]);
    list.push_back(first);
    list.push_back(
        Json{{"destination", "Lisbon"}, {"total", 2}, {"contacts", Json::array({people[5], people[6]})}});
    list.push_back(Json{{"destination", "Reykjavík 🇮🇸"}, {"from_on", "2 June"}, {"total", 0}});
    return Json{{"note", "From your calendar under Travel."}, {"trips", list}};
}

// Makes n campaigns by cycling through four names, statuses and modes, while the counts grow with
// i. The reply rate is a percentage rounded to one decimal: campaign 0 has 3 replies from 8
// reached, so 1000 * 3 / 8 = 375, and a tenth of that is 37.5.
Json campaigns(int n) {
    static const char* const names[] = {"Reconnect with fintech founders", "VPs of Engineering — Bengaluru 🚀",
                                        "Angel investors I met at demo days", "Hiring: CTO for Lumen"};
    static const char* const statuses[] = {"active", "draft", "paused", "active"};
    static const char* const modes[] = {"copilot", "auto", "manual", "copilot"};
    Json list = Json::array();
    for (int i = 0; i < n; ++i) {
        Json campaign = {{"id", "c" + std::to_string(i)},
                         {"name", names[i % 4]},
                         {"status", statuses[i % 4]},
                         {"mode", modes[i % 4]},
                         {"people", 12 + i * 7},
                         {"reached", 8 + i},
                         {"replied", i % 4 == 2 ? 0 : 3 + i % 4}};
        // The rate agrees with the counts beside it.
        if (i % 4 == 0) campaign["reply_rate"] = std::round(1000.0 * (3 + i % 4) / (8 + i)) / 10;
        // Campaigns 2, 6, 10 and so on have no replies and an explicit rate of 0, while odd ones
        // carry no rate key, so the list has to show a rate, a zero and a missing value.
        if (i % 4 == 2) campaign["reply_rate"] = 0;
        list.push_back(campaign);
    }
    return list;
}

// What the fake service answers and what is done to the page afterwards. The defaults describe a
// screen whose requests succeed with nothing in them, so a scene sets only the fields it is about.
struct Setup {
    Json overview = Json::object();
    // Held means the request gets no answer, which keeps the page in its loading state. screen()
    // then returns early and ignores the steps that follow the overview.
    bool heldOverview = false;
    Json today = Json{{"picks", Json::array()}};
    int todayStatus = 200;
    Json people = Json{{"contacts", Json::array()}, {"total", 0}};
    int peopleStatus = 200;
    int tab = 0;
    // Typed into the search field only if it is not empty and the people tab exists; on another
    // tab it has no effect.
    QString question;
    // Picks first, then a failed pick again: the failure over the old picks.
    bool todayFailsAfter = false;
    // The Today list scrolled to its end.
    bool todayToEnd = false;
    Json trips = Json{{"trips", Json::array()}};
    bool heldTrips = false;
    Json campaigns = Json::array();
    bool heldCampaigns = false;
    // The person sheet over the screen: the record, held or failed.
    std::optional<Json> person;
    // Used only when `person` has a value, since without one neither the route nor the sheet is
    // set up.
    int personStatus = 200;
    bool heldPerson = false;
};

// Runs in a strict order: routes, state, page, first answers, then user actions. The page may ask
// for data as soon as it is built, so a route added later could come too late. The returned frame
// owns the state and the page.
QWidget* screen(const Setup& setup, QSize size = screenSize) {
    routeCommon();
    FakeReply overviewReply = FakeReply::json(setup.overview);
    if (setup.heldOverview) overviewReply.held();
    gallery::service().route("GET", QStringLiteral("/api/network/overview"), overviewReply);
    gallery::service().route("GET", QStringLiteral("/api/network/today"),
                             FakeReply::json(setup.today, setup.todayStatus));
    gallery::service().route("GET", QStringLiteral("/api/network/contacts"),
                             FakeReply::json(setup.people, setup.peopleStatus));
    FakeReply tripsReply = FakeReply::json(setup.trips);
    if (setup.heldTrips) tripsReply.held();
    gallery::service().route("GET", QStringLiteral("/api/network/trips"), tripsReply);
    FakeReply campaignsReply = FakeReply::json(setup.campaigns);
    if (setup.heldCampaigns) campaignsReply.held();
    gallery::service().route("GET", QStringLiteral("/api/network/campaigns"), campaignsReply);
    // The wildcard answers for whichever contact is opened, so the id passed to showPerson() below
    // does not have to match the record.
    if (setup.person) {
        FakeReply personReply = FakeReply::json(*setup.person, setup.personStatus);
        if (setup.heldPerson) personReply.held();
        gallery::service().route("GET", QStringLiteral("/api/network/contacts/*"), personReply);
    }
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* state = new AppState(frame);
    // The address and the tokens are in place before the screen is built, so its very first
    // request already goes to the fake service.
    state->api()->setBaseUrl(gallery::service().baseUrl());
    state->api()->setTokens(QStringLiteral("gallery"), QStringLiteral("gallery-refresh"));
    auto* page = new NetworkScreen(*state, setup.tab, frame);
    layout->addWidget(page);
    // Set before show(), so the page is laid out and counts as visible without a window on the
    // screen.
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->resize(size);
    frame->show();
    // Leaves here because the wait below is for an overview, and a held one does not come.
    if (setup.heldOverview) {
        gallery::settleAnswers(*state->api());
        return frame;
    }
    // The tabs are looked up only after the overview has arrived, and each pointer is still
    // checked, because a scene may show another tab or none.
    gallery::settle([page] { return page->overview().has_value(); });
    if (PeopleTab* people = page->peopleTab(); people && !setup.question.isEmpty()) {
        // The first list is awaited before typing, so its answer cannot arrive in the middle of
        // the search.
        gallery::settle([people] { return people->reply().has_value(); });
        auto* field = people->findChild<QLineEdit*>(QStringLiteral("peopleSearch"));
        field->setText(setup.question);
        // A real key press, so the search starts through the field's own handling of Return and
        // not through a direct call.
        QTest::keyClick(field, Qt::Key_Return);
    }
    // The first picks must be in before the route is changed. If the failing answer were
    // registered earlier, there would be no old picks for the failure to appear over.
    if (TodayTab* today = page->todayTab(); today && setup.todayFailsAfter) {
        gallery::settle([today] { return today->picks().has_value(); });
        // Registers the same path again and relies on the newer reply being the one served from
        // now on.
        gallery::service().route(
            "GET", QStringLiteral("/api/network/today"),
            FakeReply::json(Json{{"detail", "The picker is busy, try again in a minute"}}, 503));
        today->load(true);
        // Waits for the failure itself: the old picks are still there, so their presence would not
        // show that the second request had ended.
        gallery::settle([today] { return today->status().failed(); });
    }
    // Opened once the overview has settled, so the sheet lies over a page that has its content.
    if (setup.person) showPerson(page, *state, QStringLiteral("p1"));
    // Pictures and answers land.
    gallery::settleAnswers(*state->api());
    // Comes after the answers have settled, because the scroll bar's maximum depends on the cards
    // being there; set earlier, the end would be that of a shorter list.
    if (TodayTab* today = page->todayTab(); today && setup.todayToEnd) {
        QScrollBar* bar = today->findChild<QScrollArea*>(QStringLiteral("todayScroll"))->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
    return frame;
}

// The editor over nothing, with `steps` steps filled in; with `error`, after a refused "Create".
QWidget* editor(int steps, bool error) {
    // Built over the gallery's shared state and without a parent, so the caller owns the dialog.
    auto* dialog = new CampaignEditor(gallery::state());
    dialog->findChild<QLineEdit*>(QStringLiteral("campaignName"))
        ->setText(QStringLiteral("Reconnect with fintech founders"));
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("campaignGoal"))
        ->setPlainText(
            QStringLiteral("Warm back up the founders I met in 2023 and learn who is raising this year."));
    dialog->findChild<QLineEdit*>(QStringLiteral("campaignWho"))
        ->setText(QStringLiteral("founders and VPs in fintech I talked to last year"));
    // Starts at 1 because the dialog is expected to open with one step already: editor(5, ...)
    // adds four, editor(1, ...) adds none.
    for (int i = 1; i < steps; ++i)
        dialog->addStep(QStringLiteral("3"));
    // One text for each possible step, the last one empty on purpose so that a blank field is
    // shown too. The loop below indexes this array by the number of fields, so it must hold at
    // least as many entries as the largest `steps` in use.
    const char* const briefs[] = {"Congratulate them on something recent and ask one question about it",
                                  "Share the article on UPI credit lines 📈", "Ask for 15 minutes",
                                  "Close the loop politely", ""};
    // Collected after the steps were added, otherwise the new fields would be missing from the
    // list.
    const auto fields = dialog->findChildren<QPlainTextEdit*>(QStringLiteral("stepBrief"));
    for (int i = 0; i < fields.size(); ++i)
        fields.at(i)->setPlainText(QString::fromUtf8(briefs[i]));
    if (error) {
        // The refusal is registered before the click, because the click is what sends the request.
        gallery::service().route(
            "POST", QStringLiteral("/api/network/campaigns"),
            FakeReply::json(Json{{"detail", "A campaign named “Reconnect with fintech founders” "
                                            "already exists. Pick another name."}},
                            422));
        dialog->findChild<QPushButton*>(QStringLiteral("campaignCreate"))->click();
        // Asks whether the label would be visible inside the dialog. The dialog itself has not
        // been shown yet, so a plain isVisible() would stay false and the wait could not succeed.
        gallery::settle([dialog] {
            return dialog->findChild<QLabel*>(QStringLiteral("campaignError"))->isVisibleTo(dialog);
        });
    }
    return dialog;
}

} // namespace

namespace gallery {

void registerNetwork() {
    // The smaller size is passed to screen() and to the gallery alike; scenes with little content
    // use a lower frame in this way.
    add(
        QStringLiteral("network/loading"),
        [] {
            Setup s;
            s.heldOverview = true;
            return screen(s, QSize(820, 420));
        },
        QSize(820, 420));
    add(
        QStringLiteral("network/empty-link"),
        [] {
            Setup s;
            // No contacts, and an account that is configured but has no linked flag.
            s.overview = Json::parse(R"({"contacts": 0, "linkedin": {"configured": true}})");
            return screen(s);
        },
        screenSize);
    add(
        QStringLiteral("network/empty-import-only"),
        [] {
            Setup s;
            // Setup has no status for the overview, so this goes out as an ordinary answer that
            // merely lacks the contacts and linkedin keys. The page still gets an overview, and
            // the wait in screen() ends.
            s.overview = Json::parse(R"({"detail": "down"})");
            return screen(s, QSize(520, 760));
        },
        QSize(520, 760));
    add(
        QStringLiteral("network/today"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            s.today = picks();
            return screen(s);
        },
        screenSize);
    add(
        QStringLiteral("network/today-more"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            // Copies the three picks round and round into 96 cards: card 4 is a copy of the second
            // pick.
            const Json some = picks().at("picks");
            Json many = Json::array();
            for (int i = 0; i < 96; ++i) {
                Json pick = some.at(size_t(i) % some.size());
                // Copies would otherwise share their ids; the new ones run from c0 to c95.
                pick["id"] = "c" + std::to_string(i);
                many.push_back(pick);
            }
            s.today = Json{{"picks", many}};
            s.todayToEnd = true;
            return screen(s);
        },
        screenSize);
    add(
        QStringLiteral("network/today-narrow"),
        [] {
            Setup s;
            // Three contacts and no linked flag, in a frame little more than half the usual width.
            s.overview = Json::parse(R"({"contacts": 3, "linkedin": {"configured": true}})");
            s.today = picks();
            return screen(s, QSize(440, 760));
        },
        QSize(440, 760));
    add(
        QStringLiteral("network/today-long"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            s.today = picks();
            // A reason and an opener far longer than a card shows: two lines and four, elided.
            std::string opener;
            std::string why;
            for (int i = 0; i < 40; ++i) {
                opener +=
                    "Congratulations on the round, Asha! Would love to hear what you are building next, "
                    "and whether the diagnostics team is hiring. ";
                why += "Raised a Series A last week and is hiring a CTO; you worked together at Flipkart. ";
            }
            // Only the first pick is overwritten, so the long card stands above two of ordinary
            // length.
            s.today["picks"][0]["opener"] = opener;
            s.today["picks"][0]["why"] = why;
            return screen(s);
        },
        screenSize);
    add(
        QStringLiteral("network/today-error"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            s.today = picks();
            // The picks are still needed here, since screen() loads them successfully before it
            // makes the second request fail.
            s.todayFailsAfter = true;
            return screen(s);
        },
        screenSize);
    add(
        QStringLiteral("network/today-empty"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            // `today` keeps its default, an answer with an empty list, so this is "no picks" for
            // an account that does have contacts.
            return screen(s, QSize(820, 480));
        },
        QSize(820, 480));
    add(
        QStringLiteral("network/people"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            // The same answer serves the first list and the typed question, because the fake route
            // does not work out the filters; they come ready-made from contacts().
            s.people = contacts(100);
            s.tab = 1;
            s.question = QStringLiteral("founders in fintech I know in Singapore");
            return screen(s);
        },
        screenSize);
    add(
        QStringLiteral("network/people-error"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            s.people = Json{{"detail", "Search is not available right now"}};
            // No question is set, so screen() skips its wait for a people reply, which a failed
            // request may not deliver.
            s.peopleStatus = 503;
            s.tab = 1;
            return screen(s, QSize(820, 480));
        },
        QSize(820, 480));
    add(
        QStringLiteral("network/people-none"),
        [] {
            Setup s;
            s.overview = Json::parse(R"({"contacts": 2})");
            // The overview counts two contacts while the people answer stays at its empty default,
            // so it is the list that has nothing to show.
            s.tab = 1;
            return screen(s, QSize(820, 420));
        },
        QSize(820, 420));
    // Shared by the person sheet scenes, with the trips tab filled in behind the sheet. Scenes
    // capture it by value: their builders may run after registerNetwork() has returned, when a
    // reference to this local would be dangling.
    const auto sheet = [](Json record, int status, bool held, QSize size = screenSize) {
        Setup s;
        s.overview = Json::parse(overview);
        s.tab = NetworkScreen::trips;
        s.trips = trips();
        s.person = std::move(record);
        s.personStatus = status;
        s.heldPerson = held;
        return screen(s, size);
    };
    add(
        QStringLiteral("network/person-sheet"), [sheet] { return sheet(person(false), 200, false); },
        screenSize);
    add(
        QStringLiteral("network/person-sheet-opted-out-narrow"),
        [sheet] { return sheet(person(true), 200, false, QSize(440, 760)); }, QSize(440, 760));
    // The reply is held, so the empty record is never delivered; it only has to be present for
    // screen() to add the route and open the sheet.
    add(
        QStringLiteral("network/person-sheet-loading"), [sheet] { return sheet(Json::object(), 200, true); },
        screenSize);
    add(
        QStringLiteral("network/person-sheet-failed"),
        [sheet] {
            // With a 404 the record carries just the message, not a person.
            return sheet(Json{{"detail", "This contact was removed from your network."}}, 404, false);
        },
        screenSize);
    add(
        QStringLiteral("network/trips"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            s.tab = NetworkScreen::trips;
            s.trips = trips();
            return screen(s);
        },
        screenSize);
    add(
        QStringLiteral("network/trips-note-only"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            s.tab = NetworkScreen::trips;
            // Has a note but no trips key at all, which is not the same as the default, an empty
            // list without a note.
            s.trips = Json{{"note", "No trips under Travel yet. Type a city above to find people there."}};
            return screen(s, QSize(820, 420));
        },
        QSize(820, 420));
    add(
        QStringLiteral("network/trips-busy"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            s.tab = NetworkScreen::trips;
            // Only the trips answer is held. The overview still arrives, so screen() gets past its
            // wait and the tab itself is what stays busy.
            s.heldTrips = true;
            return screen(s, QSize(820, 420));
        },
        QSize(820, 420));
    add(
        QStringLiteral("network/campaigns"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            s.tab = NetworkScreen::campaigns;
            // Fourteen go through the four kinds three and a half times, enough to show them with
            // growing counts.
            s.campaigns = campaigns(14);
            return screen(s);
        },
        screenSize);
    add(
        QStringLiteral("network/campaigns-narrow"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            s.tab = NetworkScreen::campaigns;
            // Five show each of the four kinds once and then the first again with larger numbers.
            s.campaigns = campaigns(5);
            return screen(s, QSize(440, 760));
        },
        QSize(440, 760));
    add(
        QStringLiteral("network/campaigns-empty"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            s.tab = NetworkScreen::campaigns;
            // The campaigns default is an empty array, answered normally; the next scene holds the
            // same answer back instead.
            return screen(s, QSize(820, 480));
        },
        QSize(820, 480));
    add(
        QStringLiteral("network/campaigns-loading"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            s.tab = NetworkScreen::campaigns;
            s.heldCampaigns = true;
            return screen(s, QSize(820, 420));
        },
        QSize(820, 420));
    add(
        QStringLiteral("network/campaign-editor"), [] { return editor(1, false); }, QSize(584, 640));
    // Taller than the one-step scene, to give the added steps more room.
    add(
        QStringLiteral("network/campaign-editor-five-steps"), [] { return editor(5, false); },
        QSize(584, 760));
    // The dialog's own height with every step: the form runs past the fold, the error stays in view.
    add(
        QStringLiteral("network/campaign-editor-error"), [] { return editor(5, true); }, QSize(584, 640));
    // The last two scenes are given without a size, and their dialogs are built without a parent
    // or any route.
    add(QStringLiteral("network/prefs-dialog"), [] { return new NetworkPrefsDialog; });
    add(QStringLiteral("network/link-dialog"), [] {
        return new ConfirmDialog(
            nullptr, QStringLiteral("Link LinkedIn"),
            QStringLiteral("Sign in to LinkedIn in the page that opened. Come back here when it "
                           "says your account is connected."),
            QStringLiteral("I have signed in"), false);
    });
}

} // namespace gallery
