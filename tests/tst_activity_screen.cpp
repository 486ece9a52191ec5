/*
 * Checks the activity screen against a fake service: the log of tool calls, the standing
 * permissions and the list of planned work, each on its own tab. A test first sets the service's
 * answers, then builds a window, because the screen sends its requests as soon as it exists; after
 * that it waits for rows or request counts and compares them. The state, the service and a clock
 * fixed at one moment are made anew for each data row and torn down after it. Expected texts that
 * speak of time depend on that clock. Replies can be held back to look at the screen while it
 * waits or after it has closed.
 */
#include "screens/Router.h"
#include "screens/activity/ActivityScreen.h"
#include "screens/activity/GrantsList.h"
#include "screens/work/WorkScreen.h"
#include "support/FixedClock.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"

#include <QAbstractItemModelTester>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

namespace {

// The screen pushed over the home page of a window like the root view's.
struct ActivityWindow : PageWindow {
    // Becomes null by itself when the page is deleted, which is how a test can see that a popped
    // page is really gone.
    QPointer<ActivityScreen> screen;

    // The log is the tab a plain route opens. The permissions tab is asked for through the route's
    // argument, so that path is exercised too, while the planned tab is chosen on the finished
    // screen.
    explicit ActivityWindow(AppState* state, int tab = ActivityScreen::did)
        : PageWindow({720, 800}) {
        screen = push(qobject_cast<ActivityScreen*>(
            pageOf(*state, Route::Activity,
                   tab == ActivityScreen::permissions ? std::optional<QString>(QStringLiteral("permissions"))
                                                      : std::nullopt)));
        // Only the planned tab gets here; the other two were already settled by the route.
        if (tab != ActivityScreen::did && tab != ActivityScreen::permissions) screen->setCurrentTab(tab);
    }
    // Switches the screen to the tab before handing out its list, so the list is the visible one
    // and can take clicks. Meant for the log and the planned tab: any value other than did gives
    // the planned list.
    RowListView* list(ActivityScreen::Tab tab) const {
        screen->setCurrentTab(tab);
        return tab == ActivityScreen::did ? screen->auditList() : screen->plannedList();
    }
};

// Turns an ink into a word, so the data tables can hold it as text and a failed comparison prints
// something readable.
QString inkName(ui::Ink ink) {
    switch (ink) {
    case ui::Ink::accent:
        return QStringLiteral("accent");
    case ui::Ink::danger:
        return QStringLiteral("danger");
    case ui::Ink::warning:
        return QStringLiteral("warning");
    case ui::Ink::muted:
        return QStringLiteral("muted");
    case ui::Ink::success:
        return QStringLiteral("success");
    // Inks that no row here expects share one name, so an unexpected one fails the comparison
    // instead of passing unnoticed.
    default:
        return QStringLiteral("other");
    }
}

} // namespace

// The tests and their surroundings in one object: TestCase makes unexpected Qt warnings fail a
// test, and StateTestBed supplies the service, the stores and the state.
class TstActivityScreen : public TestCase, public StateTestBed {
    Q_OBJECT

    std::unique_ptr<FixedClock> clock;

    // Called by TestCase::init() before each test function and each of its data rows, so no row
    // sees requests or state left by another. The theme and the clock are in place before the
    // state is made.
    void initEach() override {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        // Every relative time below counts from this moment. An entry at 12:00 the same day is two
        // and a half hours ahead and reads "in 2 h".
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
        QVERIFY(start());
        makeState();
    }

    // The log, no grants and the four work lists, answered every time.
    void routeAll(const Json& audit = Json::array(), const Json& tasks = Json::array(),
                  const Json& goals = Json::array(), const Json& watches = Json::array(),
                  const Json& reminders = Json::array()) {
        // Each list defaults to empty, so a test names only what it needs. A test that wants
        // another answer for the log, such as a held one, sets that route again after this call
        // and before it builds the window.
        service->route("GET", QStringLiteral("/api/activity"), FakeReply::json(audit));
        service->route("GET", QStringLiteral("/api/grants"), FakeReply::json(Json::array()));
        service->route("GET", QStringLiteral("/api/tasks"), FakeReply::json(tasks));
        service->route("GET", QStringLiteral("/api/goals"), FakeReply::json(goals));
        service->route("GET", QStringLiteral("/api/watches"), FakeReply::json(watches));
        service->route("GET", QStringLiteral("/api/reminders"), FakeReply::json(reminders));
    }
    // Counts loads of the work lists by the requests for one of them, the tasks.
    int workLoads() const { return service->count("GET", QStringLiteral("/api/tasks")); }

private Q_SLOTS:
    void initTestCase() { allowOffscreenWindowLimits(); }
    // Runs after each data row, also when a check failed. The state is stopped before the clock is
    // released, so it does not live on with the real time.
    void cleanup() {
        stop();
        clock.reset();
    }

