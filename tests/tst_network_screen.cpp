/*
 * Runs the network screen in an offscreen window against a fake HTTP service and checks what it
 * shows, what it sends and when it loads again. A typical test sets up replies, pushes the screen
 * through `NetworkWindow`, waits for the overview, acts through real clicks and keys, and then
 * compares widgets, notices and the service's request log. Replies must be routed before the
 * window is made, because the screen starts loading as soon as it is pushed. A held reply keeps a
 * request open until `release()`, which lets a test look at the busy state or close the screen in
 * between. Absence is checked after `settled()`, so that a late request or notice would still be
 * caught.
 */
#include "screens/network/ContactList.h"
#include "screens/network/NetworkScreen.h"
#include "screens/network/PeopleTab.h"
#include "screens/network/PersonRow.h"
#include "screens/network/TodayTab.h"
#include "support/FakeFilePicker.h"
#include "support/FakeLinkOpener.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/BottomSheet.h"
#include "ui/Chip.h"
#include "ui/ElidedLabel.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"
#include "ui/PicturePool.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The three GET addresses that are both routed and counted. `loads()` takes one of them, so a
// route and its count can't drift apart.
const QString overviewPath = QStringLiteral("/api/network/overview");
const QString todayPath = QStringLiteral("/api/network/today");
const QString contactsPath = QStringLiteral("/api/network/contacts");

// The screen pushed over the home page of a window like the root view's.
struct NetworkWindow : PageWindow {
    // Navigation can destroy the screen while the window lives on. The guarded pointer then turns
    // null, which is what tests wait for with `!w.screen`.
    QPointer<NetworkScreen> screen;

    // `tab` is the tab the screen opens on. Tests that leave it out start on Today, and the People
    // tests pass `NetworkScreen::people`.
    NetworkWindow(AppState* state, int tab = 0)
        : PageWindow({820, 760}) {
        screen = push(new NetworkScreen(*state, tab));
    }
    // Looks a widget up by object name and type. The result is null when the screen has closed,
    // when no such child exists or when the child is of another type, so a caller that goes on to
    // use it must have waited for it first.
    template <typename T = QWidget> T* child(const QString& name) const {
        return screen ? screen->findChild<T*>(name) : nullptr;
    }
    // A missing widget and a hidden one both give false. Since `isVisible()` also depends on the
    // parents, a child of a hidden page doesn't count as shown.
    bool shows(const QString& name) const {
        QWidget* widget = child(name);
        return widget && widget->isVisible();
    }
    // The notice shown now, which then closes so that the next one can show.
    QString takeNotice() {
        // Stays empty if no notice comes in time. The caller's comparison with the expected text
        // then fails too.
        QString text;
        // On failure QTRY_VERIFY runs a bare `return;`, which doesn't compile in a method
        // returning QString, so it sits in a void lambda. The text is assigned inside the
        // condition, so it is taken on the very poll that finds a notice.
        [&] { QTRY_VERIFY(!(text = host->shownText()).isEmpty()); }();
        // Moves the window's clock forward and makes the host look at it, so the notice runs out
        // without any real waiting.
        now += 60'000;
        host->checkTime();
        return text;
    }
    // Gives each tile as "label=figure", for example "contacts=812", in the order of the widget
    // tree, so comparisons check the order of the tiles too. Tiles hidden within the screen are
    // left out, which is why the empty state is expected to give an empty list.
    QStringList tileTexts() const {
        QStringList out;
        for (QWidget* tile : screen->findChildren<QWidget*>(QStringLiteral("summaryTile")))
            if (tile->isVisibleTo(screen))
                out << tile->accessibleName() + QLatin1Char('=') + tile->accessibleDescription();
        return out;
    }
    // The menu's entries as they are offered now, as they read: without the shortcut marks Qt
    // takes a lone "&" for.
    QStringList menuEntries() {
        // Opened by a click on the button, as a user would, so what is read belongs to the menu
        // that the button really offers.
        QTest::mouseClick(child<QToolButton>(QStringLiteral("networkMore")), Qt::LeftButton);
        auto* menu = child<QMenu>(QStringLiteral("networkMenu"));
        QStringList out;
        // Takes every action of the menu without looking at its visibility. A separator or a
        // hidden action would therefore turn up in the list and break the comparison.
        for (QAction* action : menu->actions()) {
            QString text = action->text();
            // A doubled "&" is a literal one, so it is parked as U+0001 while the single marks are
            // removed. "Booking link && signature" thus comes out as "Booking link & signature";
            // removing the marks straight away would lose both characters.
            text.replace(QLatin1String("&&"), QStringLiteral("\u0001"));
            text.remove(QLatin1Char('&'));
            out << text.replace(QStringLiteral("\u0001"), QStringLiteral("&"));
        }
        // Closes the popup so that it doesn't take the clicks that the test makes next.
        menu->hide();
        return out;
    }
    // Runs the menu action with this object name. A failed QVERIFY leaves just this helper, not
    // the calling test, which then fails at its next wait.
    void trigger(const QString& action) {
        QTest::mouseClick(child<QToolButton>(QStringLiteral("networkMore")), Qt::LeftButton);
        auto* menu = child<QMenu>(QStringLiteral("networkMenu"));
        QAction* found = menu->findChild<QAction*>(action);
        QVERIFY(found);
        // The menu closes before the action runs, because several actions open a dialog or a file
        // picker and the popup must not be in the way.
        menu->hide();
        found->trigger();
    }
};

Json parse(const char* text) {
    return Json::parse(text);
}

// Gives "-" for a parameter that was not sent at all, which keeps it apart from one that was sent
// without a value. The expected columns of the query tests use the same "-".
QString param(const FakeRequest& request, const char* key) {
    return request.queryValue(QLatin1String(key)).value_or(QStringLiteral("-"));
}

} // namespace

// Each private slot is a test, and a slot with `_data` after its name fills the table whose rows
// the test of that name runs through. The service and the app state come from `StateTestBed` and
// are set up anew in `initEach()`, so no row sees the requests of another.
class TstNetworkScreen : public TestCase, public StateTestBed {
    Q_OBJECT

    FakeFilePicker picker;
    // Collects the addresses that the screen asks to open. Like the picker it is a member that
    // lives across tests, which is why `initEach()` empties both.
    FakeLinkOpener opener;

    void initEach() override {
        // The theme is global to the process and `emptyTextsKeepTheirTones()` leaves the dark one
        // behind, so each test starts by putting the light one back.
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        // The two fakes take the place of the platform's file picker and link opener, so an import
        // shows no system dialog and linking starts no browser.
        QVERIFY(start({{PlatformNames::filePicker, &picker}, {PlatformNames::linkOpener, &opener}}));
        makeState();
        opener.opened.clear();
        picker.openAnswer.clear();
    }
    // Can be called again in the middle of a test: later loads then get the new answer, as
    // `summaryReloadKeepsTheTiles()` does. A status other than 200 makes the same body an error
    // answer.
    void routeOverview(const Json& overview, int status = 200) {
        service->route("GET", overviewPath, FakeReply::json(overview, status));
    }
    // Without arguments both tabs get a valid but empty answer, for tests that need the tabs to
    // load but don't look at their content.
    void routeTabs(const Json& today = parse(R"({"picks": []})"),
                   const Json& contacts = parse(R"({"contacts": [], "total": 0})")) {
        service->route("GET", todayPath, FakeReply::json(today));
        service->route("GET", contactsPath, FakeReply::json(contacts));
    }
    // Counts the requests that reached the service, not the answers handled by the screen. A test
    // that needs the result on screen has to wait for that separately.
    int loads(const QString& path = overviewPath) const { return service->count("GET", path); }

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    // Qt Test calls this after each row, failed ones included. The test's own window is a local
    // variable and is gone by then, so no screen is left when the service stops.
    void cleanup() { stop(); }

