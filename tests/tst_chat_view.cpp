/*
 * Drives the conversation view offscreen against a real state object and a fake service, and
 * checks what a user would see. Tests put messages into the state, open a view on it, then change
 * a message and announce it with one of the state's signals; the view reads the shared message
 * objects again when it refreshes. Some tests call refresh themselves to check at once, others
 * wait for the view's own frame to prove that events are gathered. Measure counts and kept widget
 * pointers show which rows were touched, and scroll bar values show whether the list follows its
 * end. The last tests cover column widths, specialist portraits and where a portrait sits.
 */
#include "screens/cards/HtmlFrame.h"
#include "screens/cards/ProgressCard.h"
#include "screens/conversation/ChatColumn.h"
#include "screens/conversation/ChatView.h"
#include "screens/conversation/Composer.h"
#include "screens/conversation/MarkdownView.h"
#include "screens/conversation/MessageList.h"
#include "screens/conversation/MessageRow.h"
#include "screens/conversation/ParagraphPieces.h"
#include "screens/conversation/PulsingDot.h"
#include "screens/conversation/RichTextBlock.h"
#include "screens/conversation/TextSelection.h"
#include "screens/conversation/TypingIndicator.h"
#include "screens/life/Life360.h"
#include "support/FixedClock.h"
#include "support/OffscreenWindows.h"
#include "support/RealisticAnswer.h"
#include "support/RouterOf.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/Avatar3D.h"
#include "ui/BusyRing.h"
#include "ui/GrowingTextEdit.h"
#include "ui/Specialist.h"
#include "ui/SpecialistFull.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <climits>

namespace {

// The returned message is shared with the view. A test that changes it later must also emit a
// signal or call update(), because setting a field such as streaming announces nothing.
ChatMessagePtr answer(const QString& text, bool streaming = false) {
    auto m = ChatMessage::assistant();
    m->setText(text);
    m->streaming = streaming;
    return m;
}

// Only the kind is set, which is enough where a test looks at a card's slot or at whether it takes
// input.
CardData card(const QString& kind) {
    CardData c;
    c.kind = kind;
    return c;
}

// A thread of alternating questions and answers of a few lines each.
ChatMessageList conversation(int count, const QString& tag = QStringLiteral("m")) {
    ChatMessageList list;
    for (int i = 0; i < count; ++i) {
        // The text runs from 30 to 69 words depending on the index, so rows differ in height and a
        // wrong height or offset would not cancel out.
        const QString text = tag + QString::number(i) + QStringLiteral(" — ") +
                             QString(QStringLiteral("word ")).repeated(30 + i % 40);
        // Even indices are questions and odd ones answers: an even count ends with an answer, an
        // odd count with a question.
        list << (i % 2 == 0 ? ChatMessage::user(text) : answer(text));
    }
    return list;
}

// The object names of a row's parts, top to bottom.
QStringList partNames(const MessageRow* row) {
    QList<QWidget*> parts;
    // Only direct children count as parts; a widget inside a card or a block must not appear in
    // the list.
    for (QWidget* child : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QString name = child->objectName();
        // The avatar stands beside the column of parts and not in it, so it has no place in the
        // order from top to bottom.
        if (name == QLatin1String("specialistFull") || name == QLatin1String("avatar3d") ||
            name == QLatin1String("avatarBadge"))
            continue;
        parts << child;
    }
    // findChildren follows the order of the child list, which need not be the order on screen, so
    // the parts are sorted by their position.
    std::sort(parts.begin(), parts.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    QStringList names;
    for (QWidget* part : parts)
        names << part->objectName();
    return names;
}

} // namespace

// Qt Test runs the private slots alone; the methods above them are helpers. A view made in a test
// is destroyed when that test's method returns, and cleanup() stops the bed only after that.
class TstChatView : public TestCase {
    Q_OBJECT

    StateTestBed bed;
    // Null until initEach() has run, and set anew there, so no test inherits messages or settings
    // from the one before.
    AppState* state = nullptr;

    // The light theme is applied again each time because some tests switch to the dark one and do
    // not switch back.
    void initEach() override {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        QVERIFY(bed.start());
        state = bed.makeState();
    }

    // Shows the messages in a view of the given size and waits for its refresh.
    std::unique_ptr<ChatView> open(const ChatMessageList& messages, QSize size = {900, 700}) {
        // The messages are in place before the view exists, so no signal is needed for the first
        // content.
        StateSetup::messages(*state) = messages;
        auto view = std::make_unique<ChatView>(*state, routerOf(*state));
        view->resize(size);
        view->show();
        // Let the layout settle before the first refresh, as after a real first frame.
        QCoreApplication::sendPostedEvents();
        // Refreshing directly spares the wait for the view's frame, and callers can look at rows
        // as soon as they have the view.
        view->refresh();
        return view;
    }

    // Announces a change of every kind and refreshes at once, so a caller can check the result on
    // the next line without waiting. Tests about the gathering of events must not use it.
    void update(ChatView& view) {
        Q_EMIT state->changed(AppState::everything);
        view.refresh();
    }

