/*
 * Drives the work screen in an offscreen window against a fake HTTP service and checks the rows it
 * shows and the requests it sends. A test first sets the answers with routeLists() and route(),
 * then opens a WorkWindow, because opening the screen already sends the first requests. It waits
 * for busy() to turn false, acts through real clicks, and reads the service's log. The screen asks
 * for tasks, goals, watches, reminders and the inbox in that order, so loads(), which counts inbox
 * requests, tells how many whole reloads have run. clearLog() starts that count again, which is
 * why some tests expect one load and others two.
 */
#include "screens/cards/InputRequestCard.h"
#include "screens/work/NotificationsPage.h"
#include "screens/work/WorkLoader.h"
#include "screens/work/WorkScreen.h"
#include "state/WorkCalls.h"
#include "support/FixedClock.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"

#include <QAbstractItemModelTester>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTextEdit>
#include <QTimeZone>
#include <QToolButton>
#include <QUrl>

namespace {

// The default answers hold two tasks and one item in each of the other lists. The tab labels in
// the loading test count these, so adding an item here changes the numbers expected there.
const Json someTasks = Json::parse(R"([
    {"id": "k1", "title": "Compare hotel prices", "status": "running"},
    {"id": "k2", "title": "Import statements", "status": "failed", "attempts": 2}
])");
const Json someGoals =
    Json::parse(R"([{"id": "g1", "title": "Run 100 km", "cadence": "weekly", "status": "active"}])");
const Json someWatches = Json::parse(
    R"([{"id": "w1", "target": "Flight TP 1351", "condition": "price < 180", "cadence_minutes": 60,
                     "status": "active"}])");
const Json someReminders =
    Json::parse(R"([{"id": "r1", "text": "Renew the passport", "status": "pending"}])");

// The screen pushed over the home page of a window like the root view's.
struct WorkWindow : PageWindow {
    // A guarded pointer, so it turns null once the screen is deleted. Tests wait on that to learn
    // that the screen has closed, where a plain pointer would dangle.
    QPointer<WorkScreen> screen;

    // Tab 0 is the tasks tab. The state must outlive this window, since the screen is handed a
    // reference to it.
    WorkWindow(AppState* state, int tab = 0)
        : PageWindow({720, 800}) {
        screen = push(new WorkScreen(*state, tab));
    }
    // Has a side effect: it switches the screen to that tab before returning the list, so that the
    // list is the one in sight and can take clicks. Check currentTab() before calling this, not
    // after.
    RowListView* list(WorkScreen::Tab tab) const {
        screen->setCurrentTab(tab);
        return screen->list(tab);
    }
    // Clicks one control of the row with this key, at the place where it is drawn. A failed check
    // here returns only from this helper: the test is marked as failed, but the calling function
    // runs on.
    void clickControl(WorkScreen::Tab tab, const QString& key, const QString& control) const {
        RowListView* view = list(tab);
        QVERIFY(view);
        // The list lays its rows out in a later turn after a scroll or a reload: the row is brought
        // into sight as a user would scroll to it, and its control clicked once it stands there.
        QRect r;
        // Runs once for each poll of the wait below. It scrolls again and measures again every
        // time, because a rectangle taken before the rows are laid out would be stale. A null
        // rectangle is not contained in the viewport, so it keeps the wait going, and so does a
        // control that is only partly visible.
        const auto inSight = [&] {
            view->scrollTo(view->rowModel()->index(view->rowModel()->rowOf(key)));
            r = view->controlRect(key, control);
            return view->viewport()->rect().contains(r);
        };
        // On a timeout the message names the row and the control, such as k1/status.
        QTRY_VERIFY2(inSight(), qPrintable(key + QLatin1Char('/') + control));
        // The rectangle is the one from the last, successful poll, which the lambda wrote through
        // its reference.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Picks an entry of the menu that a control opened.
    void pick(const char* menuName, const QString& entry) const {
        // The menu is looked up by object name below the screen and may appear a little after the
        // click, so the assignment sits inside the retried condition and is made afresh until it
        // yields a menu.
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = screen->findChild<QMenu*>(QLatin1String(menuName))));
        for (QAction* action : menu->actions())
            if (action->text() == entry) {
                // Triggering the action from code runs it but does not hide the popup as a user's
                // click would, so the menu is closed by hand. Otherwise it would stay open over
                // the list and could take later clicks.
                action->trigger();
                menu->close();
                return;
            }
        // Reached only when no entry has exactly this text; the comparison is case-sensitive.
        QFAIL(qPrintable(QStringLiteral("no entry ") + entry));
    }
    QStringList tabs() const {
        QStringList out;
        for (int i = 0; i < screen->tabCount(); ++i)
            out << screen->tabLabel(i);
        return out;
    }
};

// The ids of a row's controls in the order they are drawn. Blank controls are left out, so an
// expected list such as "chase,cancel" names only what the row really offers.
QStringList controlIds(const ui::ListRow& row) {
    QStringList out;
    for (const ui::RowControl& control : row.controls)
        if (!control.blank) out << control.id;
    return out;
}

} // namespace

// TestCase has to stay the first base, because moc expects the QObject side of a class with
// several bases to come first. The other base brings the fake service and the application state
// that the tests share.
class TstWorkScreen : public TestCase, public StateTestBed {
    Q_OBJECT

    std::unique_ptr<FixedClock> clock;

    // The time stands at 9:30 on 14 March 2026 so that nothing depends on the day the tests run.
    // The clock is put in place before start() and makeState(), and cleanup() drops it only after
    // stop(), so it covers the whole life of the state.
    void initEach() override {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
        QVERIFY(start());
        makeState();
    }

