/*
 * Drives the ideas page in an offscreen window against a fake service, and checks both what the
 * page shows and what requests it sends. A test routes its replies first and then opens an
 * IdeasWindow, since the page loads the list on its own once it is open. Replies arrive through
 * the event loop, so results are awaited with the QTRY macros before plain compares follow.
 * Widgets are found by object name, and outcomes are read from the tiles, the notice host, the
 * shared AppState and the service's request log. A held reply keeps the page between request and
 * answer until release().
 */
#include "screens/ideas/IdeasScreen.h"
#include "state/IdeaCalls.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// The screen pushed over the home page of a window like the root view's.
struct IdeasWindow : PageWindow {
    // Turns null when the page is deleted, which is how the tests see that it closed. tiles() and
    // lookAgain() dereference it unchecked, so call them only while the page is open.
    QPointer<IdeasScreen> screen;

    explicit IdeasWindow(AppState* state)
        : PageWindow({720, 800}) {
        // Dereferences the state, so makeState() must have run before a window is built.
        screen = push(new IdeasScreen(*state));
    }
    // Searches the widget tree anew at each call. Call it again after a dismiss or reload instead
    // of keeping the list, whose pointers may be gone by then.
    QList<QWidget*> tiles() const { return screen->findChildren<QWidget*>(QStringLiteral("ideaTile")); }
    QToolButton* lookAgain() const { return screen->findChild<QToolButton*>(QStringLiteral("lookAgain")); }
};

// Reads the chips' accessible names in child order. No chip gives an empty list while a chip
// without text gives one empty entry, so the data rows can tell the two apart.
QStringList chipTexts(const QWidget* tile, const char* name) {
    QStringList out;
    for (const QWidget* chip : tile->findChildren<QWidget*>(QLatin1String(name)))
        out << chip->accessibleName();
    return out;
}

} // namespace

// Qt Test runs the private slots: a slot ending in _data fills the table for the slot of the same
// name, while initTestCase and cleanup are run by the framework itself. Helpers stay above the
// slots section so that they are not taken for tests.
class TstIdeasScreen : public TestCase, public StateTestBed {
    Q_OBJECT

    void initEach() override {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        // A failed QVERIFY returns from this method, so no state is made on a service that did not
        // start.
        QVERIFY(start());
        makeState();
    }
    // Routing again in mid-test changes the answer for later loads, which is how a reload gets a
    // list different from the first.
    void routeIdeas(const Json& ideas) {
        service->route("GET", QStringLiteral("/api/ideas"), FakeReply::json(ideas));
    }
    // Counts GETs of the list alone; the refresh, accept and dismiss calls are POSTs to other
    // paths.
    int loads() const { return service->count("GET", QStringLiteral("/api/ideas")); }

private Q_SLOTS:
    void initTestCase() { allowOffscreenWindowLimits(); }
    void cleanup() { stop(); }

