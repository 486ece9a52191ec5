/*
 * Drives the network screen's person sheet, trips and campaigns as real widgets against a faked
 * HTTP service, then compares what is on show with what was requested. A test routes its replies
 * first, opens a window on one tab, clicks or types, and waits with the QTRY macros for the event
 * loop to bring the effect. Held replies freeze a request halfway, so the state before the answer
 * can be checked until release() lets it through. Service, app state and link opener are shared by
 * the helpers and set up afresh before a test. Checks that nothing happened first wait for
 * settled(), since they would otherwise pass too early.
 */
#include "screens/network/CampaignEditor.h"
#include "screens/network/CampaignsTab.h"
#include "screens/network/NetworkScreen.h"
#include "screens/network/PersonSheet.h"
#include "screens/network/TripList.h"
#include "screens/network/TripsTab.h"
#include "state/CallAnswers.h"
#include "support/FakeLinkOpener.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/BottomSheet.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"
#include "ui/PageFrame.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"
#include "ui/Switch.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

namespace {

const QString overviewPath = QStringLiteral("/api/network/overview");
// The star takes the place of one path segment, so a route answers for whichever id is asked.
// Tests that care about the id compare the request's rawPath instead.
const QString contactPath = QStringLiteral("/api/network/contacts/*");
const QString tripsPath = QStringLiteral("/api/network/trips");
const QString campaignsPath = QStringLiteral("/api/network/campaigns");
const QString peoplePath = QStringLiteral("/api/network/campaigns/*/people");
// The t9 in this path is the id that routeAsk() gives the new conversation; the two have to change
// together.
const QString streamPath = QStringLiteral("/api/threads/t9/runs/stream");

Json parse(const char* text) {
    return Json::parse(text);
}

// The screen pushed over the home page of a window like the root view's.
struct NetworkWindow : PageWindow {
    // A guarded pointer: it turns null when the screen is destroyed, which is how tests see that
    // the screen has closed. A plain pointer would dangle at that point.
    QPointer<NetworkScreen> screen;

    // Expected numbers further down rest on this size: the sheet's rectangle in
    // loadedSheetShowsTheRecord() and the 820 pixel limit in aLongWordInTheNoteWraps().
    NetworkWindow(AppState* state, int tab)
        : PageWindow({820, 760}) {
        screen = push(new NetworkScreen(*state, tab));
    }
    // Looks through the whole window, not just the screen. With no name given the first object of
    // type T is taken, and null comes back when there is none, so the result also serves to check
    // that something is gone.
    template <typename T> T* find(const QString& name = {}) const { return window.findChild<T*>(name); }
    PersonSheet* sheet() const { return find<PersonSheet>(); }
    // Waits for a notice and copies its text before the clock moves 60'000 on, because checkTime()
    // may take the notice down once its time is over.
    QString takeNotice() {
        QString text;
        // QTRY_VERIFY leaves the enclosing function with a plain return when it fails, which would
        // not compile in a function that returns a value. The lambda gives it a void function to
        // leave. The failure is recorded, but the code after the lambda still runs, here with an
        // empty text. The other helpers with a result use the same form.
        [&] { QTRY_VERIFY(!(text = host->shownText()).isEmpty()); }();
        now += 60'000;
        host->checkTime();
        return text;
    }
};

// Builds a thread with the oldest message first: odd numbers go out, even ones come in. For n = 22
// the last entry is m22 with direction "in".
Json messages(int n) {
    Json entries = Json::array();
    for (int i = 1; i <= n; ++i)
        entries.push_back(Json{{"direction", i % 2 ? "out" : "in"}, {"text", "m" + std::to_string(i)}});
    return entries;
}

// The texts come in the order of the object tree, which says nothing about where a bubble sits on
// screen; a test about placement has to compare coordinates as well. A bubble is expected to hold
// a label named bubbleText.
QStringList bubbleTexts(const PersonSheet* sheet) {
    QStringList out;
    for (auto* bubble : sheet->findChildren<QWidget*>(QStringLiteral("bubble")))
        out << bubble->findChild<QLabel*>(QStringLiteral("bubbleText"))->text();
    return out;
}

// Reads column 0 of the top-level rows as text. A role without data yields an empty string, so the
// list keeps one entry per row.
QStringList rowsOf(const QAbstractItemModel* model, int role = Qt::DisplayRole) {
    QStringList out;
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->index(i, 0).data(role).toString();
    return out;
}

} // namespace

// Holds the link opener across tests, while the service and the state come from StateTestBed.
// Request counts in the tests are absolute, such as a first load counting 1, so they depend on a
// new start for each data row.
class TstNetworkPersonCampaigns : public TestCase, public StateTestBed {
    Q_OBJECT

    FakeLinkOpener opener;

    // Sets quiet default replies for the overview, the trips and the campaigns, so a test has to
    // route just what it is about. A later route() for the same method and path takes over from
    // the default, which is why tests do it before the request they want answered.
    void initEach() override {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        QVERIFY(start({{PlatformNames::linkOpener, &opener}}));
        makeState();
        // The opener is a member of the test object and outlives a single test; without this,
        // addresses opened by an earlier data row would still be in the list.
        opener.opened.clear();
        service->route("GET", overviewPath, FakeReply::json(parse(R"({"contacts": 5})")));
        service->route("GET", tripsPath, FakeReply::json(parse(R"({"trips": []})")));
        service->route("GET", campaignsPath, FakeReply::json(Json::array()));
    }
    // The agent's side of a prompt handed over: a new conversation whose run is held.
    void routeAsk() {
        // Creating the conversation answers with t9, and the run for it is then posted to
        // streamPath. That run is held with no events, so it stays open while the test reads the
        // request. Tests call this before the click that hands over a prompt.
        service->route("POST", QStringLiteral("/api/threads"), FakeReply::json(parse(R"({"id": "t9"})")));
        service->route("POST", streamPath, FakeReply::sse({}).held());
        routeUnansweredLoads();
    }
    QString askedPrompt() {
        // Exactly one run has to have been posted. The prompt is taken from the request's "input"
        // field, that is, from what went over the wire and not from a widget. Needs routeAsk()
        // first.
        [&] { QTRY_COMPARE(service->count("POST", streamPath), 1); }();
        return json::toQString(
            service->requestsTo("POST", streamPath).first().json()["input"].get<std::string>());
    }
    // The sheet of a contact over a screen on the Trips tab.
    PersonSheet* openSheet(NetworkWindow& w, const QString& id) {
        // The tab is awaited before its screen is used. The signal then stands in for a click on a
        // contact row, so tests of the sheet need no trips with contacts; tripRowOpensTheSheet()
        // covers the real click.
        [&] { QTRY_VERIFY(w.screen->tripsTab()); }();
        Q_EMIT w.screen->personOpened(id);
        PersonSheet* sheet = w.sheet();
        // No waiting here: the sheet has to exist as soon as the signal returns, though its record
        // may still be loading. On failure the caller receives null and must check for it.
        [&] { QVERIFY(sheet); }();
        return sheet;
    }
    // Routes the record before opening, as the sheet asks for it by itself. If the record does not
    // arrive in time the failure is recorded and the sheet is still returned, without a person. A
    // test that wants to hold the GET uses openSheet() with its own route.
    PersonSheet* loadedSheet(NetworkWindow& w, const Json& record, const QString& id = QStringLiteral("p1")) {
        service->route("GET", contactPath, FakeReply::json(record));
        PersonSheet* sheet = openSheet(w, id);
        if (!sheet) return nullptr;
        [&] { QTRY_VERIFY(sheet->person().has_value()); }();
        return sheet;
    }
    // Goes through the real button and returns the dialog, or null after a recorded failure.
    // Callers keep the result in a QPointer because the editor is destroyed when it ends.
    CampaignEditor* openEditor(NetworkWindow& w) {
        [&] { QTRY_VERIFY(w.screen->campaignsTab()); }();
        QTest::mouseClick(w.screen->campaignsTab()->findChild<QPushButton*>(QStringLiteral("newCampaign")),
                          Qt::LeftButton);
        CampaignEditor* editor = nullptr;
        // The macro evaluates its expression again at each poll, so the assignment inside it
        // repeats the search until the editor turns up.
        [&] { QTRY_VERIFY((editor = w.screen->findChild<CampaignEditor*>())); }();
        return editor;
    }

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    // Qt Test calls this after each test function and data row, also when a check has failed and
    // left the test early, so the bed is stopped in those cases too.
    void cleanup() { stop(); }