    // Turns the mouse wheel over the list, upwards, until it reaches the top.
    static void wheelToTop(ChatView& view) {
        QScrollBar* bar = view.list()->verticalScrollBar();
        QWidget* port = view.list()->viewport();
        const QPoint at(port->width() / 2, port->height() / 2);
        // The limit of 1000 turns ends the loop should the list stop moving before its top. A list
        // that is already at 0, such as a thread that fits the view, gets no wheel event at all.
        for (int i = 0; i < 1000 && bar->value() > 0; ++i) {
            // An angle of 120 is one notch of a common mouse wheel, and a positive value turns
            // away from the user, which scrolls up.
            QWheelEvent wheel(at, port->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(port, &wheel);
        }
    }

    // Whether a part of the row of `m` is wholly inside the list's visible area.
    static bool partShown(ChatView& view, const ChatMessagePtr& m, const QString& part) {
        // Rows far from the visible area are not built and have no widget, so a missing row counts
        // as not shown.
        MessageRow* row = view.list()->rowFor(m);
        QWidget* widget = row ? row->findChild<QWidget*>(part) : nullptr;
        if (!widget || !widget->isVisible()) return false;
        QWidget* port = view.list()->viewport();
        // The part's rectangle is mapped into the viewport first, as its own position is relative
        // to its parent. One cut by an edge is not contained and gives false.
        return port->rect().contains(QRect(widget->mapTo(port, QPoint(0, 0)), widget->size()));
    }

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    // Qt Test calls this after each row of each test, also after a failed one, so the service of
    // one row does not reach the next.
    void cleanup() { bed.stop(); }

    // A text sent while its conversation is being made stays in sight at every moment: as a
    // message being sent until the service answers, then as the sent message, or back in the
    // composer when the send fails. Sampled at 1, 5, 15 and 29 s on the fixed clock, with the
    // 30 s limit on the creation still running; the limit itself is reached through its timer.
    void sentTextStaysInSightWhileTheServiceIsSilent_data() {
        // The three rows stand for success, refusal and silence. A status of 0 means that the held
        // reply is never released and the time limit decides.
        QTest::addColumn<int>("status");   // the service's answer; 0: none before the limit
        QTest::addColumn<int>("atSecond"); // when the answer comes
        QTest::newRow("answered after 15 s") << 200 << 15;
        QTest::newRow("refused after 5 s") << 503 << 5;
        QTest::newRow("no answer in 30 s") << 0 << 30;
    }
    // The creation request is kept waiting while the clock is moved by hand, and the place where
    // the text shows is sampled at each second. Before the outcome it must be "sending";
    // afterwards it must be the place that the status calls for.
    void sentTextStaysInSightWhileTheServiceIsSilent() {
        QFETCH(int, status);
        QFETCH(int, atSecond);
        const QString text = QStringLiteral("Plan my week around the dentist on Tuesday");
        const QString threads = QStringLiteral("/api/threads");
        FakeService& service = *bed.service;
        bed.routeUnansweredLoads();
        // held() keeps the reply back until release(), which is what makes the service silent for
        // as long as a row needs.
        service.route("POST", threads,
                      (status == 200 ? FakeReply::json(Json{{"id", "t1"}, {"title", "Plan my week"}})
                       : status == 0 ? FakeReply::json(Json::object())
                                     : FakeReply::json(Json{{"detail", "busy"}}, status))
                          .held());
        // Needed when the thread is created: the message is then run on t1, and this stream gives
        // the short answer counted at the end.
        service.route("POST", QStringLiteral("/api/threads/t1/runs/stream"),
                      FakeReply::sse({{"data: {\"type\":\"token\",\"content\":\"Sure.\"}\n\n"
                                       "event: end\ndata: {}\n\n",
                                       0}}));
        StateSetup::threadCreationLimitMs(*state) = 30000;
        // The clock moves only when the test sets it, so 30 seconds pass in the test without being
        // waited for.
        FixedClock clock;
        const QDateTime sent = clock.now();
        auto view = open({});
        auto* composer = view->findChild<Composer*>();
        QVERIFY(composer);
        composer->field()->setPlainText(text);
        QTest::keyClick(composer->field(), Qt::Key_Return);
        // Sampling starts once the service has the request, so the creation is surely on its way
        // and not still queued.
        QTRY_COMPARE(service.count("POST", threads), 1);

        // Where the text shows now: "composer", "sending", "sent" or "nowhere".
        const auto whereShown = [&] {
            // Both widgets are refreshed by hand, so a sample shows the state as it is now and not
            // as it was at the last frame.
            view->refresh();
            composer->refresh();
            // The composer is looked at first: text that is back there counts as returned,
            // whatever the list may hold.
            if (composer->field()->toPlainText() == text) return QStringLiteral("composer");
            for (const ChatMessagePtr& m : state->messages()) {
                if (m->role != Role::user || m->text() != text) continue;
                MessageRow* row = view->list()->rowFor(m);
                if (!row || !row->isVisible()) continue;
                auto* mark = row->findChild<QLabel*>(QStringLiteral("sendingMark"));
                // A visible mark tells a message still being sent from one that the service has
                // taken.
                return mark && mark->isVisible() ? QStringLiteral("sending") : QStringLiteral("sent");
            }
            return QStringLiteral("nowhere");
        };
        // Both the refusal and the time limit give the text back to the composer; only a created
        // thread makes it a sent message.
        const QString answered = status == 200 ? QStringLiteral("sent") : QStringLiteral("composer");
        // With the answer at 15 s the samples at 1 and 5 read "sending" and those at 15, 29 and 30
        // read "sent".
        for (int second : {1, 5, 15, 29, 30}) {
            clock.set(sent.addSecs(second));
            if (second == atSecond) {
                if (status) {
                    service.release();
                } else {
                    // The limit: the creation's own deadline runs out.
                    auto* deadline =
                        state->api()->client()->findChild<QTimer*>(QStringLiteral("answerDeadline"));
                    // An active timer proves that the limit was really running for this request,
                    // before the test shortens it.
                    QVERIFY(deadline && deadline->isActive());
                    // The timer runs on real time and not on the fixed clock, so it is started
                    // again with 0 and fires on the next turn of the event loop.
                    deadline->start(0);
                }
                // Until the answer is read the text still shows as being sent; never nowhere.
                QStringList seen;
                // Each poll adds a sample to seen, so the list holds the places passed through and
                // not just the last one. That is what lets the next line rule out a gap between
                // sending and its outcome.
                QTRY_VERIFY((seen << whereShown()).last() != QLatin1String("sending"));
                QVERIFY2(!seen.contains(QStringLiteral("nowhere")), qPrintable(seen.join(QLatin1Char(' '))));
            }
            QCOMPARE(whereShown(), second < atSecond ? QStringLiteral("sending") : answered);
        }
        // The question and the streamed answer. The answer comes over its own request after the
        // thread is made, hence the wait.
        if (status == 200) QTRY_COMPARE(state->messages().size(), 2);
    }

    // The fixture number picks a case of the switch in the test below, so the two must be kept in
    // step. The parts are object names in their order from top to bottom.
    void partsFollowTheConditionTable_data() {
        QTest::addColumn<int>("fixture");
        QTest::addColumn<bool>("isLast");
        QTest::addColumn<QStringList>("parts");
        const QStringList none;
        QTest::newRow("streaming with steps, no text") << 0 << true << QStringList{"executionSteps"};
        // The typing indicator fills in while there is no text, no reasoning and no step to show.
        QTest::newRow("streaming, nothing yet")
            << 1 << true << QStringList{"executionSteps", "typingIndicator"};
        // Two blanks already count as text: the answer has its slot, and the typing indicator
        // stays away.
        QTest::newRow("streaming, blank text and steps")
            << 2 << true << QStringList{"executionSteps", "answerText"};
        QTest::newRow("streaming reasoning") << 3 << true << QStringList{"executionSteps", "reasoningBlock"};
        // Without text there is no empty answer slot, but the actions of a finished answer still
        // show under the cards.
        QTest::newRow("finished with cards only")
            << 4 << true << QStringList{"cardView", "cardView", "answerActions"};
        QTest::newRow("finished, last, follow-ups")
            << 5 << true << QStringList{"answerText", "answerActions", "followupChips"};
        // The same message with a later one after it: the follow-up chips belong to the last
        // message alone, the actions stay.
        QTest::newRow("finished, older, follow-ups")
            << 5 << false << QStringList{"answerText", "answerActions"};
        QTest::newRow("acknowledgement in place of the answer")
            << 6 << true << QStringList{"executionSteps", "ackText"};
        // Each note has a line of its own, and the error stands below them. The typing indicator
        // remains, as the run has brought no text yet.
        QTest::newRow("background run with notes and error")
            << 7 << true << QStringList{"executionSteps", "backgroundNotice", "typingIndicator",
                                        "noteLine",       "noteLine",         "errorLine"};
        // Fixes the full order of the column. The run is finished, so the parts of a live run, the
        // steps and the typing indicator, are missing.
        QTest::newRow("everything of a finished run")
            << 8 << true
            << QStringList{"reasoningBlock", "browserStrip",  "todoList",       "cardView",
                           "answerText",     "ackText",       "scheduledCard",  "inputRequestCard",
                           "linkButtons",    "noteLine",      "sentinelNotice", "approvalCard",
                           "errorLine",      "answerActions", "followupChips"};
        QTest::newRow("user message") << 9 << true << QStringList{"userBubble"};
    }

    // Each case fills just the fields its row is about and leaves the rest at their defaults, so
    // an unexpected part points to a wrong condition in the row.
    void partsFollowTheConditionTable() {
        QFETCH(int, fixture);
        QFETCH(bool, isLast);
        QFETCH(QStringList, parts);
        ChatMessagePtr m;
        switch (fixture) {
        case 0:
            m = answer({}, true);
            m->steps << StepItem(QStringLiteral("Searching"), QStringLiteral("search"));
            break;
        case 1:
            m = answer({}, true);
            break;
        case 2:
            m = answer(QStringLiteral("  "), true);
            m->steps << StepItem(QStringLiteral("Searching"), QStringLiteral("search"));
            break;
        case 3:
            m = answer({}, true);
            m->reasoning = QStringLiteral("Let me think");
            break;
        case 4:
            m = answer({});
            m->cards << card(QStringLiteral("text")) << card(QStringLiteral("table"));
            break;
        case 5:
            m = answer(QStringLiteral("Done."));
            m->followups << Followup{QStringLiteral("More"), QStringLiteral("Tell me more")};
            break;
        case 6:
            m = answer({}, true);
            m->ackText = QStringLiteral("On it");
            break;
        case 7:
            m = answer({}, true);
            m->inBackground = true;
            m->actionNotes << QStringLiteral("Opened the map") << QStringLiteral("Copied");
            m->error = QStringLiteral("Run failed");
            break;
        case 8:
            m = answer(QStringLiteral("Here it is"));
            m->reasoning = QStringLiteral("thought");
            m->browserSteps << BrowserStep{1, std::nullopt, QStringLiteral("Opened"), std::nullopt};
            m->todos << TodoItem{};
            m->cards << card(QStringLiteral("text"));
            m->ackText = QStringLiteral("ok");
            m->workItems << WorkItem::fromJson(Json::object(), QStringLiteral("task"));
            m->inputRequests << InputRequest::fromJson(Json{{"task_id", "t1"}, {"title", "Task"}});
            m->links << QStringLiteral("https://example.org");
            m->actionNotes << QStringLiteral("Copied");
            m->sentinelFlags << SentinelFlag{QStringLiteral("p"), QString(), QString()};
            m->approval = Approval{};
            m->error = QStringLiteral("late failure");
            m->followups << Followup{QStringLiteral("Next"), QStringLiteral("Next")};
            break;
        default:
            m = ChatMessage::user(QStringLiteral("Hello"));
            break;
        }
        // A question stands before the message in each case. When isLast is false a later message
        // follows, which is the one difference between the two rows of fixture 5.
        ChatMessageList list{ChatMessage::user(QStringLiteral("question")), m};
        if (!isLast) list << ChatMessage::user(QStringLiteral("later"));
        auto view = open(list);
        MessageRow* row = view->list()->rowFor(m);
        QVERIFY(row);
        QCOMPARE(partNames(row), parts);
    }

    // Adds text to a live answer twice and checks that the work stays in its row: one measure, the
    // same widget for an older row and the same text widget for the longer text.
    void streamedTokensChangeOnlyTheStreamingRow() {
        auto live = answer({}, true);
        ChatMessageList list = conversation(20);
        list << ChatMessage::user(QStringLiteral("go")) << live;
        auto view = open(list);
        QVERIFY(view->list()->rowFor(live)->findChild<QWidget*>(QStringLiteral("typingIndicator")));
        // The last message of the older conversation, close enough to the end to have a row built.
        // Its pointer shows later whether that row was kept.
        MessageRow* before = view->list()->rowFor(list[19]);
        // Taking the count also resets it, so the measures made while opening do not add to the
        // number checked below.
        view->list()->takeMeasureCount();

        live->appendText(QStringLiteral("First words"));
        update(*view);
        MessageRow* row = view->list()->rowFor(live);
        // One measure means that the list asked the changed row for its height and left the others
        // alone.
        QCOMPARE(view->list()->takeMeasureCount(), 1);
        QCOMPARE(view->list()->rowFor(list[19]), before);
        QVERIFY(!row->findChild<QWidget*>(QStringLiteral("typingIndicator")));
        QWidget* text = row->findChild<QWidget*>(QStringLiteral("answerText"));
        QVERIFY(text);
        live->appendText(QStringLiteral(" and more"));
        update(*view);
        // The same slot takes the longer text.
        QCOMPARE(row->findChild<QWidget*>(QStringLiteral("answerText")), text);
        // The widget checked for identity must also hold the joined text, or a kept but stale
        // widget would pass.
        QCOMPARE(qobject_cast<MarkdownView*>(text)->markdown(), QStringLiteral("First words and more"));
    }

    // Sends 50 signals without letting the event loop run in between. A single measure afterwards
    // shows that they were gathered into one refresh.
    void notificationsAreCoalescedIntoOneRefresh() {
        auto live = answer({}, true);
        auto view = open({ChatMessage::user(QStringLiteral("go")), live});
        view->list()->takeMeasureCount();
        for (int i = 0; i < 50; ++i) {
            live->appendText(QStringLiteral("x"));
            Q_EMIT state->changed(AppState::everything);
        }
        QTRY_VERIFY(view->list()->rowFor(live)->findChild<QWidget*>(QStringLiteral("answerText")));
        // Three more frames give a second, unwanted refresh the time to happen and be counted.
        QTest::qWait(3 * ChatView::frameMs);
        QCOMPARE(view->list()->takeMeasureCount(), 1);
    }

    void streamedEventsRefreshOnlyTheirRow() {
        auto live = answer({}, true);
        ChatMessageList list = conversation(20);
        list << ChatMessage::user(QStringLiteral("go")) << live;
        // Every row is built, so a measure can only come from a row changing.
        auto view = open(list, {900, 3000});
        MessageList* messages = view->list();
        // Checked as a precondition. If rows were still waiting to be built, building them would
        // add measures that have nothing to do with the tokens.
        QCOMPARE(messages->builtRows(), messages->count());
        messages->takeMeasureCount();

        // A kind the view does not show changes nothing, even when messages changed meanwhile.
        StateSetup::messages(*state) << ChatMessage::user(QStringLiteral("not yet shown"));
        Q_EMIT state->changed(AppState::Change::notifications | AppState::Change::profile);
        QTest::qWait(3 * ChatView::frameMs);
        // Twenty messages, the question and the live answer. The message added above was not
        // announced, so the list must not have picked it up.
        QCOMPARE(messages->count(), 22);
        // The extra message is taken out again before the next part, where it would otherwise add
        // a row and a measure.
        StateSetup::messages(*state).removeLast();

        // Many events of one frame give one update of the streaming row alone.
        for (int i = 0; i < 30; ++i) {
            live->appendText(QStringLiteral("token "));
            Q_EMIT state->messageChanged(live, MessagePart::text);
        }
        // Looked up on each call, because the text widget does not exist until the first refresh
        // after the tokens.
        auto answerView = [&] {
            return qobject_cast<MarkdownView*>(
                messages->rowFor(live)->findChild<QWidget*>(QStringLiteral("answerText")));
        };
        QTRY_VERIFY(answerView());
        MarkdownView* text = answerView();
        QCOMPARE(text->markdown(), live->text());
        // Thirty events, one measure: the update covers the streaming row once, with the text of
        // all the tokens.
        QCOMPARE(messages->takeMeasureCount(), 1);
        QScrollBar* bar = messages->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());

        // A long token run moves the end, and the list follows it.
        const int before = messages->contentHeight();
        live->appendText(QStringLiteral("\n\nA new paragraph of the answer.").repeated(20));
        Q_EMIT state->messageChanged(live, MessagePart::text);
        // The growth is awaited first. Before the refresh the bar still stands at its old end, so
        // the next check would hold without the list having moved.
        QTRY_VERIFY(messages->contentHeight() > before);
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    // Here no state signal is sent: a click opens the steps, the row grows by itself, and the list
    // must still move the rows below it.
    void partsThatGrowByThemselvesMoveTheRowsBelow() {
        auto run = answer({}, true);
        run->inBackground = true;
        run->steps << StepItem(QStringLiteral("Searching"), QStringLiteral("search"))
                   << StepItem(QStringLiteral("Reading"), QStringLiteral("read"))
                   << StepItem(QStringLiteral("Comparing"), QStringLiteral("compare"));
        auto after = answer(QStringLiteral("A later answer"));
        // The view is tall enough for all four rows, so the row below the run is built and has a
        // position to compare.
        auto view =
            open({ChatMessage::user(QStringLiteral("q")), run, ChatMessage::user(QStringLiteral("r")), after},
                 {900, 1400});
        MessageRow* row = view->list()->rowFor(run);
        MessageRow* below = view->list()->rowFor(after);
        const int height = row->height();
        const int belowTop = below->y();
        auto* steps = row->findChild<QWidget*>(QStringLiteral("executionSteps"));
        QVERIFY(steps);
        // The point lies near the upper left corner, on the line that stays visible when the steps
        // are folded.
        QTest::mouseClick(steps, Qt::LeftButton, {}, QPoint(20, 10));
        QTRY_VERIFY(row->height() > height);
        // Differences are compared and not fixed heights: whatever the row gained, the row below
        // must have moved down by the same amount.
        QCOMPARE(below->y() - belowTop, row->height() - height);
        QVERIFY(steps->geometry().bottom() <= row->height());
    }

    // The error line and the link buttons take their content when they are made, so a change has
    // to replace them. The row around them must stay the same object.
    void partsMadeWithTheirContentAreRemadeWhenItChanges() {
        auto m = answer(QStringLiteral("Done"));
        m->error = QStringLiteral("First failure");
        m->links << QStringLiteral("https://example.org");
        auto view = open({ChatMessage::user(QStringLiteral("q")), m});
        MessageRow* row = view->list()->rowFor(m);
        QCOMPARE(row->findChild<QLabel*>(QStringLiteral("errorLine"))->text(),
                 QStringLiteral("First failure"));
        QCOMPARE(row->findChildren<QWidget*>(QStringLiteral("linkButton")).size(), 1);

        m->error = QStringLiteral("Second failure");
        m->links << QStringLiteral("https://example.com");
        update(*view);
        QCOMPARE(view->list()->rowFor(m), row);
        // Exactly one label: the old line must be gone, not left beside the new one.
        QCOMPARE(row->findChildren<QLabel*>(QStringLiteral("errorLine")).size(), 1);
        QCOMPARE(row->findChild<QLabel*>(QStringLiteral("errorLine"))->text(),
                 QStringLiteral("Second failure"));
        // One button for a link, so the second link brings the count to 2 and the first is not
        // shown twice.
        QCOMPARE(row->findChildren<QWidget*>(QStringLiteral("linkButton")).size(), 2);
    }

    // Three answers differ in what may still be acted on: an old one with an open approval, a
    // decided one, and the newest, which is still streaming. Ending its run must turn on its cards
    // and no others.
    void onlyTheNewestSettledCardsTakeInput() {
        auto older = answer(QStringLiteral("old"));
        older->cards << card(QStringLiteral("choice"));
        older->approval = Approval{};
        auto decided = answer(QStringLiteral("decided"));
        decided->approval = Approval{};
        decided->approval->decision = QStringLiteral("approve");
        auto last = answer(QStringLiteral("new"), true);
        last->cards << card(QStringLiteral("choice"));
        auto view = open({older, ChatMessage::user(QStringLiteral("a")), decided,
                          ChatMessage::user(QStringLiteral("b")), last});

        // Reads the state from the widget, while the checks on cards[0] read it from the data, so
        // the test covers both. A property that was never set reads as false.
        auto interactive = [&](const ChatMessagePtr& m, const char* name) {
            return view->list()
                ->rowFor(m)
                ->findChild<QWidget*>(QLatin1String(name))
                ->property("interactive")
                .toBool();
        };
        // The last answer still streams: its cards wait for the run's end.
        QVERIFY(!older->cards[0].interactive);
        QVERIFY(!last->cards[0].interactive);
        QVERIFY(!interactive(last, "cardView"));
        // An undecided approval stays actionable on an older message; a decided one does not.
        QVERIFY(interactive(older, "approvalCard"));
        QVERIFY(!interactive(decided, "approvalCard"));

        // The end of the run alone makes the difference, as no message is added and no card
        // changes.
        last->streaming = false;
        update(*view);
        QVERIFY(last->cards[0].interactive);
        QVERIFY(interactive(last, "cardView"));
        QVERIFY(!older->cards[0].interactive);
        QVERIFY(!interactive(older, "cardView"));
    }

    // The distance is in pixels between the current position and the end. The limit itself, 200,
    // still counts as near.
    void listFollowsTheEndOnlyNearIt_data() {
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("follows");
        QTest::newRow("100 above the end") << 100 << true;
        QTest::newRow("exactly 200") << 200 << true;
        QTest::newRow("300 above the end") << 300 << false;
    }

    // Scrolls a given distance away from the end and lets the answer grow. Near the end the list
    // goes along; farther away it must hold its position and offer the button.
    void listFollowsTheEndOnlyNearIt() {
        QFETCH(int, distance);
        QFETCH(bool, follows);
        auto live = answer(QStringLiteral("start"), true);
        ChatMessageList list = conversation(30);
        list << live;
        auto view = open(list);
        QScrollBar* bar = view->list()->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        auto* jump = view->findChild<QToolButton*>(QStringLiteral("jumpToLatest"));
        QVERIFY(jump && jump->isHidden());

        bar->setValue(bar->maximum() - distance);
        const int held = bar->value();
        // The button follows the same rule as the list: it shows just when the list has stopped
        // following.
        QCOMPARE(jump->isVisible(), !follows);
        live->appendText(QStringLiteral("\nmore").repeated(40));
        update(*view);
        if (follows) {
            QCOMPARE(bar->value(), bar->maximum());
            QVERIFY(jump->isHidden());
            // The rest concerns the way back to the end, which the following case never left.
            return;
        }
        // The position did not change although the content below grew, so what the user is reading
        // stays where it is.
        QCOMPARE(bar->value(), held);
        QVERIFY(bar->maximum() - bar->value() > distance);
        QTest::mouseClick(jump, Qt::LeftButton);
        // Awaited and not compared at once, since the list needs some time to reach its end after
        // the click.
        QTRY_COMPARE(bar->value(), bar->maximum());
        QTRY_VERIFY(jump->isHidden());
    }

    // The list opens at the end of each thread, follows it while the user stays near it, and
    // "Jump to latest" shows only away from it and always takes the list back, through real
    // wheel scrolls and threads opened one after the other.
    void followingTheEnd_data() {
        QTest::addColumn<int>("first");  // messages of the thread opened first
        QTest::addColumn<bool>("toTop"); // the user wheels that thread up to its top
        QTest::addColumn<int>("second"); // messages of a thread opened next; 0: none
        QTest::addColumn<bool>("jump");  // the button shows when a new message comes
        QTest::newRow("long thread wheeled to its top") << 40 << true << 0 << true;
        QTest::newRow("long thread left at its end") << 40 << false << 0 << false;
        // Two messages fit the view, so there is nothing to scroll and the button has no reason to
        // show.
        QTest::newRow("short thread that fits, wheeled up") << 2 << true << 0 << false;
        // The position of the first thread must not carry over: the second opens at its own end,
        // although the user had left the first one at its top.
        QTest::newRow("short thread after a long one at its top") << 40 << true << 2 << false;
        QTest::newRow("long thread after another at its top") << 40 << true << 40 << false;
    }
    // Unlike the tests that use open(), this one shows an empty view first and lets the messages
    // arrive by signal, so the view's own frame does the refreshing.
    void followingTheEnd() {
        QFETCH(int, first);
        QFETCH(bool, toTop);
        QFETCH(int, second);
        QFETCH(bool, jump);
        ChatView view(*state, routerOf(*state));
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QScrollBar* bar = view.list()->verticalScrollBar();
        auto* button = view.findChild<QToolButton*>(QStringLiteral("jumpToLatest"));

        // A thread's history arrives as it does from the service: the view refreshes at its frame.
        auto openThread = [&](int count, const QString& tag) {
            // One message fewer than count, because the last answer with its follow-up chips is
            // added below.
            ChatMessageList list = conversation(count - 1, tag);
            auto last = answer(QStringLiteral("Here is the plan for the week, step by step."));
            last->followups << Followup{QStringLiteral("Make it shorter"), QStringLiteral("Shorter please")};
            list << last;
            StateSetup::messages(*state) = list;
            Q_EMIT state->changed(AppState::everything);
            // The new count shows that the refresh has run; the checks after it would otherwise
            // look at the thread before.
            QTRY_COMPARE(view.list()->count(), count);
            // The follow-up chips under the last answer are in sight, not cut by the edge.
            QTRY_VERIFY(partShown(view, last, QStringLiteral("followupChips")));
            QVERIFY(partShown(view, last, QStringLiteral("answerActions")));
            QCOMPARE(bar->value(), bar->maximum());
            QVERIFY(button->isHidden());
        };
        openThread(first, QStringLiteral("a"));
        if (toTop) {
            wheelToTop(view);
            QCOMPARE(bar->value(), 0);
            // The button depends on the real length of the thread: one that cannot scroll farther
            // than followDistance stays without it even at the top.
            QCOMPARE(button->isVisible(), bar->maximum() > ChatView::followDistance);
        }
        if (second > 0) openThread(second, QStringLiteral("b"));

        auto live = answer(QStringLiteral("Starting on it"), true);
        StateSetup::messages(*state) << ChatMessage::user(QStringLiteral("And the weekend?")) << live;
        const int shown = int(state->messages().size());
        Q_EMIT state->changed(AppState::everything);
        QTRY_COMPARE(view.list()->count(), shown);
        // The list already has the new rows; a few frames more let a late scroll or a late change
        // of the button come out before the check.
        QTest::qWait(3 * ChatView::frameMs);
        QCOMPARE(button->isVisible(), jump);
        if (jump) {
            // New messages must not pull a user who is reading at the top down to the end.
            QCOMPARE(bar->value(), 0);
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY(button->isHidden());
            QTRY_COMPARE(bar->value(), bar->maximum());
        } else {
            QTRY_COMPARE(bar->value(), bar->maximum());
        }
        // Following resumes: the growing answer stays in sight.
        const int end = bar->maximum();
        // Fifteen paragraphs of text make the content clearly taller, so the end moves and the
        // list has something to follow.
        live->appendText(QStringLiteral("\n\nAnother paragraph of the streamed answer.").repeated(15));
        Q_EMIT state->messageChanged(live, MessagePart::text);
        // Waits for the end to move. The bar already stands at the old end, so the comparison
        // below would pass too early.
        QTRY_VERIFY(bar->maximum() > end);
        QTRY_COMPARE(bar->value(), bar->maximum());
        QVERIFY(button->isHidden());
    }

    // What the list shows on screen is what drawing it afresh shows, frame after frame, while an
    // answer streams in and the list follows it, and while the user scrolls: a scroll moves the
    // pixels already drawn and a growing text draws only its changed lines.
    void streamedAnswerOnScreenMatchesAFreshDrawing_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<int>("chunk");    // characters a frame
        QTest::addColumn<int>("slowFrom"); // from here on, a few words a frame
        // INT_MAX as the last value keeps one chunk size for the whole answer, as no position
        // reaches it.
        QTest::newRow("realistic answer") << realisticAnswer(24 * 1024) << 420 << INT_MAX;
        QTest::newRow("realistic answer, small steps") << realisticAnswer(6 * 1024, 5) << 37 << INT_MAX;
        QTest::newRow("one long paragraph")
            << QStringLiteral("words that wrap at the end of their lines, and more of them ").repeated(120)
            << 90 << INT_MAX;
        // A streamed paragraph this long is cut into pieces; the last one grows.
        QTest::newRow("paragraph long enough to be cut in pieces")
            << QStringLiteral("words that wrap at the end of their lines, and more of them ").repeated(5000)
            << 9000 << 300000;
        // Markup that closes later changes how earlier text looks, its letters or its format.
        QTest::newRow("closing markup")
            << QStringLiteral("plain start **bold words that go on** and *slanted ones too* then "
                              "`code spans here` and [a link](https://example.com/a) with www.example.com "
                              "and a Heading\n===\n\n1. one\n2. two\n3. three\n4. four\n5. five\n6. six\n"
                              "7. seven\n8. eight\n9. nine\n10. ten\n\n| a | b |\n|---|---|\n| long cell "
                              "text that wraps around | x |\n| y | z |\n")
            << 4 << INT_MAX;
    }
    // Each step adds text, waits until the row shows it at the end of the list, and compares the
    // window's pixels with a new drawing. Scrolling, two widths and the dark theme follow on the
    // same view.
    void streamedAnswerOnScreenMatchesAFreshDrawing() {
        QFETCH(QString, markdown);
        QFETCH(int, chunk);
        QFETCH(int, slowFrom);
        auto live = answer(QString(), true);
        auto view = open(conversation(12) << ChatMessage::user(QStringLiteral("Tell me all of it")) << live);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QScrollBar* bar = view->list()->verticalScrollBar();
        QTRY_COMPARE(bar->value(), bar->maximum());
        QWidget* port = view->list()->viewport();

        // The window's pixels once every pending update is drawn, against the list drawn anew.
        auto compareScreen = [&](const QString& when) {
            // Sent straight to the window, the event paints what is pending at once, so the grab
            // below does not catch a window halfway through its updates.
            QEvent update(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(view.get(), &update);
            const QRect area(port->mapTo(view.get(), QPoint()), port->size());
            // This takes the pixels the window already has, while grab() below makes the widget
            // paint itself again. The same pixel format makes the two images comparable.
            QImage shown = view->screen()
                               ->grabWindow(view->winId())
                               .toImage()
                               .copy(area)
                               .convertToFormat(QImage::Format_RGB32);
            QImage fresh = port->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // Rings and dots move with the clock, so no two drawings of them agree.
            for (QWidget* moving : port->findChildren<QWidget*>()) {
                // What moves is covered with black in both images at the same place; anything
                // around it is still compared.
                if (!moving->isVisible() ||
                    !(qobject_cast<BusyRing*>(moving) || qobject_cast<PulsingDot*>(moving) ||
                      qobject_cast<TypingIndicator*>(moving)))
                    continue;
                const QRect at(moving->mapTo(port, QPoint()), moving->size());
                for (QImage* image : {&shown, &fresh}) {
                    QPainter painter(image);
                    painter.fillRect(at, Qt::black);
                }
            }
            // The first differing row is looked for only after a mismatch, to put the place into
            // the message; comparing whole images is enough otherwise.
            if (shown != fresh) {
                int firstRow = -1;
                for (int y = 0; y < fresh.height() && firstRow < 0; ++y)
                    for (int x = 0; x < fresh.width(); ++x)
                        if (shown.pixel(x, y) != fresh.pixel(x, y)) {
                            firstRow = y;
                            break;
                        }
                // QFAIL returns from this lambda and not from the test, which is why the callers
                // ask currentTestFailed() before they go on.
                QFAIL(qPrintable(QStringLiteral("%1: the screen differs from a fresh drawing from row %2 on")
                                     .arg(when)
                                     .arg(firstRow)));
            }
        };
        compareScreen(QStringLiteral("opened"));
        if (QTest::currentTestFailed()) return;
        // The step is set in the body and then used by the loop's increment, so the next position
        // starts right after the text just added. At the end mid() gives what is left when less
        // than a step remains.
        for (qsizetype at = 0, step = chunk; at < markdown.size(); at += step) {
            step = at < slowFrom ? chunk : 120;
            live->appendText(markdown.mid(at, step));
            Q_EMIT state->messageChanged(live, MessagePart::text);
            // The screen is worth comparing once the row holds the full text so far and the list
            // stands at its end.
            QVERIFY(QTest::qWaitFor([&] {
                const MessageRow* row = view->list()->rowFor(live);
                const auto* text = row ? row->findChild<MarkdownView*>() : nullptr;
                return text && text->markdown() == live->text() && bar->value() == bar->maximum();
            }));
            compareScreen(QStringLiteral("at %1 characters").arg(at + step));
            if (QTest::currentTestFailed()) return;
        }
        // The user scrolls up by a few lines at a time, then back down.
        for (int step : {-40, -40, -120, -333, 200, 333})
            bar->setValue(bar->value() + step);
        compareScreen(QStringLiteral("scrolled by hand"));
        // Texts wrap anew at another width and take the other theme's colours.
        for (int width : {700, 1000}) {
            // The window keeps its height, so wrapping the text anew is the main change between
            // the two drawings.
            view->resize(width, 700);
            QCoreApplication::processEvents();
            compareScreen(QStringLiteral("at width %1").arg(width));
        }
        KeltoThemeX::apply(buildTheme(Brightness::Dark, QStringLiteral("default"), false));
        // A few frames for the new colours to reach the rows, since applying the theme does not by
        // itself redraw them before the next line.
        QTest::qWait(3 * ChatView::frameMs);
        compareScreen(QStringLiteral("in the dark theme"));
    }

    // A long paragraph grows as one laid-out text while it streams and is cut into pieces once
    // its answer settles, though its text stays the same.
    void streamedParagraphIsCutOnceItsAnswerSettles() {
        auto live = answer(QString(), true);
        auto view = open(conversation(4) << live);
        // 41 characters repeated 1200 times make 49200, which divides by 4, so the four parts
        // below hold 12300 characters each and leave nothing out.
        const QString text = QStringLiteral("words of a paragraph that goes on and on ").repeated(1200);
        // A precondition: a text not longer than splitFrom would not be cut, and the end of the
        // test could not hold.
        QVERIFY(text.size() > ParagraphPieces::splitFrom);
        // Gives null until the row shows all the text so far, so a check cannot be answered by a
        // widget that is a refresh behind.
        const auto shown = [&]() -> const MarkdownView* {
            const MessageRow* row = view->list()->rowFor(live);
            const auto* markdown = row ? row->findChild<MarkdownView*>() : nullptr;
            return markdown && markdown->markdown() == live->text() ? markdown : nullptr;
        };
        const auto shownInPieces = [&] {
            return shown() && shown()->findChild<ParagraphPieces*>() != nullptr;
        };
        for (int part = 1; part <= 4; ++part) {
            live->appendText(text.mid((part - 1) * text.size() / 4, text.size() / 4));
            Q_EMIT state->messageChanged(live, MessagePart::text);
            QTRY_VERIFY(shown());
            // Holds for the last part as well, when the text has passed the limit: while the
            // answer streams, length alone does not cut it.
            QVERIFY(!shownInPieces());
        }
        live->streaming = false;
        // The signal speaks of the text although only streaming changed. The view must notice that
        // and lay the same text out again.
        Q_EMIT state->messageChanged(live, MessagePart::text);
        QTRY_VERIFY(shownInPieces());
    }

    // A thread's history on its way shows a ring; one that fails to load leaves the empty thread.
    void historyLoadingShowsARing_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("arrives") << false;
        QTest::newRow("fails") << true;
    }
    // The history reply is held back, so the loading state lasts until release() and can be looked
    // at without racing the service.
    void historyLoadingShowsARing() {
        QFETCH(bool, fails);
        const QString route = QStringLiteral("/api/threads/t9/history");
        bed.service->enqueue(
            "GET", route,
            (fails ? FakeReply::json({{"detail", "Thread unavailable"}}, 500)
                   : FakeReply::json(
                         {{"messages", Json::array({Json{{"role", "user"}, {"content", "Hello"}}})}}))
                .held());
        // With the dashboards marked as loaded, the empty thread shows its hint and not the blank
        // that stands there before loading.
        StateSetup::dashboardsLoaded(*state) = true;
        auto view = open({});
        Thread thread;
        thread.id = QStringLiteral("t9");
        state->openThread(thread);
        // One held reply means that the request has reached the service and that the thread is now
        // really waiting.
        QTRY_COMPARE(bed.service->heldCount(), 1);
        QTRY_VERIFY(view->findChild<QWidget*>(QStringLiteral("historyRing")));
        QVERIFY(view->findChild<QWidget*>(QStringLiteral("historyRing"))->isVisible());
        bed.service->release();
        QTRY_VERIFY(!state->historyLoading());
        // The ring is looked up and not just checked for being visible: it must be removed,
        // whether the load succeeded or not.
        QTRY_VERIFY(!view->findChild<QWidget*>(QStringLiteral("historyRing")));
        if (fails) {
            QTRY_VERIFY(view->findChild<QWidget*>(QStringLiteral("dashboardsHint")));
            // A failed load leaves no message behind, so the empty page is not merely drawn over a
            // list.
            QVERIFY(state->messages().isEmpty());
        } else {
            QTRY_COMPARE(view->list()->count(), 1);
            QVERIFY(view->list()->isVisible());
        }
    }

