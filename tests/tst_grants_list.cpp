/*
 * Drives a GrantsList widget against a fake HTTP service and checks its scope wording, its rows
 * and header, the page it shows, and the requests that revoking sends. The widget tests script
 * replies with service->route before building the list on the shared state, then wait with QTRY_
 * macros because replies arrive through the event loop. A reply marked held() stays pending until
 * service->release(), which lets a test inspect the screen in the middle of a load.
 */
#include "screens/activity/GrantsList.h"
#include "support/OffscreenWindows.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/Icons.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>

namespace {

// Each item covers a different shape: a string id containing a slash, a numeric id without "uses",
// and no id with an empty description. Both rowsAndHeader and revokeReloads depend on there being
// exactly three.
const Json threeGrants = Json::parse(R"([
    {"id": "a/b", "tool": "gmail_send", "description": "Send e-mails to Priya", "scope": "chat", "uses": 3},
    {"id": 7, "tool": "calendar_create", "description": "calendar_create", "scope": "always"},
    {"tool": "web_fetch", "description": "", "scope": "task", "uses": 1}
])");

// Tells the screens apart by stack index: 0 while loading, 1 for the "No standing permissions"
// text, 2 for the rows. The list must contain a QStackedLayout, since the lookup result is
// dereferenced directly.
int pageOf(const GrantsList& list) {
    return list.findChild<QStackedLayout*>()->currentIndex();
}

} // namespace

// TestCase has to stay the first base, because moc expects the QObject side of a multiple
// inheritance to be listed first.
class TstGrantsList : public TestCase, public StateTestBed {
    Q_OBJECT

    void initEach() override {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        // On failure QVERIFY returns from this function, so makeState() runs only once the service
        // has started.
        QVERIFY(start());
        makeState();
    }
    int loads() const { return service->count("GET", QStringLiteral("/api/grants")); }

private Q_SLOTS:
    void initTestCase() { allowOffscreenWindowLimits(); }
    // Qt Test calls this after every data row, passed or failed. The row's local GrantsList is
    // already destroyed by then.
    void cleanup() { stop(); }

    void scopeLabel_data() {
        QTest::addColumn<QString>("grant");
        QTest::addColumn<QString>("label");
        QTest::newRow("chat") << R"({"scope": "chat"})"
                              << "this chat";
        QTest::newRow("task") << R"({"scope": "task"})"
                              << "this task";
        // The expiry replaces the duration, in 12-hour form without a leading zero on the day:
        // 15:07 on 2026-03-05 becomes "Mar 5 3:07 PM".
        QTest::newRow("24h with expiry") << R"({"scope": "24h", "expires_at": "2026-03-05T15:07:00"})"
                                         << "until Mar 5 3:07 PM";
        QTest::newRow("24h without expiry") << R"({"scope": "24h"})"
                                            << "24 hours";
        // An expiry that can't be read, like the numeric one in the next row, falls back to the
        // plain duration instead of failing.
        QTest::newRow("24h, unparsable expiry") << R"({"scope": "24h", "expires_at": "tomorrow"})"
                                                << "24 hours";
        QTest::newRow("24h, wrong-typed expiry") << R"({"scope": "24h", "expires_at": 1700000000})"
                                                 << "24 hours";
        // Unknown and missing scopes both read as "always".
        QTest::newRow("other") << R"({"scope": "forever"})"
                               << "always";
        QTest::newRow("none") << "{}"
                              << "always";
    }
    void scopeLabel() {
        QFETCH(QString, grant);
        QFETCH(QString, label);
        // Going through Grant::fromJson makes each row test the parsing of odd values together
        // with the wording.
        QCOMPARE(GrantsList::scopeLabel(Grant::fromJson(Json::parse(grant.toStdString()))), label);
    }