    // The four lists and an empty inbox, answered every time.
    void routeLists(const Json& tasks = someTasks, const Json& goals = someGoals,
                    const Json& watches = someWatches, const Json& reminders = someReminders) {
        // A later route() for the same method and path takes the place of the one set here. Tests
        // rely on this to make one list fail, to hold a reply, or to change an answer between two
        // loads.
        service->route("GET", QStringLiteral("/api/tasks"), FakeReply::json(tasks));
        service->route("GET", QStringLiteral("/api/goals"), FakeReply::json(goals));
        service->route("GET", QStringLiteral("/api/watches"), FakeReply::json(watches));
        // The screen asks for this path with ?status=active and for the inbox with ?limit=50. The
        // routes name the path alone and still match.
        service->route("GET", QStringLiteral("/api/reminders"), FakeReply::json(reminders));
        service->route("GET", QStringLiteral("/api/notifications"), FakeReply::json(Json::array()));
    }
    // The inbox comes last in the chain of requests, so one request for it means that a load got
    // through all the lists before it. The count starts from the last clearLog().
    int loads() const { return service->count("GET", QStringLiteral("/api/notifications")); }

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    // Undoes initEach() in reverse: the service and state stop while the fixed clock is still
    // there.
    void cleanup() {
        stop();
        clock.reset();
    }

    // Goals answer with a server error while the inbox reply is held back. This shows both that
    // the chain goes on past a failed list and that the screen stays busy until its last reply.
    void loadsListsInOrderAndAFailedListIsEmpty() {
        routeLists();
        service->route("GET", QStringLiteral("/api/goals"), FakeReply::json(Json{{"detail", "boom"}}, 500));
        service->route(
            "GET", QStringLiteral("/api/notifications"),
            FakeReply::json(Json::parse(R"([{"id": "n1", "kind": "done", "title": "Report ready"}])"))
                .held());
        // Opened on the goals tab, so that the check after loading can tell whether the reload
        // kept the chosen tab or fell back to the first.
        WorkWindow w(state.get(), WorkScreen::goals);
        QCOMPARE(w.tabs(),
                 QStringList({"Tasks (0)", "Goals (0)", "Watches (0)", "Reminders (0)", "Notifications"}));
        // The ring stands in for the pages until the inbox reload has ended.
        QTRY_COMPARE(service->heldCount(), 1);
        // At this point the four lists have been answered and only the inbox is outstanding, yet
        // the tabs must not count as ready.
        QVERIFY(w.screen->busy());
        // Writes each logged request as method, path and query, with the question mark only when
        // there is a query, so the order and the exact addresses are compared in one go.
        QStringList asked;
        for (const FakeRequest& r : service->requests())
            asked << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path +
                         (r.rawQuery.isEmpty() ? QString()
                                               : QLatin1Char('?') + QString::fromLatin1(r.rawQuery));
        QCOMPARE(asked, QStringList({"GET /api/tasks", "GET /api/goals", "GET /api/watches",
                                     "GET /api/reminders?status=active", "GET /api/notifications?limit=50"}));
        service->release();
        QTRY_VERIFY(!w.screen->busy());
        // The failed goals list counts as 0 while the lists asked after it are filled. The inbox
        // tab carries a number only when there is something to count: it had none before the load
        // and shows (1) for the one notification without a read time.
        QCOMPARE(w.tabs(), QStringList({"Tasks (2)", "Goals (0)", "Watches (1)", "Reminders (1)",
                                        "Notifications (1)"}));
        // This has to come before the calls to list() below, which switch tabs themselves.
        QCOMPARE(w.screen->currentTab(), int(WorkScreen::goals));
        QCOMPARE(w.list(WorkScreen::goals)->rowModel()->rowCount(), 0);
        QCOMPARE(w.list(WorkScreen::goals)->emptyText(), QStringLiteral("Nothing here yet."));
        QCOMPARE(w.list(WorkScreen::tasks)->rowModel()->rowCount(), 2);
        QVERIFY(!state->banner()); // a failed list says nothing
    }