    // Selecting in an answer reaches the state's selected text, and clearing it clears it there.
    void answerSelectionReachesTheState() {
        auto m = answer(QStringLiteral("Pick **these** words"));
        auto view = open({ChatMessage::user(QStringLiteral("q")), m});
        auto* text = view->list()->rowFor(m)->findChild<RichTextBlock*>(QStringLiteral("markdownBlock"));
        QVERIFY(text);
        // Four pixels from the left edge lie in the first word, and a double click selects the
        // whole word under it.
        QTest::mouseDClick(text, Qt::LeftButton, {}, QPoint(4, text->height() / 2));
        QCOMPARE(state->selectedText(), std::optional<QString>(QStringLiteral("Pick")));
        // Select All takes the whole conversation, the question with the answer.
        QTest::keyClick(text->parentWidget(), Qt::Key_A, Qt::ControlModifier);
        // Messages are joined with a blank line, and the text is the one shown: the asterisks of
        // the bold word are not part of it.
        QCOMPARE(state->selectedText(), std::optional<QString>(QStringLiteral("q\n\nPick these words")));
        QTest::keyClick(text->parentWidget(), Qt::Key_Escape);
        // Cleared means no value at all and not an empty text, so the state can tell that nothing
        // is selected.
        QVERIFY(!state->selectedText());
    }