    void rowsAndHeader_data() {
        QTest::addColumn<QString>("grants");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("rows"); // title | subtitle | controls
        QTest::newRow("three") << QString::fromStdString(threeGrants.dump())
                               << "3 standing permissions · the agent does these without asking"
                               << QStringList(
                                      {"Send e-mails to Priya | this chat · used 3× · gmail_send | Revoke",
                                       "calendar_create | always · used 0× | Revoke",
                                       "web_fetch | this task · used 1× · web_fetch | "});
        // Bad values degrade one by one: a boolean id gives no Revoke control, a numeric
        // description yields to the tool name, and "many" counts as 0 uses. The string and the
        // number are dropped, so the header counts 1 and turns singular. The markup must come
        // through as literal text.
        QTest::newRow("one, wrong-typed values, non-map items")
            << R"([{"id": true, "tool": "<b>x</b>", "description": 5, "uses": "many"}, "noise", 3])"
            << "1 standing permission · the agent does these without asking"
            << QStringList({"<b>x</b> | always · used 0× · <b>x</b> | "});
    }
    void rowsAndHeader() {
        QFETCH(QString, grants);
        QFETCH(QString, header);
        QFETCH(QStringList, rows);
        service->route("GET", QStringLiteral("/api/grants"),
                       FakeReply::json(Json::parse(grants.toStdString())));
        GrantsList list(*state);
        list.resize(600, 500);
        list.show();
        QTRY_VERIFY(list.grants().has_value());
        // The tester checks the model's consistency on construction and again on later model
        // signals, reporting problems as test failures.
        QAbstractItemModelTester tester(list.rows()->rowModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(pageOf(list), 2);
        QCOMPARE(list.findChild<QLabel*>(QStringLiteral("grantsHeader"))->text(), header);
        // Flattening each row to one string lets a single comparison cover order, text and
        // controls. A row without controls ends in "| ".
        QStringList seen;
        for (const ui::ListRow& row : list.rows()->rowModel()->rows()) {
            QStringList controls;
            for (const ui::RowControl& control : row.controls)
                controls << control.label;
            seen << row.title + QStringLiteral(" | ") + row.subtitle + QStringLiteral(" | ") +
                        controls.join(QLatin1Char(','));
            QVERIFY(ui::hasIcon(row.icon));
            QCOMPARE(row.iconInk, ui::Ink::accent);
        }
        QCOMPARE(seen, rows);
    }

    void emptyOrFailedLoad_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::newRow("empty") << 200 << "[]";
        QTest::newRow("failed") << 500 << R"({"detail": "boom"})";
        // A well-formed reply of the wrong shape must end on the same page as an empty list.
        QTest::newRow("not a list") << 200 << R"({"grants": []})";
    }
    void emptyOrFailedLoad() {
        QFETCH(int, status);
        QFETCH(QString, body);
        service->route("GET", QStringLiteral("/api/grants"),
                       FakeReply::json(Json::parse(body.toStdString()), status).held());
        GrantsList list(*state);
        list.show();
        // Once the request is held, the load is certainly under way and can't finish, so checking
        // for the ring isn't a race.
        QTRY_COMPARE(service->heldCount(), 1);
        QCOMPARE(pageOf(list), 0); // the ring
        service->release();
        QTRY_COMPARE(pageOf(list), 1);
        QVERIFY(list.findChild<QLabel*>(QStringLiteral("grantsEmpty"))
                    ->accessibleName()
                    .startsWith(QStringLiteral("No standing permissions. When you approve an action")));
        // Even the 500 reply must leave the state without a banner.
        QVERIFY(!state->banner());
    }

    // Revoking sends the request and reloads whatever the service answered; the rows stay meanwhile.
    void revokeReloads_data() {
        QTest::addColumn<QString>("key"); // a row's key; empty: "Revoke all"
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("request");
        // The slash must be sent as %2F, otherwise the id would split into two path segments. The
        // comparison uses rawPath to see the encoding.
        QTest::newRow("id with a slash") << "a/b" << 200 << "DELETE /api/grants/a%2Fb";
        QTest::newRow("number id, 500") << "7" << 500 << "DELETE /api/grants/7";
        QTest::newRow("all") << "" << 200 << "POST /api/grants/revoke-all";
        QTest::newRow("all, 500") << "" << 500 << "POST /api/grants/revoke-all";
    }
    void revokeReloads() {
        QFETCH(QString, key);
        QFETCH(int, status);
        QFETCH(QString, request);
        service->route("GET", QStringLiteral("/api/grants"), FakeReply::json(threeGrants));
        service->route("DELETE", QStringLiteral("/api/grants/*"),
                       FakeReply::json(Json{{"detail", "x"}}, status));
        service->route("POST", QStringLiteral("/api/grants/revoke-all"),
                       FakeReply::json(Json{{"detail", "x"}}, status));
        GrantsList list(*state);
        list.resize(600, 500);
        list.show();
        // The click needs a window that is on screen and laid out, so that controlRect gives a
        // usable position.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTRY_COMPARE(list.rows()->rowModel()->rowCount(), 3);
        // Dropping the first load from the log makes the revoke request the first entry, which is
        // read below.
        service->clearLog();
        // Replaced only after the three rows are in: the reload now waits, and will then answer
        // with no grants.
        service->route("GET", QStringLiteral("/api/grants"), FakeReply::json(Json::array()).held());
        if (key.isEmpty()) {
            QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("revokeAll")), Qt::LeftButton);
        } else {
            const QRect r = list.rows()->controlRect(key, QStringLiteral("revoke"));
            QVERIFY(!r.isEmpty());
            // The rectangle's centre is used as a viewport position, so the click goes to the
            // viewport rather than to the view itself.
            QTest::mouseClick(list.rows()->viewport(), Qt::LeftButton, {}, r.center());
        }
        // Only the GET route is held, so a count of 1 means the reload has been sent, also after a
        // 500.
        QTRY_COMPARE(service->heldCount(), 1);
        const FakeRequest& sent = service->requests().first();
        QCOMPARE(QString::fromLatin1(sent.method + ' ' + sent.rawPath), request);
        QVERIFY(sent.body.isEmpty());
        QCOMPARE(list.rows()->rowModel()->rowCount(), 3); // the old rows while the reload runs
        service->release();
        // Reaching the empty page proves that the reload's answer replaced the old rows.
        QTRY_COMPARE(pageOf(list), 1);
        QVERIFY(!state->banner());
    }
};

QTEST_MAIN(TstGrantsList)
#include "tst_grants_list.moc"
