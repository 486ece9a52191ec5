/*
 * Drives the message composer in an offscreen window with simulated keys and clicks, against a
 * fake service, file picker and speech recogniser. initEach() prepares the fakes and the state, a
 * test adds its own routes and settings, and open() then builds the window. Values written through
 * StateSetup after that need notify(), because the composer refreshes on the state's changed
 * signal, in a coalesced pass that settle() lets run. Results are read from the widgets, the state
 * and the requests the service recorded. cleanup() takes the window down before the state and the
 * fakes it was built on.
 */
#include "screens/conversation/AttachmentChip.h"
#include "screens/conversation/Composer.h"
#include "support/FakeFilePicker.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/OffscreenWindows.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "support/ViewHost.h"
#include "theme/KeltoThemeX.h"
#include "ui/GrowingTextEdit.h"
#include "ui/NoticeHost.h"
#include "ui/RoundedPanel.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

namespace {

// A star in these routes stands for one id in the path: kCancel matches
// /api/threads/t1/runs/r1/cancel.
const QString kThreads = QStringLiteral("/api/threads");
const QString kStream = QStringLiteral("/api/threads/*/runs/stream");
const QString kUpload = QStringLiteral("/api/threads/*/files");
const QString kCancel = QStringLiteral("/api/threads/*/runs/*/cancel");
const QString kBackgroundStart = QStringLiteral("/api/threads/*/runs");

// One server-sent event, closed by its blank line. The data defaults to an empty object, so an
// event without content can be written as block("end").
QByteArray block(const char* type, const Json& data = Json::object()) {
    return QByteArray("event: ") + type + "\ndata: " + QByteArray::fromStdString(data.dump()) + "\n\n";
}

// A run that starts at once and ends after `endMs`; -1 keeps it going.
FakeReply run(const char* runId, int endMs = -1) {
    // The first piece goes out without delay and carries the run id, which the state needs before
    // the run can be cancelled, along with a first bit of answer text.
    QList<FakeReply::Piece> pieces{
        {block("metadata", Json{{"run_id", runId}}) + block("token", Json{{"content", "ok"}}), 0}};
    // 0 also ends the run, in a second piece right behind the first; a negative value leaves the
    // closing events out.
    if (endMs >= 0) pieces.append({block("result", Json{{"status", "done"}}) + block("end"), endMs});
    FakeReply reply = FakeReply::sse(pieces);
    // Without closing events the connection must stay open too, or the end of the stream would end
    // the run.
    reply.keepOpen = endMs < 0;
    return reply;
}

// The texts sent to the stream route, in the order the requests came. A request without "input"
// shows up as an empty string instead of being skipped, so the count still matches.
QStringList streamInputs(const FakeService& service) {
    QStringList inputs;
    for (const FakeRequest& r : service.requestsTo("POST", kStream))
        inputs << QString::fromStdString(r.json().value("input", std::string()));
    return inputs;
}

} // namespace

class TstComposer : public TestCase, public StateTestBed {
    Q_OBJECT

    std::unique_ptr<FakeFilePicker> picker;
    std::unique_ptr<FakeSpeechRecognizer> recognizer;
    std::unique_ptr<ViewHost> host;
    // A child of host, so it is valid from open() until host is reset.
    NoticeHost* notices = nullptr;
    // Handed to host, which destroys it. It is therefore set to null wherever host is reset.
    Composer* composer = nullptr;

    void initEach() override {
        // Applied before any widget is built, so that the colours checkListening() reads from the
        // tokens are the ones the composer was drawn with.
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        picker = std::make_unique<FakeFilePicker>();
        recognizer = std::make_unique<FakeSpeechRecognizer>();
        QVERIFY(start({{PlatformNames::filePicker, picker.get()},
                       {PlatformNames::speechRecognition, recognizer.get()}}));
        service->setStrict(true);
        routeUnansweredLoads();
        // Default answers for creating a thread and for uploading. A test that needs a failure
        // routes the same path again, which takes the place of these.
        service->route("POST", kThreads, FakeReply::json(Json{{"id", "t9"}, {"title", "New"}}));
        service->route("POST", kUpload, FakeReply::json(Json{{"id", "f9"}, {"name", "b.txt"}, {"size", 4}}));
        makeState();
    }

    // The composer in a window, with the window's notice area; the thread t1 open when asked.
    void open(bool threadOpen = true) {
        // Without an open thread the first send has to create one through kThreads, which is what
        // the tests of failed creation need.
        if (threadOpen) {
            const Thread thread{QStringLiteral("t1"), QStringLiteral("Trip"), QDateTime()};
            StateSetup::threads(*state) = {thread};
            StateSetup::currentThread(*state) = thread;
        }
        host = std::make_unique<ViewHost>(QSize(820, 600));
        notices = new NoticeHost(host.get());
        composer = new Composer(*state);
        QVERIFY(host->hold(composer, QSize(780, 400)));
        // A widget has keyboard focus only in the active window, so the key and focus checks
        // depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
    }

    GrowingTextEdit* field() const { return composer->field(); }
    QAbstractButton* sendButton() const {
        return composer->findChild<QAbstractButton*>(QStringLiteral("sendButton"));
    }

    // Goes through key events, unlike setText(), so the field's own key handling takes part. Text
    // is added at the cursor and does not replace what is there.
    void type(const QString& text) {
        field()->setFocus();
        QTest::keyClicks(field(), text);
    }

    // Lets the composer's coalesced refresh run.
    void settle() {
        // The first pass delivers events already posted, the short wait lets a timer of no length
        // fire, and the last pass handles what that timer posted in turn.
        QCoreApplication::processEvents();
        QTest::qWait(1);
        QCoreApplication::processEvents();
    }

    // StateSetup writes into the state's fields without a signal, so the test sends the signal
    // itself and then lets the refresh finish. Without this the widgets would still show the old
    // values.
    void notify(AppState::Changes what) {
        Q_EMIT state->changed(what);
        settle();
    }

    QToolButton* micButton() const {
        return composer->findChild<QToolButton*>(QStringLiteral("microphoneButton"));
    }
    RoundedPanel* inputBox() const { return composer->findChild<RoundedPanel*>(QStringLiteral("inputBox")); }