    // One selection over the conversation: a drag from one answer into the next selects across
    // both and the question between them, the menu's Copy copies the whole range, and the state
    // gets it; a click elsewhere in
    // the list starts a new selection, so only one range is ever shown.
    void dragSelectsAcrossAnswers() {
        auto first = answer(QStringLiteral("First answer in **two** words.\n\nIts second paragraph."));
        auto second = answer(QStringLiteral("Second answer here."));
        auto view = open({ChatMessage::user(QStringLiteral("q1")), first,
                          ChatMessage::user(QStringLiteral("q2")), second});
        view->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view->window()));
        // The blocks are sorted by their position on screen, since from.first() and from.last()
        // must be the upper and the lower paragraph.
        const auto blocksOf = [&](const ChatMessagePtr& m) {
            QList<RichTextBlock*> blocks =
                view->list()->rowFor(m)->findChildren<RichTextBlock*>(QStringLiteral("markdownBlock"));
            std::sort(blocks.begin(), blocks.end(), [](RichTextBlock* a, RichTextBlock* b) {
                return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
            });
            return blocks;
        };
        const QList<RichTextBlock*> from = blocksOf(first);
        const QList<RichTextBlock*> to = blocksOf(second);
        // Two paragraphs make two blocks, so the drag has to cross a border inside the first
        // answer as well as the one between messages.
        QCOMPARE(from.size(), 2);
        QCOMPARE(to.size(), 1);
        RichTextBlock* start = from.first();
        RichTextBlock* end = to.first();
        // The press's widget keeps the mouse while the button is down, as on screen.
        const QPoint inSecond = start->mapFromGlobal(end->mapToGlobal(QPoint(30, end->height() / 2)));
        QTest::mousePress(start, Qt::LeftButton, {}, QPoint(1, start->height() / 2));
        // The first move leaves the block by 4 pixels, so the range already goes beyond one block
        // before the drag jumps to the second answer.
        QTest::mouseMove(start, QPoint(start->width() / 2, start->height() + 4));
        QTest::mouseMove(start, inSecond);
        QTest::mouseRelease(start, Qt::LeftButton, {}, inSecond);
        // How many letters lie left of the 30 pixel point depends on the font, so the end is read
        // from the selection. The rest of the range is written out, with q2 between the answers.
        const QString expected =
            QStringLiteral("First answer in two words.\n\nIts second paragraph.\n\nq2\n\n") +
            end->textBetween(0, end->selection().second);
        // Without this an empty range in the second answer would also agree with the text expected
        // above.
        QVERIFY(end->selection().second > 0);
        // A selection is a pair of character offsets, start and end. The press was at the left
        // edge, so the first block is taken from 0 to its length.
        QCOMPARE(start->selection(), std::make_pair(0, start->length()));
        QCOMPARE(from.last()->selection(), std::make_pair(0, from.last()->length()));
        QCOMPARE(view->list()->selection()->selectedText(), expected);
        QCOMPARE(state->selectedText(), std::optional<QString>(expected));