    // The line adds messages in both directions and then tells how long ago the last contact was.
    // A total of zero wins over the days, and a value that is absent or of the wrong type counts
    // as not given.
    void factsLine_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("line");
        // 2 in and 5 out give 7, and 0 days reads as "today" instead of a number.
        QTest::newRow("both ways, today")
            << R"({"facts": {"messages_in": 2, "messages_out": 5, "days_since_contact": 0}})"
            << "7 messages · last today";
        // The 3 days are ignored here: with 0 + 0 messages there is no last one to date.
        QTest::newRow("none")
            << R"({"facts": {"messages_in": 0, "messages_out": 0, "days_since_contact": 3}})"
            << "No messages yet";
        QTest::newRow("no facts at all") << R"({})"
                                         << "No messages yet";
        QTest::newRow("in only, days ago") << R"({"facts": {"messages_in": 4, "days_since_contact": 9}})"
                                           << "4 messages · last 9 days ago";
        // Absent days must not be taken for 0, which would claim "today"; they show as a question
        // mark.
        QTest::newRow("no days") << R"({"facts": {"messages_in": 3}})"
                                 << "3 messages · last ?";
        QTest::newRow("one message, one day") << R"({"facts": {"messages_out": 1, "days_since_contact": 1}})"
                                              << "1 message · last 1 day ago";
        QTest::newRow("one message, today") << R"({"facts": {"messages_in": 1, "days_since_contact": 0}})"
                                            << "1 message · last today";
        // 7 + 5 = 12, and the closing part appears because the flag is a real true.
        QTest::newRow("they wrote last")
            << R"({"facts": {"messages_in": 7, "messages_out": 5, "days_since_contact": 5, "they_wrote_last": true}})"
            << "12 messages · last 5 days ago · they wrote last";
        // The text "4" is not converted, so the sum is 0 + 2 = 2. The text "9" leaves the days
        // unknown, and the text "true" does not add the closing part.
        QTest::newRow("mistyped values count as missing")
            << R"({"facts": {"messages_in": "4", "messages_out": 2, "days_since_contact": "9", "they_wrote_last": "true"}})"
            << "2 messages · last ?";
    }
    // Needs no window or service: the record is built from JSON and asked for its line directly.
    void factsLine() {
        QFETCH(QString, record);
        QFETCH(QString, line);
        QCOMPARE(PersonRecord::fromJson(Json::parse(record.toStdString())).factsLine(), line);
    }

    // Title, company and city are joined with a dot between them. A part that is absent or not a
    // text drops out together with its separator, and with no part left the line is not shown.
    void roleLine_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("line");
        QTest::newRow("all three") << R"({"title": "CTO", "company": "Acme", "city": "Pune"})" << true
                                   << "CTO · Acme · Pune";
        QTest::newRow("no title") << R"({"company": "Acme", "city": "Pune"})" << true << "Acme · Pune";
        // An empty text is still a text: it keeps its place, and the line starts with the
        // separator.
        QTest::newRow("empty title keeps its place")
            << R"({"title": "", "company": "Acme", "city": "Pune"})" << true << " · Acme · Pune";
        QTest::newRow("none") << R"({"name": "Ravi"})" << false << "";
        // The number and the null are skipped, which leaves the city alone and no separator.
        QTest::newRow("not texts") << R"({"title": 7, "company": null, "city": "Pune"})" << true << "Pune";
    }
    void roleLine() {
        QFETCH(QString, record);
        QFETCH(bool, shown);
        QFETCH(QString, line);
        NetworkWindow w(state.get(), NetworkScreen::trips);
        PersonSheet* sheet = loadedSheet(w, Json::parse(record.toStdString()));
        QVERIFY(sheet);
        auto* role = sheet->findChild<QLabel*>(QStringLiteral("personRole"));
        // A label that does not exist counts as not shown, the same as a hidden one. isVisibleTo()
        // asks about the label relative to the sheet, so the answer does not depend on whether the
        // sheet's own ancestors are visible.
        QCOMPARE(role && role->isVisibleTo(sheet), shown);
        if (shown) QCOMPARE(role->text(), line);
    }

    // The loaded sheet: 85 % of the window from its bottom edge, texts as they came, the actions,
    // the switch and the last 15 messages, the newest on top.
    void loadedSheetShowsTheRecord() {
        NetworkWindow w(state.get(), NetworkScreen::trips);
        // Name and summary carry markup on purpose, to show that neither is rendered as
        // formatting.
        Json record =
            parse(R"({"name": "Asha <b>Rao</b> 🌿", "title": "CTO", "summary": "Builds <i>things</i>\nin Pune",
                                "facts": {"messages_in": 12, "messages_out": 10, "days_since_contact": 2},
                                "profile_url": "https:\/\/www.linkedin.example/in/asha", "opted_out": true})");
        // Two entries that are no messages go into the thread: a text after m3 and a number at the
        // very end. They make 24 entries out of 22 messages and have to be skipped before the
        // newest 15 are picked.
        Json entries = messages(22);
        entries.insert(entries.begin() + 3, "noise");
        entries.push_back(7);
        record["thread"] = entries;
        // Held, so that the busy ring and the frame can be checked while there is no record yet.
        service->route("GET", contactPath, FakeReply::json(record).held());
        PersonSheet* sheet = openSheet(w, QStringLiteral("p1"));
        QVERIFY(sheet);
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(sheet->findChild<QWidget*>(QStringLiteral("personBusy"))->isVisible());
        auto* frame = w.find<BottomSheet>();
        // 85 % of 760 is 646, so the top edge lies at 760 - 646 = 114. The width is 760, centred
        // in 820: (820 - 760) / 2 = 30 on the left. The rectangle is already right before the
        // record arrives, so it does not depend on the content.
        QCOMPARE(frame->geometry(), QRect(30, 760 - 646, 760, 646));
        service->release();
        QTRY_VERIFY(sheet->person().has_value());
        QVERIFY(!sheet->findChild<QWidget*>(QStringLiteral("personBusy"))->isVisible());

        auto* name = sheet->findChild<QLabel*>(QStringLiteral("personName"));
        QCOMPARE(name->text(), QStringLiteral("Asha <b>Rao</b> 🌿"));
        // The plain format is what keeps the tags in the name visible as typed; with automatic
        // detection a label would take them for rich text.
        QCOMPARE(name->textFormat(), Qt::PlainText);
        // Unlike the name, the summary is handed to its label as HTML. Its angle brackets
        // therefore have to be escaped, and the style has to preserve white space, as HTML would
        // otherwise fold the line break into a blank.
        auto* summary = sheet->findChild<QLabel*>(QStringLiteral("personSummary"));
        // Markup stays text; the line break is kept.
        QVERIFY(summary->text().contains(QStringLiteral("Builds &lt;i&gt;things&lt;/i&gt;\nin Pune")));
        QVERIFY(summary->text().contains(QStringLiteral("white-space:pre-wrap")));
        // 12 in and 10 out, taken from the facts.
        QCOMPARE(sheet->findChild<QLabel*>(QStringLiteral("personFacts"))->text(),
                 QStringLiteral("22 messages · last 2 days ago"));
        for (const char* button : {"writeToThem", "profile", "intros"})
            QVERIFY2(sheet->findChild<QPushButton*>(QLatin1String(button)), button);
        QVERIFY(sheet->findChild<Switch*>(QStringLiteral("doNotContact"))->isChecked());
        QVERIFY(sheet->findChild<QLabel*>(QStringLiteral("conversationCaption")));

        const QStringList texts = bubbleTexts(sheet);
        // Messages m22 down to m8 are 22 - 8 + 1 = 15. If the last 15 entries were cut before
        // skipping the noise, the trailing number would use up one place and the oldest bubble
        // would be m9.
        QCOMPARE(texts.size(), 15);
        QCOMPARE(texts.first(), QStringLiteral("m22"));
        QCOMPARE(texts.last(), QStringLiteral("m8"));
        const auto bubbles = sheet->findChildren<QWidget*>(QStringLiteral("bubble"));
        QCOMPARE(bubbles.first()->property("out").toBool(), false); // m22 came from the person
        // m21 is odd and so went out; the two sides alternate from bubble to bubble.
        QCOMPARE(bubbles.at(1)->property("out").toBool(), true);
        // Positions are mapped into the sheet's coordinates, because pos() is relative to a
        // widget's own parent and would not be comparable between bubbles or with the sheet's
        // middle.
        const auto at = [sheet](const QWidget* bubble) { return bubble->mapTo(sheet, QPoint()); };
        // The tree order checked above is compared with the screen as well: the newest bubble has
        // to lie higher than the oldest.
        QVERIFY(at(bubbles.first()).y() < at(bubbles.last()).y());
        for (QWidget* bubble : bubbles)
            QVERIFY(bubble->width() <= 420);
        // A bubble may be wide enough to cross the middle, so the sides are told by one edge: the
        // user's must reach past the middle with its right edge, the person's must begin before
        // it.
        const int middle = sheet->width() / 2;
        QVERIFY(at(bubbles.at(1)).x() + bubbles.at(1)->width() > middle); // the user's on the right
        QVERIFY(at(bubbles.first()).x() < middle);
        QCOMPARE(service->requestsTo("GET", contactPath).first().rawPath,
                 QByteArray("/api/network/contacts/p1"));
    }

    // A record with nothing but an empty thread still opens. The name stays empty, the switch is
    // off, and the two buttons that ask the agent remain, while the parts that need a value of
    // their own are left out.
    void sparseRecord() {
        NetworkWindow w(state.get(), NetworkScreen::trips);
        PersonSheet* sheet = loadedSheet(w, parse(R"({"thread": []})"));
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QLabel*>(QStringLiteral("personName"))->text(), QString());
        // What the record does not have is not shown.
        const auto shown = [sheet](const char* name) {
            const QWidget* part = sheet->findChild<QWidget*>(QLatin1String(name));
            return part && part->isVisibleTo(sheet);
        };
        QVERIFY(!shown("profile"));
        QVERIFY(shown("writeToThem"));
        QVERIFY(shown("intros"));
        QVERIFY(!shown("personSummary"));
        QVERIFY(!shown("conversationCaption"));
        QVERIFY(!sheet->findChild<Switch*>(QStringLiteral("doNotContact"))->isChecked());
    }

    // Two ways to fail: an HTTP error, shown with its status and the service's detail, and a 200
    // whose body is a list where a map is needed. The second is told as a format error, without a
    // status.
    void failedLoadShowsTheWholeText_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("service error") << 404 << R"({"detail": "No such <b>contact</b>"})"
                                       << "HTTP 404: No such <b>contact</b>";
        QTest::newRow("no map") << 200 << R"([1])"
                                << "Format error: the answer is not a map";
    }
    void failedLoadShowsTheWholeText() {
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(QString, text);
        NetworkWindow w(state.get(), NetworkScreen::trips);
        service->route("GET", contactPath, FakeReply::json(Json::parse(reply.toStdString()), status));
        PersonSheet* sheet = openSheet(w, QStringLiteral("p1"));
        QVERIFY(sheet);
        // The label is there from the start and hidden, so it can be fetched before the reply has
        // come; what is awaited is its becoming visible.
        auto* error = sheet->findChild<QLabel*>(QStringLiteral("personError"));
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), text);
        QCOMPARE(error->textFormat(), Qt::PlainText);
    }

    // Ids, text or number, go into the path as one encoded segment.
    void idIsOneSegment_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("raw");
        // The slash becomes %2F, the blank %20 and the question mark %3F. Unencoded, the slash
        // would split the id into two segments and the question mark would start a query.
        QTest::newRow("slash and blank") << "a/b c?d" << QByteArray("/api/network/contacts/a%2Fb%20c%3Fd");
        QTest::newRow("number") << "42" << QByteArray("/api/network/contacts/42");
    }
    // Checks the load and the change of the switch, since both put the id into a path. The raw
    // path is compared because a decoded one would look the same with or without the encoding.
    void idIsOneSegment() {
        QFETCH(QString, id);
        QFETCH(QByteArray, raw);
        NetworkWindow w(state.get(), NetworkScreen::trips);
        service->route("PATCH", contactPath, FakeReply::json(Json::object()));
        PersonSheet* sheet = loadedSheet(w, parse(R"({"name": "Asha"})"), id);
        QVERIFY(sheet);
        QTest::mouseClick(sheet->findChild<Switch*>(QStringLiteral("doNotContact")), Qt::LeftButton);
        QTRY_COMPARE(service->count("PATCH", contactPath), 1);
        QCOMPARE(service->requestsTo("GET", contactPath).first().rawPath, raw);
        QCOMPARE(service->requestsTo("PATCH", contactPath).first().rawPath, raw);
    }

    // "loaded" is the value the record arrives with; the click asks for the opposite. Success
    // closes the sheet in both directions, a refusal keeps it open.
    void doNotContact_data() {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closes");
        QTest::newRow("on, taken") << false << 200 << true;
        QTest::newRow("off, taken") << true << 200 << true;
        QTest::newRow("on, refused") << false << 500 << false;
    }
    void doNotContact() {
        QFETCH(bool, loaded);
        QFETCH(int, status);
        QFETCH(bool, closes);
        NetworkWindow w(state.get(), NetworkScreen::trips);
        // Held, so the switch can be looked at between the click and the answer.
        service->route("PATCH", contactPath, FakeReply::json(Json{{"detail", "boom"}}, status).held());
        QPointer<PersonSheet> sheet = loadedSheet(w, Json{{"name", "Asha"}, {"opted_out", loaded}});
        QVERIFY(sheet);
        auto* toggle = sheet->findChild<Switch*>(QStringLiteral("doNotContact"));
        QCOMPARE(toggle->isChecked(), loaded);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_COMPARE(service->heldCount(), 1);
        // The switch waits for the answer.
        QCOMPARE(toggle->isChecked(), loaded);
        // The request carries the wanted value and nothing else: with false loaded, true is sent.
        QCOMPARE(service->requestsTo("PATCH", contactPath).first().json(), Json({{"opted_out", !loaded}}));
        service->release();
        if (closes) {
            QTRY_VERIFY(!sheet);
            // The veil behind the sheet has to go too, or it would remain over the screen.
            QTRY_VERIFY(!w.find<QWidget>(QStringLiteral("sheetVeil")));
        } else {
            // The refused case expects nothing to change, which holds at once; the answer has to
            // be worked through before the checks mean something.
            QVERIFY(settled());
            QVERIFY(sheet);
            QVERIFY(sheet->isVisible());
            // The raw pointer to the switch may be used here because the sheet that owns it was
            // just found alive. In the closing case it would dangle.
            QCOMPARE(toggle->isChecked(), loaded);
        }
        // Closing the sheet leaves the screen under it open.
        QVERIFY(w.screen);
    }

    // The answer arrives when the sheet that asked is already destroyed. It must not touch the
    // sheet, close the screen or bring up a notice.
    void closedWhileThePatchIsHeld() {
        NetworkWindow w(state.get(), NetworkScreen::trips);
        service->route("PATCH", contactPath, FakeReply::json(Json::object()).held());
        QPointer<PersonSheet> sheet = loadedSheet(w, parse(R"({"name": "Asha"})"));
        QVERIFY(sheet);
        QTest::mouseClick(sheet->findChild<Switch*>(QStringLiteral("doNotContact")), Qt::LeftButton);
        QTRY_COMPARE(service->heldCount(), 1);
        // Escape goes to the frame around the sheet, which is the part that handles closing.
        QTest::keyClick(w.find<BottomSheet>(), Qt::Key_Escape);
        QTRY_VERIFY(!sheet);
        service->release();
        QVERIFY(settled());
        QVERIFY(w.screen);
        QCOMPARE(w.host->shownText(), QString());
    }

    void closeWays_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("click beside") << "beside";
        QTest::newRow("close button") << "button";
    }
    // Opens the sheet through showPerson() directly, because that is where a callback for the
    // closing can be given. The counter shows that it runs exactly once, whichever way is taken.
    void closeWays() {
        QFETCH(QString, how);
        NetworkWindow w(state.get(), NetworkScreen::trips);
        QTRY_VERIFY(w.screen->tripsTab());
        service->route("GET", contactPath, FakeReply::json(parse(R"({"name": "Asha"})")));
        int closed = 0;
        showPerson(w.screen, *state, QStringLiteral("p1"), [&closed] { ++closed; });
        auto* frame = w.find<BottomSheet>();
        QVERIFY(frame);
        QTRY_VERIFY(w.sheet()->person().has_value());
        // A click on the sheet itself keeps it.
        QTest::mouseClick(w.find<QWidget>(QStringLiteral("sheetVeil")), Qt::LeftButton, {},
                          frame->geometry().center());
        QVERIFY(frame->isVisible());
        if (how == QLatin1String("escape"))
            QTest::keyClick(frame, Qt::Key_Escape);
        else if (how == QLatin1String("beside"))
            QTest::mouseClick(w.find<QWidget>(QStringLiteral("sheetVeil")), Qt::LeftButton, {},
                              QPoint(10, 10));
        else
            QTest::mouseClick(frame->findChild<QWidget*>(QStringLiteral("sheetClose")), Qt::LeftButton);
        QTRY_VERIFY(!w.find<BottomSheet>());
        QCOMPARE(closed, 1);
        QVERIFY(!w.find<QWidget>(QStringLiteral("sheetVeil")));
        QVERIFY(w.screen);
    }

    // "Write to them" and "Intros": the sheet and the screen close, a new conversation gets the
    // prompt with the name and the id.
    void askFromTheSheet_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("prompt");
        // The name holds characters that mean something in addresses and the id has a slash. Both
        // must reach the prompt unencoded, although the id is encoded when it goes into a path.
        QTest::newRow("write") << "writeToThem"
                               << "Write a LinkedIn message to Asha & Ravi #1 (contact p/7). Read our "
                                  "conversation first and suggest what to say.";
        // This prompt names the person twice and carries no id.
        QTest::newRow("intros") << "intros"
                                << "Who in my network can introduce me to people like Asha & Ravi #1, or who "
                                   "does Asha & Ravi #1 know that I should meet?";
    }
    void askFromTheSheet() {
        QFETCH(QString, button);
        QFETCH(QString, prompt);
        // Routed before the window opens, so the conversation that the click starts finds its
        // answers.
        routeAsk();
        NetworkWindow w(state.get(), NetworkScreen::trips);
        QPointer<PersonSheet> sheet = loadedSheet(w, Json{{"name", "Asha & Ravi #1"}}, QStringLiteral("p/7"));
        QVERIFY(sheet);
        QTest::mouseClick(sheet->findChild<QPushButton*>(button), Qt::LeftButton);
        // The sheet and the screen both have to be gone, since the new conversation takes their
        // place. The prompt is then read from the posted run.
        QTRY_VERIFY(!sheet);
        QTRY_VERIFY(!w.screen);
        QCOMPARE(askedPrompt(), prompt);
        // One click starts one conversation, not a second one beside it.
        QCOMPARE(service->count("POST", QStringLiteral("/api/threads")), 1);
    }

    // Addresses with http or https are opened, the other schemes listed here are refused. An empty
    // address is refused too, but its button exists; sparseRecord() shows that the button is left
    // out when the record has no address.
    void profile_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://www.linkedin.example/in/asha?x=1" << true;
        QTest::newRow("http") << "http://example.org/asha" << true;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("mail") << "mailto:asha@example.org" << false;
        QTest::newRow("empty") << "" << false;
    }
    void profile() {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        NetworkWindow w(state.get(), NetworkScreen::trips);
        QPointer<PersonSheet> sheet =
            loadedSheet(w, Json{{"name", "Asha"}, {"profile_url", url.toStdString()}});
        QVERIFY(sheet);
        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("profile")), Qt::LeftButton);
        if (opens) {
            // Compared without waiting, so the opener is called within the click. The address
            // arrives unchanged, query included.
            QCOMPARE(opener.opened, QStringList{url});
        } else {
            QCOMPARE(w.takeNotice(), QStringLiteral("This profile address can't be opened."));
            QVERIFY(opener.opened.isEmpty());
        }
        // Neither outcome closes the sheet.
        QVERIFY(sheet && sheet->isVisible());
    }

    // Each tab's contact rows open the sheet.
    void tripRowOpensTheSheet() {
        // The id is a number here, and still has to end up as the segment "42". One trip with one
        // contact makes two rows: the header at 0 and the contact at 1.
        service->route("GET", tripsPath,
                       FakeReply::json(parse(R"({"trips": [{"destination": "Lisbon", "total": 1,
                                                 "contacts": [{"id": 42, "name": "Ravi"}]}]})")));
        service->route("GET", contactPath, FakeReply::json(parse(R"({"name": "Ravi"})")));
        NetworkWindow w(state.get(), NetworkScreen::trips);
        QTRY_VERIFY(w.screen->tripsTab());
        TripListView* list = w.screen->tripsTab()->list();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        // An item view takes its mouse events on the viewport, and visualRect() gives coordinates
        // in it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(1, 0)).center());
        QTRY_VERIFY(w.sheet());
        QTRY_COMPARE(service->count("GET", contactPath), 1);
        QCOMPARE(service->requestsTo("GET", contactPath).first().rawPath,
                 QByteArray("/api/network/contacts/42"));
    }

    // A header shows destination, start and head count, followed by its contacts as rows. "plans"
    // has one entry per row and is filled where the row offers the planning button, so contacts
    // stay empty.
    void trips_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("note"); // "-": none
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("plans");
        // The head count is the trip's total of 3, though just two usable contacts follow. The
        // text among the contacts and the number among the trips are skipped. The word "people" is
        // kept for a count of 1.
        QTest::newRow("with and without a start")
            << R"({"trips": [{"destination": "Lisbon", "from_on": "12 May", "total": 3,
                              "contacts": [{"id": "a", "name": "Asha"}, "noise", {"id": "b", "name": "Ravi"}]},
                             {"destination": "Pune", "total": 1, "contacts": [{"id": "c", "name": "Meera"}]},
                             7]})"
            << "-" << QStringList({"Lisbon · 12 May — 3 people", "Asha", "Ravi", "Pune — 1 people", "Meera"})
            << QStringList({"Plan meetings", "", "", "Plan meetings", ""});
        // With a total of 0 there is nobody to meet, so the header has no planning button.
        QTest::newRow("nobody there")
            << R"({"note": "From your calendar", "trips": [{"destination": "Oslo", "total": 0}]})"
            << "From your calendar" << QStringList({"Oslo — 0 people"}) << QStringList({""});
        QTest::newRow("note only") << R"({"note": "No trips under Travel yet <b>ok</b>"})"
                                   << "No trips under Travel yet <b>ok</b>" << QStringList() << QStringList();
        // An absent destination leaves an empty start, the number 12 is still shown as the date,
        // and an absent total counts as 0.
        QTest::newRow("missing values") << R"({"trips": [{"from_on": 12}]})"
                                        << "-" << QStringList({" · 12 — 0 people"}) << QStringList({""});
    }
    void trips() {
        QFETCH(QString, reply);
        QFETCH(QString, note);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, plans);
        service->route("GET", tripsPath, FakeReply::json(Json::parse(reply.toStdString())));
        NetworkWindow w(state.get(), NetworkScreen::trips);
        QTRY_VERIFY(w.screen->tripsTab());
        TripsTab* tab = w.screen->tripsTab();
        QTRY_VERIFY(tab->reply().has_value());
        // Checks the model's consistency, such as valid indexes and parents, and reports a breach
        // as a failure of this test.
        QAbstractItemModelTester tester(tab->list()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(rowsOf(tab->list()->model()), rows);
        // The flags are turned into texts so that a mismatch prints a readable list next to the
        // expected one.
        QStringList planned;
        for (int i = 0; i < tab->list()->model()->rowCount(); ++i)
            planned << (tab->list()->tripModel()->plans(i) ? QStringLiteral("Plan meetings") : QString());
        QCOMPARE(planned, plans);
        auto* noteLabel = tab->findChild<QLabel*>(QStringLiteral("tripsNote"));
        // The dash in the data stands for a hidden note. The format is checked for both cases, so
        // markup in a note stays text.
        QCOMPARE(noteLabel->isVisible(), note != QLatin1String("-"));
        if (note != QLatin1String("-")) QCOMPARE(noteLabel->text(), note);
        QCOMPARE(noteLabel->textFormat(), Qt::PlainText);
    }

    // A note of one unbroken 20,000-character word wraps within the page: the page keeps the
    // window's width and the note takes many lines.
    void aLongWordInTheNoteWraps() {
        // The word has no place to break, so wrapping at word boundaries alone would leave it on
        // one line and push the page wider.
        const QString word(20000, QLatin1Char('w'));
        service->route("GET", tripsPath,
                       FakeReply::json(Json{{"note", json::toStd(word)}, {"trips", Json::array()}}));
        NetworkWindow w(state.get(), NetworkScreen::trips);
        QTRY_VERIFY(w.screen->tripsTab());
        TripsTab* tab = w.screen->tripsTab();
        QTRY_VERIFY(tab->reply().has_value());
        auto* note = tab->findChild<QLabel*>(QStringLiteral("tripsNote"));
        QTRY_VERIFY(note->isVisible());
        QCOMPARE(note->text(), word);
        QTRY_VERIFY(note->width() > 0);
        QVERIFY2(tab->width() <= 820, qPrintable(QString::number(tab->width())));
        QVERIFY(note->width() <= tab->width());
        // Even at 2 pixels a letter the word is 40,000 pixels long, which over at most 820 makes
        // 49 lines; a limit of 20 leaves slack for the font in use.
        QVERIFY(note->height() > 20 * note->fontMetrics().lineSpacing());
        // Painting the whole tall label must work as well, not just measuring it.
        QVERIFY(!note->grab().isNull());
    }

    // The words "on 12 May" belong to the start and vanish with it; the sentence then ends right
    // after the destination. Letters outside ASCII and the flag go through unchanged.
    void planPrompt_data() {
        QTest::addColumn<QString>("trip");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("with a start")
            << R"({"destination": "Lisbon", "from_on": "12 May", "total": 3})"
            << "I'm travelling to Lisbon on 12 May. Who should I meet there from my "
               "network, and draft a short note to each to set up a coffee.";
        QTest::newRow("without") << R"({"destination": "São Paulo 🇧🇷", "total": 2})"
                                 << "I'm travelling to São Paulo 🇧🇷. Who should I meet there from my "
                                    "network, and draft a short note to each to set up a coffee.";
    }
    void planPrompt() {
        QFETCH(QString, trip);
        QFETCH(QString, prompt);
        routeAsk();
        // The trip has a total but no contacts, so the list consists of its header alone.
        service->route("GET", tripsPath,
                       FakeReply::json(Json{{"trips", Json::array({Json::parse(trip.toStdString())})}}));
        NetworkWindow w(state.get(), NetworkScreen::trips);
        QTRY_VERIFY(w.screen->tripsTab());
        TripListView* list = w.screen->tripsTab()->list();
        QTRY_COMPARE(list->model()->rowCount(), 1);
        const QRect header = list->visualRect(list->model()->index(0, 0));
        // Beside the button the header does nothing.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, header.topLeft() + QPoint(20, 20));
        // The first click must do nothing, so the event loop is given time to settle before the
        // screen is found still open.
        QVERIFY(settled());
        QVERIFY(w.screen);
        // planRect() works out the button's place from the header's rectangle; the button is part
        // of the row and not a widget that could be looked up by name.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, TripListView::planRect(header).center());
        QTRY_VERIFY(!w.screen);
        QCOMPARE(askedPrompt(), prompt);
    }

    // What Enter sends: the trimmed destination, or nothing for a blank field.
    void tripsQuery_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("destination"); // "-": not sent
        // Plus and ampersand have a meaning in a query: sent raw, one could be read as a blank and
        // the other would end the value. The comparison is made on the value read back from the
        // request.
        QTest::newRow("trimmed, + and & kept") << "  Lisbon & Porto +1 "
                                               << "Lisbon & Porto +1";
        QTest::newRow("blank") << "   "
                               << "-";
        QTest::newRow("empty") << ""
                               << "-";
    }
    void tripsQuery() {
        QFETCH(QString, typed);
        QFETCH(QString, destination);
        NetworkWindow w(state.get(), NetworkScreen::trips);
        QTRY_VERIFY(w.screen->tripsTab());
        // The tab makes one request by itself, without a destination. It is awaited so that the
        // one from Enter is certain to be the second.
        QTRY_COMPARE(service->count("GET", tripsPath), 1);
        QVERIFY(!service->requestsTo("GET", tripsPath).first().queryValue(QStringLiteral("destination")));
        auto* field = w.screen->tripsTab()->findChild<QLineEdit*>(QStringLiteral("tripsDestination"));
        field->setText(typed);
        QTest::keyClick(field, Qt::Key_Return);
        // A blank field sends a request too, so the count is 2 in each data row; what is left out
        // is the parameter, which value_or() turns into the dash.
        QTRY_COMPARE(service->count("GET", tripsPath), 2);
        QCOMPARE(service->requestsTo("GET", tripsPath)
                     .last()
                     .queryValue(QStringLiteral("destination"))
                     .value_or(QStringLiteral("-")),
                 destination);
        // Loaded once: switching tabs keeps the field and the reply.
        service->route("GET", QStringLiteral("/api/network/contacts"),
                       FakeReply::json(parse(R"({"contacts": [], "total": 0})")));
        w.screen->setCurrentTab(NetworkScreen::people);
        w.screen->setCurrentTab(NetworkScreen::trips);
        // The field keeps the text as typed, blanks included; trimming affects the request alone.
        QCOMPARE(field->text(), typed);
        QVERIFY(settled());
        // Still 2 after two tab switches, so coming back does not load again.
        QCOMPARE(service->count("GET", tripsPath), 2);
    }

    // A failed look keeps the last reply; the ring turns only while a look runs.
    void failedTripsKeepTheLastReply_data() {
        // A service error and an answer of the wrong shape are handled alike: a 200 with a list
        // does not clear what is shown.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::newRow("service error") << 500 << R"({"detail": "boom"})";
        QTest::newRow("no map") << 200 << R"(["Lisbon"])";
    }
    void failedTripsKeepTheLastReply() {
        QFETCH(int, status);
        QFETCH(QString, reply);
        service->route(
            "GET", tripsPath,
            FakeReply::json(parse(R"({"note": "n", "trips": [{"destination": "Lisbon", "total": 0}]})")));
        NetworkWindow w(state.get(), NetworkScreen::trips);
        QTRY_VERIFY(w.screen->tripsTab());
        TripsTab* tab = w.screen->tripsTab();
        QTRY_COMPARE(tab->list()->model()->rowCount(), 1);
        QVERIFY(!tab->busy());
        // Replaces the good reply after it has been shown, and holds the new one so that the ring
        // can be seen turning.
        service->route("GET", tripsPath, FakeReply::json(Json::parse(reply.toStdString()), status).held());
        QTest::keyClick(tab->findChild<QLineEdit*>(QStringLiteral("tripsDestination")), Qt::Key_Return);
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(tab->busy());
        QVERIFY(tab->findChild<QWidget*>(QStringLiteral("tripsBusy"))->isVisible());
        service->release();
        QTRY_VERIFY(!tab->busy());
        QVERIFY(!tab->findChild<QWidget*>(QStringLiteral("tripsBusy"))->isVisible());
        // Rows and note are both still those of the first reply.
        QCOMPARE(rowsOf(tab->list()->model()), QStringList{QStringLiteral("Lisbon — 0 people")});
        QCOMPARE(tab->findChild<QLabel*>(QStringLiteral("tripsNote"))->text(), QStringLiteral("n"));
    }

    // The second line lists status, mode and counts. The share in brackets comes from reply_rate
    // and appears when the field is present.
    void campaignRows_data() {
        QTest::addColumn<QString>("campaign");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        // 3 of 8 replied, but without a rate in the record no share is worked out from the counts.
        QTest::newRow("no reply rate")
            << R"({"id": "c1", "name": "Founders", "status": "active", "mode": "copilot", "people": 12, "reached": 8, "replied": 3})"
            << "Founders"
            << "active · copilot · 12 people · 8 reached · 3 replied";
        // A rate of 0 is present and is shown; a check for a non-zero value would lose it.
        QTest::newRow("reply rate 0")
            << R"({"id": "c1", "name": "Founders", "status": "draft", "mode": "auto", "people": 0, "reached": 0, "replied": 0, "reply_rate": 0})"
            << "Founders"
            << "draft · auto · 0 people · 0 reached · 0 replied (0%)";
        QTest::newRow("reply rate 12.5")
            << R"({"id": 9, "name": "VPs 🚀", "status": "paused", "mode": "manual", "people": 40, "reached": 16, "replied": 2, "reply_rate": 12.5})"
            << "VPs 🚀"
            << "paused · manual · 40 people · 16 reached · 2 replied (12.5%)";
        // Absent status and mode show a dash, absent counts are 0, and the title stays empty.
        QTest::newRow("missing values") << R"({})"
                                        << ""
                                        << "— · — · 0 people · 0 reached · 0 replied";
    }
    void campaignRows() {
        QFETCH(QString, campaign);
        QFETCH(QString, title);
        QFETCH(QString, line);
        service->route("GET", campaignsPath,
                       FakeReply::json(Json::array({Json::parse(campaign.toStdString())})));
        NetworkWindow w(state.get(), NetworkScreen::campaigns);
        QTRY_VERIFY(w.screen->campaignsTab());
        CampaignsTab* tab = w.screen->campaignsTab();
        QTRY_VERIFY(tab->campaigns().has_value());
        QCOMPARE(tab->list()->rowModel()->rowCount(), 1);
        const ui::ListRow& row = tab->list()->rowModel()->rowAt(0);
        QCOMPARE(row.title, title);
        QCOMPARE(row.subtitle, line);
    }

    // A long list keeps its first campaigns and counts the rest under them.
    void longCampaignLists_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("more"); // empty: no line
        // Taken from the constant and not written out, so the rows keep testing the edge when the
        // limit changes.
        const int kept = int(calls::keptRecords);
        QTest::newRow("all kept") << kept << "";
        // The line counts what is beyond the limit: kept + 7 campaigns leave 7. For a single one
        // the noun is singular.
        QTest::newRow("past the kept ones") << kept + 7 << "7 more campaigns";
        QTest::newRow("one past") << kept + 1 << "1 more campaign";
    }
    void longCampaignLists() {
        QFETCH(int, count);
        QFETCH(QString, more);
        Json campaigns = Json::array();
        for (int i = 0; i < count; ++i)
            campaigns.push_back(
                Json{{"id", "k" + std::to_string(i)}, {"name", "Campaign " + std::to_string(i)}});
        service->route("GET", campaignsPath, FakeReply::json(campaigns));
        NetworkWindow w(state.get(), NetworkScreen::campaigns);
        QTRY_VERIFY(w.screen->campaignsTab());
        CampaignsTab* tab = w.screen->campaignsTab();
        QTRY_VERIFY(tab->campaigns().has_value());
        const int rows = int(calls::keptRecords);
        // The data has no count below the limit, so the number of rows is the limit in each case.
        QCOMPARE(tab->list()->rowModel()->rowCount(), rows);
        // The last row being number rows - 1 shows that the beginning of the list is kept, not its
        // end.
        QCOMPARE(tab->list()->rowModel()->rowAt(rows - 1).title, QStringLiteral("Campaign %1").arg(rows - 1));
        auto* line = tab->findChild<QLabel*>(QStringLiteral("campaignsMore"));
        QVERIFY(line);
        QCOMPARE(line->isVisibleTo(tab), !more.isEmpty());
        if (!more.isEmpty()) QCOMPARE(line->text(), more);
    }

    // The ring until the first list, the empty text, failures that change nothing, F5, and a list
    // kept across tab switches.
    void campaignsList() {
        // The first load is held, as the ring and the hidden list exist just until it is answered.
        service->route("GET", campaignsPath, FakeReply::json(Json::array()).held());
        NetworkWindow w(state.get(), NetworkScreen::campaigns);
        QTRY_VERIFY(w.screen->campaignsTab());
        CampaignsTab* tab = w.screen->campaignsTab();
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(tab->findChild<QWidget*>(QStringLiteral("campaignsBusy"))->isVisible());
        QVERIFY(!tab->list()->isVisible());
        service->release();
        QTRY_VERIFY(tab->list()->isVisible());
        QVERIFY(!tab->findChild<QWidget*>(QStringLiteral("campaignsBusy"))->isVisible());
        QCOMPARE(tab->list()->rowModel()->rowCount(), 0);
        QCOMPARE(tab->list()->emptyText(), CampaignsTab::emptyText);
        QVERIFY(tab->findChild<QPushButton*>(QStringLiteral("newCampaign"))->isVisible());
        QVERIFY(tab->findChild<QPushButton*>(QStringLiteral("planCampaign"))->isVisible());

        service->route("GET", campaignsPath,
                       FakeReply::json(parse(R"([{"id": "c1", "name": "A"}, {"id": "c2", "name": "B"}])")));
        tab->setFocus();
        QTest::keyClick(tab, Qt::Key_F5);
        QTRY_COMPARE(tab->list()->rowModel()->rowCount(), 2);
        // An error, a map in place of the list, and a list with one entry that is no map. The last
        // is refused as a whole, so c3 does not show up; that differs from trips, where a stray
        // entry is skipped.
        for (const char* reply : {R"({"detail": "boom"})", R"({"campaigns": []})", R"([{"id": "c3"}, 7])"}) {
            const int before = service->count("GET", campaignsPath);
            service->route(
                "GET", campaignsPath,
                FakeReply::json(Json::parse(reply), QByteArray(reply).contains("boom") ? 500 : 200));
            tab->load();
            // First the request has to be out, then its answer worked through; comparing the rows
            // right after load() would pass before the failure had arrived.
            QTRY_COMPARE(service->count("GET", campaignsPath), before + 1);
            QVERIFY(settled());
            QCOMPARE(rowsOf(tab->list()->model()), QStringList({"A", "B"}));
        }
        const int loads = service->count("GET", campaignsPath);
        w.screen->setCurrentTab(NetworkScreen::trips);
        w.screen->setCurrentTab(NetworkScreen::campaigns);
        QVERIFY(settled());
        QCOMPARE(service->count("GET", campaignsPath), loads);
        // The tab is the same object as before the switches, which is why its list is still there
        // without a request.
        QCOMPARE(w.screen->campaignsTab(), tab);
    }

    // This prompt is fixed and takes nothing from the list, so it works with no campaign at all.
    void planWithTheAgent() {
        routeAsk();
        NetworkWindow w(state.get(), NetworkScreen::campaigns);
        QTRY_VERIFY(w.screen->campaignsTab());
        QTest::mouseClick(w.screen->campaignsTab()->findChild<QPushButton*>(QStringLiteral("planCampaign")),
                          Qt::LeftButton);
        QTRY_VERIFY(!w.screen);
        QCOMPARE(askedPrompt(),
                 QStringLiteral("Help me plan an outreach campaign in my network: ask me the goal, "
                                "suggest who to include and draft the steps."));
    }

    // A row pushes its campaign's page; when the page closes the list and the overview reload.
    void campaignPageReloads() {
        service->route("GET", campaignsPath,
                       FakeReply::json(parse(R"([{"name": "no id"}, {"id": "c/1", "name": "Founders"}])")));
        // The screen is opened on another tab, since the test builds its own campaigns tab with
        // callbacks it can watch.
        NetworkWindow w(state.get(), NetworkScreen::trips);
        QTRY_VERIFY(w.screen->overview().has_value());
        QStringList asked;
        int overviews = 0;
        QPointer<QWidget> page;
        // One callback counts the requests to reload the overview, the other is given the
        // campaign's id and supplies the page. It returns a bare frame, so the test needs no
        // routes for a real campaign page.
        auto* tab = new CampaignsTab(
            *state, {}, [&overviews] { ++overviews; },
            [&](const QString& id) {
                asked << id;
                page = new PageFrame(QStringLiteral("Campaign"));
                return page.data();
            },
            &w.window);
        // The tab is in no layout, so it is given a size and brought to the front by hand; without
        // a size the rows would have no rectangles to click.
        tab->setGeometry(0, 0, 600, 400);
        tab->show();
        tab->raise();
        QTRY_COMPARE(tab->list()->rowModel()->rowCount(), 2);
        const int loads = service->count("GET", campaignsPath);
        RowListView* list = tab->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        QVERIFY(asked.isEmpty()); // without an id nothing opens
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(asked, QStringList{QStringLiteral("c/1")});
        QCOMPARE(Navigator::top(w.home), page.data());
        // Opening the page reloads nothing. The list and the overview are asked for again when it
        // is popped, once each.
        QCOMPARE(overviews, 0);
        Navigator::pop(page);
        QTRY_COMPARE(service->count("GET", campaignsPath), loads + 1);
        QCOMPARE(overviews, 1);
        // Enter on the current row opens it too.
        list->setFocus();
        // Return acts on the current row, so that is set explicitly and not left to the earlier
        // click.
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(asked.size(), 2);
        // The callbacks refer to local variables declared after the window. Those die before the
        // window would delete its child, so the tab has to go first.
        delete tab;
    }

    // The body of "Create": trimmed texts, the steps with a brief and their delays, the mode.
    void editorBody_data() {
        QTest::addColumn<QStringList>("briefs");
        QTest::addColumn<QStringList>("delays"); // "" after the first: left as it came
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("modeValue");
        // The brief is trimmed, and the first step's delay keeps the 0 it starts with.
        QTest::newRow("one step, defaults") << QStringList({"  Say hi  "}) << QStringList({"-"}) << 0
                                            << R"([{"brief": "Say hi", "delay_days": 0}])"
                                            << "copilot";
        // The middle step goes with its delay of 7, which does not slide to its neighbour. The
        // third was left alone and sends the 3 that follow-ups start with.
        QTest::newRow("blank brief dropped with its delay")
            << QStringList({"a", "   ", "c"}) << QStringList({"1", "7", "-"}) << 1
            << R"([{"brief": "a", "delay_days": 1}, {"brief": "c", "delay_days": 3}])"
            << "auto";
        // Empty, letters and a fraction all read as 0, so 2.5 is not rounded to 2. Blanks around a
        // number are allowed: " 4 " gives 4.
        QTest::newRow("delays that are no whole numbers")
            << QStringList({"a", "b", "c", "d", "e"}) << QStringList({"", "abc", "2.5", "12", " 4 "}) << 2
            << R"([{"brief": "a", "delay_days": 0}, {"brief": "b", "delay_days": 0}, {"brief": "c", "delay_days": 0},
                  {"brief": "d", "delay_days": 12}, {"brief": "e", "delay_days": 4}])"
            << "manual";
        // Without a brief the 5 is dropped, and the steps are sent as an empty list instead of
        // being left out.
        QTest::newRow("no briefs") << QStringList({""}) << QStringList({"5"}) << 0 << R"([])"
                                   << "copilot";
    }
    void editorBody() {
        QFETCH(QStringList, briefs);
        QFETCH(QStringList, delays);
        QFETCH(int, mode);
        QFETCH(QString, steps);
        QFETCH(QString, modeValue);
        service->route("POST", campaignsPath, FakeReply::json(parse(R"({"id": "new"})")));
        NetworkWindow w(state.get(), NetworkScreen::campaigns);
        QPointer<CampaignEditor> editor = openEditor(w);
        QVERIFY(editor);
        editor->findChild<QLineEdit*>(QStringLiteral("campaignName"))
            ->setText(QStringLiteral("  Founders & VPs "));
        editor->findChild<QPlainTextEdit*>(QStringLiteral("campaignGoal"))
            ->setPlainText(QStringLiteral(" Coffee\nchats "));
        editor->findChild<QLineEdit*>(QStringLiteral("campaignWho"))->setText(QStringLiteral("   "));
        // Starts at 1 because the editor opens with one step; three briefs need two clicks.
        for (int i = 1; i < briefs.size(); ++i)
            QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("addFollowUp")), Qt::LeftButton);
        // Relies on findChildren() giving the fields in the order in which the steps were added,
        // so that index i means the same step in both lists.
        const auto briefFields = editor->findChildren<QPlainTextEdit*>(QStringLiteral("stepBrief"));
        const auto delayFields = editor->findChildren<QLineEdit*>(QStringLiteral("stepDelay"));
        QCOMPARE(briefFields.size(), briefs.size());
        for (int i = 0; i < briefs.size(); ++i) {
            briefFields.at(i)->setPlainText(briefs.at(i));
            // The dash leaves the prefilled delay alone: 0 for the first step, 3 for a follow-up.
            // An empty text is different, as it really empties the field.
            if (delays.at(i) != QLatin1String("-")) delayFields.at(i)->setText(delays.at(i));
        }
        editor->findChild<QComboBox*>(QStringLiteral("campaignMode"))->setCurrentIndex(mode);
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("campaignCreate")), Qt::LeftButton);
        QTRY_VERIFY(!editor);
        const auto creates = service->requestsTo("POST", campaignsPath);
        QCOMPARE(creates.size(), 1);
        const Json body = creates.first().json();
        // The bodies are compared as dumped text, so the order of the keys counts too. The goal
        // loses its outer blanks and keeps the line break inside. Both placeholders are filled in
        // one arg() call, so a percent sign in the steps would not be taken for a placeholder.
        QCOMPARE(json::dump(body),
                 QStringLiteral(R"({"name":"Founders & VPs","goal":"Coffee\nchats","mode":"%1","steps":%2})")
                     .arg(modeValue, json::dump(Json::parse(steps.toStdString()))));
        QCOMPARE(service->count("POST", peoplePath), 0); // a blank Who adds nobody
    }

    void editorSteps() {
        NetworkWindow w(state.get(), NetworkScreen::campaigns);
        QPointer<CampaignEditor> editor = openEditor(w);
        QVERIFY(editor);
        auto* add = editor->findChild<QPushButton*>(QStringLiteral("addFollowUp"));
        QVERIFY(add->isVisible());
        // Four clicks on top of the first step reach the limit of 5, and the button hides instead
        // of being disabled.
        for (int i = 1; i < CampaignEditor::maxSteps; ++i)
            QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(!add->isVisible());
        QCOMPARE(editor->stepCount(), 5);
        QStringList briefLabels;
        QStringList delayLabels;
        QStringList delays;
        for (auto* label : editor->findChildren<QLabel*>(QStringLiteral("stepBriefLabel")))
            briefLabels << label->text();
        for (auto* label : editor->findChildren<QLabel*>(QStringLiteral("stepDelayLabel")))
            delayLabels << label->text();
        for (auto* field : editor->findChildren<QLineEdit*>(QStringLiteral("stepDelay")))
            delays << field->text();
        QCOMPARE(briefLabels, QStringList({"First message does…", "Follow-up 1 does…", "Follow-up 2 does…",
                                           "Follow-up 3 does…", "Follow-up 4 does…"}));
        QCOMPARE(delayLabels, QStringList({"Day", "Wait days", "Wait days", "Wait days", "Wait days"}));
        QCOMPARE(delays, QStringList({"0", "3", "3", "3", "3"}));
        QStringList modes;
        auto* mode = editor->findChild<QComboBox*>(QStringLiteral("campaignMode"));
        for (int i = 0; i < mode->count(); ++i)
            modes << mode->itemText(i);
        QCOMPARE(modes,
                 QStringList({"Copilot — each waits for my OK", "Auto — within daily caps (linked LinkedIn)",
                              "Manual — I send each on LinkedIn"}));
        QCOMPARE(mode->currentIndex(), 0);
        // Its list opens with every mode, none behind a scroll, also where the box is narrower
        // than the longest mode: once the list has laid itself out, no scroll bar takes a row's room.
        QAbstractItemView* list = mode->view();
        // The natural width and then 180 pixels, which is too narrow for the longest entry.
        for (const int width : {mode->width(), 180}) {
            mode->setFixedWidth(width);
            mode->showPopup();
            QTRY_VERIFY(list->isVisible());
            // Delivers the layout work that the popup has queued; before that the row rectangles
            // could still be those of an unfinished layout.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            for (int i = 0; i < mode->count(); ++i) {
                const QRect row = list->visualRect(list->model()->index(i, 0));
                // bottom() is the last pixel row inside the rectangle, so it has to stay below the
                // height, not equal it.
                QVERIFY2(row.top() >= 0 && row.bottom() < list->viewport()->height(),
                         qPrintable(QStringLiteral("%1 at %2").arg(i).arg(width)));
            }
            // A maximum of 0 means that there is nothing to scroll in that direction.
            QCOMPARE(list->verticalScrollBar()->maximum(), 0);
            QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
            mode->hidePopup();
        }
        // The choice shows its drop-down arrow: ink on the field's background at its right end,
        // past the text.
        const QImage box = mode->grab().toImage();
        const QColor field = KeltoThemeX::tokens().bg;
        int ink = 0;
        // Looks at a strip of 24 columns near the right end. The outer 4 pixels are left out on
        // the sides it touches, so the frame is not counted as ink.
        for (int x = box.width() - 28; x < box.width() - 4; ++x) {
            for (int y = 4; y < box.height() - 4; ++y) {
                const QColor c = box.pixelColor(x, y);
                // The sum is compared with 60 first, and the result adds 1 or 0. A pixel 25 off in
                // each channel gives 75 and counts; one 20 off gives 60 and does not.
                ink += qAbs(c.red() - field.red()) + qAbs(c.green() - field.green()) +
                           qAbs(c.blue() - field.blue()) >
                       60;
            }
        }
        QVERIFY2(ink > 8, qPrintable(QString::number(ink)));
    }

    // The form's texts start on one left edge, whichever kind of field holds them.
    void editorTextsShareOneLeftEdge() {
        NetworkWindow w(state.get(), NetworkScreen::campaigns);
        QPointer<CampaignEditor> editor = openEditor(w);
        QVERIFY(editor);
        // The same word as at the start of the first mode's text. With the same first letter the
        // ink begins at the same offset within the glyph, so the columns can be compared exactly.
        const QString text = QStringLiteral("Copilot");
        editor->findChild<QLineEdit*>(QStringLiteral("campaignName"))->setText(text);
        editor->findChild<QPlainTextEdit*>(QStringLiteral("campaignGoal"))->setPlainText(text);
        editor->findChild<QPlainTextEdit*>(QStringLiteral("stepBrief"))->setPlainText(text);
        const QColor ground = KeltoThemeX::tokens().bg;
        // Where the first strong ink past the frame is, in the editor's coordinates.
        const auto textLeft = [&](QWidget* field) {
            // Goes column by column from the left, so the first hit is the leftmost ink. The
            // search starts past the 4 pixel frame and stops at half the width, before the combo
            // box's arrow. The limit of 300 is far above the 60 used for the arrow, so faint edge
            // pixels do not count.
            const QImage image = field->grab().toImage();
            for (int x = 4; x < image.width() / 2; ++x) {
                for (int y = 4; y < image.height() - 4; ++y) {
                    const QColor c = image.pixelColor(x, y);
                    if (qAbs(c.red() - ground.red()) + qAbs(c.green() - ground.green()) +
                            qAbs(c.blue() - ground.blue()) >
                        300)
                        return field->mapTo(editor, QPoint(x, 0)).x();
                }
            }
            return -1;
        };
        const int name = textLeft(editor->findChild<QLineEdit*>(QStringLiteral("campaignName")));
        // The search gives -1 when it finds no ink; without this check four empty fields would
        // agree with each other and pass.
        QVERIFY(name > 0);
        QCOMPARE(textLeft(editor->findChild<QPlainTextEdit*>(QStringLiteral("campaignGoal"))), name);
        QCOMPARE(textLeft(editor->findChild<QPlainTextEdit*>(QStringLiteral("stepBrief"))), name);
        QCOMPARE(textLeft(editor->findChild<QComboBox*>(QStringLiteral("campaignMode"))), name);
    }

    // How the editor ends and what the tab does then.
    void editorOutcome_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("listLoads");
        QTest::addColumn<int>("overviewLoads");
        // 2 is the load at opening plus one after the campaign was created. The other ways leave
        // both counts at 1.
        QTest::newRow("created") << "create" << 2 << 2;
        QTest::newRow("cancel") << "cancel" << 1 << 1;
        QTest::newRow("escape") << "escape" << 1 << 1;
    }
    void editorOutcome() {
        QFETCH(QString, how);
        QFETCH(int, listLoads);
        QFETCH(int, overviewLoads);
        // The new id is a number and has to become the segment "17" in the people request.
        service->route("POST", campaignsPath, FakeReply::json(parse(R"({"id": 17})")));
        service->route("POST", peoplePath, FakeReply::json(Json::object()));
        NetworkWindow w(state.get(), NetworkScreen::campaigns);
        QPointer<CampaignEditor> editor = openEditor(w);
        QVERIFY(editor);
        // The opening load has to be counted before the editor ends, so that a later one can be
        // told from it.
        QTRY_COMPARE(service->count("GET", campaignsPath), 1);
        editor->findChild<QLineEdit*>(QStringLiteral("campaignWho"))
            ->setText(QStringLiteral(" fintech founders "));
        if (how == QLatin1String("create"))
            QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("campaignCreate")),
                              Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("campaignCancel")),
                              Qt::LeftButton);
        else
            QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!editor);
        QTRY_COMPARE(service->count("GET", campaignsPath), listLoads);
        QTRY_COMPARE(service->count("GET", overviewPath), overviewLoads);
        // For the cancelled ways the count of 1 is right at once; an unwanted second load would
        // show up just after things have settled.
        QVERIFY(settled());
        QCOMPARE(service->count("GET", campaignsPath), listLoads);
        if (how == QLatin1String("create")) {
            const auto people = service->requestsTo("POST", peoplePath);
            QCOMPARE(people.size(), 1);
            QCOMPARE(people.first().rawPath, QByteArray("/api/network/campaigns/17/people"));
            // The text under Who is sent trimmed, as a question of its own and not as part of the
            // campaign.
            QCOMPARE(people.first().json(), Json({{"question", "fintech founders"}}));
        }
    }

    // Failures stay in the dialog with the fields as typed; the people step alone is repeated.
    void editorFailures() {
        NetworkWindow w(state.get(), NetworkScreen::campaigns);
        QPointer<CampaignEditor> editor = openEditor(w);
        QVERIFY(editor);
        auto* name = editor->findChild<QLineEdit*>(QStringLiteral("campaignName"));
        auto* who = editor->findChild<QLineEdit*>(QStringLiteral("campaignWho"));
        auto* create = editor->findChild<QPushButton*>(QStringLiteral("campaignCreate"));
        auto* error = editor->findChild<QLabel*>(QStringLiteral("campaignError"));
        name->setText(QStringLiteral("Founders"));
        who->setText(QStringLiteral("founders"));
        editor->findChildren<QPlainTextEdit*>(QStringLiteral("stepBrief"))
            .first()
            ->setPlainText(QStringLiteral("Hi"));
        QVERIFY(!error->isVisible());

        // With every follow-up the form runs past the dialog's height; the error still shows in
        // view and focus stays on Create.
        for (int i = 1; i < CampaignEditor::maxSteps; ++i)
            editor->findChild<QPushButton*>(QStringLiteral("addFollowUp"))->click();
        service->route("POST", campaignsPath, FakeReply::json(parse(R"({"detail": "Name is taken"})"), 422));
        create->setFocus();
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_VERIFY(error->isVisible());
        // The detail stands alone here, without the status that the person sheet puts in front.
        QCOMPARE(error->text(), QStringLiteral("Name is taken"));
        QCOMPARE(editor->focusWidget(), create);
        // The visible region is clipped by the widgets around the label. It equals the whole label
        // when no part is scrolled away.
        QCOMPARE(error->visibleRegion().boundingRect(), error->rect());
        QCOMPARE(name->text(), QStringLiteral("Founders"));
        QCOMPARE(who->text(), QStringLiteral("founders"));
        // Create has to be usable again after a failure, as the same dialog is used for the next
        // try.
        QVERIFY(create->isEnabled());

        // A reply that names no campaign fails, and no people request goes out.
        service->route("POST", campaignsPath, FakeReply::json(parse(R"({"id": ""})")));
        QTest::mouseClick(create, Qt::LeftButton);
        // The old error is still showing, so the second request is awaited before the text is
        // compared.
        QTRY_COMPARE(service->count("POST", campaignsPath), 2);
        QTRY_COMPARE(error->text(),
                     QStringLiteral("Format error: the service did not name the new campaign"));
        QCOMPARE(service->count("POST", peoplePath), 0);

        service->route("POST", campaignsPath, FakeReply::json(parse(R"({"id": "c9"})")));
        service->route("POST", peoplePath,
                       FakeReply::json(parse(R"({"detail": "Could not read that"})"), 400));
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_COMPARE(service->count("POST", peoplePath), 1);
        QTRY_COMPARE(error->text(), QStringLiteral("Could not read that"));
        // The campaign now exists although adding people failed. The editor remembers its id,
        // which lets the next click skip the creation.
        QCOMPARE(editor->createdId(), QStringLiteral("c9"));

        service->route("POST", peoplePath, FakeReply::json(Json::object()));
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_VERIFY(!editor);
        // Three creations in total: the refused one, the one without an id, and c9. The last click
        // added none; it made the second people request, to the remembered campaign. Creating
        // again would have left a duplicate.
        QCOMPARE(service->count("POST", campaignsPath), 3);
        QCOMPARE(service->count("POST", peoplePath), 2);
        QCOMPARE(service->requestsTo("POST", peoplePath).last().rawPath,
                 QByteArray("/api/network/campaigns/c9/people"));
        // The load at opening and one after the editor has closed; the failed tries in between
        // reload nothing.
        QTRY_COMPARE(service->count("GET", campaignsPath), 2);
    }

    void createIsOffWhileItRuns() {
        // Held so that the creation is still running when the further clicks come.
        service->route("POST", campaignsPath, FakeReply::json(parse(R"({"id": "c1"})")).held());
        NetworkWindow w(state.get(), NetworkScreen::campaigns);
        QPointer<CampaignEditor> editor = openEditor(w);
        QVERIFY(editor);
        auto* create = editor->findChild<QPushButton*>(QStringLiteral("campaignCreate"));
        QTest::mouseClick(create, Qt::LeftButton);
        // The second click follows without a wait, so the button must already be off when the
        // first one returns.
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(!create->isEnabled());
        // The button is disabled by now, and a double click must not get through either.
        QTest::mouseDClick(create, Qt::LeftButton);
        service->release();
        QTRY_VERIFY(!editor);
        QVERIFY(settled());
        // Counted after settling, so a second creation sent late would still be seen.
        QCOMPARE(service->count("POST", campaignsPath), 1);
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after
// the class because Q_OBJECT is used in a source file, where its generated code has to see the
// full definition.
QTEST_MAIN(TstNetworkPersonCampaigns)
#include "tst_network_person_campaigns.moc"