    // Presses the microphone and waits until the recogniser listens.
    bool startDictation() {
        // Compared with the count before the press, so that the helper also works for a second
        // dictation in one test. The listen call may come some time after the click, hence the
        // wait.
        const int before = recognizer->listenCalls;
        QTest::mouseClick(micButton(), Qt::LeftButton);
        return QTest::qWaitFor([&] { return recognizer->listenCalls > before; });
    }

    // The signs of listening agree with `on`: the border, the hint and the microphone's tooltip.
    void checkListening(bool on) {
        const auto& t = KeltoThemeX::tokens();
        QCOMPARE(composer->listening(), on);
        QCOMPARE(inputBox()->borderColor(), on ? t.accent : t.border);
        QCOMPARE(inputBox()->borderWidth(), on ? 1.5 : 1.0);
        QCOMPARE(micButton()->toolTip(), on ? QStringLiteral("Stop dictation") : QStringLiteral("Dictate"));
        // The idle hint expected here is the one shown with no background runs, so this helper
        // does not suit a test that has some.
        QCOMPARE(field()->placeholderText(), on ? QStringLiteral("Listening… speak now")
                                                : QStringLiteral("Ask anything, / for commands"));
    }

    // Reads the accessible names, which carry the queued texts in full, so the list can be
    // compared directly with state->sendQueue().
    QStringList queuedTexts() const {
        QStringList texts;
        for (QWidget* line : composer->findChildren<QWidget*>(QStringLiteral("queuedText")))
            texts << line->accessibleName();
        return texts;
    }

private Q_SLOTS:
    void initTestCase() { allowOffscreenWindowLimits(); }
    // The order matters: the window goes first, as the composer uses the state and may still stop
    // the recogniser. stop() comes next, and the fakes go last because start() was given bare
    // pointers to them.
    void cleanup() {
        host.reset();
        composer = nullptr;
        stop();
        picker.reset();
        recognizer.reset();
    }

    // --- Sending, the live run and the queue ---------------------------------------------------