    // One item per case and the row it must turn into. Tabs 0, 1 and 2 are tasks, goals and
    // watches; reminders have their own cases further down because their rows carry other
    // controls.
    void rows_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("controls"); // control ids; "card" for an input request card
        QTest::newRow("waiting for input")
            << 0
            << R"({"id": "k1", "title": "Pick a hotel", "status": "waiting_input", "question": "Which one?"})"
            << "Pick a hotel"
            << "Which one?"
            << "card";
        // A failed task offers a retry in place of the status menu, and its attempts appear as the
        // retry number.
        QTest::newRow("failed") << 0
                                << R"({"id": "k1", "title": "Import", "status": "failed", "attempts": 3})"
                                << "Import"
                                << "failed · retry 3"
                                << "retry";
        // Zero attempts leave out the retry part altogether. The id is a number here and still
        // gives the row its control, and the tags in the note must come through as plain
        // characters.
        QTest::newRow("no attempts, note")
            << 0 << R"({"id": 7, "title": "Scan", "status": "running", "attempts": 0,
                                                  "note": "<b>slow</b>"})"
            << "Scan"
            << "running · <b>slow</b>"
            << "status";
        // A change is sent to a path that contains the item's id, so an item without one is listed
        // but offers nothing to click.
        QTest::newRow("no id, no controls") << 0 << R"({"title": "Orphan", "status": "running"})"
                                            << "Orphan"
                                            << "running"
                                            << "";
        // Without an id an answer could not be addressed either, so the task gets no card and
        // falls back to a plain row showing its raw status.
        QTest::newRow("waiting, no id") << 0 << R"({"title": "Orphan", "status": "waiting_input"})"
                                        << "Orphan"
                                        << "waiting_input"
                                        << "";
        // The time 15:07 on 5 March becomes "Mar 5 3:07 PM": twelve-hour clock, no leading zeros
        // and no year.
        QTest::newRow("goal") << 1 << R"({"id": "g1", "title": "Read", "cadence": "daily", "status": "active",
                                     "next_check_at": "2026-03-05T15:07:00"})"
                              << "Read"
                              << "daily · active · next Mar 5 3:07 PM"
                              << "status";
        // A time that cannot be read leaves its place empty but keeps the word before it, so the
        // expected text ends in "next" and a space.
        QTest::newRow("goal, unparsable next") << 1 << R"({"id": "g1", "title": "Read", "cadence": "daily",
                                                      "status": "paused", "next_check_at": "soon"})"
                                               << "Read"
                                               << "daily · paused · next "
                                               << "status";
        // Hours are whole and rounded down: 150 minutes divided by 60 gives 2, not 2.5 or 3.
        QTest::newRow("watch, 150 minutes") << 2 << R"({"id": "w1", "target": "BTC", "condition": "> 1M",
                                                   "cadence_minutes": 150, "status": "active",
                                                   "last_value": "990k"})"
                                            << "BTC"
                                            << "when > 1M · every 2 h · active · last: 990k"
                                            << "status";
        // A cadence that is not a number counts as 0. The missing condition and status become
        // empty text, which leaves the double space and the trailing separator, while the part for
        // the last value is dropped.
        QTest::newRow("watch, no cadence") << 2 << R"({"id": "w1", "target": "BTC", "cadence_minutes": "x"})"
                                           << "BTC"
                                           << "when  · every 0 h · "
                                           << "status";
    }
    void rows() {
        QFETCH(int, tab);
        QFETCH(QString, item);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, controls);
        // The item stands alone in the list of its own tab and the other lists are empty, so row 0
        // can only be this item.
        const Json list = Json::array({Json::parse(item.toStdString())});
        routeLists(tab == 0 ? list : Json::array(), tab == 1 ? list : Json::array(),
                   tab == 2 ? list : Json::array(), Json::array());
        WorkWindow w(state.get(), tab);
        QTRY_VERIFY(!w.screen->busy());
        RowListView* view = w.list(WorkScreen::Tab(tab));
        // Checks that the model keeps Qt's rules for item models and reports a breach as a failure
        // of this test.
        QAbstractItemModelTester tester(view->rowModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(view->rowModel()->rowCount(), 1);
        const ui::ListRow& row = view->rowModel()->rowAt(0);
        QCOMPARE(row.title, title);
        QCOMPARE(row.subtitle, subtitle);
        // A card takes the place of the row's controls: the row is marked as embedded, the widget
        // is found under the row's key, and no control may remain beside it.
        if (controls == QLatin1String("card")) {
            QVERIFY(row.embedded);
            auto* card = qobject_cast<InputRequestCard*>(view->embeddedWidget(row.key));
            QVERIFY(card);
            QCOMPARE(card->findChild<QLabel*>(QStringLiteral("inputHeader"))->text(),
                     QStringLiteral("Needs your input · ") + title);
            QVERIFY(controlIds(row).isEmpty());
        } else {
            QVERIFY(!row.embedded);
            QCOMPARE(controlIds(row).join(QLatin1Char(',')), controls);
        }
    }

    // The status column is the HTTP code that the change is answered with, not the item's state.
    // An empty request means that nothing may be sent at all, and an empty entry means that the
    // control acts without a menu.
    void changesSendAndReload_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("entry"); // menu entry; empty: none
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("task status") << 0 << "k1"
                                     << "status"
                                     << "done"
                                     << "PATCH /api/tasks/k1"
                                     << R"({"status":"done"})" << 200 << true;
        // Choosing the status the goal already has is still sent and still reloads; there is no
        // shortcut for an unchanged value.
        QTest::newRow("goal status, same as now") << 1 << "g1"
                                                  << "status"
                                                  << "active"
                                                  << "PATCH /api/goals/g1"
                                                  << R"({"status":"active"})" << 200 << true;
        QTest::newRow("watch status") << 2 << "w1"
                                      << "status"
                                      << "paused"
                                      << "PATCH /api/watches/w1"
                                      << R"({"status":"paused"})" << 200 << true;
        // The id is encoded as one path segment. Sent as it stands, "a/b?c" would split into two
        // segments at the slash and lose the rest to the query.
        QTest::newRow("retry, id with a slash") << 0 << "a/b?c"
                                                << "retry"
                                                << ""
                                                << "POST /api/tasks/a%2Fb%3Fc/retry"
                                                << "" << 200 << true;
        // After a refused change the lists are not asked for again, so the log holds the one
        // request and nothing else.
        QTest::newRow("failed status change") << 1 << "g1"
                                              << "status"
                                              << "done"
                                              << "PATCH /api/goals/g1"
                                              << R"({"status":"done"})" << 500 << false;
        QTest::newRow("failed retry") << 0 << "k2"
                                      << "retry"
                                      << ""
                                      << "POST /api/tasks/k2/retry"
                                      << "" << 404 << false;
        // Percent-encoding leaves dots alone, so this id would give /api/tasks/../retry, which
        // resolves to /api/retry, an address outside the task. The click must therefore send
        // nothing.
        QTest::newRow("dot-dot id is not sent") << 0 << ".."
                                                << "retry"
                                                << ""
                                                << ""
                                                << "" << 200 << false;
    }
    void changesSendAndReload() {
        QFETCH(int, tab);
        QFETCH(QString, id);
        QFETCH(QString, control);
        QFETCH(QString, entry);
        QFETCH(QString, request);
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(bool, reloads);
        // The retry control appears only on a failed task, so the task's state follows from the
        // control under test. The trailing underscore keeps the name apart from the state member
        // of the test bed.
        const QString state_ =
            control == QLatin1String("retry") ? QStringLiteral("failed") : QStringLiteral("running");
        const Json item =
            tab == 0   ? Json{{"id", id.toStdString()}, {"title", "T"}, {"status", state_.toStdString()}}
            : tab == 1 ? Json{{"id", id.toStdString()}, {"title", "G"}, {"status", "active"}}
                       : Json{{"id", id.toStdString()}, {"target", "W"}, {"status", "active"}};
        const Json list = Json::array({item});
        routeLists(tab == 0 ? list : Json::array(), tab == 1 ? list : Json::array(),
                   tab == 2 ? list : Json::array(), Json::array());
        // Two depths of path are needed: changing an item goes to /api/tasks/k1, while retrying it
        // goes one level deeper to /api/tasks/k1/retry. GET is left alone, so the lists keep their
        // own answers.
        for (const char* method : {"PATCH", "POST"})
            service->route(method, QStringLiteral("/api/*/*"), FakeReply::json(Json::object(), status));
        service->route("POST", QStringLiteral("/api/*/*/*"), FakeReply::json(Json::object(), status));
        WorkWindow w(state.get(), tab);
        QTRY_VERIFY(!w.screen->busy());
        // Drops the requests of the opening load, so that the first one in the log is the change
        // and a reload counts as exactly 1.
        service->clearLog();
        w.clickControl(WorkScreen::Tab(tab), id, control);
        if (!entry.isEmpty()) w.pick("statusMenu", entry);
        if (request.isEmpty()) {
            QVERIFY(settled());
            QCOMPARE(service->requests().size(), 0);
            return;
        }
        QTRY_VERIFY(!service->requests().isEmpty());
        const FakeRequest& sent = service->requests().first();
        QCOMPARE(QString::fromLatin1(sent.method + ' ' + sent.rawPath), request);
        QCOMPARE(QString::fromUtf8(sent.body), body);
        // A successful change is followed by one whole reload. After a failure the log must still
        // hold a single request once things have settled, which rules out both a reload and a
        // silent second try.
        if (reloads) {
            QTRY_COMPARE(loads(), 1);
            QTRY_VERIFY(!w.screen->busy());
        } else {
            QVERIFY(settled());
            QCOMPARE(service->requests().size(), 1);
        }
        QVERIFY(!state->banner());
    }

    // A reload keeps the rows that stay, the scroll position and what was typed into a card.
    void reloadKeepsRowsScrollAndTypedText() {
        // Three hundred rows make the list long enough to scroll. Only t150, in the middle, waits
        // for input and so holds a card.
        Json tasks = Json::array();
        for (int i = 0; i < 300; ++i)
            tasks.push_back({{"id", "t" + std::to_string(i)},
                             {"title", "Task " + std::to_string(i)},
                             {"status", i == 150 ? "waiting_input" : "running"},
                             {"question", "Which?"}});
        routeLists(tasks, Json::array(), Json::array(), Json::array());
        WorkWindow w(state.get());
        QTRY_VERIFY(!w.screen->busy());
        RowListView* view = w.list(WorkScreen::tasks);
        QAbstractItemModelTester tester(view->rowModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        view->scrollTo(view->rowModel()->index(150), QAbstractItemView::PositionAtCenter);
        auto* card = qobject_cast<InputRequestCard*>(view->embeddedWidget(QStringLiteral("t150")));
        QVERIFY(card);
        auto* field = card->findChild<QTextEdit*>(QStringLiteral("inputField"));
        QVERIFY(field);
        field->setPlainText(QStringLiteral("The second one"));
        // Read after the text has gone in, so it is the position the reload starts from. It must
        // be above zero, or a jump back to the top would go unnoticed.
        const int scrolled = view->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        // One row goes below the card, one row's status changes: the rest stays as it is.
        tasks.erase(tasks.begin() + 200);
        // Index 10 lies before the erased index 200, so the erase has not shifted it and this is
        // still task t10.
        tasks[10]["status"] = "paused";
        service->route("GET", QStringLiteral("/api/tasks"), FakeReply::json(tasks));
        // Both spies are attached after the first load and before the click, so they count only
        // what the refresh does to the model.
        QSignalSpy changed(view->rowModel(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(view->rowModel(), &QAbstractItemModel::modelReset);
        QTest::mouseClick(w.screen->findChild<QToolButton*>(QStringLiteral("workRefresh")), Qt::LeftButton);
        // The log was not cleared here: one load from opening the screen and one from the refresh.
        QTRY_COMPARE(loads(), 2);
        QTRY_VERIFY(!w.screen->busy());
        QTRY_COMPARE(view->rowModel()->rowCount(), 299);
        // A reset would throw away the embedded card and the scroll position even if the rows
        // ended up the same. The new list has to be merged into the old one, with a single change
        // signal for t10; the removed row is announced by a signal of its own.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 1);
        // Compares the pointers: it must be the very same card, not a new one with its text copied
        // over.
        QCOMPARE(view->embeddedWidget(QStringLiteral("t150")), card);
        QCOMPARE(field->toPlainText(), QStringLiteral("The second one"));
        QCOMPARE(view->verticalScrollBar()->value(), scrolled);
    }

    // Each task waiting for an answer holds a card: the first few dozen do, a list of thousands
    // shows the rest as rows with their status.
    void waitingCardsAreCapped_data() {
        QTest::addColumn<int>("waiting");
        QTest::addColumn<int>("cards");
        // Twelve waiting tasks stay below the limit, so each of them gets its card.
        QTest::newRow("a real list") << 12 << 12;
        // With 120 waiting tasks only the first 50 hold cards; the other 70 are still listed, as
        // plain rows.
        QTest::newRow("past the cards") << 120 << 50;
    }
    void waitingCardsAreCapped() {
        QFETCH(int, waiting);
        QFETCH(int, cards);
        Json tasks = Json::array();
        for (int i = 0; i < waiting; ++i)
            tasks.push_back({{"id", "t" + std::to_string(i)},
                             {"title", "Task " + std::to_string(i)},
                             {"status", "waiting_input"},
                             {"question", "Which?"}});
        routeLists(tasks, Json::array(), Json::array(), Json::array());
        WorkWindow w(state.get());
        QTRY_VERIFY(!w.screen->busy());
        RowListView* view = w.list(WorkScreen::tasks);
        QTRY_COMPARE(view->rowModel()->rowCount(), waiting);
        QCOMPARE(view->findChildren<InputRequestCard*>().size(), cards);
        // The last task shows which side of the limit the case is on: t11 of 12 still has a card,
        // t119 of 120 does not. The condition waiting == cards below stands for "nothing was
        // capped".
        const QString last = QStringLiteral("t%1").arg(waiting - 1);
        QCOMPARE(view->embeddedWidget(last) != nullptr, waiting == cards);
        const ui::ListRow* row = view->rowModel()->find(last);
        QVERIFY(row);
        QCOMPARE(row->embedded, waiting == cards);
        QCOMPARE(row->controls.size(), waiting == cards ? 0 : 1); // the status chip
    }

    // Each list keeps its first items and counts the maps past them in a last row that offers
    // nothing; the tab counts them all. A list that fits has no such row. Kept items whose ids look
    // like row keys of their own still show and act on their own items.
    void longListsKeepTheirFirstItems_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("more");     // empty: no counting row
        QTest::addColumn<QStringList>("last"); // the ids of the last kept items, when not plain
        // Taken from the screen's own limit, so the cases stay right at the edge when that limit
        // changes.
        const int kept = int(work::keptItems);
        QTest::newRow("tasks past the kept ones")
            << int(WorkScreen::tasks) << kept + 3 << QStringLiteral("Tasks (%1)").arg(kept + 3)
            << "3 more tasks" << QStringList();
        // Exactly one item too many, which also checks the singular in "1 more goal".
        QTest::newRow("goals one past")
            << int(WorkScreen::goals) << kept + 1 << QStringLiteral("Goals (%1)").arg(kept + 1)
            << "1 more goal" << QStringList();
        QTest::newRow("watches past")
            << int(WorkScreen::watches) << kept + 2 << QStringLiteral("Watches (%1)").arg(kept + 2)
            << "2 more watches" << QStringList();
        QTest::newRow("reminders past")
            << int(WorkScreen::reminders) << kept + 2 << QStringLiteral("Reminders (%1)").arg(kept + 2)
            << "2 more reminders" << QStringList();
        // A list of exactly the kept size is the edge on the other side: it must not gain a
        // counting row.
        QTest::newRow("tasks that fit") << int(WorkScreen::tasks) << kept
                                        << QStringLiteral("Tasks (%1)").arg(kept) << "" << QStringList();
        // These ids resemble keys that the counting row might use. If keys clashed, a lookup could
        // land on the wrong row, and a click would change the wrong goal or none.
        QTest::newRow("goals past, ids like the counting row")
            << int(WorkScreen::goals) << kept + 1 << QStringLiteral("Goals (%1)").arg(kept + 1)
            << "1 more goal" << QStringList({"#more", "#more#2"});
    }
    void longListsKeepTheirFirstItems() {
        QFETCH(int, tab);
        QFETCH(int, count);
        QFETCH(QString, label);
        QFETCH(QString, more);
        QFETCH(QStringList, last);
        const int kept = int(work::keptItems);
        // Gives the last kept items the special ids and the others plain ones. With two special
        // ids, index kept - 1 is 0 from the end and takes "#more#2", kept - 2 takes "#more", and
        // kept - 3 is past them and becomes "w" and its index. Indexes past the kept ones are
        // negative from the end and are plain too.
        const auto idAt = [&](int i) {
            const int fromEnd = kept - 1 - i;
            return fromEnd >= 0 && fromEnd < last.size() ? last.at(last.size() - 1 - fromEnd)
                                                         : QStringLiteral("w%1").arg(i);
        };
        Json items = Json::array();
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            // Carries both a title and a text because reminders show their text where tasks and
            // goals show a title, and the same items serve whichever list is under test.
            items.push_back({{"id", idAt(i).toStdString()},
                             {"title", "Item " + n},
                             {"text", "Item " + n},
                             {"status", "running"}});
            // The first stray string comes right after item 0, inside the kept part. If it took up
            // a place, both the last kept id and the number in the tab label would be off.
            if (i % 1000 == 0) items.push_back("not a map"); // neither kept nor counted
        }
        const Json none = Json::array();
        routeLists(tab == WorkScreen::tasks ? items : none, tab == WorkScreen::goals ? items : none,
                   tab == WorkScreen::watches ? items : none, tab == WorkScreen::reminders ? items : none);
        service->route("PATCH", QStringLiteral("/api/*/*"), FakeReply::json(Json::object()));
        WorkWindow w(state.get(), tab);
        QTRY_VERIFY(!w.screen->busy());
        RowListView* view = w.list(WorkScreen::Tab(tab));
        QTRY_COMPARE(view->rowModel()->rowCount(), kept + (more.isEmpty() ? 0 : 1));
        QCOMPARE(w.tabs().at(tab), label);
        const int lastRow = view->rowModel()->rowCount() - 1;
        const ui::ListRow& end = view->rowModel()->rowAt(lastRow);
        if (more.isEmpty()) {
            // The last row belongs to the last item itself. The ref holds the item's id, which
            // need not be the same as the row's key.
            QCOMPARE(end.ref, idAt(kept - 1));
            return;
        }
        QCOMPARE(end.title, more);
        // No ref and no controls: the counting row stands for no single item, so there is nothing
        // a click on it could address.
        QVERIFY(end.ref.isEmpty());
        QVERIFY(end.controls.isEmpty());
        QCOMPARE(view->rowModel()->rowAt(kept - 1).ref, idAt(kept - 1));

        // Each odd id reaches its own row, whose control changes that item.
        view->scrollToBottom();
        // Only the case with special ids has anything to go through here; for the others the list
        // is empty and the loop is skipped.
        for (const QString& id : last) {
            const ui::ListRow* row = view->rowModel()->find(id);
            QVERIFY(row);
            QCOMPARE(row->ref, id);
            // Cleared in each round, so that the change and the reload that follows are both
            // counted from zero.
            service->clearLog();
            w.clickControl(WorkScreen::Tab(tab), id, QStringLiteral("status"));
            w.pick("statusMenu", QStringLiteral("paused"));
            QTRY_COMPARE(service->count("PATCH", QStringLiteral("/api/*/*")), 1);
            // The hash sign must be encoded, giving %23more for "#more"; left as it is, it would
            // begin a fragment and cut the id off the path. The goals path is fixed because only
            // the goals case reaches this point.
            QCOMPARE(service->requestsTo("PATCH", QStringLiteral("/api/*/*")).first().rawPath,
                     "/api/goals/" + QUrl::toPercentEncoding(id));
            // The change reloads the lists.
            QTRY_COMPARE(loads(), 1);
            // The next round must not begin while the reload is still replacing rows, or its click
            // could meet a list in motion.
            QTRY_VERIFY(!w.screen->busy());
        }
        // The counting row acts on nothing.
        service->clearLog();
        QSignalSpy activated(view, &RowListView::rowActivated);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->rowModel()->index(lastRow)).center());
        QVERIFY(settled());
        QCOMPARE(activated.count(), 0);
        QCOMPARE(service->requests().size(), 0);
    }

    // Answering inside the list has the same effect as changing a status: the answer is posted and
    // the lists are loaded again. The space in the id checks the encoding, as %20 and not as a
    // plus sign.
    void answeredCardReloads() {
        routeLists(
            Json::parse(
                R"([{"id": "k 1", "title": "Pick", "status": "waiting_input", "question": "A or B?"}])"),
            Json::array(), Json::array(), Json::array());
        service->route("POST", QStringLiteral("/api/tasks/*/answer"), FakeReply::json(Json{{"ok", true}}));
        WorkWindow w(state.get());
        QTRY_VERIFY(!w.screen->busy());
        auto* card =
            qobject_cast<InputRequestCard*>(w.list(WorkScreen::tasks)->embeddedWidget(QStringLiteral("k 1")));
        QVERIFY(card);
        card->findChild<QTextEdit*>(QStringLiteral("inputField"))->setPlainText(QStringLiteral("B"));
        QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("inputAnswer")), Qt::LeftButton);
        QTRY_COMPARE(service->count("POST", QStringLiteral("/api/tasks/*/answer")), 1);
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/tasks/*/answer")).first().rawPath,
                 QByteArray("/api/tasks/k%201/answer"));
        // The second load; the first came from opening the screen.
        QTRY_COMPARE(loads(), 2);
    }

    void reminderRows_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("controls");
        QTest::addColumn<QString>("chase"); // the pill's label
        // No status is sent, and the row reads it as pending. The date comes first, then the
        // state, then the deadline after "until".
        QTest::newRow("due, with deadline")
            << R"({"id": "r1", "text": "Pay rent", "at": "2026-03-15T10:00:00",
                                                   "deadline_at": "2026-03-16T18:00:00", "chase": "hard"})"
            << "Mar 15 10:00 AM · Pending · until Mar 16 6:00 PM"
            << "chase,done,snooze,cancel"
            << "Hard";
        // Without a date the row starts with its state. A chasing reminder adds its attempt and
        // last channel, with the channel's proper spelling, and a missing level shows as Normal.
        QTest::newRow("chasing with channel") << R"({"id": "r1", "text": "Call mum", "status": "chasing",
                                                     "attempts": 2, "last_channel": "whatsapp"})"
                                              << "Chasing · attempt 2 · last: WhatsApp"
                                              << "chase,done,snooze,cancel"
                                              << "Normal";
        // The next attempt at 11:00 lies after the fixed time of 9:30, and the row shows it as
        // snoozed until then.
        QTest::newRow("snoozed") << R"({"id": "r1", "text": "Stretch", "at": "2026-03-14T09:00:00",
                                        "next_attempt_at": "2026-03-14T11:00:00", "chase": "gentle"})"
                                 << "Mar 14 9:00 AM · Snoozed until Mar 14 11:00 AM"
                                 << "chase,done,snooze,cancel"
                                 << "Gentle";
        // Once acknowledged, a reminder offers neither done nor snooze, and its deadline is left
        // out although it was sent.
        QTest::newRow("acked keeps no deadline") << R"({"id": "r1", "text": "Done thing", "status": "acked",
                                                        "deadline_at": "2026-03-16T18:00:00", "chase": "loud"})"
                                                 << "Done"
                                                 << "chase,cancel"
                                                 << "loud"; // a level of its own, as sent
        // A reminder without its id could not be acted on: it is refused, not listed.
        QTest::newRow("no id") << R"({"text": 5, "status": "pending"})"
                               << ""
                               << ""
                               << "";
    }
    void reminderRows() {
        QFETCH(QString, item);
        QFETCH(QString, subtitle);
        QFETCH(QString, controls);
        QFETCH(QString, chase);
        routeLists(Json::array(), Json::array(), Json::array(),
                   Json::array({Json::parse(item.toStdString())}));
        WorkWindow w(state.get(), WorkScreen::reminders);
        QTRY_VERIFY(!w.screen->busy());
        const auto* rows = w.list(WorkScreen::reminders)->rowModel();
        // An empty expected subtitle marks the case whose reminder must be refused, so the list
        // has to be empty and there is no row to look at further.
        QCOMPARE(rows->rowCount(), subtitle.isEmpty() ? 0 : 1);
        if (subtitle.isEmpty()) return;
        const ui::ListRow& row = rows->rowAt(0);
        QCOMPARE(row.subtitle, subtitle);
        QCOMPARE(controlIds(row).join(QLatin1Char(',')), controls);
        // The pill for the level is the first of the row's controls; putting another control
        // before it breaks this check.
        if (!chase.isEmpty()) QCOMPARE(row.controls.first().label, chase);
    }

    void reminderActions_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("body");
        // The menu shows "Hard" while the body carries the lower-case value. The slash in the id
        // r/1 must arrive as %2F in all four requests.
        QTest::newRow("chase") << "chase"
                               << "Hard"
                               << "PATCH /api/reminders/r%2F1"
                               << R"({"chase":"hard"})";
        QTest::newRow("done") << "done"
                              << ""
                              << "POST /api/reminders/r%2F1/ack"
                              << "";
        QTest::newRow("snooze 30") << "snooze"
                                   << "30 min"
                                   << "POST /api/reminders/r%2F1/snooze"
                                   << R"({"minutes":30})";
        // Cancelling is sent as a DELETE with no body and asks for no menu entry.
        QTest::newRow("cancel") << "cancel"
                                << ""
                                << "DELETE /api/reminders/r%2F1"
                                << "";
    }
    void reminderActions() {
        QFETCH(QString, control);
        QFETCH(QString, entry);
        QFETCH(QString, request);
        QFETCH(QString, body);
        routeLists(Json::array(), Json::array(), Json::array(),
                   Json::parse(R"([{"id": "r/1", "text": "Call", "status": "pending"}])"));
        service->route("PATCH", QStringLiteral("/api/reminders/*"), FakeReply::json(Json::object()));
        service->route("DELETE", QStringLiteral("/api/reminders/*"), FakeReply::json(Json::object()));
        service->route("POST", QStringLiteral("/api/reminders/*/*"), FakeReply::json(Json::object()));
        WorkWindow w(state.get(), WorkScreen::reminders);
        QTRY_VERIFY(!w.screen->busy());
        service->clearLog();
        w.clickControl(WorkScreen::reminders, QStringLiteral("r/1"), control);
        // The two menus have different object names, so the name follows from the control that was
        // clicked.
        if (!entry.isEmpty()) w.pick(control == QLatin1String("chase") ? "chaseMenu" : "snoozeMenu", entry);
        QTRY_VERIFY(!service->requests().isEmpty());
        const FakeRequest& sent = service->requests().first();
        QCOMPARE(QString::fromLatin1(sent.method + ' ' + sent.rawPath), request);
        QCOMPARE(QString::fromUtf8(sent.body), body);
        QTRY_COMPARE(loads(), 1);
    }

    void tomorrowNine_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("minutes");
        // From 21:15:30 to midnight is 164.5 minutes, and nine hours more make 704.5; the half
        // minute is dropped. The date must also roll over from 28 February to 1 March.
        QTest::newRow("end of February") << QDateTime(QDate(2025, 2, 28), QTime(21, 15, 30)) << 704;
        QTest::newRow("end of April") << QDateTime(QDate(2025, 4, 30), QTime(10, 0)) << 1380;
        // Half an hour to midnight plus 540 minutes gives 570, across the change of year.
        QTest::newRow("new year's eve") << QDateTime(QDate(2025, 12, 31), QTime(23, 30)) << 570;
        // At 8:00 the next nine o'clock is only an hour away, but tomorrow's is meant: 25 hours,
        // or 1500 minutes.
        QTest::newRow("early morning") << QDateTime(QDate(2025, 6, 10), QTime(8, 0)) << 1500;
        // From noon to nine the next day is 21 hours on the wall clock, but one of them is skipped
        // that night in Berlin, which leaves 20 hours, or 1200 minutes.
        QTest::newRow("clocks go forward")
            << QDateTime(QDate(2025, 3, 29), QTime(12, 0), QTimeZone("Europe/Berlin")) << 1200;
    }
    void tomorrowNine() {
        QFETCH(QDateTime, now);
        QFETCH(int, minutes);
        routeLists(Json::array(), Json::array(), Json::array(),
                   Json::parse(R"([{"id": "r1", "text": "Call", "status": "pending"}])"));
        service->route("POST", QStringLiteral("/api/reminders/r1/snooze"), FakeReply::json(Json::object()));
        WorkWindow w(state.get(), WorkScreen::reminders);
        QTRY_VERIFY(!w.screen->busy());
        w.clickControl(WorkScreen::reminders, QStringLiteral("r1"), QStringLiteral("snooze"));
        // The minutes are worked out when the entry is chosen.
        clock->set(now);
        // The menu was opened while the clock still stood at 9:30, half an hour short of a full
        // day before the next nine o'clock. Minutes worked out at that moment would be 1410 in all
        // the cases and match none of them.
        w.pick("snoozeMenu", QStringLiteral("Tomorrow 9:00"));
        QTRY_COMPARE(service->count("POST", QStringLiteral("/api/reminders/r1/snooze")), 1);
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/reminders/r1/snooze")).first().json(),
                 Json({{"minutes", minutes}}));
    }

    void notificationTaps_data() {
        QTest::addColumn<QString>("notification");
        QTest::addColumn<QString>("outcome"); // "dialog", "thread" or "nothing"
        // A request for input with a task opens the answer dialog. The task's id is a number here
        // and still has to end up in the path of the answer.
        QTest::newRow("input") << R"({"id": "n1", "kind": "input", "title": "Needs your input: Book a table",
                                      "body": "Which night?", "data": {"task_id": 41}})"
                               << "dialog";
        QTest::newRow("known thread") << R"({"id": "n1", "kind": "done", "title": "Done",
                                             "data": {"thread_id": "t1"}})"
                                      << "thread";
        // Without a task there is nothing to answer, so the tap falls back to the thread.
        QTest::newRow("input without task") << R"({"id": "n1", "kind": "input", "title": "Asked",
                                                   "data": {"thread_id": "t1"}})"
                                            << "thread";
        // Only t1 is known to the state, so a tap that names t9 leaves the screen as it is.
        QTest::newRow("unknown thread") << R"({"id": "n1", "kind": "done", "title": "Done",
                                               "data": {"thread_id": "t9"}})"
                                        << "nothing";
    }
    void notificationTaps() {
        QFETCH(QString, notification);
        QFETCH(QString, outcome);
        routeLists(Json::array(), Json::array(), Json::array(), Json::array());
        service->route("GET", QStringLiteral("/api/notifications"),
                       FakeReply::json(Json::array({Json::parse(notification.toStdString())})));
        service->route("GET", QStringLiteral("/api/threads/t1/history"),
                       FakeReply::json(Json{{"messages", Json::array()}}));
        Thread thread;
        thread.id = QStringLiteral("t1");
        // The thread has to be in the state before the tap, which looks it up there.
        StateSetup::threads(*state) = {thread};
        WorkWindow w(state.get(), WorkScreen::notifications);
        QTRY_VERIFY(!w.screen->busy());
        auto* page = qobject_cast<NotificationsPage*>(w.screen->page(WorkScreen::notifications));
        QVERIFY(page);
        QTRY_COMPARE(page->list()->rowModel()->rowCount(), 1);
        // From here on the log shows only what the tap and the answer cause, so one load after the
        // answer means one reload.
        service->clearLog();
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {},
                          page->list()->visualRect(page->list()->rowModel()->index(0)).center());
        if (outcome == QLatin1String("dialog")) {
            QDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = page->findChild<QDialog*>(QStringLiteral("inputDialog"))));
            QVERIFY(dialog->width() <= 480);
            auto* card = dialog->findChild<InputRequestCard*>();
            // The notification's title already begins with "Needs your input:". That prefix has to
            // be taken off before the card adds its own, or the header would say it twice.
            QCOMPARE(card->findChild<QLabel*>(QStringLiteral("inputHeader"))->text(),
                     QStringLiteral("Needs your input · Book a table"));
            QCOMPARE(card->findChild<QLabel*>(QStringLiteral("inputQuestion"))->text(),
                     QStringLiteral("Which night?"));
            service->route("POST", QStringLiteral("/api/tasks/41/answer"), FakeReply::json(Json::object()));
            card->findChild<QTextEdit*>(QStringLiteral("inputField"))->setPlainText(QStringLiteral("Friday"));
            QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("inputAnswer")), Qt::LeftButton);
            // The dialog has to close by itself once the answer has been accepted, and the lists
            // are then loaded again.
            QTRY_VERIFY(!page->findChild<QDialog*>(QStringLiteral("inputDialog")));
            QTRY_COMPARE(loads(), 1);
        } else if (outcome == QLatin1String("thread")) {
            // Opening the thread closes the work screen, which shows here as the guarded pointer
            // turning null.
            QTRY_VERIFY(!w.screen);
            QCOMPARE(state->currentThread()->id, QStringLiteral("t1"));
        } else {
            QVERIFY(settled());
            QVERIFY(w.screen);
            QVERIFY(!page->findChild<QDialog*>());
        }
        // A tap never marks anything read.
        QCOMPARE(service->count("POST", QStringLiteral("/api/notifications/read")), 0);
    }

    void markAllReadPostsAndReloads() {
        routeLists(Json::array(), Json::array(), Json::array(), Json::array());
        service->route(
            "GET", QStringLiteral("/api/notifications"),
            FakeReply::json(Json::parse(R"([{"id": "n1", "kind": "watch", "title": "Price fell"}])")));
        service->route("POST", QStringLiteral("/api/notifications/read"),
                       FakeReply::json(Json{{"ok", true}}));
        WorkWindow w(state.get(), WorkScreen::notifications);
        QTRY_VERIFY(!w.screen->busy());
        auto* page = qobject_cast<NotificationsPage*>(w.screen->page(WorkScreen::notifications));
        QTRY_COMPARE(page->list()->rowModel()->rowCount(), 1);
        // An unread notification is set in a heavier weight; this and the number in the tab label
        // are what the button has to change.
        QCOMPARE(page->list()->rowModel()->rowAt(0).titleWeight, QFont::DemiBold);
        QCOMPARE(w.screen->tabLabel(WorkScreen::notifications), QStringLiteral("Notifications (1)"));
        // The new answer is put in place before the click, because the reload follows the post
        // without a further step from the test. The read time is the only difference.
        service->route(
            "GET", QStringLiteral("/api/notifications"),
            FakeReply::json(Json::parse(
                R"([{"id": "n1", "kind": "watch", "title": "Price fell", "read_at": "2026-03-14T09:00:00"}])")));
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("markAllRead")), Qt::LeftButton);
        QTRY_COMPARE(service->count("POST", QStringLiteral("/api/notifications/read")), 1);
        // The body is an empty JSON object rather than no body at all.
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/notifications/read")).first().json(),
                 Json::object());
        // Waits for the reloaded row rather than for the post, since the weight changes only when
        // the new list has arrived.
        QTRY_COMPARE(page->list()->rowModel()->rowAt(0).titleWeight, QFont::Normal);
        QCOMPARE(w.screen->tabLabel(WorkScreen::notifications), QStringLiteral("Notifications"));
        // The button stays even when nothing unread is left.
        QVERIFY(page->findChild<QPushButton*>(QStringLiteral("markAllRead"))->isVisible());
    }

    // An answer for a closed page goes nowhere: no crash, no notice, the chain stops.
    void closedPageDropsReplies() {
        routeLists();
        // The first request of the chain is held, so closing the screen leaves every later list
        // still unasked.
        service->route("GET", QStringLiteral("/api/tasks"), FakeReply::json(someTasks).held());
        {
            WorkWindow w(state.get());
            QTRY_COMPARE(service->heldCount(), 1);
            Navigator::pop(w.screen);
            // The reply must not be released until the screen is really gone; before that it would
            // reach a live page and the test would prove nothing.
            QTRY_VERIFY(!w.screen);
            service->release();
            QVERIFY(settled());
            QCOMPARE(w.host->shownText(), QString());
        }
        // Goals would be asked for next, so a count of zero shows that the late reply did not
        // carry the chain on.
        QCOMPARE(service->count("GET", QStringLiteral("/api/goals")), 0);
        QVERIFY(!state->banner());
    }
};

// Makes the application object and runs the slots. The moc output is included below because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstWorkScreen)
#include "tst_work_screen.moc"