        // The standard menu, opened over the second answer, copies the whole range.
        QGuiApplication::clipboard()->clear();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), end->mapToGlobal(QPoint(2, 2)));
        // Sent directly to the block under the pointer, the event opens the menu as a right click
        // there would.
        QCoreApplication::sendEvent(end, &menuEvent);
        auto* menu = view->list()->findChild<QMenu*>();
        QVERIFY(menu);
        menu->findChild<QAction*>(QStringLiteral("selectionCopy"))->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        menu->close();

        // A double click in the second answer replaces the range with one word there.
        QTest::mouseDClick(end, Qt::LeftButton, {}, QPoint(2, end->height() / 2));
        QCOMPARE(state->selectedText(), std::optional<QString>(QStringLiteral("Second")));
        // Equal offsets mean that nothing is selected: the word in the second answer has replaced
        // the old range everywhere.
        QCOMPARE(start->selection(), std::make_pair(0, 0));
    }

    // The run's error is drawn in the danger colour, in either theme.
    void errorLineInTheDangerColour() {
        auto m = answer(QStringLiteral("Partial answer"));
        m->error = QStringLiteral("The run stopped: the service timed out");
        auto view = open({ChatMessage::user(QStringLiteral("q")), m});
        // The label is looked up on each call, as a change of theme may replace it. The colour is
        // read through the role that the label draws its text with.
        auto colour = [&] {
            auto* line = view->list()->rowFor(m)->findChild<QLabel*>(QStringLiteral("errorLine"));
            return line->palette().color(line->foregroundRole());
        };
        QCOMPARE(colour(), KeltoThemeX::tokens().danger);
        KeltoThemeX::apply(buildTheme(Brightness::Dark, QStringLiteral("default"), false));
        // The right side is also read again on each try, so the label is compared with the dark
        // theme's colour. The wait is there because the label may take the new theme over a little
        // later.
        QTRY_COMPARE(colour(), KeltoThemeX::tokens().danger);
    }

    // Cards keep what the user did in them: the run ending and a newer message turn their input
    // off or on in place, without drawing them anew.
    void cardsKeepTheirStateAcrossRunEndAndNewMessages() {
        const QString passwordRoute = QStringLiteral("/api/banking/sources/*/password");
        bed.service->route("PUT", passwordRoute, FakeReply::json({{"ok", true}}));
        bed.service->route("GET", QStringLiteral("/api/threads"), FakeReply::json(Json::array()));
        bed.service->route("POST", QStringLiteral("/api/threads/*/runs/stream"),
                           FakeReply::sse({{"data: {\"type\": \"token\", \"content\": \"Syncing.\"}\n\n", 0},
                                           {"data: {\"type\": \"end\"}\n\n", 0}}));
        Thread thread;
        thread.id = QStringLiteral("t1");
        // The card's follow-up message needs a thread to go to; with t1 current it matches the
        // stream route above.
        StateSetup::currentThread(*state) = thread;
        auto run = answer({}, true);
        CardData secret{QStringLiteral("secret_request"),
                        Json{{"title", "North Bank statement password"}, {"source_id", "s1"}},
                        QStringLiteral("c1"), false};
        CardData html{QStringLiteral("html"), Json{{"html", "<p>Budget</p>"}, {"height", 120}},
                      QStringLiteral("c2"), false};
        run->cards << secret << html;
        auto view = open({ChatMessage::user(QStringLiteral("Open my statement")), run}, {900, 1200});
        MessageRow* row = view->list()->rowFor(run);
        // A QPointer becomes null when its widget is deleted, so QVERIFY(field) further down
        // proves that the same field is still there.
        QPointer<QLineEdit> field = row->findChild<QLineEdit*>(QStringLiteral("secretField"));
        QPointer<HtmlFrame> frame = row->findChild<HtmlFrame*>();
        QVERIFY(field && frame);

        // Typed while the run streams, kept when it ends.
        QTest::keyClicks(field, QStringLiteral("hunter2"));
        run->streaming = false;
        // The text gives the row a new part. Waiting for that part below shows that the row was
        // updated before the field is checked.
        run->setText(QStringLiteral("Enter the password above."));
        Q_EMIT state->messageChanged(run, MessagePart::text);
        Q_EMIT state->changed(AppState::everything);
        QTRY_VERIFY(run->cards[0].interactive);
        QTRY_VERIFY(row->findChild<QWidget*>(QStringLiteral("answerText")));
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("hunter2"));

        // Saved, then a newer message arrives (the follow-up the card sends): still saved.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(row->findChild<QLabel*>(QStringLiteral("secretSaved"))->isVisible());
        // The view opened with two messages, so more than two means that the card's follow-up has
        // arrived in the conversation.
        QTRY_VERIFY(state->messages().size() > 2);
        // A newer message makes this answer an older one, and its cards stop taking input.
        QTRY_VERIFY(!run->cards[0].interactive);
        QCOMPARE(view->list()->rowFor(run), row);
        QVERIFY(row->findChild<QLabel*>(QStringLiteral("secretSaved"))->isVisible());
        // The field is hidden once its value is saved, and turning the input off must not bring it
        // back.
        QVERIFY(!field->isVisible());
        // The page was loaded once, in the same frame, across both.
        QVERIFY(frame);
        // A single load covers the opening, the end of the run and the new message; a frame made
        // anew would lose what the page had done.
        QCOMPARE(frame->loads(), 1);
    }

    // A progress card sent again under its id moves its bar in the same card; it never shows
    // the key and value rows of unknown kinds.
    void progressCardSentAgainMovesItsBar() {
        auto run = answer({}, true);
        run->cards << CardData{QStringLiteral("progress"), Json{{"title", "Importing"}, {"percent", 20}},
                               QStringLiteral("p1"), false};
        auto view = open({ChatMessage::user(QStringLiteral("Import")), run});
        MessageRow* row = view->list()->rowFor(run);
        QPointer<ProgressCard> card = row->findChild<ProgressCard*>();
        QVERIFY(card);
        QVERIFY(row->findChildren<QWidget*>(QStringLiteral("kv")).isEmpty());
        // The payload gives percent from 0 to 100 and the card shows a fraction, so 20 becomes
        // 0.2.
        QCOMPARE(card->shownFraction(), std::optional<qreal>(0.2));
        for (const int percent : {40, 70}) {
            // The fraction shown now, 0.2 and then 0.4, is the least the bar may show during its
            // move; it must not start again from 0.
            const qreal from = *card->shownFraction();
            run->cards[0].payload = Json{{"title", "Importing"}, {"percent", percent}};
            Q_EMIT state->messageChanged(run, MessagePart::cards);
            // Seeing the animation run proves that the bar glides to the new value and does not
            // jump there.
            QTRY_VERIFY(card->animating());
            QVERIFY(card);
            QVERIFY(*card->shownFraction() >= from);
            QTRY_VERIFY(!card->animating());
            QCOMPARE(card->shownFraction(), std::optional<qreal>(percent / 100.0));
        }
        // The card found in the row is still the first one, so both updates went into the same
        // widget.
        QCOMPARE(row->findChild<ProgressCard*>(), card.data());
        QVERIFY(row->findChildren<QWidget*>(QStringLiteral("kv")).isEmpty());
    }

    // A live run that reasons shows "Thinking…" with the spinner and, under it, the reasoning
    // header: one column, the header's mark centred under the spinner and both texts starting at
    // the same x.
    void thinkingAndReasoningLinesShareOneColumn() {
        auto run = answer({}, true);
        run->createdAt = QDateTime::currentDateTimeUtc();
        run->reasoning = QStringLiteral("Comparing the two plans");
        auto view = open({ChatMessage::user(QStringLiteral("Which plan?")), run});
        MessageRow* row = view->list()->rowFor(run);
        QVERIFY(row);
        const auto* steps = row->findChild<QWidget*>(QStringLiteral("executionSteps"));
        QVERIFY(steps && steps->isVisible());
        const auto* spinner = steps->findChild<BusyRing*>();
        const auto* stepsText = steps->findChild<QWidget*>(QStringLiteral("stepsMain"));
        const auto* mark = row->findChild<QWidget*>(QStringLiteral("reasoningMark"));
        const auto* label = row->findChild<QLabel*>(QStringLiteral("reasoningLabel"));
        QVERIFY(spinner && stepsText && mark && label);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("Thinking…"));
        // The mark and the spinner have different parents, so their centres are mapped into the
        // row before they are compared.
        const auto centreX = [row](const QWidget* w) { return w->mapTo(row, w->rect().center()).x(); };
        QCOMPARE(centreX(mark), centreX(spinner));
        // Equal widths together with equal centres make both edges line up, and so the texts
        // beside them can start at one x.
        QCOMPARE(mark->width(), spinner->width());
        QCOMPARE(label->mapTo(row, QPoint()).x(), stepsText->mapTo(row, QPoint()).x());
        QVERIFY(label->mapTo(row, QPoint()).y() > stepsText->mapTo(row, QPoint()).y());
    }

    // A run that ends in an error or is stopped sends no more updates: its progress card stops
    // moving (no spinner, no sweeping bar) and stays in place. One that ends well sends the card
    // as it stands, so nothing there changes.
    void progressCardStopsWithItsRun_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("halted");
        QTest::newRow("error") << "error"
                               << "The run stopped: the site is down." << true;
        // An empty status is not written to the run, so this row shows that an error alone is
        // enough to halt the card.
        QTest::newRow("error without a status") << ""
                                                << "Network lost" << true;
        QTest::newRow("stopped by the user") << "cancelled"
                                             << "" << true;
        QTest::newRow("done") << "done"
                              << "" << false;
    }

    void progressCardStopsWithItsRun() {
        QFETCH(QString, status);
        QFETCH(QString, error);
        QFETCH(bool, halted);
        auto run = answer({}, true);
        // One item is done and one is running; the running one has a spinner of its own inside the
        // first card.
        const Json items = Json::array(
            {Json{{"text", "January"}, {"state", "done"}}, Json{{"text", "February"}, {"state", "running"}}});
        run->cards << CardData{QStringLiteral("progress"),
                               Json{{"title", "Reading"}, {"percent", 64}, {"items", items}},
                               QStringLiteral("p1"), false}
                   << CardData{QStringLiteral("progress"), Json{{"title", "Sorting"}}, QStringLiteral("p2"),
                               false};
        auto view = open({ChatMessage::user(QStringLiteral("Read them")), run});
        MessageRow* row = view->list()->rowFor(run);
        const QList<ProgressCard*> before = row->findChildren<ProgressCard*>();
        QCOMPARE(before.size(), 2);
        const auto spinners = [&before] {
            return before[0]->findChildren<BusyRing*>().size() + before[1]->findChildren<BusyRing*>().size();
        };
        // One in the mark of each of the two cards and one at the running item February.
        QCOMPARE(spinners(), 3);
        QPointer<ProgressCard> first = before[0];

        run->streaming = false;
        // Only what the row gives is set, so the message keeps its own defaults for the rest.
        if (!status.isEmpty()) run->status = status;
        if (!error.isEmpty()) run->error = error;
        Q_EMIT state->messageChanged(run, MessagePart::status);
        // The steps belong to a live run; once they are gone the row has taken in the end of the
        // run and the cards can be checked.
        QTRY_VERIFY(!row->findChild<QWidget*>(QStringLiteral("executionSteps")));
        QVERIFY(first);
        const QList<ProgressCard*> after = row->findChildren<ProgressCard*>();
        // The same pointers in the same order: the cards were changed in place and neither rebuilt
        // nor moved.
        QCOMPARE(after, before);
        QCOMPARE(spinners() == 0, halted);
        for (const ProgressCard* card : after) {
            QCOMPARE(card->halted(), halted);
            QCOMPARE(card->findChild<QWidget*>(QStringLiteral("mark"))->property("icon").toString(),
                     halted ? QStringLiteral("pause_circle_outline") : QStringLiteral("spinner"));
        }
        // The open-ended bar stops sweeping; the bar that has an amount keeps it.
        QCOMPARE(after[0]->shownFraction(), std::optional<qreal>(0.64));
        QVERIFY(!after[1]->shownFraction().has_value());
        // A card without an animation counts as not moving. For a run that ended well the
        // animation must exist and still be running.
        QCOMPARE(after[1]->findChild<QVariantAnimation*>() &&
                     after[1]->findChild<QVariantAnimation*>()->state() == QAbstractAnimation::Running,
                 !halted);
    }

    void scrollCommandsAnimateToEitherEnd_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("toTop");
        QTest::newRow("top") << QStringLiteral("top") << true;
        QTest::newRow("bottom") << QStringLiteral("bottom") << false;
        // "top" is the one special word; other text leads to the end.
        QTest::newRow("any other text") << QStringLiteral("latest") << false;
    }

    void scrollCommandsAnimateToEitherEnd() {
        QFETCH(QString, command);
        QFETCH(bool, toTop);
        auto view = open(conversation(40));
        QScrollBar* bar = view->list()->verticalScrollBar();
        // From the middle both ends are some way off, so either command has a distance to travel.
        bar->setValue(bar->maximum() / 2);
        const int middle = bar->value();
        state->scrollTo(command);
        // Animated, not a jump: nothing moved before the animation's first step.
        QCOMPARE(bar->value(), middle);
        QTRY_COMPARE(bar->value(), toTop ? 0 : bar->maximum());
    }

    void scrollCommandWithoutMessagesDoesNothing() {
        auto view = open({});
        state->scrollTo(QStringLiteral("top"));
        // With nothing to scroll, no animation object may be made.
        QVERIFY(!view->findChild<QPropertyAnimation*>());
    }

    // With 2000 messages, building every row would be far too slow, so the list builds those near
    // the visible area. The test bounds their number and checks that a change of thread leaves no
    // old row behind.
    void openingAnotherThreadReplacesTheRows() {
        const ChatMessageList first = conversation(2000, QStringLiteral("a"));
        auto view = open(first);
        MessageList* list = view->list();
        QCOMPARE(list->count(), 2000);
        QVERIFY(list->rowFor(first.last()));
        QVERIFY(!list->rowFor(first.first()));
        const int built = list->builtRows();
        // The upper bound of 40 leaves room for rows just outside the view and is still far below
        // 2000.
        QVERIFY2(built > 0 && built < 40, qPrintable(QString::number(built)));
        // The widgets in the viewport are counted as well, so a row that the list has forgotten
        // but not deleted would show up.
        QCOMPARE(view->list()->viewport()->findChildren<MessageRow*>().size(), built);

        // Scrolling through keeps the number of built rows small.
        for (int value = list->verticalScrollBar()->maximum(); value > 0; value -= 5000) {
            // Jumps of up to 5000 pixels pass many rows at a time, which would pile up if those
            // left behind were not released.
            list->verticalScrollBar()->setValue(value);
            QVERIFY(list->builtRows() < 40);
        }

        const ChatMessageList second = conversation(5, QStringLiteral("b"));
        StateSetup::messages(*state) = second;
        update(*view);
        QCOMPARE(list->count(), 5);
        // Five at once, straight after the refresh: the rows of the first thread are already out
        // of the viewport.
        QCOMPARE(list->viewport()->findChildren<MessageRow*>().size(), 5);
        for (const ChatMessagePtr& m : first)
            QVERIFY(!list->rowFor(m));
        QVERIFY(list->rowFor(second.first()));
    }

    // Before loading, the page cannot know whether there are dashboards, so it stays blank and
    // does not show a hint that may turn out wrong.
    void emptyStateFollowsTheDashboards_data() {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("dashboards");
        QTest::addColumn<QString>("shown");
        QTest::newRow("before the list loaded") << false << false << QStringLiteral("dashboardsBlank");
        QTest::newRow("no dashboards") << true << false << QStringLiteral("dashboardsHint");
        QTest::newRow("with dashboards") << true << true << QStringLiteral("life360");
    }

    void emptyStateFollowsTheDashboards() {
        QFETCH(bool, loaded);
        QFETCH(bool, dashboards);
        QFETCH(QString, shown);
        StateSetup::dashboardsLoaded(*state) = loaded;
        if (dashboards)
            StateSetup::dashboards(*state) << DashboardSummary::fromJson(Json{{"category", "health"}});
        // Low enough that the overview scrolls.
        auto view = open({}, {900, 260});
        QWidget* empty = view->findChild<QWidget*>(QStringLiteral("chatEmptyState"));
        QVERIFY(empty && empty->isVisible());
        QVERIFY(empty->findChild<QWidget*>(shown));
        // The empty page is itself the scroll area, so its bar tells how far its content goes
        // beyond the view.
        QScrollBar* pageBar = static_cast<QScrollArea*>(empty)->verticalScrollBar();
        QCoreApplication::sendPostedEvents();
        if (shown == QLatin1String("life360")) QTRY_VERIFY(pageBar->maximum() > 0);
        // Scrolled to its end here so that the check for value 0 on the second empty page means
        // something.
        pageBar->setValue(pageBar->maximum());
        // The button belongs to the list of messages; scrolling the empty page must not bring it
        // up.
        QVERIFY(view->findChild<QWidget*>(QStringLiteral("jumpToLatest"))->isHidden());
        if (shown == QLatin1String("dashboardsBlank"))
            QCOMPARE(empty->findChild<QWidget*>(shown)->height(), 240);

        // Tells later whether the content was really deleted, as the pointer turns null with the
        // widget.
        QPointer<QWidget> before = empty->findChild<QWidget*>(shown);
        StateSetup::messages(*state) = {ChatMessage::user(QStringLiteral("hi"))};
        update(*view);
        // The page stays as a hidden widget and is used again; what goes is its content.
        QVERIFY(empty->isHidden());
        QVERIFY(view->list()->isVisible());
        // What the empty page held is gone once a conversation shows, not kept hidden under it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!before);

        // The next new conversation starts the empty page afresh.
        StateSetup::messages(*state).clear();
        update(*view);
        QVERIFY(empty->isVisible());
        QWidget* again = empty->findChild<QWidget*>(shown);
        QVERIFY(again);
        // It starts at its top, not where the page before it was scrolled to.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(pageBar->value(), 0);
        // The cast gives null for the blank and the hint, so these checks run for the overview
        // alone.
        if (auto* overview = qobject_cast<Life360*>(again)) {
            QVERIFY(!overview->selected());
            // There may be no intro animation at all. If there is one, it must still be before its
            // end, since a new page plays it from the start.
            if (QVariantAnimation* intro = overview->introAnimation())
                QVERIFY(intro->currentTime() < Life360::introMs);
        }
    }

    void viewRecordsWindowSizeAndSelection() {
        // The acknowledgement is a selectable text of the row (the markdown answer is drawn without
        // a selection of its own).
        auto m = answer({});
        m->ackText = QStringLiteral("Select these words");
        auto view = open({ChatMessage::user(QStringLiteral("q")), m}, {901, 655});
        // The view passes its own size on to the state; the odd size makes sure that it is not a
        // default.
        QCOMPARE(state->viewport(), QSizeF(901, 655));
        QVERIFY(!state->selectedText());

        auto* text =
            qobject_cast<QLabel*>(view->list()->rowFor(m)->findChild<QWidget*>(QStringLiteral("ackText")));
        QVERIFY(text);
        text->setSelection(0, 6);
        // Selecting from code involves no mouse, so the release is sent by hand; with it the row
        // reads the label's selection, here the six letters of "Select".
        QTest::mouseRelease(text, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(state->selectedText(), std::optional<QString>(QStringLiteral("Select")));
        text->setSelection(0, 0);
        QTest::mouseRelease(text, Qt::LeftButton, {}, QPoint(2, 2));
        // An empty selection ends as no value, not as an empty text.
        QVERIFY(!state->selectedText());
    }

    void avatarHangsInWideWindowsAndStandsInNarrowOnes_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("portraits");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("offset"); // avatar left minus column left
        // 1058 is the first width at which the portrait hangs left of the column, at its full
        // height of 96. One pixel less puts a smaller one of 44 inside the column.
        QTest::newRow("1058 wide") << 1058 << true << QStringLiteral("specialistFull") << 96 << -63;
        QTest::newRow("1057 wide") << 1057 << true << QStringLiteral("specialistFull") << 44 << 0;
        QTest::newRow("badge, wide") << 1200 << false << QStringLiteral("avatarBadge") << 28 << -63;
        QTest::newRow("badge, narrow") << 700 << false << QStringLiteral("avatarBadge") << 28 << 0;
    }

    void avatarHangsInWideWindowsAndStandsInNarrowOnes() {
        QFETCH(int, windowWidth);
        QFETCH(bool, portraits);
        QFETCH(QString, avatar);
        QFETCH(int, height);
        QFETCH(int, offset);
        // Portraits are the default, so the setting is written only for the rows that want the
        // badge.
        if (!portraits) StateSetup::settings(*state) = Json{{"general", {{"avatars", false}}}};
        auto m = answer(QStringLiteral("Answer"));
        m->category = QStringLiteral("health");
        auto view = open({ChatMessage::user(QStringLiteral("q")), m}, {windowWidth, 700});
        MessageRow* row = view->list()->rowFor(m);
        QWidget* shown = row->findChild<QWidget*>(avatar);
        QVERIFY(shown);
        QCOMPARE(shown->height(), height);
        QWidget* text = row->findChild<QWidget*>(QStringLiteral("answerText"));
        // The expected column comes from the same function that the row's layout is measured
        // against, so the test fixes the avatar's offset and not the column's place.
        const QRect column = ChatColumn::contentRect(row->rect(), windowWidth);
        QCOMPARE(shown->x() - column.left(), offset);
        // Narrow: the avatar and a gap of 12 come before the column of parts.
        QCOMPARE(text->x(),
                 offset < 0 ? column.left() : column.left() + shown->width() + MessageRow::avatarGap);
        // The tooltip is checked for portraits only; it carries the role that belongs to the
        // health category.
        if (portraits) QCOMPARE(shown->toolTip(), QStringLiteral("Doctor"));
        // A wide portrait is never cut by its row.
        QVERIFY(row->height() >= shown->y() + shown->height());
    }

    // A wide window whose conversation area is narrow (the side panel open) leaves no room left of
    // the column: the portrait stands beside it instead of being cut by the area's edge.
    void avatarStandsBesideWhenTheAreaHasNoRoom() {
        auto m = answer(QStringLiteral("Answer"));
        StateSetup::messages(*state) = {ChatMessage::user(QStringLiteral("q")), m};
        QWidget window;
        window.resize(1100, 700);
        auto* view = new ChatView(*state, routerOf(*state), &window);
        // An area of 800 less two margins of 24 leaves 752 for the column, so about 24 pixels lie
        // to its left. A hanging avatar takes 63.
        view->setGeometry(300, 0, 800, 700);
        window.show();
        QCoreApplication::sendPostedEvents();
        view->refresh();
        MessageRow* row = view->list()->rowFor(m);
        QVERIFY(row);
        QWidget* shown = row->findChild<QWidget*>(QStringLiteral("specialistFull"));
        QVERIFY(shown);
        // The window alone would count as wide, and a hanging portrait would then begin left of
        // the area and be cut.
        QVERIFY(shown->x() >= 0);
        QWidget* text = row->findChild<QWidget*>(QStringLiteral("answerText"));
        QCOMPARE(text->x(), shown->x() + shown->width() + MessageRow::avatarGap);
    }

    void columnMarginsFollowTheWindowWidth_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("maxWidth");
        // 812 less two margins of 16 and 828 less two margins of 24 both give 780, so the widest
        // content is the same on either side of the step.
        QTest::newRow("599") << 599 << 16 << 812;
        QTest::newRow("600") << 600 << 24 << 828;
    }

    void columnMarginsFollowTheWindowWidth() {
        QFETCH(int, windowWidth);
        QFETCH(int, margin);
        QFETCH(int, maxWidth);
        QCOMPARE(ChatColumn::sideMargin(windowWidth), margin);
        QCOMPARE(ChatColumn::maxWidth(windowWidth), maxWidth);
        // 1400 is wider than the column may grow, so this area shows the upper limit of the
        // content.
        const QRect area(0, 0, 1400, 10);
        QCOMPARE(ChatColumn::contentRect(area, windowWidth).width(), ChatColumn::contentMax);
        // Below that limit the margins decide: 599 - 32 = 567 and 600 - 48 = 552, so content gets
        // narrower as the window passes 600.
        QCOMPARE(ChatColumn::contentRect(QRect(0, 0, windowWidth, 10), windowWidth).width(),
                 windowWidth - 2 * margin);
    }

    void specialistsByCategory_data() {
        // The category is optional because a message may have none; the rows keep apart no
        // category, an empty one and an unknown one. An empty last column means that no portrait
        // is compared.
        QTest::addColumn<std::optional<QString>>("category");
        QTest::addColumn<QString>("role");
        QTest::addColumn<std::optional<QString>>("samePortraitAs");
        QTest::newRow("banking") << std::optional<QString>(QStringLiteral("banking"))
                                 << QStringLiteral("Finance specialist")
                                 << std::optional<QString>(QStringLiteral("finance"));
        QTest::newRow("goals") << std::optional<QString>(QStringLiteral("goals"))
                               << QStringLiteral("Morvik AI") << std::optional<QString>();
        // Categories are compared by case, so "Health" gets the general role and not the doctor's.
        QTest::newRow("case differs") << std::optional<QString>(QStringLiteral("Health"))
                                      << QStringLiteral("Morvik AI") << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>(QString()) << QStringLiteral("Morvik AI")
                               << std::optional<QString>();
        QTest::newRow("none") << std::optional<QString>() << QStringLiteral("Morvik AI")
                              << std::optional<QString>(QStringLiteral("unknown"));
        QTest::newRow("tax") << std::optional<QString>(QStringLiteral("tax"))
                             << QStringLiteral("Tax consultant")
                             << std::optional<QString>(QStringLiteral("property"));
        QTest::newRow("social") << std::optional<QString>(QStringLiteral("social"))
                                << QStringLiteral("Messaging assistant")
                                << std::optional<QString>(QStringLiteral("browser"));
    }

    void specialistsByCategory() {
        QFETCH(std::optional<QString>, category);
        QFETCH(QString, role);
        QFETCH(std::optional<QString>, samePortraitAs);
        QCOMPARE(specialistFor(category).role, role);
        // Rows with the general role must also get the picture used when there is no category.
        if (role == QLatin1String("Morvik AI")) QCOMPARE(fullAssetFor(category), fullAssetFor(std::nullopt));
        if (samePortraitAs) QCOMPARE(fullAssetFor(category), fullAssetFor(samePortraitAs));
        SpecialistFull portrait(category, 44);
        QCOMPARE(portrait.toolTip(), role);
        QVERIFY(portrait.hasPortrait());
        // The box is 0.55 times as wide as it is high: 44 * 0.55 = 24.2.
        QCOMPARE(SpecialistFull::boxSize(44), QSizeF(24.2, 44));
    }

    void everySpecialistHasItsOwnPortrait() {
        const QStringList categories{"health", "sports",  "wellbeing", "finance", "tax",     "astro",
                                     "school", "home",    "vehicle",   "travel",  "cooking", "food",
                                     "events", "farming", "career",    "work",    "goals"};
        QSet<QString> assets;
        for (const QString& category : categories) {
            const QString asset = fullAssetFor(category);
            QVERIFY(asset.startsWith(QLatin1String("assets/avatars3d/full/")));
            assets.insert(asset);
            // Loading the picture from the resources shows that the path leads to a readable image
            // and not just to a well-formed name.
            QVERIFY2(!QImage(QStringLiteral(":/morvik/") + asset).isNull(), qPrintable(asset));
        }
        // A set holds equal paths once, so two categories sharing a picture would make it smaller
        // than the list.
        QCOMPARE(assets.size(), categories.size());
    }

    void missingPortraitShowsTheSparkle() {
        SpecialistFull::setAssetRoot(QStringLiteral(":/nowhere/"));
        SpecialistFull portrait(QStringLiteral("health"), 44);
        // The root is shared by all portraits, so it is put back right after the one portrait is
        // made and before any check. A failing check returns early and would otherwise leave later
        // tests without pictures.
        SpecialistFull::setAssetRoot(QStringLiteral(":/morvik/"));
        QVERIFY(!portrait.hasPortrait());
        QCOMPARE(portrait.toolTip(), QStringLiteral("Doctor"));
        // The icon takes 0.3 of the height: 44 * 0.3 = 13.2.
        QCOMPARE(SpecialistFull::fallbackIconSize(44), 13.2);
        // The box of 24.2 is rounded up to 25 whole pixels, so nothing of it is cut off.
        QCOMPARE(portrait.size(), QSize(25, 44));
        // The larger avatar has the same proportion: 180 * 0.55 = 99.
        QCOMPARE(Avatar3D(std::nullopt).size(), QSize(99, 180));
    }

    // The smaller of the two scales decides, so the whole picture fits. The square scales by 0.55
    // to 55 and starts at 100 - 55 = 45; the narrow one keeps its size and is moved in by (55 -
    // 10) / 2 = 22.5.
    void portraitSitsAtTheBottomCentreOfItsBox() {
        // A square picture in a tall box is fitted to the width and stands on the bottom.
        QCOMPARE(SpecialistFull::imageRect(QSizeF(100, 100), QRectF(0, 0, 55, 100)), QRectF(0, 45, 55, 55));
        // A very tall one is fitted to the height and centred across.
        QCOMPARE(SpecialistFull::imageRect(QSizeF(10, 100), QRectF(0, 0, 55, 100)), QRectF(22.5, 0, 10, 100));
    }
};

// Widgets need the full application object, so this main is used and not the one without a GUI.
QTEST_MAIN(TstChatView)
#include "tst_chat_view.moc"