    void enterSendsAndShiftEnterBreaksTheLine() {
        service->route("POST", kStream, run("r1", 0));
        open();
        type(QStringLiteral("first line"));
        // Shift+Enter puts a line break into the field, while plain Enter further down sends both
        // lines as one text.
        QTest::keyClick(field(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(field(), QStringLiteral("second"));
        QCOMPARE(field()->toPlainText(), QStringLiteral("first line\nsecond"));
        QTest::keyClick(field(), Qt::Key_Return);
        QVERIFY(service->waitForRequest(1));
        QCOMPARE(streamInputs(*service), QStringList{QStringLiteral("first line\nsecond")});
        QVERIFY(field()->toPlainText().isEmpty());
        // The focus stays in the field, so the next message can be typed without a click.
        QVERIFY(field()->hasFocus());
    }

    // While a run is live, Enter neither sends nor queues what is typed: the text stays, the queue
    // stays empty and the stream count stays at 1. The send button now stops the run, and stopping
    // leaves the text alone as well.
    void liveRunKeepsTheTextAndTheStopButtonCancels() {
        service->route("POST", kStream, run("r1"));
        service->route("POST", kCancel, FakeReply::json(Json::object()));
        open();
        type(QStringLiteral("go"));
        QTest::keyClick(field(), Qt::Key_Return);
        // The cancel address contains the run id, which arrives with the metadata event, so a live
        // run alone is not enough to go on.
        QTRY_VERIFY(state->live() && state->live()->runId);
        settle();
        QCOMPARE(sendButton()->toolTip(), QStringLiteral("Stop"));

        type(QStringLiteral("wait for it"));
        QTest::keyClick(field(), Qt::Key_Return);
        settle();
        QCOMPARE(field()->toPlainText(), QStringLiteral("wait for it"));
        QCOMPARE(service->count("POST", kStream), 1);
        QVERIFY(state->sendQueue().isEmpty());

        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QTRY_COMPARE(service->count("POST", kCancel), 1);
        QCOMPARE(service->requestsTo("POST", kCancel).first().path,
                 QStringLiteral("/api/threads/t1/runs/r1/cancel"));
        QCOMPARE(field()->toPlainText(), QStringLiteral("wait for it"));
    }

    // Texts sent through the state during a run wait in the queue and go out one run at a time, in
    // the order they were added.
    void queuedTextsGoInOrderAfterTheRun() {
        service->route("POST", kStream, run("r1", 600));
        open();
        type(QStringLiteral("go"));
        QTest::keyClick(field(), Qt::Key_Return);
        QTRY_VERIFY(state->live());
        // Follow-ups and choices send through the state while the answer streams.
        state->send(QStringLiteral("then this"));
        state->send(QStringLiteral("and this"));
        settle();
        QWidget* strip = composer->findChild<QWidget*>(QStringLiteral("queueStrip"));
        QVERIFY(strip && strip->isVisible());
        QCOMPARE(strip->findChild<QLabel*>(QStringLiteral("queueTitle"))->text(),
                 QStringLiteral("Queued · sends when this reply finishes"));
        QCOMPARE(queuedTexts(), (QStringList{QStringLiteral("then this"), QStringLiteral("and this")}));

        // The third request needs two runs to have ended at 600 ms each, so it comes after about
        // 1200 ms, well within the 5 seconds allowed.
        QTRY_COMPARE_WITH_TIMEOUT(service->count("POST", kStream), 3, 5000);
        QCOMPARE(streamInputs(*service), (QStringList{QStringLiteral("go"), QStringLiteral("then this"),
                                                      QStringLiteral("and this")}));
        // The strip goes once the last queued text has been sent, although that text's own run is
        // still streaming.
        QTRY_VERIFY(!strip->isVisible());
    }

    // The title tells why the texts wait. The paused one also counts them, and 3 matches the three
    // texts the test puts in the queue.
    void queueStripShowsItsState_data() {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::newRow("waiting for the run") << false << "Queued · sends when this reply finishes"
                                             << "schedule_send";
        QTest::newRow("paused") << true << "Queue paused · 3 waiting"
                                << "pause";
    }

    void queueStripShowsItsState() {
        QFETCH(bool, paused);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        open();
        // The queue is written directly and no run is started, so the strip has to take its look
        // from the paused flag and the queue alone.
        StateSetup::sendQueue(*state) = {QStringLiteral("one"), QStringLiteral("two"),
                                         QStringLiteral("three")};
        StateSetup::queuePaused(*state) = paused;
        notify(AppState::Change::queue);
        auto* strip = composer->findChild<QWidget*>(QStringLiteral("queueStrip"));
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->findChild<QLabel*>(QStringLiteral("queueTitle"))->text(), title);
        QCOMPARE(strip->findChild<QLabel*>(QStringLiteral("queueIcon"))->property("iconName").toString(),
                 icon);
        // The button to resume is offered while the queue is paused; otherwise the end of the run
        // sends the texts by itself.
        QCOMPARE(strip->findChild<QWidget*>(QStringLiteral("sendQueued"))->isVisible(), paused);
        QCOMPARE(queuedTexts(), state->sendQueue());
        for (auto* remove : strip->findChildren<QToolButton*>(QStringLiteral("removeQueued")))
            QCOMPARE(remove->toolTip(), QStringLiteral("Remove"));
    }

    // Removing a text from a paused queue does not resume it: "one" and "three" stay and the queue
    // remains paused. The "sendQueued" button then lifts the pause, and "one" goes out first.
    void removeDropsOneTextAndSendQueuedResumes() {
        service->route("POST", kStream, run("r1", 0));
        open();
        StateSetup::sendQueue(*state) = {QStringLiteral("one"), QStringLiteral("two"),
                                         QStringLiteral("three")};
        StateSetup::queuePaused(*state) = true;
        notify(AppState::Change::queue);
        auto removes = composer->findChildren<QToolButton*>(QStringLiteral("removeQueued"));
        QCOMPARE(removes.size(), 3);
        // Index 1 is the button of "two", as the buttons come in the order of the queue.
        QTest::mouseClick(removes.at(1), Qt::LeftButton);
        settle();
        QCOMPARE(state->sendQueue(), (QStringList{QStringLiteral("one"), QStringLiteral("three")}));
        QCOMPARE(queuedTexts(), state->sendQueue());
        QVERIFY(state->queuePaused());

        QTest::mouseClick(composer->findChild<QAbstractButton*>(QStringLiteral("sendQueued")),
                          Qt::LeftButton);
        QVERIFY(!state->queuePaused());
        // value(0) gives an empty string while no request has arrived, so the check can be
        // repeated without reading past the end of the list.
        QTRY_COMPARE(streamInputs(*service).value(0), QStringLiteral("one"));
    }

    // A strip button that goes with its press hands focus to a neighbour that edits nothing: the
    // remove button of the line now in its place, or the attach button once the strip goes. Keys
    // typed next do not reach the text field.
    void queueButtonsHandFocusOn_data() {
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<QString>("pressed"); // "sendQueued", or the text whose line is removed
        QTest::addColumn<QString>("focused"); // the text whose remove button holds focus, or a name
        QTest::newRow("remove in the middle: the line now there")
            << QStringList{"one", "two", "three"} << "two"
            << "three";
        QTest::newRow("remove the last line: the one before") << QStringList{"one", "two"} << "two"
                                                              << "one";
        QTest::newRow("remove the only line: the attach button") << QStringList{"only"} << "only"
                                                                 << "attachButton";
        // Resuming sends "one" at once, so the strip stays with "two" as its first line, and that
        // line's remove button takes the focus.
        QTest::newRow("send queued: the first line left") << QStringList{"one", "two"} << "sendQueued"
                                                          << "two";
    }
    void queueButtonsHandFocusOn() {
        QFETCH(QStringList, queue);
        QFETCH(QString, pressed);
        QFETCH(QString, focused);
        // The run that "Send queued" starts goes on, so the rest of the queue stays.
        service->route("POST", kStream, run("r1"));
        open();
        StateSetup::sendQueue(*state) = queue;
        StateSetup::queuePaused(*state) = true;
        notify(AppState::Change::queue);
        // Starts out as the resume button; the loop swaps it for a line's remove button when that
        // line's text equals "pressed". In the "sendQueued" row no line matches, so the first
        // choice stands.
        QAbstractButton* button = composer->findChild<QAbstractButton*>(QStringLiteral("sendQueued"));
        for (QWidget* line : composer->findChildren<QWidget*>(QStringLiteral("queuedLine")))
            if (line->findChild<QWidget*>(QStringLiteral("queuedText"))->accessibleName() == pressed)
                button = line->findChild<QAbstractButton*>(QStringLiteral("removeQueued"));
        // Reached by keyboard, as these buttons take no focus from a click.
        button->setFocus(Qt::TabFocusReason);
        // Space presses the focused button as a keyboard user would, so the focus is on the button
        // at the moment it disappears.
        QTest::keyClick(button, Qt::Key_Space);
        // The text that has to leave the queue is the pressed line's own, or the first one when
        // the queue is resumed.
        QTRY_VERIFY(
            !state->sendQueue().contains(pressed == QLatin1String("sendQueued") ? queue.first() : pressed));
        QTRY_COMPARE(queuedTexts(), state->sendQueue());
        // A line made anew shows on the next turn.
        QWidget* now = nullptr;
        // The focus widget is looked up afresh on each try, because a refresh may replace the
        // queue lines and a pointer taken earlier could be stale.
        QTRY_VERIFY((now = host->focusWidget()) && now->isVisible());
        QVERIFY(!qobject_cast<QTextEdit*>(now));
        if (focused == QLatin1String("attachButton")) {
            QCOMPARE(now->objectName(), focused);
        } else {
            QCOMPARE(now->objectName(), QStringLiteral("removeQueued"));
            // The remove button and the text label share a parent, the queue line, so the label
            // found there tells which line holds the focus.
            QCOMPARE(now->parentWidget()->findChild<QWidget*>(QStringLiteral("queuedText"))->accessibleName(),
                     focused);
        }
        QTest::keyClicks(now, QStringLiteral("zq"));
        QVERIFY(field()->toPlainText().isEmpty());
    }

    // The pause ends together with the last text. The queue is then empty and unpaused, and the
    // strip has nothing left to show.
    void removingTheLastPausedTextHidesTheStrip() {
        open();
        StateSetup::sendQueue(*state) = {QStringLiteral("only")};
        StateSetup::queuePaused(*state) = true;
        notify(AppState::Change::queue);
        QTest::mouseClick(composer->findChild<QToolButton*>(QStringLiteral("removeQueued")), Qt::LeftButton);
        settle();
        QVERIFY(!state->queuePaused());
        QVERIFY(!composer->findChild<QWidget*>(QStringLiteral("queueStrip"))->isVisible());
    }

    // --- Nothing typed is lost ------------------------------------------------------------------

    void failedThreadCreationPutsTheTextBack_data() {
        // Both ways of sending clear the field before the thread exists, so both have to give the
        // text back when creating it fails.
        QTest::addColumn<bool>("background");
        QTest::newRow("Enter") << false;
        QTest::newRow("background shortcut") << true;
    }

    void failedThreadCreationPutsTheTextBack() {
        QFETCH(bool, background);
        // Takes the place of the successful answer from initEach(). No thread is open here, so
        // sending asks for one and gets this 503.
        service->route("POST", kThreads, FakeReply::json(Json{{"detail", "busy"}}, 503));
        open(false);
        type(QStringLiteral("plan my week"));
        if (background)
            QTest::keyClick(field(), Qt::Key_Return, Qt::ControlModifier);
        else
            QTest::keyClick(field(), Qt::Key_Return);
        // The field is empty right after the key press, before the answer is in. The next line
        // then waits for the text to return.
        QVERIFY(field()->toPlainText().isEmpty());
        QTRY_COMPARE(field()->toPlainText(), QStringLiteral("plan my week"));
        QCOMPARE(service->count("POST", kStream), 0);
        // The state's own copy is gone once the text is back in the field, so it cannot be put
        // back a second time.
        QVERIFY(!state->unsentText());
    }

    void textTypedMeanwhileStaysAfterTheReturnedOne() {
        // The answer is held back until release(), which gives the test time to type "second"
        // while the creation of the thread is still pending.
        service->route("POST", kThreads, FakeReply::json(Json{{"detail", "busy"}}, 503).held());
        open(false);
        type(QStringLiteral("first"));
        QTest::keyClick(field(), Qt::Key_Return);
        QVERIFY(service->waitForRequest(1));
        QTest::keyClicks(field(), QStringLiteral("second"));
        service->release();
        // The returned text goes in front of the newer one, on a line of its own, so the order of
        // typing is kept and neither text is lost.
        QTRY_COMPARE(field()->toPlainText(), QStringLiteral("first\nsecond"));
    }

    // --- Keys and composer commands -------------------------------------------------------------

    void backgroundShortcut_data() {
        // A row gives the stored binding and the key that is then pressed; "sent" tells whether
        // that press starts a background run.
        QTest::addColumn<QString>("keys"); // the stored binding; empty: none stored
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("sent");
        // The binding written as Meta+Enter is pressed here as Return with Qt's ControlModifier.
        QTest::newRow("default Meta+Enter")
            << "" << true << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
        QTest::newRow("custom binding") << "Alt+B" << true << int(Qt::Key_B) << int(Qt::AltModifier) << true;
        // A stored binding takes the place of the default and is not added to it: with Alt+B
        // stored, the default key no longer sends in the background.
        QTest::newRow("old binding replaced")
            << "Alt+B" << true << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
        // A binding that cannot be read counts as none stored, so the default still works and the
        // command stays within reach.
        QTest::newRow("unreadable binding falls back")
            << "Meta+Nope" << true << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
        QTest::newRow("switched off")
            << "" << false << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
    }

    void backgroundShortcut() {
        QFETCH(QString, keys);
        QFETCH(bool, enabled);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, sent);
        service->route("POST", kBackgroundStart, FakeReply::json(Json{{"detail", "later"}}, 500));
        Json entry = Json{{"enabled", enabled}};
        // "keys" is left out when the row has none, so the entry holds just the enabled flag and
        // the default binding applies.
        if (!keys.isEmpty()) entry["keys"] = keys.toStdString();
        StateSetup::settings(*state) = Json{{"keyboard", {{"shortcuts", {{"send_background", entry}}}}}};
        open();
        type(QStringLiteral("  book a table  "));
        QTest::keyClick(field(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        settle();
        if (!sent) {
            QCOMPARE(service->count("POST", kBackgroundStart), 0);
            // Checks the start of the text alone, as a key press that was not taken as a shortcut
            // may still add a line break at the end.
            QVERIFY(field()->toPlainText().startsWith(QStringLiteral("  book a table  ")));
            return;
        }
        // The notice appears before the service has answered, so it confirms the press and not the
        // outcome. The 500 routed above does not matter to it.
        QCOMPARE(notices->shownText(),
                 QStringLiteral("Working in the background; the answer lands here and in notifications."));
        QVERIFY(service->waitForRequest(1));
        // The blanks around the text are trimmed before sending: "  book a table  " goes out as
        // "book a table".
        QCOMPARE(
            QString::fromStdString(
                service->requestsTo("POST", kBackgroundStart).first().json().value("input", std::string())),
            QStringLiteral("book a table"));
    }

    // A field with nothing but blanks is left as it is, with no notice and no request. The command
    // comes from the state, so this path does not depend on any key binding.
    void blankFieldSendsNothingInTheBackground() {
        open();
        type(QStringLiteral("   "));
        Q_EMIT state->composerCommands(QStringLiteral("send_background"));
        QCOMPARE(notices->shownText(), QString());
        QCOMPARE(field()->toPlainText(), QStringLiteral("   "));
        // Waits for things to come to rest first, so that a request sent late would still be
        // counted below.
        QVERIFY(settled());
        QCOMPARE(service->requests().size(), 0);
    }

    // Switching the "send" shortcut off gives Enter back to the text, where it breaks the line.
    // The button does not depend on the shortcut and still sends both lines.
    void sendShortcutOffMakesEnterBreakTheLine() {
        service->route("POST", kStream, run("r1", 0));
        StateSetup::settings(*state) = Json{{"keyboard", {{"shortcuts", {{"send", {{"enabled", false}}}}}}}};
        open();
        type(QStringLiteral("a"));
        QTest::keyClick(field(), Qt::Key_Return);
        QTest::keyClicks(field(), QStringLiteral("b"));
        QCOMPARE(field()->toPlainText(), QStringLiteral("a\nb"));
        QCOMPARE(service->count("POST", kStream), 0);
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QVERIFY(service->waitForRequest(1));
        QCOMPARE(streamInputs(*service), QStringList{QStringLiteral("a\nb")});
    }

    void hintCountsBackgroundRuns_data() {
        QTest::addColumn<int>("runs");
        QTest::addColumn<QString>("hint");
        QTest::newRow("none") << 0 << "Ask anything, / for commands";
        QTest::newRow("one") << 1 << "Ask anything — 1 task running in the background";
        QTest::newRow("two") << 2 << "Ask anything — 2 tasks running in the background";
    }

    void hintCountsBackgroundRuns() {
        QFETCH(int, runs);
        QFETCH(QString, hint);
        open();
        // Puts made-up runs r0, r1 and so on straight into the state. No service is involved, as
        // the hint depends only on how many there are.
        for (int i = 0; i < runs; ++i)
            StateSetup::backgroundRuns(*state).append(
                {QStringLiteral("r%1").arg(i), {ChatMessage::assistant(), QStringLiteral("t1")}});
        notify(AppState::Change::run);
        QCOMPARE(field()->placeholderText(), hint);
    }

    void fieldGrowsToEightLines() {
        open();
        // The buttons sit centred on the text's last line, one line or four.
        auto* send = composer->findChild<QWidget*>(QStringLiteral("sendButton"));
        auto* box = composer->findChild<QWidget*>(QStringLiteral("inputBox"));
        QVERIFY(send && box);
        // Gives the distance in pixels between the send button's middle and the middle of the
        // text's last line. It settles first, because the sizes follow the text in a later layout
        // pass.
        const auto offCentre = [&] {
            settle();
            // Both rectangles are mapped into the input box, since positions taken from different
            // parents could not be compared.
            const QRect button(send->mapTo(box, QPoint()), send->size());
            const QRect text(field()->mapTo(box, QPoint()), field()->size());
            // The last line's middle: the field's padding of 12 below it, half a line above that.
            const qreal line = QFontMetricsF(field()->font()).height();
            // QRect::bottom() is top + height - 1, hence the added 1. A field 100 high at y 0 with
            // lines of 20 has its last line's middle at 99 + 1 - 12 - 10 = 78. The button's centre
            // is a whole number, so 0.5 is added and the callers allow a difference of 1.
            return qAbs(button.center().y() + 0.5 - (text.bottom() + 1 - 12 - line / 2));
        };
        QVERIFY2(offCentre() <= 1, "one line");
        const int oneLine = field()->height();
        type(QStringLiteral("a"));
        // Three line breaks after the "a" make four lines, and the ten breaks further down bring
        // the count to 14.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(field(), Qt::Key_Return, Qt::ShiftModifier);
        const int fourLines = field()->height();
        QVERIFY(fourLines > oneLine);
        QVERIFY2(offCentre() <= 1, "four lines");
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(field(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(field()->lineCount(), 14);
        // 24 is the padding of 12 above and below. Without it, eight lines are twice as high as
        // four, and the factor 1.8 leaves some slack: with lines of 20 the heights are 184 and
        // 104, and 160 is more than 80 * 1.8 = 144.
        const int capped = field()->height();
        // Past eight lines the field stops growing and scrolls.
        QVERIFY(capped - 24 > (fourLines - 24) * 1.8);
        // Six more breaks make 20 lines, and the height must not move any further.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(field(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(field()->height(), capped);
        settle();
        QVERIFY(composer->sizeHint().height() > capped);
    }

    // --- Files ----------------------------------------------------------------------------------

    void mimeForFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime"); // empty: none
        // Extensions are compared without regard to case, so "PDF" is found as "pdf".
        QTest::newRow("upper-case extension") << "Report.PDF"
                                              << "application/pdf";
        QTest::newRow("last dot counts") << "scan.final.jpeg"
                                         << "image/jpeg";
        QTest::newRow("spreadsheet") << "Budget.xlsx"
                                     << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
        // The part after the last dot decides, here "gz", which has no entry; "tar" is not tried.
        QTest::newRow("unknown extension") << "archive.tar.gz"
                                           << "";
        QTest::newRow("no dot") << "README"
                                << "";
        // Without a dot the whole name is taken as the extension. "JSON" therefore gets a type,
        // while "README" in the row above matches nothing.
        QTest::newRow("no dot, name is a key") << "JSON"
                                               << "application/json";
        QTest::newRow("trailing dot") << "notes."
                                      << "";
    }

    void mimeForFileNames() {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QCOMPARE(Composer::mimeFor(name).value_or(QString()), mime);
    }

    // Four files are picked and three are uploaded, strictly one after another. The replies are
    // held, so the test can look at the composer between two uploads and let them through one at a
    // time.
    void pickedFilesUploadOneAfterAnother() {
        QTemporaryDir dir;
        auto write = [&dir](const QString& name, qint64 size) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // resize() gives the file its length without the test having to build the content.
            QVERIFY(file.resize(size));
        };
        write(QStringLiteral("Report.PDF"), 1200);
        // One byte over the limit is refused, while exact.csv below has exactly the limit and must
        // pass, so the limit itself is still allowed.
        write(QStringLiteral("big.png"), Composer::maxFileBytes + 1);
        write(QStringLiteral("exact.csv"), Composer::maxFileBytes);
        write(QStringLiteral("README"), 10);
        picker->openAnswer = {
            dir.filePath(QStringLiteral("Report.PDF")), dir.filePath(QStringLiteral("big.png")),
            dir.filePath(QStringLiteral("exact.csv")), dir.filePath(QStringLiteral("README"))};
        // One held reply for each file that may be uploaded. big.png gets none, as it must not
        // reach the service.
        for (int i = 0; i < 3; ++i)
            service->enqueue(
                "POST", kUpload,
                FakeReply::json(Json{{"id", "f" + std::to_string(i)}, {"name", "x"}, {"size", 1}}).held());
        QSignalSpy noticeSpy(state.get(), &AppState::notices);
        open();

        auto* plus = composer->findChild<QToolButton*>(QStringLiteral("attachButton"));
        // The offscreen platform cannot raise the menu or give it the keyboard.
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
        QTest::mouseClick(plus, Qt::LeftButton);
        auto* menu = composer->findChild<QMenu*>(QStringLiteral("attachMenu"));
        QTRY_VERIFY(menu->isVisible());
        QStringList entries;
        for (QAction* action : menu->actions())
            entries << action->text();
        QCOMPARE(entries, (QStringList{QStringLiteral("Take photo"), QStringLiteral("Photos"),
                                       QStringLiteral("Upload files")}));
        // The third entry, "Upload files", is triggered directly because the offscreen menu has no
        // keyboard; it is hidden by hand as nothing else closes it.
        menu->actions().at(2)->trigger();
        menu->hide();

        QVERIFY(service->waitForRequest(1));
        settle();
        QVERIFY(composer->findChild<QWidget*>(QStringLiteral("uploadingChip")));
        // The attach button stays off until the last file is through, so a second picking cannot
        // start among these uploads.
        QVERIFY(!plus->isEnabled());
        QVERIFY(settled());
        QCOMPARE(service->count("POST", kUpload), 1); // the next waits for this one
        service->releaseOne();
        // The next upload carries the whole 20 MB file, slow in an instrumented build.
        QVERIFY(service->waitForRequest(2, 30000));
        // big.png is reached after Report.PDF is done. It is skipped with a notice, and the files
        // after it still go.
        QTRY_COMPARE(noticeSpy.size(), 1);
        QCOMPARE(noticeSpy.first().first().toString(), QStringLiteral("big.png is larger than 20 MB."));
        service->releaseOne();
        QVERIFY(service->waitForRequest(3));
        service->releaseOne();
        QTRY_COMPARE(state->pendingAttachments().size(), 3);
        QTRY_VERIFY(plus->isEnabled());

        const QList<FakeRequest> uploads = service->requestsTo("POST", kUpload);
        QCOMPARE(uploads.size(), 3);
        QStringList sent;
        for (const FakeRequest& r : uploads) {
            QCOMPARE(r.path, QStringLiteral("/api/threads/t1/files"));
            QCOMPARE(r.parts.size(), 1);
            QCOMPARE(r.parts.first().name, QStringLiteral("file"));
            sent << r.parts.first().filename + QLatin1Char('|') +
                        QString::fromLatin1(r.parts.first().contentType);
        }
        QCOMPARE(sent.at(0), QStringLiteral("Report.PDF|application/pdf"));
        QCOMPARE(sent.at(1), QStringLiteral("exact.csv|text/csv"));
        // A name without a known type leaves the exact content type open; the next line only rules
        // out that the file is declared as text.
        QVERIFY(sent.at(2).startsWith(QStringLiteral("README|")));
        QVERIFY(!sent.at(2).contains(QStringLiteral("text/")));
        QCOMPARE(uploads.at(1).parts.first().data.size(), Composer::maxFileBytes);
        QCOMPARE(noticeSpy.size(), 1);
        // The focus returns to the text field after the picking, although the menu was opened from
        // the attach button.
        QCOMPARE(host->focusWidget(), field());
    }

    void anUploadFailureThatIsNoServiceAnswerStopsThePicking_data() {
        // "uploaded" lists the files that reached the service, whether or not their upload
        // succeeded.
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QStringList>("uploaded");
        QTest::newRow("service error: the next file goes") << false << QStringList{"a.txt", "b.txt"};
        QTest::newRow("lost connection: the rest stays") << true << QStringList{"a.txt"};
    }

    void anUploadFailureThatIsNoServiceAnswerStopsThePicking() {
        QFETCH(bool, dropped);
        QFETCH(QStringList, uploaded);
        QTemporaryDir dir;
        for (const char* name : {"a.txt", "b.txt"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("text");
        }
        picker->openAnswer = {dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("b.txt"))};
        // route() answers every upload with a lost connection. enqueue() is used up by the first
        // request, so b.txt gets the successful answer from initEach().
        if (dropped)
            service->route("POST", kUpload, FakeReply::dropped());
        else
            service->enqueue("POST", kUpload, FakeReply::json(Json{{"detail", "Too many files"}}, 422));
        QSignalSpy noticeSpy(state.get(), &AppState::notices);
        open();
        // The command leads to the picker without going through the menu.
        Q_EMIT state->composerCommands(QStringLiteral("attach"));
        QVERIFY(service->waitForRequest(1));
        QTRY_VERIFY(!state->uploading());
        QVERIFY(settled());
        // Asked a second time after things have settled, in case another file started once the
        // first upload was over.
        QVERIFY(!state->uploading());
        QStringList names;
        for (const FakeRequest& r : service->requestsTo("POST", kUpload)) {
            const QString name = r.parts.value(0).filename;
            // A name is listed once even if its request was made more than once, so the list shows
            // which files were tried and not how often.
            if (!names.contains(name)) names << name;
        }
        QCOMPARE(names, uploaded);
        // The first file fails in both rows, so one less than the number tried is attached: 1
        // after the service error and 0 after the lost connection.
        QCOMPARE(state->pendingAttachments().size(), uploaded.size() - 1);
        // Neither failure uses the notices. The service's own message goes to the banner instead,
        // as the last check shows.
        QCOMPARE(noticeSpy.size(), 0);
        if (!dropped) QCOMPARE(state->banner().value_or(QString()), QStringLiteral("Too many files"));
    }

    void pendingChipsRemoveLocally() {
        open();
        StateSetup::pendingAttachments(*state) = {
            Attachment::fromJson(Json{{"id", "f1"},
                                      {"name", "a.pdf"},
                                      {"kind", "pdf"},
                                      {"size", 2048},
                                      {"url", "https://files.example/a.pdf"}}),
            Attachment::fromJson(Json{{"id", "f2"}, {"name", "b.png"}, {"kind", "image"}, {"size", 10}})};
        // Set without any upload going on, to show the uploading chip next to two finished ones.
        StateSetup::uploading(*state) = true;
        notify(AppState::Change::attachments);
        auto chips = composer->findChildren<AttachmentChip*>();
        QCOMPARE(chips.size(), 2);
        // A pending file has a close button and no link, even with an address.
        QVERIFY(chips.at(0)->link().isEmpty());
        auto* line = composer->findChild<QWidget*>(QStringLiteral("attachmentLine"));
        auto* uploading = composer->findChild<QWidget*>(QStringLiteral("uploadingChip"));
        QVERIFY(uploading && uploading->isVisible());
        // The uploading chip comes after the last file: further right on the same row, or lower
        // down if the line has wrapped.
        QVERIFY(uploading->x() > chips.at(1)->x() || uploading->y() > chips.at(1)->y());
        // One height along the line, so the chips' texts share a line.
        QCOMPARE(uploading->height(), chips.at(1)->height());
        QVERIFY(line->isVisible());
        QTest::mouseClick(chips.at(0)->findChild<QToolButton*>(QStringLiteral("chipRemove")), Qt::LeftButton);
        settle();
        QCOMPARE(state->pendingAttachments().size(), 1);
        QCOMPARE(state->pendingAttachments().first().id, std::optional<QString>(QStringLiteral("f2")));
        // Removing a pending file changes just the local list; the service is not asked to delete
        // anything.
        QCOMPARE(service->requests().size(), 0);
    }

    // --- Dictation -------------------------------------------------------------------------------

    void dictatedWordsFollowTheStartText_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("results"); // "p:" partial or "f:" final, then the words
        QTest::addColumn<QStringList>("fields");  // the field after each result
        // A partial result replaces the partial before it, while a final one is kept and later
        // words are added behind it. That is how "a" becomes "a table" and "for two" then follows
        // it.
        QTest::newRow("partials replace each other")
            << "Book" << QStringList{"p:a", "p:a table", "f:a table", "p:for two"}
            << QStringList{"Book a", "Book a table", "Book a table", "Book a table for two"};
        QTest::newRow("empty field") << "" << QStringList{"p:hello", "f:hello there"}
                                     << QStringList{"hello", "hello there"};
        // The blank already in the field is used, so the words are not set apart by two.
        QTest::newRow("field ending in a blank")
            << "Book " << QStringList{"f:a table"} << QStringList{"Book a table"};
        QTest::newRow("two finals joined by one blank")
            << "" << QStringList{"f:one", "f:two"} << QStringList{"one", "one two"};
        // Each result rebuilds the field from the text at the start plus the words recognised so
        // far. "typed" is part of neither and is gone with the next result.
        QTest::newRow("typing meanwhile is overwritten")
            << "Hi" << QStringList{"p:there", "x:typed", "p:there friend"}
            << QStringList{"Hi there", "Hi theretyped", "Hi there friend"};
    }
    void dictatedWordsFollowTheStartText() {
        QFETCH(QString, start);
        QFETCH(QStringList, results);
        QFETCH(QStringList, fields);
        open();
        field()->setText(start);
        QVERIFY(startDictation());
        checkListening(true);
        for (qsizetype i = 0; i < results.size(); ++i) {
            // The first two characters give the kind and the rest the words: "p:a table" is a
            // partial result with "a table".
            const QString kind = results.at(i).left(2);
            const QString words = results.at(i).mid(2);
            // Recognised words are pushed with a second candidate, "other", which must not show up
            // in the field: the first candidate is the one used.
            if (kind == QLatin1String("x:"))
                QTest::keyClicks(field(), words);
            else
                recognizer->pushResult({words, QStringLiteral("other")}, kind == QLatin1String("f:"));
            QCOMPARE(field()->toPlainText(), fields.at(i));
            // The cursor ends up behind the written words, so typing goes on at the end of the
            // text.
            QCOMPARE(field()->textCursor().position(), fields.at(i).size());
        }
        // Final results do not end the dictation; it goes on until it is stopped, fails or reports
        // that it is done.
        checkListening(true);
    }

    void askedLocaleFollowsTheVoiceLanguage_data() {
        QTest::addColumn<QString>("language"); // empty: unset
        QTest::addColumn<QString>("locale");
        QTest::newRow("unset") << ""
                               << "en_IN";
        QTest::newRow("auto") << "auto"
                              << "en_IN";
        QTest::newRow("hinglish") << "hinglish"
                                  << "hi_IN";
        // Both ur_PK and ur_IN are on offer and ur_PK is listed first, so taking the first locale
        // of the language would give the wrong one. Spanish is the same case, with es_MX ahead of
        // es_ES.
        QTest::newRow("ur asks for India") << "ur"
                                           << "ur_IN";
        QTest::newRow("es") << "es"
                            << "es_ES";
        // A language without an entry gets the same locale as an unset one, so dictation still
        // starts.
        QTest::newRow("outside the table") << "xx"
                                           << "en_IN";
    }
    void askedLocaleFollowsTheVoiceLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        // The order is chosen so that neither the first entry nor the first match for a language
        // gives the expected answer by luck.
        recognizer->localeList = {"en_US", "en_IN", "hi_IN", "ur_PK", "ur_IN", "es_MX", "es_ES"};
        if (!language.isEmpty())
            StateSetup::settings(*state) = Json{{"voice", {{"language", language.toStdString()}}}};
        open();
        Q_EMIT state->composerCommands(QStringLiteral("dictation"));
        QVERIFY(QTest::qWaitFor([this] { return recognizer->listenCalls == 1; }));
        QCOMPARE(recognizer->lastOptions.value(QString::fromLatin1(SpeechRecognizer::optLocale)).toString(),
                 locale);
    }