    // The three tabs share the bar's whole width in equal parts, also after the window narrows.
    void tabsSpreadEqually_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1100;
    }
    void tabsSpreadEqually() {
        QFETCH(int, width);
        routeAll();
        ActivityWindow w(state.get());
        // Visits the other width first and ends at the row's own, so a real resize takes place:
        // "narrow" goes from 1100 to 420 and "wide" from 420 to 1100.
        for (const int shown : {width == 420 ? 1100 : 420, width}) {
            w.window.resize(shown, 800);
            // Lets the resize and the layout it causes run before the tabs are measured.
            QCoreApplication::processEvents();
            QTabBar* bar = w.screen->tabBar();
            QCOMPARE(bar->width(), w.screen->width());
            // Whole-number division drops a remainder of up to two pixels for three tabs. A bar of
            // 1100 gives 366, with two pixels left to spread, so a tab may be one pixel off the
            // share.
            const int share = bar->width() / bar->count();
            for (int i = 0; i < bar->count(); ++i)
                QVERIFY2(qAbs(bar->tabRect(i).width() - share) <= 1,
                         qPrintable(bar->tabText(i) + QStringLiteral(": ") +
                                    QString::number(bar->tabRect(i).width())));
            // QRect::right() is the last pixel inside the rectangle, so a tab that reaches the end
            // of the bar gives width - 1. One more pixel of slack is allowed.
            QVERIFY(bar->tabRect(bar->count() - 1).right() >= bar->width() - 2);
        }
    }

    // Each row holds one log entry as JSON and the parts of the list row it must become. An empty
    // title or subtitle means that the entry gave no usable text for it.
    void auditRows_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("iconInk");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("trailing");
        QTest::addColumn<QString>("trailingInk");
        // A fragment put in place of %1 in the entries. It names no time zone and is expected back
        // as the same wall-clock time, 15:07 shown as 3:07 PM.
        const char* ts = R"("ts": "2026-03-05T15:07:00")";
        // The summary carries spaces and a line break around its text, written as a JSON escape
        // inside the raw string. The row must show it trimmed, as "Sent.".
        QTest::newRow("approved") << QStringLiteral(R"({"decision": "approved", "tool": "gmail_send",
                                                        "result_summary": "  Sent.\n ", %1})")
                                         .arg(QLatin1String(ts))
                                  << "verified_user_outlined"
                                  << "accent"
                                  << "gmail_send"
                                  << "Sent."
                                  << "approved · Mar 5 3:07 PM"
                                  << "muted";
        // Without a tool or a summary the row still appears, carried by its icon and trailing text
        // alone.
        QTest::newRow("edited") << QStringLiteral(R"({"decision": "edited", %1})").arg(QLatin1String(ts))
                                << "verified_user_outlined"
                                << "accent"
                                << ""
                                << ""
                                << "edited · Mar 5 3:07 PM"
                                << "muted";
        QTest::newRow("granted")
            << QStringLiteral(R"({"decision": "granted", "tool": "cal", %1})").arg(QLatin1String(ts))
            << "key_outlined"
            << "accent"
            << "cal"
            << ""
            << "allowed by a standing permission · Mar 5 3:07 PM"
            << "muted";
        QTest::newRow("rejected") << QStringLiteral(R"({"decision": "rejected", %1})").arg(QLatin1String(ts))
                                  << "do_not_disturb_on"
                                  << "danger"
                                  << ""
                                  << ""
                                  << "rejected · Mar 5 3:07 PM"
                                  << "muted";
        // Here the trailing text takes the warning ink as well as the icon. A rejected entry
        // differs: its icon is in the danger ink but its trailing text stays muted.
        QTest::newRow("flagged") << QStringLiteral(R"({"decision": "flagged", %1})").arg(QLatin1String(ts))
                                 << "shield_outlined"
                                 << "warning"
                                 << ""
                                 << ""
                                 << "Zavezive removed instructions from what it read · Mar 5 3:07 PM"
                                 << "warning";
        QTest::newRow("unknown") << QStringLiteral(R"({"decision": "unknown", %1})").arg(QLatin1String(ts))
                                 << "help_outline"
                                 << "warning"
                                 << ""
                                 << ""
                                 << "outcome unknown — not retried; check the app · Mar 5 3:07 PM"
                                 << "warning";
        // The markup in the summary must reach the row as plain characters, neither stripped nor
        // altered.
        QTest::newRow("no decision: time only")
            << QStringLiteral(R"({"tool": "web_search", "result_summary": "<b>bold</b>", %1})")
                   .arg(QLatin1String(ts))
            << "build_outlined"
            << "muted"
            << "web_search"
            << "<b>bold</b>"
            << "Mar 5 3:07 PM"
            << "muted";
        // An automatic call looks just like an entry without a decision: the decision is not
        // spelled out and only the time remains.
        QTest::newRow("auto") << QStringLiteral(R"({"decision": "auto", %1})").arg(QLatin1String(ts))
                              << "build_outlined"
                              << "muted"
                              << ""
                              << ""
                              << "Mar 5 3:07 PM"
                              << "muted";
        // A number as the tool is shown as its digits, while an object as the summary gives no
        // text. The time cannot be read, so it is left out together with the dot before it.
        QTest::newRow("unparsable ts, wrong-typed values")
            << R"({"decision": "approved", "ts": "yesterday", "tool": 42, "result_summary": {"a": 1}})"
            << "verified_user_outlined"
            << "accent"
            << "42"
            << ""
            << "approved"
            << "muted";
        QTest::newRow("granted without a time: no trailing dot")
            << R"({"decision": "granted", "tool": "cal"})"
            << "key_outlined"
            << "accent"
            << "cal"
            << ""
            << "allowed by a standing permission"
            << "muted";
        // Neither value is text, so the entry falls back to the look of one without a decision,
        // and the numeric time is not taken as a date. The row is kept, though all its texts are
        // empty.
        QTest::newRow("wrong-typed ts and decision") << R"({"decision": ["x"], "ts": 1700000000})"
                                                     << "build_outlined"
                                                     << "muted"
                                                     << ""
                                                     << ""
                                                     << ""
                                                     << "muted";
    }
    void auditRows() {
        QFETCH(QString, entry);
        QFETCH(QString, icon);
        QFETCH(QString, iconInk);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, trailing);
        QFETCH(QString, trailingInk);
        // A non-map item of the reply is skipped.
        routeAll(Json::array({Json::parse(entry.toStdString()), "noise", 7}));
        ActivityWindow w(state.get());
        // Waits until the load has ended; before that the list could be empty for the wrong
        // reason.
        QTRY_COMPARE(w.screen->reloads(), 1);
        RowListView* view = w.list(ActivityScreen::did);
        // Checks the model against Qt's rules for item models while the test runs, and reports a
        // breach as a failure of this test.
        QAbstractItemModelTester tester(view->rowModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Three items were sent, and only the one that is a map may become a row.
        QCOMPARE(view->rowModel()->rowCount(), 1);
        const ui::ListRow& row = view->rowModel()->rowAt(0);
        QCOMPARE(row.icon, icon);
        // Comparing names alone would accept a name that is misspelt in both places; this makes
        // sure the icon can be found.
        QVERIFY2(ui::hasIcon(row.icon), qPrintable(row.icon));
        QCOMPARE(inkName(row.iconInk), iconInk);
        QCOMPARE(row.title, title);
        QCOMPARE(row.subtitle, subtitle);
        QVERIFY(row.wrapSubtitle);
        QCOMPARE(row.trailing, trailing);
        QCOMPARE(inkName(row.trailingInk), trailingInk);
        const FakeRequest asked = service->requestsTo("GET", QStringLiteral("/api/activity")).first();
        // Pins the size of the page asked for, and with it that the query carries nothing else.
        QCOMPARE(asked.rawQuery, QByteArray("limit=200"));
    }

    // The ring until the log arrives; a failed log reads as an empty one and says nothing.
    void failedLogIsEmpty_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::newRow("500") << 500 << R"({"detail": "boom"})";
        QTest::newRow("not a list") << 200 << R"({"items": []})";
        QTest::newRow("empty list") << 200 << "[]";
    }
    void failedLogIsEmpty() {
        QFETCH(int, status);
        QFETCH(QString, body);
        routeAll();
        // Held, so the request stays open until the test releases it and the waiting state can be
        // looked at for as long as needed. This route is set after routeAll(), which has already
        // given the log an ordinary answer.
        service->route("GET", QStringLiteral("/api/activity"),
                       FakeReply::json(Json::parse(body.toStdString()), status).held());
        ActivityWindow w(state.get());
        // Proves that the request has reached the service; only then does the page's first index
        // mean "still loading".
        QTRY_COMPARE(service->heldCount(), 1);
        auto* page = w.screen->findChild<QStackedWidget*>(QStringLiteral("auditPage"));
        QVERIFY(page);
        QCOMPARE(page->currentIndex(), 0); // the ring
        service->release();
        // A server error, a map in place of a list and a truly empty list must all end on the list
        // page with the same empty text.
        QTRY_COMPARE(page->currentIndex(), 1);
        QCOMPARE(w.screen->auditList()->rowModel()->rowCount(), 0);
        QCOMPARE(w.screen->auditList()->emptyText(), QStringLiteral("No tool calls yet."));
        // The failure stays silent: nothing may be shown to the user through the banner either.
        QVERIFY(!state->banner());
    }

    // Each ended load counts, reloads the permissions list in place (the same list) and the work
    // lists.
    void loadsRenewGrantsAndWork() {
        routeAll(Json::parse(R"([{"tool": "a"}])"));
        ActivityWindow w(state.get(), ActivityScreen::permissions);
        // The work lists are asked for only once a load of the log has ended, so one such request
        // also means that the first load is complete.
        QTRY_COMPARE(workLoads(), 1);
        QCOMPARE(w.screen->reloads(), 1);
        // One load by the list when made with the screen, one after the first load.
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/grants")), 2);
        // Guarded, so that if the list were replaced rather than reloaded, the comparison further
        // down would not touch a deleted object.
        QPointer<GrantsList> first = w.screen->grantsList();
        // Lets the list receive its grants before the refresh, so the click reloads a filled list.
        QTRY_VERIFY(first->grants().has_value());
        QTest::mouseClick(w.screen->findChild<QToolButton*>(QStringLiteral("activityRefresh")),
                          Qt::LeftButton);
        QTRY_COMPARE(workLoads(), 2);
        QCOMPARE(w.screen->reloads(), 2);
        // One more than before: the refresh reloads the existing list once, whereas a newly made
        // list would have added a request of its own.
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/grants")), 3);
        QCOMPARE(w.screen->grantsList(), first.data());
        QVERIFY(first->isVisible());
    }

    // The three tabs share the width in equal parts at any window width, with no scroll arrows;
    // a click on a part chooses its tab.
    void tabsSpreadOverTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("720") << 720;
        QTest::newRow("1300") << 1300;
    }
    // Goes beyond the resizing test above by fixing the number of tabs at three, ruling out scroll
    // arrows and clicking a tab at its place.
    void tabsSpreadOverTheWidth() {
        QFETCH(int, width);
        routeAll();
        ActivityWindow w(state.get());
        w.window.resize(width, 800);
        QTabBar* bar = w.screen->tabBar();
        // The resize arrives through the event loop, so the width is polled rather than read once.
        QTRY_COMPARE(bar->width(), w.screen->width());
        QCOMPARE(bar->count(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(qAbs(bar->tabRect(i).width() - bar->width() / 3) <= 1,
                     qPrintable(QStringLiteral("tab %1 is %2 px of %3")
                                    .arg(i)
                                    .arg(bar->tabRect(i).width())
                                    .arg(bar->width())));
        QVERIFY(bar->tabRect(2).right() >= bar->width() - 2);
        // QTabBar scrolls with tool buttons that are its own children. They may exist, but none
        // may be visible, since the tabs have to fit.
        for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
            QVERIFY(!arrow->isVisible());
        // Clicks the middle of the third part, so the place measured above is also shown to be the
        // place that reacts.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        QCOMPARE(w.screen->currentTab(), int(ActivityScreen::planned));
    }

    // The rows sit on both sides of each limit where the wording changes: one minute, one hour and
    // one day ahead, and one minute past.
    void relative_data() {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("text");
        // The clock stands at Mar 14 9:30 AM local time.
        QTest::newRow("+5 min 30 s") << "2026-03-14T09:35:30"
                                     << "in 5 min";
        // Less than a minute away counts as now, in the future as well as in the past, as the next
        // row shows with -45 s.
        QTest::newRow("+30 s") << "2026-03-14T09:30:30"
                               << "now";
        QTest::newRow("-45 s") << "2026-03-14T09:29:15"
                               << "now";
        // More than a minute late turns into "due" with the date and time it was planned for. The
        // seconds are dropped, so 9:28:30 reads 9:28.
        QTest::newRow("-90 s") << "2026-03-14T09:28:30"
                               << "due · Mar 14 9:28 AM";
        QTest::newRow("-2 h") << "2026-03-14T07:30:00"
                              << "due · Mar 14 7:30 AM";
        // Minutes are cut, not rounded: one second short of an hour is still 59 min.
        QTest::newRow("+59 min 59 s") << "2026-03-14T10:29:59"
                                      << "in 59 min";
        // From a full hour on the text counts hours and adds the time of day, which the rows in
        // minutes lack.
        QTest::newRow("+1 h") << "2026-03-14T10:30:00"
                              << "in 1 h · 10:30 AM";
        QTest::newRow("+3 h 20 min") << "2026-03-14T12:50:00"
                                     << "in 3 h · 12:50 PM";
        // The time falls on the next day, yet below 24 hours the text still counts hours and names
        // no date. One minute later, in the next row, the date takes over.
        QTest::newRow("+23 h 59 min") << "2026-03-15T09:29:00"
                                      << "in 23 h · 9:29 AM";
        QTest::newRow("+24 h") << "2026-03-15T09:30:00"
                               << "Mar 15 9:30 AM";
        QTest::newRow("+3 days") << "2026-03-17T09:30:00"
                                 << "Mar 17 9:30 AM";
        // A time that cannot be read is not an error: the item stays in the list with this text.
        QTest::newRow("unparsable") << "next tuesday"
                                    << "next run not set";
    }
    void relative() {
        QFETCH(QString, next);
        QFETCH(QString, text);
        // The time travels as the next run of a single scheduled task, so the row under test is
        // the only one in the list.
        routeAll(Json::array(), Json::array({{{"id", "k1"},
                                              {"title", "Import"},
                                              {"status", "scheduled"},
                                              {"next_run_at", next.toStdString()}}}));
        ActivityWindow w(state.get(), ActivityScreen::planned);
        RowListView* view = w.list(ActivityScreen::planned);
        QTRY_COMPARE(view->rowModel()->rowCount(), 1);
        QCOMPARE(view->rowModel()->rowAt(0).trailing, text);
    }

    // Earliest first, undated last, equal times in the kind order goal, reminder, watch, task.
    void plannedOrderAndRows() {
        // The first goal has no title and must fall back to "Goal". It shares 12:00 with a
        // reminder, a watch and a task, which is what tests the order among equal times.
        const Json goals =
            Json::parse(R"([{"id": "g1", "cadence": "weekly", "next_check_at": "2026-03-14T12:00:00"},
                                           {"id": "g2", "title": "Undated goal", "cadence": "daily"}])");
        // The first reminder is chasing, which must be shown in place of its daily repeat. The
        // third has neither a text nor a readable time, so it falls back to "Reminder" and sorts
        // with the undated.
        const Json reminders =
            Json::parse(R"([{"id": "r1", "text": "Chase me", "status": "chasing", "repeat": "daily",
                             "at": "2026-03-14T12:00:00"},
                            {"id": "r2", "text": "Water plants", "repeat": "every Monday", "at": "2026-03-14T10:00:00"},
                            {"id": "r3", "status": "pending", "at": "later"}])");
        const Json watches = Json::parse(R"([{"id": "w1", "target": "BTC", "condition": "> 1M",
                                              "cadence_minutes": 90, "next_check_at": "2026-03-14T12:00:00"}])");
        // The finished task must not appear: eight items are sent in all and seven rows are
        // expected.
        const Json tasks =
            Json::parse(R"([{"id": "k1", "status": "running", "next_run_at": "2026-03-14T12:00:00"},
                                           {"id": "k2", "title": "Done task", "status": "done"}])");
        routeAll(Json::array(), tasks, goals, watches, reminders);
        ActivityWindow w(state.get(), ActivityScreen::planned);
        RowListView* view = w.list(ActivityScreen::planned);
        QTRY_COMPARE(view->rowModel()->rowCount(), 7);
        QStringList seen;
        // Joins the three texts of a row into one string, so a single comparison covers both order
        // and wording and prints the whole list when it fails.
        for (const ui::ListRow& row : view->rowModel()->rows())
            seen << row.title + QStringLiteral(" | ") + row.subtitle + QStringLiteral(" | ") + row.trailing;
        // The reminder at 10:00 leads although reminders come second among equal times, because
        // time is compared first. The two undated items at the end again keep the kind order, goal
        // before reminder.
        QCOMPARE(seen, QStringList({
                           "Water plants | reminder · every Monday | in 30 min",
                           "Goal | goal · weekly check-in | in 2 h · 12:00 PM",
                           "Chase me | reminder · chasing you | in 2 h · 12:00 PM",
                           "BTC | watch · when > 1M · every 90 min | in 2 h · 12:00 PM",
                           "Task | task · running | in 2 h · 12:00 PM",
                           "Undated goal | goal · daily check-in | next run not set",
                           "Reminder | reminder | next run not set",
                       }));
        for (const ui::ListRow& row : view->rowModel()->rows()) {
            QVERIFY2(ui::hasIcon(row.icon), qPrintable(row.icon));
            QCOMPARE(row.iconInk, ui::Ink::success);
        }
        // Nothing planned.
        StateSetup::work(*state) = {};
        // Writing through StateSetup tells nobody, so the signal is sent by hand; without it the
        // list would keep its seven rows.
        Q_EMIT state->changed(AppState::Change::work);
        QTRY_COMPARE(view->rowModel()->rowCount(), 0);
        QVERIFY(view->emptyText().startsWith(QStringLiteral("Nothing planned. Ask for a daily briefing")));
    }

    // Pairs the name of each work list with the tab of the work screen that a click on one of its
    // items must open.
    void tapOpensWorkScreenAtTab_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("tab");
        QTest::newRow("watch") << "watches" << int(WorkScreen::watches);
        QTest::newRow("goal") << "goals" << int(WorkScreen::goals);
        QTest::newRow("reminder") << "reminders" << int(WorkScreen::reminders);
        QTest::newRow("task") << "tasks" << int(WorkScreen::tasks);
    }
    void tapOpensWorkScreenAtTab() {
        QFETCH(QString, kind);
        QFETCH(int, tab);
        // One item serves for all four kinds, as it needs only an id and a status. It is put into
        // the list of the kind under test alone, so row 0 is sure to be of that kind.
        const Json one = Json::array({{{"id", "x1"}, {"status", "running"}}});
        routeAll(Json::array(), kind == QLatin1String("tasks") ? one : Json::array(),
                 kind == QLatin1String("goals") ? one : Json::array(),
                 kind == QLatin1String("watches") ? one : Json::array(),
                 kind == QLatin1String("reminders") ? one : Json::array());
        // Routed here because routeAll() covers only what the activity screen itself needs.
        service->route("GET", QStringLiteral("/api/notifications"), FakeReply::json(Json::array()));
        ActivityWindow w(state.get(), ActivityScreen::planned);
        RowListView* view = w.list(ActivityScreen::planned);
        QTRY_COMPARE(view->rowModel()->rowCount(), 1);
        // An item view receives its mouse events on the viewport, and visualRect() gives places in
        // the viewport's coordinates, so both have to be used together.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->rowModel()->index(0)).center());
        WorkScreen* work = nullptr;
        // The assignment is part of the polled condition: the cast gives null until the work
        // screen is on top, and once it holds, the pointer is ready for the check below.
        QTRY_VERIFY((work = qobject_cast<WorkScreen*>(Navigator::top(w.home))));
        QCOMPARE(work->currentTab(), tab);
        QVERIFY(w.screen); // pushed over the activity screen
    }

    // An answer for a closed page goes nowhere: no crash and no further calls.
    void closedPageDropsReplies() {
        routeAll();
        // Holding the log's answer makes sure that it comes after the page has closed and not by
        // chance before.
        service->route("GET", QStringLiteral("/api/activity"), FakeReply::json(Json::array()).held());
        {
            ActivityWindow w(state.get());
            // Without this wait the page might close before its request had reached the service,
            // and there would be no late answer to test.
            QTRY_COMPARE(service->heldCount(), 1);
            Navigator::pop(w.screen);
            // Popping need not delete the page at once. The answer is released only when the page
            // is gone, which is the case that matters here.
            QTRY_VERIFY(!w.screen);
            service->release();
            // Waits until the late answer has been delivered and all it set off has run; only then
            // do the checks that nothing happened mean anything.
            QVERIFY(settled());
        }
        // An ended load normally goes on to ask for the work lists, as loadsRenewGrantsAndWork()
        // shows, so zero requests prove that the answer was not acted on.
        QCOMPARE(workLoads(), 0);
        QVERIFY(!state->banner());
    }
};

// Supplies main() with the application object that the widgets need and runs the private slots as
// tests, matching each _data slot with the test of the same name.
QTEST_MAIN(TstActivityScreen)
#include "tst_activity_screen.moc"