    void tile_data() {
        QTest::addColumn<QString>("idea");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("accept");
        QTest::addColumn<QString>("why"); // "-": no reason line
        QTest::addColumn<QStringList>("category");
        QTest::addColumn<QStringList>("evidence");
        // Source and label are joined by a dot: "Gmail" and "2 receipts" give "Gmail · 2
        // receipts". " Bank " has no label and is trimmed to "Bank", and the bare string "noise"
        // makes no chip.
        QTest::newRow("high prompt, full")
            << R"({"id": "i1", "title": "Cancel <b>two</b> subscriptions", "kind": "prompt", "severity": "high",
                   "why": "They cost ₹9,088 a year.", "category": "Money",
                   "evidence": [{"source": "Gmail", "label": "2 receipts"}, {"source": " Bank "}, "noise"]})"
            << "danger"
            << "Ask"
            << "They cost ₹9,088 a year." << QStringList({"Money"})
            << QStringList({"Gmail · 2 receipts", "Bank"});
        // A missing severity reads as "warning", unlike an unknown one, which the last row expects
        // to be "muted".
        QTest::newRow("no severity, no kind") << R"({"id": "i1", "title": "Plan"})"
                                              << "warning"
                                              << "Do it"
                                              << "-" << QStringList() << QStringList();
        // A numeric id is accepted, and an empty reason counts as no reason, so the label must not
        // exist.
        QTest::newRow("low, empty why") << R"({"id": 5, "title": "Plan", "severity": "low", "why": ""})"
                                        << "muted"
                                        << "Do it"
                                        << "-" << QStringList() << QStringList();
        // Without a source the separator stays and just the outer space goes, giving "· Bank". An
        // empty evidence object still makes a chip, with an empty name.
        QTest::newRow("unlisted severity, label-only and empty evidence")
            << R"({"id": "i1", "severity": "urgent", "kind": "task",
                   "evidence": [{"label": "Bank"}, {}]})"
            << "muted"
            << "Do it"
            << "-" << QStringList() << QStringList({"· Bank", ""});
    }
    void tile() {
        QFETCH(QString, idea);
        QFETCH(QString, tone);
        QFETCH(QString, accept);
        QFETCH(QString, why);
        QFETCH(QStringList, category);
        QFETCH(QStringList, evidence);
        // The 7 is no object and must be dropped, so the two entries give one tile.
        routeIdeas(Json::array({Json::parse(idea.toStdString()), 7}));
        IdeasWindow w(state.get());
        QTRY_COMPARE(w.tiles().size(), 1);
        const QWidget* tile = w.tiles().first();
        QCOMPARE(tile->findChild<QWidget*>(QStringLiteral("severityDot"))->accessibleDescription(), tone);
        QCOMPARE(tile->findChild<QPushButton*>(QStringLiteral("ideaAccept"))->text(), accept);
        QCOMPARE(tile->findChild<QPushButton*>(QStringLiteral("ideaDismiss"))->text(),
                 QStringLiteral("Dismiss"));
        // A missing label maps to "-", so a label that exists but is empty fails the rows that
        // expect none.
        const auto* whyLabel = tile->findChild<QLabel*>(QStringLiteral("ideaWhy"));
        QCOMPARE(whyLabel ? whyLabel->text() : QStringLiteral("-"), why);
        // Plain text keeps the tags of "Cancel <b>two</b> subscriptions" visible as typed.
        QCOMPARE(tile->findChild<QLabel*>(QStringLiteral("ideaTitle"))->textFormat(), Qt::PlainText);
        QCOMPARE(chipTexts(tile, "categoryChip"), category);
        QCOMPARE(chipTexts(tile, "evidenceChip"), evidence);
        QCOMPARE(loads(), 1);
        // Compares the whole raw query, so an added parameter would fail here too.
        QCOMPARE(service->requestsTo("GET", QStringLiteral("/api/ideas")).first().rawQuery,
                 QByteArray("status=new"));
    }

    void emptyStateKeepsLookAgain() {
        routeIdeas(Json::array());
        IdeasWindow w(state.get());
        // The request is logged before its reply has reached the page, hence the separate wait for
        // the empty state below.
        QTRY_COMPARE(loads(), 1);
        auto* empty = w.screen->findChild<QWidget*>(QStringLiteral("ideasEmpty"));
        QTRY_VERIFY(empty->isVisible());
        QCOMPARE(empty->findChild<QLabel*>(QStringLiteral("ideasEmptyTitle"))->text(),
                 QStringLiteral("Nothing to suggest right now."));
        QVERIFY(empty->findChild<QLabel*>(QStringLiteral("ideasEmptyDetail"))
                    ->text()
                    .startsWith(QStringLiteral("Ideas come from your own data: bills in your mail")));
        QVERIFY(w.lookAgain()->isEnabled());
        QCOMPARE(w.lookAgain()->toolTip(), QStringLiteral("Look again"));
    }

    // Busy from the press until the reload has ended, whatever the recomputation answered.
    void lookAgainIsBusyUntilReloaded_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("ok") << 200;
        QTest::newRow("500") << 500;
    }
    void lookAgainIsBusyUntilReloaded() {
        QFETCH(int, status);
        routeIdeas(Json::array());
        // Held, so that the busy state can be looked at before the answer comes.
        service->route("POST", QStringLiteral("/api/ideas/refresh"),
                       FakeReply::json(Json{{"detail", "x"}}, status).held());
        IdeasWindow w(state.get());
        QTRY_COMPARE(loads(), 1);
        // Swapped after the first load was seen, so the new idea can come only from the reload.
        routeIdeas(Json::parse(R"([{"id": "i9", "title": "New one"}])"));
        QTest::mouseClick(w.lookAgain(), Qt::LeftButton);
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(w.screen->busy());
        QVERIFY(!w.lookAgain()->isEnabled());
        QVERIFY(service->requestsTo("POST", QStringLiteral("/api/ideas/refresh")).first().body.isEmpty());
        service->release();
        QTRY_VERIFY(!w.screen->busy());
        // One load on opening and one after the recomputation, for the 500 as well as the 200.
        QCOMPARE(loads(), 2);
        QVERIFY(w.lookAgain()->isEnabled());
        QTRY_COMPARE(w.tiles().size(), 1);
    }

    // The result shows in a notice; a question closes the page whatever the outcome, a task keeps it.
    void accept_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("closes");
        QTest::newRow("task") << "task" << 200 << "Task started — it runs in the background" << false;
        QTest::newRow("task, failed") << "task" << 500 << "Could not accept" << false;
        QTest::newRow("prompt") << "prompt" << 200 << "Task started — it runs in the background" << true;
        QTest::newRow("prompt, failed") << "prompt" << 500 << "Could not accept" << true;
    }
    void accept() {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, notice);
        QFETCH(bool, closes);
        // The slash in "i/1" must travel as %2F, or the path would gain a segment. The second idea
        // keeps the list from running empty and has no part in the accept.
        routeIdeas(Json::array({{{"id", "i/1"}, {"title", "Idea"}, {"kind", kind.toStdString()}},
                                {{"id", "i2"}, {"title", "Other"}}}));
        service->route("POST", QStringLiteral("/api/ideas/*/accept"),
                       FakeReply::json(Json{{"ok", true}, {"detail", "nope"}}, status));
        IdeasWindow w(state.get());
        QTRY_COMPARE(w.tiles().size(), 2);
        QTest::mouseClick(w.tiles().first()->findChild<QPushButton*>(QStringLiteral("ideaAccept")),
                          Qt::LeftButton);
        QTRY_COMPARE(w.host->shownText(), notice);
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/ideas/*/accept")).first().rawPath,
                 QByteArray("/api/ideas/i%2F1/accept"));
        // Needs no wait: by the time the notice shows, the state has already dropped the idea.
        QCOMPARE(state->ideas().size(), 1); // gone whatever the outcome
        if (closes) {
            QTRY_VERIFY(!w.screen);
        } else {
            QTRY_COMPARE(w.tiles().size(), 1);
            QVERIFY(w.screen);
        }
    }

    // The reply is held while "Look again" is checked, so a dismiss that made the page busy would
    // fail. Success is silent: the tile goes, the empty state appears and no notice is shown.
    void dismissIsNotAwaited() {
        routeIdeas(Json::parse(R"([{"id": "i1", "title": "Idea"}])"));
        service->route("POST", QStringLiteral("/api/ideas/i1/dismiss"),
                       FakeReply::json(Json::object()).held());
        IdeasWindow w(state.get());
        QTRY_COMPARE(w.tiles().size(), 1);
        QTest::mouseClick(w.tiles().first()->findChild<QPushButton*>(QStringLiteral("ideaDismiss")),
                          Qt::LeftButton);
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(w.lookAgain()->isEnabled());
        service->release();
        QTRY_VERIFY(w.tiles().isEmpty());
        QVERIFY(w.screen->findChild<QWidget*>(QStringLiteral("ideasEmpty"))->isVisible());
        QCOMPARE(w.host->shownText(), QString());
    }

    // Ideas are a short list: past the first tiles the page says how many more there are, and a
    // dismissed idea makes room for the next.
    void manyIdeasAreCounted_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("tiles");
        QTest::addColumn<QString>("more"); // empty: no line
        QTest::newRow("fits") << IdeasScreen::shownTiles << IdeasScreen::shownTiles << QString();
        QTest::newRow("one more") << IdeasScreen::shownTiles + 1 << IdeasScreen::shownTiles
                                  << QStringLiteral("1 more idea");
        // With 50 tiles shown, 100,000 - 50 leaves 99,950, written with a group separator. The row
        // above covers the singular.
        QTest::newRow("100,000") << 100000 << IdeasScreen::shownTiles << QStringLiteral("99,950 more ideas");
    }
    void manyIdeasAreCounted() {
        QFETCH(int, count);
        QFETCH(int, tiles);
        QFETCH(QString, more);
        Json ideas = Json::array();
        for (int i = 0; i < count; ++i)
            ideas.push_back({{"id", "i" + std::to_string(i)}, {"title", "Idea " + std::to_string(i)}});
        routeIdeas(ideas);
        // Only i0 needs a route, because the test dismisses the first tile.
        service->route("POST", QStringLiteral("/api/ideas/i0/dismiss"), FakeReply::json(Json::object()));
        IdeasWindow w(state.get());
        // Megabytes of answer on a busy machine: the wait is bounded only against a hang.
        // The state reads the first ideas and counts the rest.
        const int kept = qMin(count, ideas::kept);
        QTRY_COMPARE_WITH_TIMEOUT(state->ideas().size(), kept, 60000);
        // Zero when the whole list fits into what the state keeps.
        QCOMPARE(state->ideasNotRead(), count - kept);
        QTRY_COMPARE(w.tiles().size(), tiles);
        auto* line = w.screen->findChild<QLabel*>(QStringLiteral("ideasMore"));
        // The line counts both the ideas held without a tile and those the state merely counted.
        QCOMPARE(line->isVisible(), !more.isEmpty());
        if (!more.isEmpty()) QCOMPARE(line->text(), more);

        QTest::mouseClick(w.tiles().first()->findChild<QPushButton*>(QStringLiteral("ideaDismiss")),
                          Qt::LeftButton);
        // The state does not read a further idea to replace the dismissed one, so its list shrinks
        // by one.
        QTRY_COMPARE(state->ideas().size(), kept - 1);
        // At exactly 50 ideas a dismiss leaves 49 tiles; at 51 the one waiting moves up and 50
        // remain.
        QTRY_COMPARE(w.tiles().size(), qMin(count - 1, IdeasScreen::shownTiles));
        // For 100,000 ideas the line now reads 99,949. In the "one more" row 50 are left, which is
        // not above the limit, so the text is not compared.
        if (count - 1 > IdeasScreen::shownTiles)
            QCOMPARE(line->text(), QStringLiteral("%L1 more ideas").arg(count - 1 - IdeasScreen::shownTiles));
        // Titles count from 0 and "Idea 0" is gone, so the last of n tiles is "Idea n": 49 when 50
        // were sent, 50 when more were.
        QTRY_VERIFY(w.tiles().last()->accessibleName() ==
                    QStringLiteral("Idea %1").arg(qMin(count - 1, IdeasScreen::shownTiles)));
    }

    // A result for a closed page goes nowhere: no notice, no crash; the idea still leaves the list.
    void closedPageDropsResult() {
        routeIdeas(Json::parse(R"([{"id": "i1", "title": "Idea", "kind": "prompt"}])"));
        service->route("POST", QStringLiteral("/api/ideas/i1/accept"),
                       FakeReply::json(Json::object()).held());
        IdeasWindow w(state.get());
        QTRY_COMPARE(w.tiles().size(), 1);
        QTest::mouseClick(w.tiles().first()->findChild<QPushButton*>(QStringLiteral("ideaAccept")),
                          Qt::LeftButton);
        QTRY_COMPARE(service->heldCount(), 1);
        // The page has to be gone before the reply is released, or the result would still find it
        // open.
        Navigator::pop(w.screen);
        QTRY_VERIFY(!w.screen);
        service->release();
        QTRY_VERIFY(state->ideas().isEmpty());
        // Checking for a missing notice too early would prove nothing, so the test lets the work
        // finish first.
        QVERIFY(settled());
        QCOMPARE(w.host->shownText(), QString());
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc file has to be included after it.
QTEST_MAIN(TstIdeasScreen)
#include "tst_ideas_screen.moc"