    void recognitionFailureEndsListeningWithANotice_data() {
        QTest::addColumn<QString>("code"); // empty: recognition unavailable
        QTest::addColumn<QString>("notice");
        QTest::newRow("unavailable")
            << ""
            << "Dictation is not available. Allow the microphone and speech recognition "
               "in Settings.";
        QTest::newRow("network") << "error_network"
                                 << "Dictation needs a network connection.";
        QTest::newRow("no match") << "error_no_match"
                                  << "I did not catch that. Try again.";
        // A code without a text of its own is shown as it is in a general message.
        QTest::newRow("unknown") << "error_busy"
                                 << "Dictation stopped (error_busy).";
    }
    void recognitionFailureEndsListeningWithANotice() {
        QFETCH(QString, code);
        QFETCH(QString, notice);
        recognizer->availableAnswer = !code.isEmpty();
        open();
        field()->setText(QStringLiteral("Call"));
        // Clicked directly and not through startDictation(), which waits for a listen call that
        // does not come when recognition is unavailable.
        QTest::mouseClick(micButton(), Qt::LeftButton);
        // The press shows listening in its own turn, before the recogniser has answered at all.
        checkListening(true);
        // Unavailability is found out after the press, so the notice is polled for, and listening
        // must not have been tried. The error in the other branch is handled within the push, so
        // its notice is there at once.
        if (code.isEmpty()) {
            QTRY_COMPARE(notices->shownText(), notice);
            QCOMPARE(recognizer->listenCalls, 0);
        } else {
            QVERIFY(QTest::qWaitFor([this] { return recognizer->listenCalls == 1; }));
            recognizer->pushResult({QStringLiteral("mum")}, false);
            recognizer->pushError(code, true);
            QCOMPARE(notices->shownText(), notice);
        }
        checkListening(false);
        // What the results wrote stays.
        QCOMPARE(field()->toPlainText(),
                 code.isEmpty() ? QStringLiteral("Call") : QStringLiteral("Call mum"));
    }

