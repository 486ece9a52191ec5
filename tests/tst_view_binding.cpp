/*
 * Checks when a view bound to the app state is refreshed, by counting callback runs against the
 * signals and requests that went in. A ViewBinding gets a widget and a counting lambda, something
 * notifies it, and the event loop turns before the count is read, because a refresh comes after
 * the notifying call. Two tests use the test bed's state, one with a faked token stream and one
 * with signals emitted by hand. The interval test brings its own clock, and the last test counts
 * theme builds instead.
 */
#include "main/KeltoApp.h"
#include "state/AppState.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "ui/ViewBinding.h"

#include <QSignalSpy>
#include <QWidget>

namespace {

// The blank line ends the event. dump() without an indent escapes line breaks inside strings, so
// the payload stays on one data line.
QByteArray block(const char* type, const Json& data) {
    return QByteArray("event: ") + type + "\ndata: " + QByteArray::fromStdString(data.dump()) + "\n\n";
}

} // namespace

// moc needs the QObject base first, so TestCase must stay ahead of StateTestBed.
class TstViewBinding : public TestCase, public StateTestBed {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each data row too, and also when a failed QVERIFY has left the test
    // early.
    void cleanup() { stop(); }

    // A streamed burst reaches the row of its message a few times, and no view that follows the
    // state's change kinds at all.
    void tokenBurstTouchesOnlyItsMessage() {
        QVERIFY(start());
        makeState();
        service->route("GET", QStringLiteral("/api/threads/t1/history"),
                       FakeReply::json(Json{{"messages", Json::array()}}));
        bool opened = false;
        state->openThread(Thread{QStringLiteral("t1"), QStringLiteral("Trip"), QDateTime()},
                          [&] { opened = true; });
        QTRY_VERIFY(opened);
        // One metadata event and 100 tokens make the 101 events awaited below.
        QList<FakeReply::Piece> pieces{{block("metadata", Json{{"run_id", "r1"}}), 0}};
        for (int i = 0; i < 100; ++i)
            pieces << FakeReply::Piece{block("token", Json{{"content", "w "}}), 0};
        FakeReply stream = FakeReply::sse(pieces);
        stream.keepOpen = true;
        service->route("POST", QStringLiteral("/api/threads/t1/runs/stream"), stream);

        QWidget row;
        int rowRefreshes = 0;
        auto* rowBinding = new ViewBinding(&row, [&] { ++rowRefreshes; });
        rowBinding->setMinimumInterval(16);
        QWidget list;
        int listRefreshes = 0;
        auto* listBinding = new ViewBinding(&list, [&] { ++listRefreshes; });
        listBinding->followChanges(state.get(), &AppState::changed, AppState::Change::conversation);
        row.show();
        list.show();

        // The spies start after the thread has opened, so changes from opening it are not counted.
        QSignalSpy changes(state.get(), &AppState::changed);
        QSignalSpy messageChanges(state.get(), &AppState::messageChanged);
        state->send(QStringLiteral("go"));
        // The answer must already be in the list when send() returns. No event loop turns before
        // the row follows it, so no token is missed.
        const ChatMessagePtr answer = state->messages().last();
        rowBinding->followMessage(state.get(), &AppState::messageChanged, answer, MessagePart::text);

        QTRY_COMPARE(answer->eventCount, 101);
        QTRY_VERIFY(rowRefreshes > 0);
        // Longer than two 16 ms intervals, so a refresh still pending runs before the upper limit
        // is checked.
        QTest::qWait(40);
        QVERIFY2(rowRefreshes <= 5, qPrintable(QString::number(rowRefreshes)));
        // 100 tokens of "w " with two characters each; the trailing space counts.
        QCOMPARE(answer->text().size(), 200);
        // The one change of the list is the send that added the question and the answer.
        QCOMPARE(changes.count(), 1);
        QVERIFY(changes.first().first().value<AppState::Changes>().testFlag(AppState::Change::conversation));
        QCOMPARE(listRefreshes, 1);
        // One less than the events: the metadata counts as an event but does not signal a message
        // change.
        QCOMPARE(messageChanges.count(), 100);
        for (const auto& args : messageChanges)
            QCOMPARE(args.at(0).value<ChatMessagePtr>(), answer);
    }

    void coalescesAndWaitsWhileHidden_data() {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("hidesItself");
        QTest::addColumn<int>("requests");
        // Both counts are totals since the start, so 1 and 1 means that showing the view adds no
        // refresh.
        QTest::addColumn<int>("beforeShow");
        QTest::addColumn<int>("afterShow");
        QTest::newRow("shown, one request") << true << false << 1 << 1 << 1;
        QTest::newRow("shown, many requests in one turn") << true << false << 50 << 1 << 1;
        QTest::newRow("hidden, many requests") << false << false << 50 << 0 << 1;
        QTest::newRow("hidden, no request") << false << false << 0 << 0 << 0;
        // A view that hides itself is refreshed while hidden, so its total is 1 before show().
        QTest::newRow("hidden by itself, many requests") << false << true << 50 << 1 << 1;
    }