    // What the overview makes of the body: the empty state or the figures, the sync button, the
    // link button, the menu and the Review label.
    void overview_data() {
        // `empty` picks one of two layouts: the empty state, or the summary tiles with the tab
        // pages. The remaining columns follow from the LinkedIn flags and from the figures.
        QTest::addColumn<QString>("overview");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("sync");
        QTest::addColumn<bool>("linkButton");
        QTest::addColumn<QString>("review");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<QStringList>("menu");
        // The menu when linking is not configured: neither "Link LinkedIn" nor "Unlink LinkedIn"
        // is offered, while the import and the booking link stay.
        const QStringList importOnly{"Import LinkedIn export (ZIP)", "Booking link & signature"};
        // Having no contacts doesn't hide the LinkedIn controls. The account is linked, so sync
        // and "Unlink LinkedIn" are there, and the link button shows because linking is
        // configured.
        QTest::newRow("no contacts while linked")
            << R"({"contacts": 0, "linkedin": {"configured": true, "linked": true}})" << 200 << true << true
            << true << "Review" << QStringList()
            << QStringList({"Import LinkedIn export (ZIP)", "Unlink LinkedIn", "Booking link & signature"});
        // A missing "contacts" counts as 0 and a missing "linked" as false, which gives the empty
        // state with an offer to link.
        QTest::newRow("no contacts, can link")
            << R"({"linkedin": {"configured": true}})" << 200 << true << false << true << "Review"
            << QStringList()
            << QStringList({"Import LinkedIn export (ZIP)", "Link LinkedIn", "Booking link & signature"});
        // Values of the wrong type count as missing: the text "12" is no number of contacts, and
        // neither the text "true" nor the number 1 switches a flag on.
        QTest::newRow("flags count only when exactly true")
            << R"({"contacts": "12", "linkedin": {"configured": "true", "linked": 1}})" << 200 << true
            << false << false << "Review" << QStringList() << importOnly;
        // A failed load is not left hanging. The screen gets an overview all the same and shows
        // the empty state with the shortest menu.
        QTest::newRow("failed load") << R"({"detail": "boom"})" << 500 << true << false << false << "Review"
                                     << QStringList() << importOnly;
        QTest::newRow("answer that is no map")
            << R"([1, 2])" << 200 << true << false << false << "Review" << QStringList() << importOnly;
        // Decision makers are C-level, VP and director. Here 5 + 1 gives 6: the C-level count is
        // text and adds nothing, and the 40 managers and 3 founders are not part of the sum. 812.7
        // contacts are cut to 812.
        QTest::newRow("figures")
            << R"({"contacts": 812.7, "review_waiting": 1, "waiting_for_reply": 3, "to_enrich": 4,
                   "by_seniority": {"vp": 5, "director": 1, "manager": 40, "founder": 3, "c_level": "2"},
                   "linkedin": {"configured": true, "linked": true}})"
            << 200 << false << true << false << "Review (1)"
            << QStringList({"contacts=812", "decision makers=6", "waiting for you=3",
                            "profiles still being read=4", "LinkedIn=Live"})
            << QStringList({"Import LinkedIn export (ZIP)", "Unlink LinkedIn", "Booking link & signature"});
        // Fractions are cut, not rounded: 2.9 + 3 + 4 gives 9 decision makers, and 0.6 waiting
        // reviews become 0, so the label carries no number. With nothing left to read, that tile
        // is dropped rather than shown with 0.
        QTest::newRow("fractions and nothing to read")
            << R"({"contacts": 9, "review_waiting": 0.6, "to_enrich": 0,
                   "by_seniority": {"c_level": 2.9, "vp": 3, "director": 4, "manager": 10}})"
            << 200 << false << false << false << "Review"
            << QStringList({"contacts=9", "decision makers=9", "waiting for you=0", "LinkedIn=Export"})
            << importOnly;
        // 2.9 is cut to 2, where rounding would give 3.
        QTest::newRow("review count cut")
            << R"({"contacts": 1, "review_waiting": 2.9})" << 200 << false << false << false << "Review (2)"
            << QStringList({"contacts=1", "decision makers=0", "waiting for you=0", "LinkedIn=Export"})
            << importOnly;
    }
    void overview() {
        QFETCH(QString, overview);
        QFETCH(int, status);
        QFETCH(bool, empty);
        QFETCH(bool, sync);
        QFETCH(bool, linkButton);
        QFETCH(QString, review);
        QFETCH(QStringList, tiles);
        QFETCH(QStringList, menu);
        routeOverview(Json::parse(overview.toStdString()), status);
        routeTabs();
        NetworkWindow w(state.get());
        // The overview gets a value after a failed load as well, so this waits for the end of the
        // load in all the rows.
        QTRY_VERIFY(w.screen->overview().has_value());
        QCOMPARE(w.shows(QStringLiteral("networkEmpty")), empty);
        QCOMPARE(w.shows(QStringLiteral("networkSummary")), !empty);
        QCOMPARE(w.shows(QStringLiteral("networkSync")), sync);
        QCOMPARE(w.shows(QStringLiteral("emptyLink")), linkButton);
        QCOMPARE(w.screen->tabLabel(NetworkScreen::review), review);
        QVERIFY(w.screen->tabBar()->isVisible());
        // Tiles and menu are compared as whole lists, so an extra entry or a changed order fails
        // as well as a missing one.
        QCOMPARE(w.tileTexts(), tiles);
        QCOMPARE(w.menuEntries(), menu);
        // Pages, and the loads of their tabs, come only with contacts.
        QCOMPARE(w.screen->todayTab() != nullptr, !empty);
        // Without contacts there is no Today tab and nothing to wait for. With contacts its first
        // load must have arrived.
        if (!empty) QTRY_COMPARE(loads(todayPath), 1);
        // Checked last, so that it also covers the steps before it: neither building the tab pages
        // nor opening the menu may ask for the overview again.
        QCOMPARE(loads(), 1);
    }

    // The empty state's texts keep their tones when shown and after a theme change.
    void emptyTextsKeepTheirTones() {
        // Linking is configured and there are no contacts, which brings up the empty state with
        // both of its texts.
        routeOverview(parse(R"({"contacts": 0, "linkedin": {"configured": true}})"));
        routeTabs();
        NetworkWindow w(state.get());
        QTRY_VERIFY(w.shows(QStringLiteral("networkEmpty")));
        // The first pass applies the light theme that is already in use and so checks the tones as
        // first shown. The second one is the real change, to dark.
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            KeltoThemeX::apply(buildTheme(brightness, QStringLiteral("default"), false));
            // Lets the events of the theme change reach the labels before their palettes are read.
            QCoreApplication::processEvents();
            // Read again in each pass, because the expected tones are those of the theme just
            // applied.
            const KeltoTokens& t = KeltoThemeX::tokens();
            QCOMPARE(w.child<QLabel>(QStringLiteral("emptyText"))->palette().color(QPalette::WindowText),
                     t.textSecondary);
            QCOMPARE(w.child<QLabel>(QStringLiteral("emptyHint"))->palette().color(QPalette::WindowText),
                     t.textMuted);
        }
    }

    // While the first load is open the screen is busy and shows neither the empty state nor the
    // summary, so a user with contacts never sees the empty state flash by.
    void ringUntilTheOverview() {
        service->route("GET", overviewPath, FakeReply::json(parse(R"({"contacts": 3})")).held());
        routeTabs();
        NetworkWindow w(state.get());
        // A held request proves that the load has started and can't finish by itself, so the
        // checks that follow can't race with the answer.
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(w.screen->busy());
        QVERIFY(!w.shows(QStringLiteral("networkEmpty")));
        QVERIFY(!w.shows(QStringLiteral("networkSummary")));
        service->release();
        QTRY_VERIFY(w.shows(QStringLiteral("networkSummary")));
        QVERIFY(!w.screen->busy());
    }

    // The tab named by the shell opens first; People searches once when first shown and keeps its
    // state across tab switches.
    void tabsKeepTheirState() {
        routeOverview(parse(R"({"contacts": 3})"));
        routeTabs();
        // Opens on People, so its page is built and searched at once while Today is still waiting
        // for its turn.
        NetworkWindow w(state.get(), NetworkScreen::people);
        QTRY_VERIFY(w.screen->peopleTab());
        QTRY_COMPARE(loads(contactsPath), 1);
        // Today has not been shown yet, and a tab loads nothing before that.
        QCOMPARE(loads(todayPath), 0);
        auto* search = w.screen->peopleTab()->findChild<QLineEdit*>(QStringLiteral("peopleSearch"));
        // Changes the field without pressing Enter, so no search follows. That keeps the count of
        // one valid at the end.
        search->setText(QStringLiteral("founders"));
        w.screen->setCurrentTab(NetworkScreen::today);
        QTRY_COMPARE(loads(todayPath), 1);
        w.screen->setCurrentTab(NetworkScreen::people);
        QCOMPARE(search->text(), QStringLiteral("founders"));
        // Coming back must neither clear the field nor search again: the count is still the one
        // from the first showing.
        QCOMPARE(loads(contactsPath), 1);
    }

    void sync_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("notice");
        // All loads of the overview, the first one included: 2 means that the sync was followed by
        // a reload, 1 that it was not.
        QTest::addColumn<int>("reloads");
        // A count that the reply leaves out is reported as 0.
        QTest::newRow("counts") << 200 << R"({"relations": 7})"
                                << "Synced: 7 connections, 0 new messages." << 2;
        // Counts are cut to whole numbers, so 4.8 messages read as 4.
        QTest::newRow("both counts, cut") << 200 << R"({"relations": 120, "messages": 4.8})"
                                          << "Synced: 120 connections, 4 new messages." << 2;
        // Text and null are not numbers and count as 0, but the sync still went through, so the
        // overview is loaded again.
        QTest::newRow("text counts") << 200 << R"({"relations": "5", "messages": null})"
                                     << "Synced: 0 connections, 0 new messages." << 2;
        // The service's own words become the notice, without the status in front. Nothing has
        // changed, so there is no reload.
        QTest::newRow("service error") << 502 << R"({"detail": "LinkedIn session expired"})"
                                       << "LinkedIn session expired" << 1;
    }
    void sync() {
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(QString, notice);
        QFETCH(int, reloads);
        // "linked" alone is enough for the sync button; "configured" is left out here on purpose
        // of the row, as it decides about linking and not about syncing.
        routeOverview(parse(R"({"contacts": 3, "linkedin": {"linked": true}})"));
        routeTabs();
        service->route("POST", QStringLiteral("/api/network/sync"),
                       FakeReply::json(Json::parse(reply.toStdString()), status).held());
        NetworkWindow w(state.get());
        QTRY_VERIFY(w.shows(QStringLiteral("networkSync")));
        // Looked up once and used to the end, so the button must survive the sync and the reload
        // that follows.
        auto* syncButton = w.child<QToolButton>(QStringLiteral("networkSync"));
        QCOMPARE(syncButton->toolTip(), QStringLiteral("Sync LinkedIn"));
        QTest::mouseClick(syncButton, Qt::LeftButton);
        // From here the sync is surely under way, and it stays so until `release()`.
        QTRY_COMPARE(service->heldCount(), 1);
        // Busy: the ring turns, sync is off, the menu still works.
        QVERIFY(w.shows(QStringLiteral("networkBusy")));
        QVERIFY(!syncButton->isEnabled());
        QVERIFY(w.child<QToolButton>(QStringLiteral("networkMore"))->isEnabled());
        // The request carries no body at all, not even an empty JSON object.
        QVERIFY(service->requestsTo("POST", QStringLiteral("/api/network/sync")).first().body.isEmpty());
        service->release();
        QCOMPARE(w.takeNotice(), notice);
        // The notice may come before the work is over, so the end of the work is awaited
        // separately before the button is checked.
        QTRY_VERIFY(!w.screen->working());
        QVERIFY(syncButton->isEnabled());
        QVERIFY(!w.shows(QStringLiteral("networkBusy")));
        // Compared without waiting: when `working()` turns false, the reload must already have
        // reached the service. An action is therefore not over before its reload has been sent.
        QCOMPARE(loads(), reloads);
    }

    // Linking: the sign-in page opens, the dialog waits, the confirmation decides what follows.
    void link_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<QStringList>("calls"); // after the first overview load
        // The "+", "&" and "#" must reach the link opener unchanged. In the replies below `\/` is
        // JSON's escape for a plain slash, so they carry this same address.
        const QString url = QStringLiteral("https://www.linkedin.example/oauth?state=a+b&x=1#top");
        // After the confirmation the sync is sent ahead of the overview reload, and the sync then
        // reloads the overview once more when it ends. That makes two GETs at the end and two
        // notices.
        QTest::newRow("linked") << R"({"url": "https:\/\/www.linkedin.example/oauth?state=a+b&x=1#top"})"
                                << R"({"linked": true})" << true << QStringList{url}
                                << QStringList({"LinkedIn is linked. Syncing your connections and messages.",
                                                "Synced: 3 connections, 1 new messages."})
                                << QStringList({"POST /api/network/linkedin/link",
                                                "POST /api/network/linkedin/confirm",
                                                "POST /api/network/sync", "GET /api/network/overview",
                                                "GET /api/network/overview"});
        // The text "true" doesn't count as linked, so no sync follows, but the overview is still
        // loaded again. The service's note replaces the standard notice, and its tags are kept as
        // ordinary characters.
        QTest::newRow("not linked, with a note")
            << R"({"url": "https:\/\/www.linkedin.example/oauth?state=a+b&x=1#top"})"
            << R"({"linked": "true", "note": "Still waiting for <b>LinkedIn</b>"})" << true
            << QStringList{url} << QStringList({"Still waiting for <b>LinkedIn</b>"})
            << QStringList({"POST /api/network/linkedin/link", "POST /api/network/linkedin/confirm",
                            "GET /api/network/overview"});
        QTest::newRow("not linked") << R"({"url": "https:\/\/www.linkedin.example/oauth?state=a+b&x=1#top"})"
                                    << R"({})" << true << QStringList{url} << QStringList({"Not linked yet."})
                                    << QStringList({"POST /api/network/linkedin/link",
                                                    "POST /api/network/linkedin/confirm",
                                                    "GET /api/network/overview"});
        QTest::newRow("empty url") << R"({"url": ""})"
                                   << R"({})" << false << QStringList() << QStringList()
                                   << QStringList({"POST /api/network/linkedin/link"});
        // An address that is not a web page is refused before anything happens: nothing is opened,
        // no dialog waits and the user gets a notice.
        QTest::newRow("file url") << R"({"url": "file:\/\/\/etc/passwd"})"
                                  << R"({})" << false << QStringList()
                                  << QStringList({"LinkedIn sent a sign-in address that can't be opened."})
                                  << QStringList({"POST /api/network/linkedin/link"});
        // The service refuses to start, so the flow ends with its message after a single request.
        QTest::newRow("start fails") << R"({"detail": "Linking is off"})"
                                     << R"({})" << false << QStringList() << QStringList({"Linking is off"})
                                     << QStringList({"POST /api/network/linkedin/link"});
    }
    void link() {
        QFETCH(QString, start);
        QFETCH(QString, confirm);
        QFETCH(bool, dialog);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, notices);
        QFETCH(QStringList, calls);
        routeOverview(parse(R"({"contacts": 0, "linkedin": {"configured": true}})"));
        service->route("POST", QStringLiteral("/api/network/linkedin/link"),
                       FakeReply::json(Json::parse(start.toStdString()),
                                       start.contains(QLatin1String("detail")) ? 409 : 200));
        service->route("POST", QStringLiteral("/api/network/linkedin/confirm"),
                       FakeReply::json(Json::parse(confirm.toStdString())));
        service->route("POST", QStringLiteral("/api/network/sync"),
                       FakeReply::json(parse(R"({"relations": 3, "messages": 1})")));
        NetworkWindow w(state.get());
        QTRY_VERIFY(w.shows(QStringLiteral("emptyLink")));
        // Drops the first overview load from the log, so that the list compared at the end starts
        // with the click.
        service->clearLog();
        QTest::mouseClick(w.child<QPushButton>(QStringLiteral("emptyLink")), Qt::LeftButton);
        QTRY_VERIFY(service->count("POST", QStringLiteral("/api/network/linkedin/link")) == 1);
        // Starting the link sends an empty JSON object. The confirmation, checked at the end,
        // sends no body.
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/network/linkedin/link")).first().json(),
                 Json::object());
        if (dialog) {
            QDialog* shown = nullptr;
            // The dialog appears after the reply to the start request, so it is looked up again on
            // each poll. The assignment keeps the one that was found.
            QTRY_VERIFY((shown = w.screen->findChild<QDialog*>(QStringLiteral("linkDialog"))));
            QCOMPARE(shown->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text(),
                     QStringLiteral("Link LinkedIn"));
            // The sign-in page is already open while the dialog is still waiting; the button in
            // the dialog only confirms what was done there.
            QCOMPARE(opener.opened, opened);
            QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("confirmAction")),
                              Qt::LeftButton);
        }
        QStringList seen;
        // Notices show one at a time, so each must be taken before the next can appear. This
        // gathers them in the order in which the user sees them.
        for (int i = 0; i < notices.size(); ++i)
            seen << w.takeNotice();
        QCOMPARE(seen, notices);
        // First waits for the expected number of requests, then lets things settle. A request too
        // many would make the list below longer and fail the comparison.
        QTRY_COMPARE(service->requests().size(), calls.size());
        QVERIFY(settled());
        QStringList made;
        for (const FakeRequest& request : service->requests())
            made << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        QCOMPARE(made, calls);
        // Compared again after the whole flow: confirming must not open the page a second time,
        // and the refused rows must have opened nothing.
        QCOMPARE(opener.opened, opened);
        if (!dialog) QVERIFY(!w.screen->findChild<QDialog*>(QStringLiteral("linkDialog")));
        const auto confirms = service->requestsTo("POST", QStringLiteral("/api/network/linkedin/confirm"));
        // Rows that end before the confirmation have no such request, and `first()` must not be
        // called on an empty list.
        if (!confirms.isEmpty()) QVERIFY(confirms.first().body.isEmpty());
    }

    // Giving up in the dialog ends the flow: no confirmation is sent and the overview is not
    // loaded again.
    void cancelledLinkSendsNoConfirm() {
        routeOverview(parse(R"({"linkedin": {"configured": true}})"));
        service->route("POST", QStringLiteral("/api/network/linkedin/link"),
                       FakeReply::json(parse(R"({"url": "https:\/\/www.linkedin.example/a"})")));
        NetworkWindow w(state.get());
        QTRY_VERIFY(w.shows(QStringLiteral("emptyLink")));
        // Starts from the menu entry, where `link()` uses the button of the empty state, so both
        // ways in are covered.
        w.trigger(QStringLiteral("linkLinkedIn"));
        QDialog* shown = nullptr;
        QTRY_VERIFY((shown = w.screen->findChild<QDialog*>(QStringLiteral("linkDialog"))));
        QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("confirmCancel")), Qt::LeftButton);
        // Waits until the dialog is gone from the widget tree, not merely hidden.
        QTRY_VERIFY(!w.screen->findChild<QDialog*>(QStringLiteral("linkDialog")));
        // A check for zero proves something only after anything still pending has had its chance.
        QVERIFY(settled());
        QCOMPARE(service->count("POST", QStringLiteral("/api/network/linkedin/confirm")), 0);
        QCOMPARE(loads(), 1);
    }

    void unlinkAtOnce_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("reloads");
        // The first load plus one after the unlinking. After a failure it stays at the first load
        // alone.
        QTest::newRow("unlinked") << 200 << 2;
        QTest::newRow("failed") << 500 << 1;
    }
    void unlinkAtOnce() {
        QFETCH(int, status);
        QFETCH(int, reloads);
        routeOverview(parse(R"({"contacts": 0, "linkedin": {"configured": true, "linked": true}})"));
        service->route("DELETE", QStringLiteral("/api/network/linkedin"),
                       FakeReply::json(Json::object(), status));
        NetworkWindow w(state.get());
        QTRY_VERIFY(w.screen->overview().has_value());
        // No dialog is looked for or answered here: the request must follow straight from the menu
        // entry.
        w.trigger(QStringLiteral("unlinkLinkedIn"));
        QTRY_COMPARE(service->count("DELETE", QStringLiteral("/api/network/linkedin")), 1);
        // In the failed row this holds at once, since one load has already been made. The
        // comparison after `settled()` is the one that would catch an unwanted reload.
        QTRY_COMPARE(loads(), reloads);
        QVERIFY(settled());
        QCOMPARE(loads(), reloads);
        // Neither outcome brings a notice, not even the failure.
        QCOMPARE(w.host->shownText(), QString());
    }

    // The export file: its kind by the end of its name, the notice, the reloads.
    void importFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type"); // empty: refused
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("notice");
        // The case of the ending doesn't matter: "linkedin.Zip" is uploaded as application/zip.
        // The sentence about profiles still being read comes from "to_enrich".
        QTest::newRow("zip in any case")
            << "linkedin.Zip"
            << "application/zip"
            << R"({"connections": 812, "messages": 96, "to_enrich": 4})"
            << "Imported 812 connections and 96 messages. Still reading 4 profiles in the background.";
        // Without "to_enrich" the sentence about profiles is left out, but the space before it
        // stays, so the expected notice ends in a space.
        QTest::newRow("csv, nothing to read") << "Connections.CSV"
                                              << "text/csv"
                                              << R"({"connections": 3})"
                                              << "Imported 3 connections and 0 messages. ";
        QTest::newRow("another kind") << "notes.txt"
                                      << ""
                                      << "{}"
                                      << "Pick the ZIP LinkedIn sent you (or Connections.csv).";
        // Just the end of the name counts: ".zip" in the middle doesn't make this a ZIP, and the
        // file is refused without an upload.
        QTest::newRow("zip only in the middle") << "linkedin.zip.json"
                                                << ""
                                                << "{}"
                                                << "Pick the ZIP LinkedIn sent you (or Connections.csv).";
        QTest::newRow("upload fails") << "contacts.csv"
                                      << "text/csv"
                                      << R"({"detail": "File too large"})"
                                      << "File too large";
    }
    void importFile() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, reply);
        QFETCH(QString, notice);
        // The directory and the file in it are deleted when the test returns, so the upload has to
        // be finished before that.
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        {
            // The inner scope closes the file and so writes its content out before the screen
            // reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("First Name,Last Name\nAsha,Rao\n");
        }
        // Two files are picked, but just the first is to be uploaded. The second doesn't even
        // exist on disk.
        picker.openAnswer = {path, dir.filePath(QStringLiteral("second.zip"))};
        routeOverview(parse(R"({"contacts": 5})"));
        routeTabs();
        // Again the reply tells the cases apart: one with a "detail" is sent as 413, the others as
        // 200.
        const bool fails = reply.contains(QLatin1String("detail"));
        service->route("POST", QStringLiteral("/api/network/import"),
                       FakeReply::json(Json::parse(reply.toStdString()), fails ? 413 : 200));
        NetworkWindow w(state.get());
        // Starts the import after Today's first load, so that the counts below begin at a known 1.
        QTRY_COMPARE(loads(todayPath), 1);
        w.trigger(QStringLiteral("importExport"));
        // The notice comes after the file has been judged and, if it was accepted, after the
        // answer to the upload. The list of uploads taken next is therefore complete.
        QCOMPARE(w.takeNotice(), notice);
        const auto uploads = service->requestsTo("POST", QStringLiteral("/api/network/import"));
        QTRY_VERIFY(!w.screen->working());
        // A refused file sends nothing and reloads nothing.
        if (type.isEmpty()) {
            QCOMPARE(uploads.size(), 0);
            QCOMPARE(loads(), 1);
            return;
        }
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.first().parts.size(), 1);
        // The part carries the bare file name, not the path on this machine.
        QCOMPARE(uploads.first().parts.first().filename, name);
        QCOMPARE(uploads.first().parts.first().contentType, type.toLatin1());
        // The bytes go up as they are on disk, whatever the name promises; even the ".Zip" row
        // holds plain text here.
        QCOMPARE(uploads.first().parts.first().data, QByteArray("First Name,Last Name\nAsha,Rao\n"));
        // After a failed upload the old figures and picks still hold, so neither the overview nor
        // Today is loaded again.
        if (fails) {
            QVERIFY(settled());
            QCOMPARE(loads(), 1);
            QCOMPARE(loads(todayPath), 1);
            return;
        }
        // The overview first, then Today picks anew.
        QTRY_COMPARE(loads(todayPath), 2);
        // No wait is needed here: Today follows the overview, so its second load proves that the
        // overview's has been made.
        QCOMPARE(loads(), 2);
        // Asks for new picks rather than the ones the service gave before. The first load of the
        // tab sends no such parameter.
        QCOMPARE(param(service->requestsTo("GET", todayPath).last(), "refresh"), QStringLiteral("true"));
    }

    void prefs_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("notice");
        // Blank fields are left out of the request instead of being sent as empty text, which
        // leaves an empty object.
        QTest::newRow("blanks") << "  "
                                << "" << 200 << "{}"
                                << "Saved.";
        // Both values lose their outer spaces and nothing else; the emoji stays in the name.
        QTest::newRow("both, trimmed")
            << " https://cal.example/asha/30min "
            << " Asha 🌿 " << 200
            << R"({"meeting_link":"https:\/\/cal.example/asha/30min","my_name":"Asha 🌿"})"
            << "Saved.";
        QTest::newRow("failure shows") << ""
                                       << "Asha" << 422 << R"({"my_name":"Asha"})"
                                       << "Name too long";
    }
    void prefs() {
        QFETCH(QString, link);
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, notice);
        routeOverview(parse(R"({"contacts": 0})"));
        // All the rows get the same body with a "detail", so the status alone must decide between
        // "Saved." and the service's message.
        service->route("PUT", QStringLiteral("/api/network/prefs"),
                       FakeReply::json(Json{{"detail", "Name too long"}}, status));
        NetworkWindow w(state.get());
        QTRY_VERIFY(w.screen->overview().has_value());
        w.trigger(QStringLiteral("bookingLink"));
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = w.screen->findChild<QDialog*>(QStringLiteral("networkPrefsDialog"))));
        // The overview brought no booking link, so the field must start out empty.
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("meetingLink"))->text(), QString());
        dialog->findChild<QLineEdit*>(QStringLiteral("meetingLink"))->setText(link);
        dialog->findChild<QLineEdit*>(QStringLiteral("myName"))->setText(name);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("prefsSave")), Qt::LeftButton);
        QCOMPARE(w.takeNotice(), notice);
        const auto puts = service->requestsTo("PUT", QStringLiteral("/api/network/prefs"));
        QCOMPARE(puts.size(), 1);
        // Compares parsed values, so neither the order of the keys nor the way slashes are escaped
        // matters.
        QCOMPARE(puts.first().json(), Json::parse(body.toStdString()));
    }

    void prefsCancelSendsNothing() {
        routeOverview(parse(R"({"contacts": 0})"));
        NetworkWindow w(state.get());
        QTRY_VERIFY(w.screen->overview().has_value());
        w.trigger(QStringLiteral("bookingLink"));
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = w.screen->findChild<QDialog*>(QStringLiteral("networkPrefsDialog"))));
        // Typed so that there is something to lose: an unchanged dialog that sends nothing would
        // prove little.
        dialog->findChild<QLineEdit*>(QStringLiteral("myName"))->setText(QStringLiteral("Asha"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("prefsCancel")), Qt::LeftButton);
        QTRY_VERIFY(!w.screen->findChild<QDialog*>(QStringLiteral("networkPrefsDialog")));
        QVERIFY(settled());
        QCOMPARE(service->count("PUT", QStringLiteral("/api/network/prefs")), 0);
    }

    // A prompt handed over from a dialog over the screen: both close, then a new conversation
    // starts with it.
    void askAgentClosesAllThenSends() {
        routeOverview(parse(R"({"contacts": 0})"));
        service->route("POST", QStringLiteral("/api/threads"), FakeReply::json(parse(R"({"id": "t9"})")));
        // The stream stays open, so the new conversation is still running while its request is
        // examined.
        service->route("POST", QStringLiteral("/api/threads/t9/runs/stream"), FakeReply::sse({}).held());
        routeUnansweredLoads();
        NetworkWindow w(state.get());
        QTRY_VERIFY(w.screen->overview().has_value());
        w.trigger(QStringLiteral("bookingLink"));
        // Guarded, because the dialog is destroyed along with the screen during the test and is
        // then checked for null.
        QPointer<QDialog> dialog;
        QTRY_VERIFY((dialog = w.screen->findChild<QDialog*>(QStringLiteral("networkPrefsDialog"))));
        // Calls the handover from the dialog itself, the topmost of the two layers. It has to find
        // its way down through both.
        askAgentDefault(dialog, *state, QStringLiteral("Write to Asha & Ravi #intro +1"));
        QTRY_VERIFY(!w.screen);
        QTRY_VERIFY(!dialog);
        // Nothing may be left on top of the home page once dialog and screen are closed.
        QCOMPARE(Navigator::top(w.home), w.home);
        QTRY_COMPARE(service->count("POST", QStringLiteral("/api/threads/t9/runs/stream")), 1);
        // The prompt arrives word for word as the run's input, with "&", "#" and "+" intact.
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/threads/t9/runs/stream"))
                     .first()
                     .json()["input"],
                 Json("Write to Asha & Ravi #intro +1"));
        // Closing the dialog this way is not a save.
        QCOMPARE(service->count("PUT", QStringLiteral("/api/network/prefs")), 0);
    }

    // Answers for a closed screen go nowhere, notices included.
    void closedScreenDropsReplies() {
        routeOverview(parse(R"({"contacts": 0, "linkedin": {"linked": true}})"));
        service->route("POST", QStringLiteral("/api/network/sync"),
                       FakeReply::json(parse(R"({"relations": 1})")).held());
        NetworkWindow w(state.get());
        QTRY_VERIFY(w.shows(QStringLiteral("networkSync")));
        QTest::mouseClick(w.child<QToolButton>(QStringLiteral("networkSync")), Qt::LeftButton);
        // The request must have reached the service before the screen closes. Otherwise this would
        // check a sync that never started.
        QTRY_COMPARE(service->heldCount(), 1);
        Navigator::pop(w.screen);
        // Releasing the reply before the screen is destroyed would let it handle the answer after
        // all.
        QTRY_VERIFY(!w.screen);
        service->release();
        QVERIFY(settled());
        // Neither the notice nor the reload that end a successful sync may happen here.
        QCOMPARE(w.host->shownText(), QString());
        QCOMPARE(loads(), 1);
    }

    void todayQuery_data() {
        QTest::addColumn<QString>("goal");
        QTest::addColumn<QString>("how"); // "first", "button", "enter", "f5"
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<QString>("sentGoal");
        // The first load sends neither parameter, so the service is free to answer with picks it
        // already has.
        QTest::newRow("first load") << ""
                                    << "first"
                                    << "-"
                                    << "-";
        // A goal of nothing but spaces is left out, but the button still asks for new picks.
        QTest::newRow("button, blank goal") << "   "
                                            << "button"
                                            << "true"
                                            << "-";
        // The goal is trimmed at both ends, and "+", "&" and "#" must survive the query encoding:
        // an unescaped "&" or "#" would cut it short, and a bare "+" could be read as a space.
        QTest::newRow("enter keeps + & #") << "  C++ & Rust #hiring  "
                                           << "enter"
                                           << "true"
                                           << "C++ & Rust #hiring";
        QTest::newRow("refresh key") << "seed round 🚀"
                                     << "f5"
                                     << "true"
                                     << "seed round 🚀";
    }
    void todayQuery() {
        QFETCH(QString, goal);
        QFETCH(QString, how);
        QFETCH(QString, refresh);
        QFETCH(QString, sentGoal);
        routeOverview(parse(R"({"contacts": 5})"));
        routeTabs();
        NetworkWindow w(state.get());
        QTRY_VERIFY(w.screen->todayTab());
        QTRY_COMPARE(loads(todayPath), 1);
        TodayTab* tab = w.screen->todayTab();
        auto* field = tab->findChild<QLineEdit*>(QStringLiteral("todayGoal"));
        field->setText(goal);
        if (how == QLatin1String("button"))
            QTest::mouseClick(tab->findChild<QToolButton*>(QStringLiteral("pickAgain")), Qt::LeftButton);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(field, Qt::Key_Return);
        else if (how == QLatin1String("f5")) {
            // The refresh key is pressed with the cursor in the goal field, so it has to work from
            // there and take the typed goal along.
            field->setFocus();
            QTest::keyClick(field, Qt::Key_F5);
        }
        // "first" does nothing after the load that comes with the tab. The other ways each add
        // exactly one request.
        const int expected = how == QLatin1String("first") ? 1 : 2;
        QTRY_COMPARE(loads(todayPath), expected);
        const FakeRequest request = service->requestsTo("GET", todayPath).last();
        QCOMPARE(param(request, "refresh"), refresh);
        QCOMPARE(param(request, "goal"), sentGoal);
        QCOMPARE(tab->findChild<QToolButton*>(QStringLiteral("pickAgain"))->toolTip(),
                 QStringLiteral("Pick again"));
    }

    // An ordinary opener of several lines shows whole on its card; only a hostile one is cut to
    // `openerLines`, the last elided (the card lays it out for every width its column tries).
    // Copy takes it whole either way.
    void todayOpenerLines_data() {
        // The length of the opener, in repeats of one sentence. How many lines that makes depends
        // on the card's width, so the pairs below belong to this window's size.
        QTest::addColumn<int>("sentences");
        QTest::addColumn<int>("lines"); // shown on the card
        QTest::addColumn<bool>("cut");
        QTest::newRow("one line") << 1 << 1 << false;
        QTest::newRow("five lines") << 11 << 5 << false;
        QTest::newRow("twelve lines") << 29 << 12 << false;
        // Far more text than fits, so the expected number is the limit itself rather than a
        // measured one.
        QTest::newRow("hostile") << 125 << int(TodayTab::openerLines) << true;
    }
    void todayOpenerLines() {
        QFETCH(int, sentences);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        QString opener;
        // Each repeat ends in a space; trimming removes the last one, so the text compares equal
        // to what the card shows and copies.
        for (int i = 0; i < sentences; ++i)
            opener += QStringLiteral("Congratulations on the new role at Acme. ");
        opener = opener.trimmed();
        routeOverview(parse(R"({"contacts": 1})"));
        // An answer with a single pick: the outer braces make the list, the next ones the pick and
        // the innermost ones the contact.
        routeTabs(Json{{"picks", Json::array({{{"id", "c1"},
                                               {"opener", json::toStd(opener)},
                                               {"contact", {{"name", "Asha Rao"}}}}})}});
        NetworkWindow w(state.get());
        QTRY_VERIFY(w.screen->todayTab());
        TodayTab* tab = w.screen->todayTab();
        QTRY_VERIFY(tab->findChild<ElidedLabel*>(QStringLiteral("todayOpener")));
        auto* label = tab->findChild<ElidedLabel*>(QStringLiteral("todayOpener"));
        // The label exists before it is laid out. Its lines may be counted only once it has its
        // real width.
        QTRY_VERIFY(label->isVisible() && label->width() > 100);
        // Breaks the text with the label's own font and width, so the result is what the card has
        // to show.
        const QStringList shown =
            ElidedLabel::linesFor(label->text(), label->font(), label->width(), TodayTab::openerLines);
        QCOMPARE(shown.size(), lines);
        QVERIFY(shown.first().startsWith(QStringLiteral("\u201cCongratulations on the new role")));
        QCOMPARE(shown.last().endsWith(QChar(0x2026)), cut);
        // A whole opener is shown between curly quotes. When it is cut, the text differs, and just
        // its beginning and its ellipsis are checked.
        if (!cut) QCOMPARE(label->text(), QStringLiteral("\u201c") + opener + QStringLiteral("\u201d"));
        // The label is exactly as tall as its lines: less would clip the text and more would leave
        // a gap.
        QCOMPARE(label->height(), lines * label->fontMetrics().lineSpacing());
        // Puts known text on the clipboard, so that a copy that does nothing can't pass on what
        // was there before.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("copyOpener")), Qt::LeftButton);
        QCOMPARE(w.takeNotice(), QStringLiteral("Copied"));
        // What is copied is the full opener without the curly quotes, even when the card shows it
        // cut.
        QCOMPARE(QGuiApplication::clipboard()->text(), opener);
    }

    // Picks, their cards and a failure shown above the last picks.
    void todayCards() {
        routeOverview(parse(R"({"contacts": 5})"));
        // The first pick is complete. The second has a number as id and neither reason nor opener,
        // and still gets a card. The third is no map and is dropped, which leaves two.
        routeTabs(parse(R"({"picks": [
            {"id": "c1", "why": "Raised a Series A last week", "opener": "Congrats on the round!",
             "contact": {"name": "Asha Rao", "title": "CEO", "company": "Acme", "seniority_label": "Founder",
                         "facts": {"they_wrote_last": true}}},
            {"id": 42, "contact": {"name": "Ravi"}},
            "noise"]})"));
        NetworkWindow w(state.get());
        QTRY_VERIFY(w.screen->todayTab());
        TodayTab* tab = w.screen->todayTab();
        QTRY_COMPARE(tab->findChildren<QWidget*>(QStringLiteral("todayCard")).size(), 2);
        const auto cards = tab->findChildren<QWidget*>(QStringLiteral("todayCard"));
        auto* first = cards.at(0)->findChild<PersonRow*>(QStringLiteral("personRow"));
        // The reason takes the place of the title and company on the row's second line.
        QCOMPARE(first->secondLine(), QStringLiteral("Raised a Series A last week"));
        QCOMPARE(cards.at(0)->findChild<ElidedLabel*>(QStringLiteral("todayOpener"))->text(),
                 QStringLiteral("\u201cCongrats on the round!\u201d"));
        // Without an opener the card leaves the quote out but keeps both of its buttons.
        QVERIFY(!cards.at(1)->findChild<ElidedLabel*>(QStringLiteral("todayOpener")));
        QVERIFY(cards.at(1)->findChild<QPushButton*>(QStringLiteral("writeIt")));
        QVERIFY(cards.at(1)->findChild<QPushButton*>(QStringLiteral("copyOpener")));
        QVERIFY(!tab->findChild<QWidget*>(QStringLiteral("todayEmpty"))->isVisible());

        QSignalSpy opened(w.screen.data(), &NetworkScreen::personOpened);
        // The wildcard answers for whichever person gets opened. It is routed before the click,
        // because opening the sheet loads that person.
        service->route("GET", QStringLiteral("/api/network/contacts/*"),
                       FakeReply::json(parse(R"({"name": "Asha Rao"})")));
        QTest::mouseClick(first, Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        // The signal carries the contact's id, by which the sheet then asks the service for the
        // person.
        QCOMPARE(opened.first().first().toString(), QStringLiteral("c1"));
        // The row opened the person's sheet over the screen; it closes again.
        BottomSheet* sheet = w.window.findChild<BottomSheet*>();
        QVERIFY(sheet);
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/network/contacts/c1")), 1);
        // The sheet has to be gone before the test goes on with the cards beneath it.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!w.window.findChild<BottomSheet*>());

        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::mouseClick(cards.at(1)->findChild<QPushButton*>(QStringLiteral("copyOpener")), Qt::LeftButton);
        QCOMPARE(w.takeNotice(), QStringLiteral("Copied"));
        // Copying from a card without an opener still says "Copied" and replaces the old text with
        // an empty one.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());

        // Replaces the route, so the next pick fails while the screen still holds the last good
        // answer.
        service->route("GET", todayPath, FakeReply::json(Json{{"detail", "Picker is down"}}, 503));
        QTest::mouseClick(tab->findChild<QToolButton*>(QStringLiteral("pickAgain")), Qt::LeftButton);
        auto* error = tab->findChild<QLabel*>(QStringLiteral("todayError"));
        QTRY_VERIFY(error->isVisible());
        // This label puts the status in front of the service's words, unlike the notices of the
        // sync and of the import.
        QCOMPARE(error->text(), QStringLiteral("HTTP 503: Picker is down"));
        QCOMPARE(tab->findChildren<QWidget*>(QStringLiteral("todayCard")).size(), 2);
        // The card lies deep inside the scrolling page, so its top is first translated into the
        // tab's coordinates.
        QVERIFY(error->y() < cards.at(0)->mapTo(tab, QPoint(0, 0)).y());

        // A good answer without picks ends both earlier states: the error is hidden, the old cards
        // go and the empty text appears.
        service->route("GET", todayPath, FakeReply::json(parse(R"({"picks": []})")));
        QTest::mouseClick(tab->findChild<QToolButton*>(QStringLiteral("pickAgain")), Qt::LeftButton);
        QTRY_VERIFY(tab->findChild<QWidget*>(QStringLiteral("todayEmpty"))->isVisible());
        QVERIFY(!error->isVisible());
        QCOMPARE(tab->findChildren<QWidget*>(QStringLiteral("todayCard")).size(), 0);
    }

    // A new answer updates the cards in place: the card of an unchanged pick is the same widget,
    // a changed pick gets a new card, a gone one leaves, and the list stays where it was scrolled.
    void todayReloadKeepsWhatStays() {
        // Builds twelve picks, c0 to c11. Between two answers just the reason of c1 and the
        // presence of c2 can differ, so any other card that changes does so without cause.
        const auto answer = [](const QString& changedWhy, bool withC2) {
            Json picks = Json::array();
            for (int i = 0; i < 12; ++i) {
                const std::string id = "c" + std::to_string(i);
                if (i == 2 && !withC2) continue;
                Json pick{{"id", id}, {"contact", {{"name", "Person " + id}}}, {"opener", "Hello there"}};
                if (i == 1) pick["why"] = changedWhy.toStdString();
                picks.push_back(pick);
            }
            return Json{{"picks", picks}};
        };
        routeOverview(parse(R"({"contacts": 5})"));
        routeTabs(answer(QStringLiteral("Met at the fair"), true));
        NetworkWindow w(state.get());
        QTRY_VERIFY(w.screen->todayTab() && w.screen->todayTab()->picks());
        TodayTab* tab = w.screen->todayTab();
        // Finds a card by the name of its contact, since the cards all share one object name. It
        // gives null when that person has no card.
        const auto card = [tab](const QString& name) -> QWidget* {
            for (QWidget* card : tab->findChildren<QWidget*>(QStringLiteral("todayCard")))
                if (card->accessibleName() == name) return card;
            return nullptr;
        };
        // Guarded pointers, so a card that gets deleted reads as null. A new card at the same
        // address could then not be mistaken for the old one.
        QPointer<QWidget> same = card(QStringLiteral("Person c5"));
        QPointer<QWidget> changed = card(QStringLiteral("Person c1"));
        QVERIFY(same && changed && card(QStringLiteral("Person c2")));
        QScrollBar* bar = tab->findChild<QScrollArea*>(QStringLiteral("todayScroll"))->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        // Halfway down, so a jump to either end would be noticed.
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();

        service->route("GET", todayPath, FakeReply::json(answer(QStringLiteral("Spoke last week"), false)));
        QTest::mouseClick(tab->findChild<QToolButton*>(QStringLiteral("pickAgain")), Qt::LeftButton);
        // Twelve picks less the missing c2. The total changes with the new answer, which makes it
        // the signal that the reload has arrived.
        QTRY_COMPARE(tab->picks()->total(), 11);
        QCOMPARE(card(QStringLiteral("Person c5")), same.data());
        // A new reason means a new card, so the old widget must not have been kept.
        QVERIFY(card(QStringLiteral("Person c1")) && card(QStringLiteral("Person c1")) != changed.data());
        QCOMPARE(card(QStringLiteral("Person c1"))->findChild<PersonRow*>()->secondLine(),
                 QStringLiteral("Spoke last week"));
        QVERIFY(!card(QStringLiteral("Person c2")));
        // The position is compared exactly: replacing one card and removing another above it must
        // not move the list.
        QCOMPARE(bar->value(), scrolled);
    }

    // The page ends with its last card: scrolled to the end, no empty room is left under it.
    void todayPageEndsAtItsLastCard() {
        // Three picks of very different length, so that the cards wrap to different heights. Equal
        // cards could hide an error in adding the heights up.
        const Json some = parse(R"([
          {"why": "Raised a 40 crore Series A last week and is hiring a CTO, you worked together at Flipkart.",
           "opener": "Congratulations on the round, Asha! Would love to hear what you are building next, coffee in Koramangala this week?",
           "contact": {"name": "Asha Raghunathan", "title": "Founder & CEO", "company": "Lumen Health", "city": "Bengaluru",
                       "seniority_label": "C-level", "facts": {"they_wrote_last": true}}},
          {"why": "Moved to Singapore in March; you are there on the 14th.", "opener": "Hi Ravi, in Singapore next week, free for lunch?",
           "contact": {"name": "Ravi", "title": "VP Engineering", "company": "Grab", "seniority_label": "VP"}},
          {"why": "Asked you about angel investing two months ago and you never replied.",
           "contact": {"name": "Meera Krishnamoorthy-Venkataraman", "company": "Independent", "seniority_label": "Director"}}
        ])");
        Json picks = Json::array();
        // Ten more than the tab shows, so the page also has its line about the rest. The three
        // samples repeat in turn, each under an id of its own.
        for (int i = 0; i < TodayTab::shownPicks + 10; ++i) {
            Json pick = some.at(size_t(i) % some.size());
            pick["id"] = "c" + std::to_string(i);
            picks.push_back(pick);
        }
        routeOverview(parse(R"({"contacts": 5})"));
        routeTabs(Json{{"picks", picks}});
        NetworkWindow w(state.get());
        QTRY_VERIFY(w.screen->todayTab() && w.screen->todayTab()->picks());
        auto* scroll = w.screen->todayTab()->findChild<QScrollArea*>(QStringLiteral("todayScroll"));
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QWidget* page = scroll->widget();
        // The page is as tall as its content needs at its present width, or as tall as the
        // viewport if the content is shorter.
        QCOMPARE(page->height(), qMax(scroll->viewport()->height(), page->heightForWidth(page->width())));
    }

    // A new overview updates the summary's tiles in place: a tile that stays is the same widget
    // with its new figure, one that went is gone.
    void summaryReloadKeepsTheTiles() {
        routeOverview(parse(R"({"contacts": 5, "to_enrich": 2})"));
        routeTabs();
        NetworkWindow w(state.get());
        QTRY_VERIFY(w.screen->overview().has_value());
        // Finds a tile by its label and gives null if there is none, which serves for both the
        // tile that stays and the one that goes.
        const auto tile = [&w](const QString& label) -> QWidget* {
            for (QWidget* tile : w.screen->findChildren<QWidget*>(QStringLiteral("summaryTile")))
                if (tile->accessibleName() == label) return tile;
            return nullptr;
        };
        QPointer<QWidget> contacts = tile(QStringLiteral("contacts"));
        QVERIFY(contacts && tile(QStringLiteral("profiles still being read")));

        // Leaves "to_enrich" out, so the second answer both changes a figure and takes a tile
        // away.
        routeOverview(parse(R"({"contacts": 7})"));
        w.screen->load();
        // Waits for the new figure itself. `has_value()` would already be true from the first
        // load.
        QTRY_COMPARE(w.screen->overview()->contacts, 7);
        QCOMPARE(tile(QStringLiteral("contacts")), contacts.data());
        QCOMPARE(contacts->accessibleDescription(), QStringLiteral("7"));
        QVERIFY(!tile(QStringLiteral("profiles still being read")));
        // Contacts, decision makers, waiting for you and LinkedIn stay, whatever their figures
        // are.
        QCOMPARE(w.tileTexts().size(), 4);
    }

    // Today's picks are a short list: an answer of thousands builds the first cards and counts
    // the rest.
    void manyPicksAreCounted_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("more"); // empty: no line
        // Exactly as many as are shown: nothing is left over, so there must be no line at all, not
        // one that says 0.
        QTest::newRow("fits") << TodayTab::shownPicks << QString();
        // One left over takes the singular.
        QTest::newRow("one more") << TodayTab::shownPicks + 1 << QStringLiteral("1 more person");
        // With 50 cards shown, 100,000 - 50 leaves 99,950, written with a comma between the
        // thousands.
        QTest::newRow("100,000") << 100000 << QStringLiteral("99,950 more people");
    }
    void manyPicksAreCounted() {
        QFETCH(int, count);
        QFETCH(QString, more);
        Json picks = Json::array();
        for (int i = 0; i < count; ++i)
            picks.push_back(
                {{"id", "c" + std::to_string(i)}, {"contact", {{"name", "P" + std::to_string(i)}}}});
        routeOverview(parse(R"({"contacts": 5})"));
        routeTabs(Json{{"picks", picks}});
        NetworkWindow w(state.get());
        // Megabytes of answer on a busy machine: the wait is bounded only against a hang.
        QTRY_VERIFY_WITH_TIMEOUT(w.screen->todayTab() && w.screen->todayTab()->picks(), 60000);
        TodayTab* tab = w.screen->todayTab();
        // The total counts every pick of the answer, while the list beside it is capped at
        // `TodayPicks::kept`. The line about the rest needs the former, so the two must not be
        // mixed up.
        QCOMPARE(tab->picks()->total(), count);
        QCOMPARE(tab->picks()->picks.size(), qMin(count, TodayPicks::kept));
        // The number of widgets stays the same however long the answer is, which keeps a huge one
        // from stalling the window.
        QCOMPARE(tab->findChildren<QWidget*>(QStringLiteral("todayCard")).size(), TodayTab::shownPicks);
        auto* line = tab->findChild<QLabel*>(QStringLiteral("todayMore"));
        QCOMPARE(line != nullptr, !more.isEmpty());
        if (line) QCOMPARE(line->text(), more);
    }

    void writePrompt_data() {
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("prompt");
        // A reason without closing punctuation gets a period, so that the next sentence stands
        // apart.
        QTest::newRow("whole")
            << R"({"id": "c1", "why": "New role", "opener": "Congrats!", "contact": {"name": "Asha"}})"
            << "Write a LinkedIn message to Asha (contact c1). Why now: New role. Start from: \"Congrats!\"";
        QTest::newRow("a reason with its own period gets no second one")
            << R"({"id": "c2", "why": "You owe them a reply.", "opener": "Sorry!", "contact": {"name": "Ravi"}})"
            << "Write a LinkedIn message to Ravi (contact c2). Why now: You owe them a reply. Start from: "
               "\"Sorry!\"";
        QTest::newRow("a question ends it too")
            << R"({"id": "c3", "why": "Still at Acme?", "opener": "Hi", "contact": {"name": "Mei"}})"
            << "Write a LinkedIn message to Mei (contact c3). Why now: Still at Acme? Start from: \"Hi\"";
        // Each missing value leaves its place empty and the fixed words stay, which explains the
        // two spaces after "to" and the lone period.
        QTest::newRow("missing values are empty")
            << R"({"contact": {}})"
            << "Write a LinkedIn message to  (contact ). Why now: . Start from: \"\"";
    }
    void writePrompt() {
        QFETCH(QString, pick);
        QFETCH(QString, prompt);
        QCOMPARE(TodayTab::writePrompt(TodayPick::fromJson(Json::parse(pick.toStdString()))), prompt);
    }

    void writeItAsksTheAgent() {
        routeOverview(parse(R"({"contacts": 5})"));
        routeTabs(parse(
            R"({"picks": [{"id": "c1", "why": "New role", "opener": "Hi", "contact": {"name": "Asha"}}]})"));
        service->route("POST", QStringLiteral("/api/threads"), FakeReply::json(parse(R"({"id": "t9"})")));
        service->route("POST", QStringLiteral("/api/threads/t9/runs/stream"), FakeReply::sse({}).held());
        routeUnansweredLoads();
        NetworkWindow w(state.get());
        QTRY_VERIFY(w.screen->todayTab());
        QPushButton* write = nullptr;
        // The button comes with its card, after Today's answer, so the lookup is repeated until it
        // succeeds.
        QTRY_VERIFY((write = w.screen->todayTab()->findChild<QPushButton*>(QStringLiteral("writeIt"))));
        QTest::mouseClick(write, Qt::LeftButton);
        // The prompt goes to a conversation, so the screen closes first, just as it does when a
        // dialog hands one over.
        QTRY_VERIFY(!w.screen);
        QTRY_COMPARE(service->count("POST", QStringLiteral("/api/threads/t9/runs/stream")), 1);
        // The whole way from the answer to the agent: the input is the text that `writePrompt()`
        // makes of this pick.
        QCOMPARE(
            service->requestsTo("POST", QStringLiteral("/api/threads/t9/runs/stream"))
                .first()
                .json()["input"],
            Json("Write a LinkedIn message to Asha (contact c1). Why now: New role. Start from: \"Hi\""));
    }

    // The People query after a sequence of actions: "q:<text>" types and presses Enter, a chip
    // name clicks that chip.
    void peopleQuery_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("q");
        QTest::addColumn<QString>("seniority");
        QTest::addColumn<QString>("owed");
        // One search when the tab is first shown plus one for each step, so two steps make three.
        QTest::addColumn<int>("searches");
        QTest::newRow("first") << QStringList() << "-"
                               << "-"
                               << "-" << 1;
        QTest::newRow("text keeps + & #")
            << QStringList({"q:  C++ & Go #fintech +SG  "}) << "C++ & Go #fintech +SG"
            << "-"
            << "-" << 2;
        // Enter on a blank field still searches, but without a "q".
        QTest::newRow("blank text") << QStringList({"q:   "}) << "-"
                                    << "-"
                                    << "-" << 2;
        // The levels exclude one another: choosing director replaces manager instead of adding to
        // it.
        QTest::newRow("director after manager")
            << QStringList({"seniority_manager", "seniority_director"}) << "-"
            << "director"
            << "-" << 3;
        // A second click on the same chip takes the filter off again, and that is a search of its
        // own.
        QTest::newRow("chip off again") << QStringList({"seniority_vp", "seniority_vp"}) << "-"
                                        << "-"
                                        << "-" << 3;
        // The text, the waiting filter and the level are independent, so the last search carries
        // all three.
        QTest::newRow("waiting and level")
            << QStringList({"q:founders", "replyOwed", "seniority_c_level"}) << "founders"
            << "c_level"
            << "true" << 4;
        QTest::newRow("waiting off") << QStringList({"replyOwed", "replyOwed"}) << "-"
                                     << "-"
                                     << "-" << 3;
    }
    void peopleQuery() {
        QFETCH(QStringList, steps);
        QFETCH(QString, q);
        QFETCH(QString, seniority);
        QFETCH(QString, owed);
        QFETCH(int, searches);
        routeOverview(parse(R"({"contacts": 5})"));
        routeTabs();
        NetworkWindow w(state.get(), NetworkScreen::people);
        QTRY_VERIFY(w.screen->peopleTab());
        PeopleTab* tab = w.screen->peopleTab();
        QTRY_COMPARE(loads(contactsPath), 1);
        int expected = 1;
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1String("q:"))) {
                auto* field = tab->findChild<QLineEdit*>(QStringLiteral("peopleSearch"));
                // Skips the "q:" and keeps any spaces behind it, since the trimming is the tab's
                // job.
                field->setText(step.mid(2));
                QVERIFY(settled());
                QCOMPARE(loads(contactsPath), expected); // typing alone searches nothing
                QTest::keyClick(field, Qt::Key_Return);
            } else {
                QTest::mouseClick(tab->findChild<Chip*>(step), Qt::LeftButton);
            }
            // Each step is waited for before the next one starts, so no search can overtake
            // another and the last request belongs to the last step.
            ++expected;
            QTRY_COMPARE(loads(contactsPath), expected);
        }
        QCOMPARE(loads(contactsPath), searches);
        const FakeRequest request = service->requestsTo("GET", contactsPath).last();
        QCOMPARE(param(request, "q"), q);
        QCOMPARE(param(request, "seniority"), seniority);
        QCOMPARE(param(request, "reply_owed"), owed);
        QCOMPARE(param(request, "limit"), QStringLiteral("100"));
        int selected = 0;
        // Counts over all four level chips, so a chip left on by an earlier step is found as well.
        for (const char* key :
             {"seniority_c_level", "seniority_vp", "seniority_director", "seniority_manager"})
            if (tab->findChild<Chip*>(QLatin1String(key))->isSelected()) ++selected;
        QCOMPARE(selected, seniority == QLatin1String("-") ? 0 : 1);
        // A chip's object name is "seniority_" followed by the value that is sent, which lets the
        // expected parameter name the chip.
        if (seniority != QLatin1String("-"))
            QVERIFY(tab->findChild<Chip*>(QStringLiteral("seniority_") + seniority)->isSelected());
    }

    // The list, its footer, "Read as" and a failure in place of the list.
    void peopleReply_data() {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("readAs");
        QTest::addColumn<QString>("error");
        // The footer gives the service's total of 250 and not the two rows received; the 7 is no
        // contact and is dropped. "Read as" follows the order of the filters in the reply and
        // joins the values of a list with "/".
        QTest::newRow("more matches than rows")
            << "fintech founders in Singapore"
            << R"({"contacts": [{"id": "a", "name": "Asha"}, {"id": "b", "name": "Ravi"}, 7], "total": 250,
                   "filters": {"industry": "fintech", "seniority": ["founder", "c_level"], "city": "Singapore"}})"
            << 200 << 2 << "250 people"
            << "Read as: industry fintech · seniority founder/c_level · city Singapore"
            << "";
        // The reply does name a filter, but nothing was asked, so there is no reading of a
        // question to show.
        QTest::newRow("no question, no read-as")
            << "   "
            << R"({"contacts": [], "total": 0, "filters": {"x": 1}})" << 200 << 0 << "0 people"
            << ""
            << "";
        QTest::newRow("service error") << "x"
                                       << R"({"detail": "Search is down"})" << 503 << 0 << "0 people"
                                       << ""
                                       << "HTTP 503: Search is down";
        // An "error" in a successful answer is treated as a failure too. It has no status to show,
        // so the text stands alone.
        QTest::newRow("error in the answer")
            << "x"
            << R"({"error": "Could not read <i>that</i>"})" << 200 << 0 << "0 people"
            << ""
            << "Could not read <i>that</i>";
    }
    void peopleReply() {
        QFETCH(QString, question);
        QFETCH(QString, reply);
        QFETCH(int, status);
        QFETCH(int, rows);
        QFETCH(QString, footer);
        QFETCH(QString, readAs);
        QFETCH(QString, error);
        routeOverview(parse(R"({"contacts": 5})"));
        routeTabs();
        NetworkWindow w(state.get(), NetworkScreen::people);
        QTRY_VERIFY(w.screen->peopleTab());
        PeopleTab* tab = w.screen->peopleTab();
        QTRY_COMPARE(loads(contactsPath), 1);
        // Before any match the list holds only the footer.
        QCOMPARE(tab->list()->model()->rowCount(), 1);
        QCOMPARE(tab->list()->contactModel()->footer(), QStringLiteral("0 people"));
        // Replaced after the first search, so the reply under test answers the typed question.
        service->route("GET", contactsPath, FakeReply::json(Json::parse(reply.toStdString()), status));
        auto* field = tab->findChild<QLineEdit*>(QStringLiteral("peopleSearch"));
        field->setText(question);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(loads(contactsPath), 2);
        // The count rises when the request arrives, which is before its answer has been shown. The
        // end of the busy state marks that.
        QTRY_VERIFY(!tab->busy());
        auto* errorLabel = tab->findChild<QLabel*>(QStringLiteral("peopleError"));
        QCOMPARE(errorLabel->isVisible(), !error.isEmpty());
        QCOMPARE(tab->list()->isVisible(), error.isEmpty());
        if (!error.isEmpty()) {
            QCOMPARE(errorLabel->text(), error);
            // The message comes from the service, so its tags must be shown as characters and not
            // rendered.
            QCOMPARE(errorLabel->textFormat(), Qt::PlainText);
            // On a failure the list is hidden, so its rows and footer are not looked at.
            return;
        }
        // The footer is a row of the model too, hence one more than the people.
        QCOMPARE(tab->list()->model()->rowCount(), rows + 1);
        QCOMPARE(tab->list()->contactModel()->footer(), footer);
        auto* readAsLabel = tab->findChild<QLabel*>(QStringLiteral("readAs"));
        QCOMPARE(readAsLabel->isVisible(), !readAs.isEmpty());
        if (!readAs.isEmpty()) QCOMPARE(readAsLabel->text(), readAs);
    }

    // Searches are not queued: the answer of the latest one is the one shown, whichever comes last.
    void latestSearchWins() {
        routeOverview(parse(R"({"contacts": 5})"));
        routeTabs();
        NetworkWindow w(state.get(), NetworkScreen::people);
        QTRY_VERIFY(w.screen->peopleTab());
        PeopleTab* tab = w.screen->peopleTab();
        QTRY_VERIFY(!tab->busy());
        // The queued reply serves the next search once, and the route answers those after it. So
        // the earlier search hangs while the later one is answered.
        service->enqueue(
            "GET", contactsPath,
            FakeReply::json(parse(R"({"contacts": [{"id": "old", "name": "Old"}], "total": 1})")).held());
        service->route("GET", contactsPath,
                       FakeReply::json(parse(R"({"contacts": [{"id": "new", "name": "New"}], "total": 1})")));
        QTest::mouseClick(tab->findChild<Chip*>(QStringLiteral("seniority_vp")), Qt::LeftButton);
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(tab->busy());
        QTest::mouseClick(tab->findChild<Chip*>(QStringLiteral("seniority_director")), Qt::LeftButton);
        // The search on opening and one for each chip. The second is sent although the first is
        // still open.
        QTRY_COMPARE(loads(contactsPath), 3);
        // Busy ends with the latest answer; the older request still being open doesn't count.
        QTRY_VERIFY(!tab->busy());
        QCOMPARE(tab->list()->contactModel()->contacts().first().id, QStringLiteral("new"));
        // Now the outdated answer arrives last. Showing whatever comes in would put "Old" on the
        // list here.
        service->release();
        QVERIFY(settled());
        QCOMPARE(tab->list()->contactModel()->contacts().first().id, QStringLiteral("new"));
    }

    void contactRowsOpenPeople() {
        routeOverview(parse(R"({"contacts": 5})"));
        routeTabs(
            parse(R"({"picks": []})"),
            parse(
                R"({"contacts": [{"id": "p/1", "name": "Asha"}, {"id": "p2", "name": "Ravi"}], "total": 2})"));
        NetworkWindow w(state.get(), NetworkScreen::people);
        QTRY_VERIFY(w.screen->peopleTab());
        ContactListView* list = w.screen->peopleTab()->list();
        // Two people and the footer.
        QTRY_COMPARE(list->model()->rowCount(), 3);
        // Watches the model from here to the end of the test and reports any broken model rule as
        // a test failure.
        QAbstractItemModelTester tester(list->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy opened(w.screen.data(), &NetworkScreen::personOpened);
        // Clicks the second person and then, on row 2, the footer. Clicks go to the viewport,
        // because that is the widget that gets the mouse events of an item view.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(1, 0)).center());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(2, 0)).center());
        list->setFocus();
        // The first person is opened from the keyboard, to check that Return does the same as a
        // click.
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(opened.size(), 2); // the footer opens nothing
        QCOMPARE(opened.at(0).first().toString(), QStringLiteral("p2"));
        // An id with a slash comes through the signal whole.
        QCOMPARE(opened.at(1).first().toString(), QStringLiteral("p/1"));
        QCOMPARE(list->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Asha"));
    }

    void personRow_data() {
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("why"); // "-": none
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("initial");
        // The title and the company are joined by a dot and the place follows after a dash. The
        // initial is made a capital: "asha" gives "A".
        QTest::newRow("whole") << R"({"name": "asha Rao", "title": "CTO", "company": "Acme", "city": "Pune",
                                      "country": "India", "seniority_label": "C-level"})"
                               << "-"
                               << "CTO · Acme — Pune, India"
                               << "C-level"
                               << "A";
        QTest::newRow("company and city") << R"({"name": "Ravi", "company": "Acme", "city": "Pune"})"
                                          << "-"
                                          << "Acme — Pune"
                                          << ""
                                          << "R";
        QTest::newRow("title only") << R"({"name": "Ravi", "title": "Designer", "city": ""})"
                                    << "-"
                                    << "Designer"
                                    << ""
                                    << "R";
        // A part that stands alone gets no separator, so the country appears without a dash. With
        // no name the initial is "?".
        QTest::newRow("place only") << R"({"country": "India"})"
                                    << "-"
                                    << "India"
                                    << ""
                                    << "?";
        QTest::newRow("nothing") << R"({"name": ""})"
                                 << "-"
                                 << ""
                                 << ""
                                 << "?";
        // A reason that is given but blank still replaces the title; only a missing one lets it
        // through.
        QTest::newRow("why wins, even empty") << R"({"name": "Ravi", "title": "CTO"})"
                                              << ""
                                              << ""
                                              << ""
                                              << "R";
        // The emoji takes two UTF-16 units, so the initial has to be a whole character and not the
        // first unit.
        QTest::newRow("why") << R"({"name": "🙂 Meera", "title": "CTO"})"
                             << "Wrote to you twice"
                             << "Wrote to you twice"
                             << ""
                             << "🙂";
        // A value of the wrong type is treated as missing. The company is the one usable value and
        // stands alone.
        QTest::newRow("mistyped values")
            << R"({"name": 7, "title": ["x"], "company": "Acme", "seniority_label": 3})"
            << "-"
            << "Acme"
            << ""
            << "?";
    }
    void personRow() {
        QFETCH(QString, contact);
        QFETCH(QString, why);
        QFETCH(QString, second);
        QFETCH(QString, level);
        QFETCH(QString, initial);
        const Contact c = Contact::fromJson(Json::parse(contact.toStdString()));
        // "-" turns into no reason at all, which the row treats differently from one without text.
        const std::optional<QString> reason = why == QLatin1String("-") ? std::nullopt : std::optional(why);
        QCOMPARE(PersonRow::secondLine(c, reason), second);
        QCOMPARE(PersonRow::level(c), level);
        QCOMPARE(PersonRow::initial(c), initial);
        // The texts were checked through the functions above. This makes sure that the widget
        // built from the same contact uses them.
        PersonRow row(c, reason);
        QCOMPARE(row.secondLine(), second);
        QCOMPARE(row.accessibleName(), c.displayName());
    }

    // A closing emoji (or mark) wraps with the word before it, never onto a line of its own;
    // at every width the lines show the text in order.
    void secondLineKeepsItsClosingEmoji_data() {
        QTest::addColumn<QString>("text");
        const QString reply = QStringLiteral("Asked for a call next Tuesday \u2014 wants to hear about the "
                                             "diagnostics network and the hiring plan");
        QTest::newRow("emoji") << reply + QStringLiteral(" \U0001F642");
        // A closing run may be longer than one character and must stay together with its word.
        QTest::newRow("two emoji") << reply + QStringLiteral(" \U0001F642\U0001F389");
        QTest::newRow("mark") << reply + QStringLiteral(" !");
        QTest::newRow("no closing run") << reply;
    }
    void secondLineKeepsItsClosingEmoji() {
        QFETCH(QString, text);
        // Matches any letter or digit. A line without one consists of nothing but the closing run
        // or punctuation.
        static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]"));
        // Goes through every width from 100 to 900, because the faulty break would show just at
        // the few widths where the last word barely fits.
        for (int width = 100; width <= 900; ++width) {
            const QStringList lines = PersonRow::secondLines(text, width);
            for (const QString& line : lines) {
                if (!line.contains(word))
                    QFAIL(qPrintable(QStringLiteral("at %1 a line without words: %2").arg(width).arg(line)));
            }
            // Text that ends in an ellipsis has been cut and can't be put together again.
            // Otherwise joining the lines with the spaces lost at the breaks must give back the
            // original.
            if (!lines.last().endsWith(QChar(0x2026))) QCOMPARE(lines.join(QLatin1Char(' ')), text);
        }
    }

    // Only http and https pictures are fetched.
    void picturesOnlyFromTheWeb() {
        PicturePool pool;
        QVERIFY(pool.picture(QStringLiteral("file:///etc/hosts")).isNull());
        QVERIFY(pool.picture(QStringLiteral("javascript:alert(1)")).isNull());
        QVERIFY(pool.picture(QStringLiteral("data:image/png;base64,AAAA")).isNull());
        // The three addresses were turned down before any request: a null picture alone wouldn't
        // tell that from a fetch still under way.
        QCOMPARE(pool.fetches(), 0);
        // Announced as a PNG, but the bytes are no image, so the download works and the decoding
        // fails.
        service->route("GET", QStringLiteral("/p/a.png"), FakeReply::text("not a picture", 200, "image/png"));
        QVERIFY(pool.picture(service->baseUrl() + QStringLiteral("/p/a.png")).isNull());
        // Asked for again while the first request is still open, and this must join it instead of
        // starting another.
        QVERIFY(pool.picture(service->baseUrl() + QStringLiteral("/p/a.png")).isNull());
        QCOMPARE(pool.fetches(), 1);
        QTRY_COMPARE(service->count("GET", QStringLiteral("/p/a.png")), 1);
        // The count shows just that the request arrived; the wait gives the pool time to receive
        // the answer and fail to decode it.
        QTest::qWait(30);
        QVERIFY(pool.picture(service->baseUrl() + QStringLiteral("/p/a.png")).isNull());
        QCOMPARE(pool.fetches(), 1); // a failed picture is not asked for again
        // Pictures can come from any web host, so the sign-in header must not go along with the
        // request.
        QVERIFY(!service->requestsTo("GET", QStringLiteral("/p/a.png")).first().hasHeader("Authorization"));
    }
};

// Creates the application object and runs the slots of the class. The moc output is included after
// it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstNetworkScreen)
#include "tst_network_screen.moc"