    void recognitionEndingByItselfEndsListening_data() {
        // "done" and "notListening" both mean that the recogniser has finished; "listening" merely
        // confirms that it is running and must change nothing.
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("ends");
        QTest::newRow("done") << "done" << true;
        QTest::newRow("not listening") << "notListening" << true;
        QTest::newRow("listening") << "listening" << false;
    }
    void recognitionEndingByItselfEndsListening() {
        QFETCH(QString, status);
        QFETCH(bool, ends);
        open();
        field()->setText(QStringLiteral("Call"));
        QVERIFY(startDictation());
        recognizer->pushResult({QStringLiteral("mum")}, true);
        recognizer->pushStatus(status);
        checkListening(!ends);
        QCOMPARE(field()->toPlainText(), QStringLiteral("Call mum"));
        // The composer follows a recogniser that ended by itself and does not ask it to stop
        // again.
        QCOMPARE(recognizer->stopCalls, 0);
    }

    void submittingWhileListeningStopsFirst_data() {
        QTest::addColumn<bool>("button"); // the send button, else Enter
        QTest::newRow("enter") << false;
        QTest::newRow("send button") << true;
    }
    // The words are still a partial result when the user submits. They are sent as they stand in
    // the field, and listening ends before the text goes out.
    void submittingWhileListeningStopsFirst() {
        QFETCH(bool, button);
        service->route("POST", kStream, run("r1", 0));
        open();
        QVERIFY(startDictation());
        recognizer->pushResult({QStringLiteral("hello there")}, false);
        if (button)
            QTest::mouseClick(sendButton(), Qt::LeftButton);
        else
            QTest::keyClick(field(), Qt::Key_Return);
        // Checked without waiting, so the stop has to happen within the press itself. A recogniser
        // still running could write words into the emptied field.
        QCOMPARE(recognizer->stopCalls, 1);
        checkListening(false);
        QVERIFY(service->waitForRequest(1));
        QCOMPARE(streamInputs(*service), QStringList{QStringLiteral("hello there")});
        QVERIFY(field()->toPlainText().isEmpty());
    }