    void coalescesAndWaitsWhileHidden() {
        QFETCH(bool, shown);
        QFETCH(bool, hidesItself);
        QFETCH(int, requests);
        QFETCH(int, beforeShow);
        QFETCH(int, afterShow);
        QWidget view;
        int refreshes = 0;
        auto* binding = new ViewBinding(&view, [&] { ++refreshes; });
        binding->setHidesItself(hidesItself);
        if (shown) view.show();
        for (int i = 0; i < requests; ++i)
            binding->request();
        QCOMPARE(refreshes, 0); // never inside the notifying call
        QTest::qWait(20);
        QCOMPARE(refreshes, beforeShow);
        // Stale means a request is still owed: true for 50 requests to a hidden view, false when
        // there were none or the refresh has run.
        QCOMPARE(binding->stale(), beforeShow == 0 && requests > 0);
        view.show();
        QTest::qWait(20);
        QCOMPARE(refreshes, afterShow);
        QVERIFY(!binding->stale());
    }

    // The minimum interval is measured on the binding's clock: a clock that jumps back (an hour)
    // must not hold the next refresh back by the jump, one within the interval still waits.
    void intervalFollowsTheClock_data() {
        QTest::addColumn<qint64>("step");
        QTest::addColumn<bool>("refreshesSoon");
        QTest::newRow("set back an hour") << qint64(-3600 * 1000) << true;
        QTest::newRow("set back a little") << qint64(-1) << true;
        // One second into a ten-minute interval leaves 599 seconds to wait.
        QTest::newRow("within the interval") << qint64(1000) << false;
        // Exactly the interval, so the boundary itself counts as passed.
        QTest::newRow("interval passed") << qint64(10 * 60 * 1000) << true;
    }

    void intervalFollowsTheClock() {
        QFETCH(qint64, step);
        QFETCH(bool, refreshesSoon);
        QWidget view;
        view.show();
        int refreshes = 0;
        auto* binding = new ViewBinding(&view, [&] { ++refreshes; });
        qint64 now = 5 * 3600 * 1000;
        // The clock reads `now` by reference, so adding the step below moves the binding's time
        // without real waiting.
        binding->setClock([&now] { return now; });
        binding->setMinimumInterval(10 * 60 * 1000);
        binding->request();
        QTRY_COMPARE(refreshes, 1); // the first refresh never waits
        now += step;
        binding->request();
        if (refreshesSoon) {
            // The default timeout of five seconds is far below the interval, so a refresh held
            // back would fail here.
            QTRY_COMPARE(refreshes, 2);
        } else {
            QTest::qWait(50);
            QCOMPARE(refreshes, 1);
        }
    }

    // A view that follows other kinds is not refreshed; one that follows a message ignores the
    // others and the parts it does not show.
    void followsOnlyWhatItShows() {
        QVERIFY(start());
        makeState();
        QWidget view;
        view.show();
        int refreshes = 0;
        auto* binding = new ViewBinding(&view, [&] { ++refreshes; });
        binding->followChanges(state.get(), &AppState::changed,
                               AppState::Change::threads | AppState::Change::banner);
        const ChatMessagePtr mine = ChatMessage::assistant();
        binding->followMessage(state.get(), &AppState::messageChanged, mine, MessagePart::text);

        // Three near misses: other kinds of change, the right part of another message, and another
        // part of the right message.
        Q_EMIT state->changed(AppState::Change::work | AppState::Change::queue);
        Q_EMIT state->messageChanged(ChatMessage::assistant(), MessagePart::text);
        Q_EMIT state->messageChanged(mine, MessagePart::steps);
        QTest::qWait(20);
        QCOMPARE(refreshes, 0);
        Q_EMIT state->changed(AppState::Change::banner);
        // One followed part among several is enough. Both signals come in the same turn and share
        // one refresh.
        Q_EMIT state->messageChanged(mine, MessagePart::text | MessagePart::steps);
        QTest::qWait(20);
        QCOMPARE(refreshes, 1);
        // The banner clears through an operation: the binding hears it.
        state->clearBanner();
        QTRY_COMPARE(refreshes, 2);
    }

    // The root view builds its themes again only when the accent or the contrast changes.
    void rootViewBuildsThemesOnlyWhenTheyChange() {
        KeltoApp root;
        RootViewState s;
        root.refresh(s);
        // Taken after the first refresh, so the test does not depend on how many builds starting
        // up needs.
        const int builds = root.themeBuilds();
        s.signedIn = true;
        root.refresh(s);
        s.appearance = QStringLiteral("dark");
        root.refresh(s);
        // Neither signing in nor switching to dark builds anything.
        QCOMPARE(root.themeBuilds(), builds);
        s.accent = QStringLiteral("blue");
        root.refresh(s);
        QCOMPARE(root.themeBuilds(), builds + 1);
        s.contrast = QStringLiteral("high");
        root.refresh(s);
        // `s` keeps its earlier values, so just the contrast differs from the last refresh and
        // adds the second build.
        QCOMPARE(root.themeBuilds(), builds + 2);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TstViewBinding)
#include "tst_view_binding.moc"