    // The microphone and the command act on the same dictation: one started with the button is
    // stopped by the command, and the next command starts it again.
    void theMicrophoneAndTheCommandToggle() {
        open();
        QVERIFY(micButton()->isVisible());
        checkListening(false);
        QVERIFY(startDictation());
        Q_EMIT state->composerCommands(QStringLiteral("dictation"));
        QCOMPARE(recognizer->stopCalls, 1);
        checkListening(false);
        Q_EMIT state->composerCommands(QStringLiteral("dictation"));
        QVERIFY(QTest::qWaitFor([this] { return recognizer->listenCalls == 2; }));
        checkListening(true);
        // A composer that goes away stops listening.
        host.reset();
        composer = nullptr;
        // One stop came from the command and the second from destroying the composer while it was
        // listening.
        QCOMPARE(recognizer->stopCalls, 2);
    }

    // The command still arrives with the setting off, for instance by shortcut, so it answers with
    // a notice where the hidden button cannot.
    void dictationSwitchedOffHidesTheMicrophone() {
        StateSetup::settings(*state) = Json{{"general", {{"dictation", false}}}};
        open();
        QVERIFY(!micButton()->isVisible());
        Q_EMIT state->composerCommands(QStringLiteral("dictation"));
        QCOMPARE(notices->shownText(), QStringLiteral("Dictation is turned off in Settings → General."));
        QVERIFY(drainEvents());
        // The sum is 0 when the recogniser was neither initialised nor asked to listen. Pending
        // events are drained first, so a start that came late would be counted.
        QCOMPARE(recognizer->initializeCalls + recognizer->listenCalls, 0);
        checkListening(false);
        // Switched on again in the settings, the microphone comes back.
        StateSetup::settings(*state) = Json::object();
        // The settings are now empty, and a missing dictation entry counts as switched on. The
        // composer picks this up from the signal without being built anew.
        notify(AppState::Change::preferences);
        QVERIFY(micButton()->isVisible());
    }
};

QTEST_MAIN(TstComposer)
#include "tst_composer.moc"
