/*
 * Runs the app state against a fake HTTP service and follows chat runs from the request to their
 * end: queueing, cancelling, moving to the background, polling, replay and failures. A test
 * scripts the service first, with route for a standing answer and enqueue for one used up before
 * it, then calls the state and waits until messages, notices and logged requests agree. Small
 * helpers build the event streams as bytes. initEach starts the service, makeRunState creates the
 * state that the tests act on, and cleanup takes both down.
 */
#include "api/KeltoApi.h"
#include "platform/PlatformRegistry.h"
#include "services/BrowserServices.h"
#include "state/AppState.h"
#include "support/FakePreferenceStore.h"
#include "support/FakeService.h"
#include "support/FakeTimeZoneService.h"
#include "support/FixedClock.h"
#include "support/PeakMemory.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"

#include <QSignalSpy>
#include <QTimer>
#include <memory>

namespace {

// In these patterns a star stands for one path segment: a replay request is not counted as a
// request for the run record. The stream path would fit the run record pattern too, but the two
// are told apart by method, POST and GET.
const QString kThreads = QStringLiteral("/api/threads");
const QString kStream = QStringLiteral("/api/threads/*/runs/stream");
const QString kRunRecord = QStringLiteral("/api/threads/*/runs/*");
const QString kReplay = QStringLiteral("/api/threads/*/runs/*/events");
const QString kBackgroundStart = QStringLiteral("/api/threads/*/runs");
const QString kCancel = QStringLiteral("/api/threads/*/runs/*/cancel");

// The exact notice texts. stallCheck expects this one after three events without answer text, and
// the next one after two; a run with files gets the next one as well.
const QString kTakingAWhile = QStringLiteral(
    "Taking a while \u2014 moved to the background. Keep chatting; I will notify you when it is done.");
const QString kReadingFiles =
    QStringLiteral("Reading your files in the background. Keep chatting; I will notify you when it is done.");

using Pieces = QList<FakeReply::Piece>;

// One event block of a run stream.
QByteArray block(const char* type, const Json& data = Json::object()) {
    // The blank line ends an event. dump writes the JSON on a single line, so it fits in one data
    // field.
    return QByteArray("event: ") + type + "\ndata: " + QByteArray::fromStdString(data.dump()) + "\n\n";
}

// One piece of answer text. Successive tokens are joined, so "Hel" and "lo" read as "Hello".
QByteArray token(const char* text) {
    return block("token", Json{{"content", text}});
}

// Carries the run id. Cancelling, polling and replaying need it, so several tests leave it out on
// purpose.
QByteArray metadata(const char* runId) {
    return block("metadata", Json{{"run_id", runId}});
}

// Two events, a result with the status and then the end. Tests that compare event counts have to
// count both.
QByteArray finished(const char* status = "done") {
    return block("result", Json{{"status", status}}) + block("end");
}

// A stream that sends the given blocks and stays open, like a run that goes on.
FakeReply openStream(const QByteArray& blocks) {
    // A piece is a run of bytes and the delay before it is sent.
    FakeReply reply = FakeReply::sse({{blocks, 0}});
    // Otherwise the body would simply stop, which the state treats as a dropped stream and looks
    // into.
    reply.keepOpen = true;
    return reply;
}

// Keys come in the order of the JSON text, not sorted, so a comparison with a list also checks the
// order in which a body was written.
QStringList keysOf(const Json& map) {
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

} // namespace

// TestCase comes first because moc needs the QObject side to be the first base. The state, the
// service and calls such as settled are inherited.
class TstRuns : public TestCase, public StateTestBed {
    Q_OBJECT

    std::unique_ptr<FakeTimeZoneService> zone;
    // Null until makeRunState creates it, so noticeTexts may be used only after that.
    std::unique_ptr<QSignalSpy> notices;

    // A signed-in state with short intervals; `openThread` opens thread t1 "Trip plans".
    void makeRunState(bool openThread = true) {
        makeState();
        // Milliseconds: a quiet run is noticed after 300 and background runs are asked about every
        // 40, which keeps the waits in these tests short.
        StateSetup::durations(*state).stall = 300;
        StateSetup::durations(*state).backgroundPoll = 40;
        const Thread thread{QStringLiteral("t1"), QStringLiteral("Trip plans"), QDateTime()};
        StateSetup::threads(*state) = {thread};
        // Without an open thread t1 is still listed, but the next send has to create a thread
        // first.
        if (openThread) StateSetup::currentThread(*state) = thread;
        // Made last, since it listens to the state that makeState has just created.
        notices = std::make_unique<QSignalSpy>(state.get(), &AppState::notices);
    }

    // Texts in the order the notices were raised. Repeats are kept, and some tests count them.
    QStringList noticeTexts() const {
        QStringList texts;
        for (const auto& args : *notices)
            texts << args.first().toString();
        return texts;
    }

    // Null when there are no messages. Tests hold on to the pointer and go on following an answer
    // even after the state's own list was cleared.
    ChatMessagePtr lastMessage() const {
        return state->messages().isEmpty() ? nullptr : state->messages().last();
    }

    // The input texts of the stream requests in the order they arrived. A body without an input
    // gives an empty string instead of throwing.
    QStringList streamInputs() const {
        QStringList inputs;
        for (const FakeRequest& r : service->requestsTo("POST", kStream))
            inputs << QString::fromStdString(r.json().value("input", std::string()));
        return inputs;
    }

protected:
    void initEach() override {
        // The registry gets a plain pointer, so this object must live as long as the services run.
        // cleanup stops them before the next test replaces it.
        zone = std::make_unique<FakeTimeZoneService>();
        QVERIFY(start({{PlatformNames::timeZone, zone.get()}}));
        routeRefreshLoads();
        // The id differs from t1, so a test can tell a newly made thread from the one already
        // listed.
        service->route("POST", kThreads, FakeReply::json(Json{{"id", "t9"}, {"title", "New"}}));
    }

private Q_SLOTS:
    // Qt Test runs this after a failed test too. The spy is dropped first, while the state it
    // listens to still stands.
    void cleanup() {
        notices.reset();
        stop();
    }

    // --- The run request -------------------------------------------------------------------

    void runRequest_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("threadOpen");
        QTest::addColumn<QStringList>("bodyKeys");
        QTest::addColumn<QString>("shown");         // the user message
        QTest::addColumn<QVariant>("createdTitle"); // null: a null title; invalid: no thread made

        // Compared as ordered lists. With files the attachments key stands between mind and tz,
        // and without files it is absent, not empty.
        const QStringList plain = {"input", "mind", "tz", "context", "client_tools"};
        const QStringList withFiles = {"input", "mind", "attachments", "tz", "context", "client_tools"};
        QTest::newRow("plain send") << "  hello  " << 0 << true << plain << "hello" << QVariant();
        // Without text the message shown names the single file; with several it gives their
        // number.
        QTest::newRow("one file only") << "" << 1 << true << withFiles << "Attached report.pdf" << QVariant();
        QTest::newRow("three files only") << "" << 3 << true << withFiles << "Attached 3 files" << QVariant();
        QTest::newRow("text with files") << "look" << 2 << true << withFiles << "look" << QVariant();
        // One character over the title limit: the title is cut to 60 while the message and the
        // request keep all 61.
        const QString longText = QString(61, QLatin1Char('x'));
        QTest::newRow("first send of 61 characters")
            << longText << 0 << false << plain << longText << QVariant(QString(60, QLatin1Char('x')));
        // A variant holding nullptr is valid but null, which means a thread made with a null
        // title. An invalid variant means no thread is made.
        QTest::newRow("first send of a file only")
            << "" << 1 << false << withFiles << "Attached report.pdf" << QVariant::fromValue(nullptr);
    }

    void runRequest() {
        QFETCH(QString, text);
        QFETCH(int, files);
        QFETCH(bool, threadOpen);
        QFETCH(QStringList, bodyKeys);
        QFETCH(QString, shown);
        QFETCH(QVariant, createdTitle);

        // Booting finishes through a callback, so the test waits for it before it makes the state
        // and sends.
        bool booted = false;
        BrowserServices::boot(nullptr, [&] { booted = true; });
        QTRY_VERIFY(booted);
        // The run stays open after one token, so the answer is still live when the checks at the
        // end look at it.
        service->route("POST", kStream, openStream(token("ok")));
        makeRunState(threadOpen);
        QStringList ids;
        // The ids are f1, f2 and so on. The first file is named report.pdf, the name the table
        // expects in "Attached report.pdf".
        for (int i = 0; i < files; ++i) {
            const std::string id = "f" + std::to_string(i + 1);
            StateSetup::pendingAttachments(*state)
                << Attachment::fromJson(Json{{"id", id}, {"name", i == 0 ? "report.pdf" : "more.txt"}});
            ids << QString::fromStdString(id);
        }
        // Fractions, to show that the sizes are rounded: 812.5 becomes 813 and 640.4 becomes 640.
        state->setViewport(QSizeF(812.5, 640.4));
        state->setSelectedText(QStringLiteral("  picked  "));

        state->send(text);
        // The request goes out later, and after the answer to the thread request when a thread has
        // to be made first.
        QTRY_COMPARE(service->count("POST", kStream), 1);

        if (createdTitle.isValid()) {
            QCOMPARE(service->count("POST", kThreads), 1);
            const Json title = service->requestsTo("POST", kThreads).first().json()["title"];
            // The key must be there either way; null says that there was no text to make a title
            // from.
            if (createdTitle.isNull())
                QVERIFY(title.is_null());
            else
                QCOMPARE(QString::fromStdString(title.get<std::string>()), createdTitle.toString());
            // The new thread is opened and put ahead of t1 in the list.
            QCOMPARE(state->currentThread()->id, QStringLiteral("t9"));
            QCOMPARE(state->threads().first().id, QStringLiteral("t9"));
        } else {
            QCOMPARE(service->count("POST", kThreads), 0);
        }

        const FakeRequest request = service->requestsTo("POST", kStream).first();
        QCOMPARE(request.path, QStringLiteral("/api/threads/%1/runs/stream").arg(threadOpen ? "t1" : "t9"));
        const Json body = request.json();
        QCOMPARE(keysOf(body), bodyKeys);
        // For files alone the input is an empty string, even though the message shown says what
        // was attached.
        QCOMPARE(QString::fromStdString(body["input"].get<std::string>()), text.trimmed());
        QCOMPARE(body["tz"], Json("Asia/Kolkata"));
        if (files) {
            QStringList sent;
            for (const Json& id : body["attachments"])
                sent << QString::fromStdString(id.get<std::string>());
            // The ids go out in the order the files were pending.
            QCOMPARE(sent, ids);
        }
        // The JSON size is unsigned, and QCOMPARE wants both sides to have the same type.
        QCOMPARE(body["client_tools"].size(), size_t(9));

        const Json context = body["context"];
        QCOMPARE(keysOf(context), (QStringList{"app", "screen", "dashboard", "settings_section", "viewport",
                                               "unread_notifications", "appearance", "reply_language",
                                               "local_time", "selected_text"}));
        QCOMPARE(context["viewport"], (Json{{"w", 813}, {"h", 640}}));
        QCOMPARE(context["app"], Json("web"));
        // A field without a value is sent as null rather than left out, so the list of keys above
        // stays the same.
        QVERIFY(context["dashboard"].is_null());
        QCOMPARE(context["reply_language"], Json("en"));
        QCOMPARE(context["selected_text"], Json("picked"));

        // The user's message and the answer in progress. The pending files have moved into the
        // first, so the next send starts without them.
        QCOMPARE(state->messages().size(), 2);
        QCOMPARE(state->messages()[0]->role, Role::user);
        QCOMPARE(state->messages()[0]->text(), shown);
        QCOMPARE(state->messages()[0]->attachments.size(), files);
        QVERIFY(state->pendingAttachments().isEmpty());
        QCOMPARE(state->live(), state->messages()[1]);
    }

    void selectionInTheContext_data() {
        QTest::addColumn<QVariant>("selected"); // invalid: none
        QTest::addColumn<QVariant>("sent");     // invalid: null
        QTest::newRow("none") << QVariant() << QVariant();
        // Spaces and a newline trim down to nothing, which counts as no selection and is sent as
        // null, not as an empty string.
        QTest::newRow("blanks") << QVariant(QStringLiteral("   \n ")) << QVariant();
        // A long selection is cut to its first 500 characters.
        QTest::newRow("600 characters")
            << QVariant(QString(600, QLatin1Char('a'))) << QVariant(QString(500, QLatin1Char('a')));
    }

    void selectionInTheContext() {
        QFETCH(QVariant, selected);
        QFETCH(QVariant, sent);
        makeRunState();
        if (selected.isValid()) state->setSelectedText(selected.toString());
        // Asked for directly, so no request is needed to see what one would carry.
        const Json value = state->clientContext()["selected_text"];
        if (!sent.isValid())
            QVERIFY(value.is_null());
        else
            QCOMPARE(QString::fromStdString(value.get<std::string>()), sent.toString());
    }

    void isoWithOffset_data() {
        QTest::addColumn<int>("offsetSeconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("minus three hours") << -3 * 3600 << "2025-01-05T07:04:09-03:00";
        // Works out to 20700 seconds. The minutes must not be lost when the offset is split into
        // hours.
        QTest::newRow("plus five forty-five") << (5 * 60 + 45) * 60 << "2025-01-05T07:04:09+05:45";
        // Written as an offset, not as the letter Z.
        QTest::newRow("zero") << 0 << "2025-01-05T07:04:09+00:00";
        // The hour part is zero here and has no sign, so the minus has to come from the whole
        // offset.
        QTest::newRow("minus half an hour") << -30 * 60 << "2025-01-05T07:04:09-00:30";
    }

    void isoWithOffset() {
        QFETCH(int, offsetSeconds);
        QFETCH(QString, expected);
        // The half second shows that milliseconds are dropped and not rounded up: the result still
        // ends in 09 seconds.
        const QDateTime time(QDate(2025, 1, 5), QTime(7, 4, 9, 500), Qt::OffsetFromUTC, offsetSeconds);
        QCOMPARE(AppState::isoWithOffset(time), expected);
    }

    // --- The send queue --------------------------------------------------------------------

    void queueWaitsForTheLiveRunAndPausesAfterAnError() {
        makeRunState();
        FakeReply first = FakeReply::sse({{metadata("r1") + token("one") + finished(), 0}});
        // The service keeps this answer back until release, so the next two texts are sent while
        // the first run is surely live.
        first.held();
        service->enqueue("POST", kStream, first);
        service->enqueue(
            "POST", kStream,
            FakeReply::sse(
                {{metadata("r2") + block("error", Json{{"message", "broke"}}) + block("end"), 0}}));
        // Used once the two enqueued answers are gone, that is for the third text.
        service->route("POST", kStream, FakeReply::sse({{metadata("r3") + token("three") + finished(), 0}}));

        state->send(QStringLiteral("one"));
        // A held answer means that the request has reached the service.
        QTRY_COMPARE(service->heldCount(), 1);
        state->send(QStringLiteral("two"));
        state->send(QStringLiteral("three"));
        // Both texts wait in the order they were typed, and neither causes a request yet.
        QCOMPARE(state->sendQueue(), (QStringList{"two", "three"}));
        QVERIFY(state->streaming());
        QCOMPARE(service->count("POST", kStream), 1);

        // The first run ends well: the oldest text goes at once.
        service->release();
        QTRY_COMPARE(service->count("POST", kStream), 2);
        QCOMPARE(streamInputs(), (QStringList{"one", "two"}));
        // One text goes out for each run that ends. This stays true however fast the second run
        // is, since its error keeps "three" in the queue.
        QCOMPARE(state->sendQueue(), QStringList{"three"});

        // The second ends in an error: the queue stops.
        QTRY_VERIFY(!state->streaming());
        QCOMPARE(lastMessage()->status, QStringLiteral("error"));
        QVERIFY(state->queuePaused());
        // Leaves time for a stray request to turn up before the count is compared.
        QVERIFY(settled());
        QCOMPARE(service->count("POST", kStream), 2);

        // After an error the queue moves again only when asked to.
        state->resumeQueue();
        QTRY_COMPARE(service->count("POST", kStream), 3);
        QCOMPARE(streamInputs().last(), QStringLiteral("three"));
        QVERIFY(!state->queuePaused());
        QTRY_COMPARE(lastMessage()->text(), QStringLiteral("three"));
        QVERIFY(state->sendQueue().isEmpty());
        // Three texts with an answer each; the failed answer stays in the list.
        QCOMPARE(state->messages().size(), 6);
    }

    void failedRunRequestPausesTheQueue() {
        makeRunState();
        service->route("POST", kStream, FakeReply::json(Json{{"detail", "Run refused"}}, 503));
        // Put straight into the queue, so a text is already waiting when the run request is
        // refused.
        StateSetup::sendQueue(*state) = {QStringLiteral("later")};
        state->send(QStringLiteral("now"));
        QTRY_COMPARE(lastMessage()->status, QStringLiteral("error"));
        // The detail field of the refusal becomes the error shown on the answer.
        QCOMPARE(lastMessage()->error, QStringLiteral("Run refused"));
        QVERIFY(!lastMessage()->streaming);
        QVERIFY(state->queuePaused());
        QCOMPARE(service->count("POST", kStream), 1);
    }

    void removeQueued_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<bool>("paused");
        QTest::newRow("first") << 0 << QStringList{"b"} << true;
        QTest::newRow("last") << 1 << QStringList{"a"} << true;
        // An index outside the queue leaves both the texts and the pause as they were.
        QTest::newRow("negative") << -1 << QStringList{"a", "b"} << true;
        QTest::newRow("past the end") << 2 << QStringList{"a", "b"} << true;
    }

    void removeQueued() {
        QFETCH(int, index);
        QFETCH(QStringList, left);
        QFETCH(bool, paused);
        makeRunState();
        StateSetup::sendQueue(*state) = {QStringLiteral("a"), QStringLiteral("b")};
        StateSetup::queuePaused(*state) = true;
        QSignalSpy changed(state.get(), &AppState::changed);
        state->removeQueued(index);
        QCOMPARE(state->sendQueue(), left);
        QCOMPARE(state->queuePaused(), paused);
        // Holds for the two indexes out of range as well: the signal is sent once even if nothing
        // was removed.
        QCOMPARE(changed.count(), 1);
        // Emptying the queue unpauses it.
        while (!state->sendQueue().isEmpty())
            state->removeQueued(0);
        // A pause must not outlast the texts it held back, or the next queued text would be stuck.
        QVERIFY(!state->queuePaused());
    }

    void cancelPausesTheQueue_data() {
        QTest::addColumn<bool>("withRunId");
        QTest::addColumn<int>("cancelStatus");
        // Without a run id there is nothing to name in a cancel request, so none is sent, but the
        // callback must still run.
        QTest::newRow("before the run id: no request") << false << 200;
        QTest::newRow("request accepted") << true << 200;
        QTest::newRow("request failed") << true << 500;
    }

    void cancelPausesTheQueue() {
        QFETCH(bool, withRunId);
        QFETCH(int, cancelStatus);
        makeRunState();
        // Either stream sends exactly one event, so the same wait for an event count of 1 covers
        // both.
        service->route("POST", kStream, openStream(withRunId ? metadata("r1") : token("x")));
        service->route("POST", kCancel, FakeReply::json(Json{{"detail", "no"}}, cancelStatus));
        state->send(QStringLiteral("go"));
        QTRY_COMPARE(lastMessage()->eventCount, 1);
        // The run is live, so this text is queued; it must not go out when the cancel ends that
        // run.
        state->send(QStringLiteral("waiting"));
        bool done = false;
        state->cancel([&] { done = true; });
        // Checked before the service can have answered: the pause does not wait for the cancel
        // request.
        QVERIFY(state->queuePaused());
        // The callback runs in each case of the table, even when the service answers 500.
        QTRY_VERIFY(done);
        QCOMPARE(service->count("POST", kCancel), withRunId ? 1 : 0);
        if (withRunId)
            QCOMPARE(service->requestsTo("POST", kCancel).first().path, "/api/threads/t1/runs/r1/cancel");
        QVERIFY(state->queuePaused());
        QCOMPARE(state->sendQueue(), QStringList{"waiting"});
    }

    // --- Thread creation failures keep the text ---------------------------------------------

    void failedThreadCreationKeepsTheText_data() {
        QTest::addColumn<bool>("fromQueue");
        QTest::addColumn<bool>("neverAnswered");
        QTest::addColumn<QString>("banner");
        const QString down = QStringLiteral("Threads are down");
        QTest::newRow("typed, refused") << false << false << down;
        QTest::newRow("queued, refused") << true << false << down;
        // The connection is accepted and nothing ever comes back.
        QTest::newRow("typed, never answered") << false << true << AppState::offlineText;
        QTest::newRow("queued, never answered") << true << true << AppState::offlineText;
    }

    void failedThreadCreationKeepsTheText() {
        QFETCH(bool, fromQueue);
        QFETCH(bool, neverAnswered);
        QFETCH(QString, banner);
        // Nobody releases the held answer, so the service stays silent on an open connection.
        service->route("POST", kThreads,
                       neverAnswered ? FakeReply::json(Json::object()).held()
                                     : FakeReply::json(Json{{"detail", "Threads are down"}}, 500));
        // No thread is open, so the first text needs a new one.
        makeRunState(false);
        // After 300 milliseconds the silence counts as a failure, shown as the offline text.
        StateSetup::threadCreationLimitMs(*state) = 300;
        StateSetup::pendingAttachments(*state) << Attachment::fromJson(Json{{"id", "f1"}, {"name", "a.txt"}});
        if (fromQueue) {
            // resumeQueue takes the first text out of the queue to send it, so the failure has to
            // put it back in front.
            StateSetup::sendQueue(*state) = {QStringLiteral("queued one"), QStringLiteral("queued two")};
            state->resumeQueue();
        } else {
            state->send(QStringLiteral("typed"));
            // A second text while the thread is being made waits instead of making a second thread.
            state->send(QStringLiteral("second"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(state->banner(), banner, 20000);
        // Neither a second typed text nor the rest of the queue may start another thread request.
        QCOMPARE(service->count("POST", kThreads), 1);
        // Messages are added only once there is a thread to send to, so nothing has to be taken
        // back here. The files stay pending too.
        QVERIFY(state->messages().isEmpty());
        QCOMPARE(state->pendingAttachments().size(), 1);
        if (fromQueue) {
            // A text that came from the queue returns to it in its old place and is not offered as
            // unsent text.
            QCOMPARE(state->sendQueue(), (QStringList{"queued one", "queued two"}));
            QVERIFY(!state->unsentText());
        } else {
            // A typed text is handed back for the input box instead. Taking it clears it, so it
            // cannot be put back twice.
            QCOMPARE(state->takeUnsentText(), QStringLiteral("typed"));
            QVERIFY(!state->unsentText());
            QCOMPARE(state->sendQueue(), QStringList{"second"});
        }
        QVERIFY(state->queuePaused());
    }

    // A run answer far past what a message keeps: its text is cut as the tokens arrive, the client
    // holds about what the message keeps, and it reads no further: the stream is closed before
    // the service wrote it all, and the run ends there with the cut notice.
    void aHugeAnswerIsCutAsItArrives() {
        makeRunState();
        // The first piece may take longer than the short stall time on a busy machine; the run
        // must stay in the foreground for what this checks.
        StateSetup::durations(*state).stall = 600000;
        routeUnansweredLoads();
        // 65472 characters, which with the text around them come to about 64 KiB an event.
        const QByteArray tokens = block("token", Json{{"content", std::string(64 * 1024 - 64, 'x')}});
        const qint64 count = 768; // 48 MiB
        // The pieces share one event's bytes; the service writes them as the client takes them.
        FakeReply reply = FakeReply::sse({{metadata("r1"), 0}});
        for (qint64 i = 0; i < count; ++i)
            reply.pieces.append({tokens, 0});
        reply.pieces.append({finished(), 0});
        service->route("POST", kStream, reply);
        // Begun after the reply was built, so the bytes prepared for the service are not counted
        // as growth.
        const PeakMemory memory;
        state->send(QStringLiteral("Write it all down"));
        // May take far longer than the usual wait, hence 60 seconds. The null check covers the
        // time before a message exists.
        QTRY_VERIFY_WITH_TIMEOUT(lastMessage() && !lastMessage()->streaming, 60000);
        const ChatMessagePtr answer = lastMessage();
        // Cutting the text is a normal end, so it may not appear as an error or leave the run
        // live.
        QVERIFY(!answer->error);
        QVERIFY(answer->textCut());
        // The notice is added after the full allowance of text and does not take away from it.
        QCOMPARE(answer->text().size(), ChatMessage::kMaxTextChars + ChatMessage::cutNotice().size());
        QVERIFY(answer->text().endsWith(ChatMessage::cutNotice()));
        QVERIFY(!state->streaming());
        // Copied once, so that both iterators and the index worked out from them belong to the
        // same list.
        const QList<FakeRequest> sent = service->requests();
        const auto stream = std::find_if(sent.begin(), sent.end(), [](const FakeRequest& request) {
            return request.method == "POST" && FakeService::matches(kStream, request.rawPath);
        });
        QVERIFY(stream != sent.end());
        // The position in the request log names the connection, and the wait succeeds when the
        // client has closed it.
        QVERIFY(service->waitForAbort(int(stream - sent.begin())));
        // The whole answer has 768 times 65472, about 50.3 million characters. Having taken fewer
        // shows that reading stopped early.
        QVERIFY(answer->streamedChars < count * (64 * 1024 - 64));
        // The kept text is 16 MB of UTF-16; the rest of the answer never gathers anywhere.
        if (memory.measurable())
            QVERIFY2(memory.growthMb() < 64, qPrintable(QStringLiteral("%1 MiB").arg(memory.growthMb())));
    }

    // --- Background runs ---------------------------------------------------------------------

    void runWithFilesMovesToTheBackgroundAndIsReplayed() {
        makeRunState();
        // The token comes in the same piece as the run id, so it is already at hand when the run
        // moves to the background.
        service->route("POST", kStream, openStream(metadata("r1") + token("lost")));
        // Used first, so the first poll finds the run still going and the second finds it done.
        service->enqueue("GET", kRunRecord, FakeReply::json(Json{{"status", "running"}}));
        service->route("GET", kRunRecord, FakeReply::json(Json{{"status", "done"}}));
        service->route("GET", kReplay, FakeReply::sse({{token("Read it all.") + finished(), 0}}));
        StateSetup::pendingAttachments(*state)
            << Attachment::fromJson(Json{{"id", "f1"}, {"name", "report.pdf"}});

        state->send(QString());
        // A run with files moves as soon as its run id is known, without waiting for the stall
        // time.
        QTRY_COMPARE(state->backgroundCount(), 1);
        const ChatMessagePtr answer = lastMessage();
        QVERIFY(answer->inBackground);
        // The answer is still in progress although the state no longer counts as streaming, so the
        // user can send something else.
        QVERIFY(answer->streaming);
        QCOMPARE(answer->runId, QStringLiteral("r1"));
        QVERIFY(!state->streaming());
        QCOMPARE(noticeTexts(), QStringList{kReadingFiles});
        QVERIFY(service->waitForAbort(0)); // the stream is dropped
        QVERIFY(answer->textBlank());      // the token behind the metadata was not taken

        QTRY_VERIFY(!answer->streaming);
        QCOMPARE(service->count("GET", kRunRecord), 2);
        QCOMPARE(service->requestsTo("GET", kRunRecord).first().path,
                 QStringLiteral("/api/threads/t1/runs/r1"));
        const auto replays = service->requestsTo("GET", kReplay);
        QCOMPARE(replays.size(), 1);
        // The number of events already taken: the metadata alone. The replay therefore brings back
        // the token that was dropped.
        QCOMPARE(replays.first().queryValue(QStringLiteral("after")), QStringLiteral("1"));
        QCOMPARE(answer->text(), QStringLiteral("Read it all."));
        QCOMPARE(answer->status, QStringLiteral("done"));
        // The end is announced with the title of the thread.
        QCOMPARE(noticeTexts(), (QStringList{kReadingFiles, "Done: Trip plans"}));
        QCOMPARE(state->backgroundCount(), 0);
        // With no background run left the timer goes away.
        QVERIFY(!StateSetup::backgroundPollTimer(*state));
    }

    void metadataWithoutRunIdKeepsAFileRunStreaming() {
        makeRunState();
        // The metadata event has no run id, so the run could not be polled later and has to stay
        // in the foreground.
        service->route("POST", kStream, openStream(block("metadata") + token("Hi")));
        StateSetup::pendingAttachments(*state)
            << Attachment::fromJson(Json{{"id", "f1"}, {"name", "report.pdf"}});
        state->send(QStringLiteral("read"));
        QTRY_COMPARE(lastMessage()->eventCount, 2);
        QCOMPARE(lastMessage()->text(), QStringLiteral("Hi"));
        QVERIFY(state->streaming());
        QCOMPARE(state->backgroundCount(), 0);
    }

    void stallCheck_data() {
        QTest::addColumn<QByteArray>("blocks");
        QTest::addColumn<QByteArray>("later"); // sent three stall times after the first blocks
        QTest::addColumn<int>("events");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QStringList>("notes");
        const QByteArray start = block("step", Json{{"event", "tool_start"}, {"tool", "web_search"}});
        // The reasoning event counts as an event but not as answer text, so the run still moves,
        // and as the third event it changes the notice.
        QTest::newRow("no answer text, three events")
            << metadata("r1") + start + block("reasoning", Json{{"content", "hm"}}) << QByteArray() << 3
            << true << QStringList{kTakingAWhile};
        QTest::newRow("no answer text, two events")
            << metadata("r1") + start << QByteArray() << 2 << true << QStringList{kReadingFiles};
        // Once the answer has begun the user has something to read, so a pause does not move the
        // run.
        QTest::newRow("answer begun")
            << metadata("r1") + token("Partly") << QByteArray() << 2 << false << QStringList{};
        // Without an id the run could not be asked about again, so it stays where it is.
        QTest::newRow("no run id") << start << QByteArray() << 1 << false << QStringList{};
        // The run id arrived only after the stall time: the run still moves once it can be asked about.
        QTest::newRow("run id after the stall time")
            << start << metadata("r1") << 2 << true << QStringList{kReadingFiles};
    }

    void stallCheck() {
        QFETCH(QByteArray, blocks);
        QFETCH(QByteArray, later);
        QFETCH(int, events);
        QFETCH(bool, moved);
        QFETCH(QStringList, notes);
        makeRunState();
        FakeReply stream = openStream(blocks);
        // With a stall time of 300 this is 900 milliseconds, well after the stall check first
        // found no run id.
        if (!later.isEmpty()) stream.pieces.append({later, state->durations().stall * 3});
        service->route("POST", kStream, stream);
        // The run keeps going on the service, so no end notice joins the ones compared below.
        service->route("GET", kRunRecord, FakeReply::json(Json{{"status", "running"}}));
        state->send(QStringLiteral("slow one"));
        const ChatMessagePtr answer = lastMessage();
        QTRY_COMPARE_WITH_TIMEOUT(answer->eventCount, events, 10000);
        if (moved) {
            QTRY_VERIFY_WITH_TIMEOUT(answer->inBackground, 10000);
        } else {
            // Nothing is expected to happen, so the test waits 900 milliseconds more, three full
            // stall times, before it looks.
            QTest::qWait(state->durations().stall * 3);
            QVERIFY(!answer->inBackground);
        }
        // A run is either in the foreground or moved; moving it frees the state for the next send.
        QCOMPARE(state->streaming(), !moved);
        QCOMPARE(noticeTexts(), notes);
    }

    void backgroundEventNamesItsReason() {
        makeRunState();
        service->route(
            "POST", kStream,
            openStream(metadata("r1") + block("background", Json{{"reason", "Comparing prices"}})));
        service->route("GET", kRunRecord, FakeReply::json(Json{{"status", "running"}}));
        state->send(QStringLiteral("find a flight"));
        // The event itself moves the run, without files and without a stall.
        QTRY_COMPARE(state->backgroundCount(), 1);
        // The reason from the service takes the place of the usual opening words, and the rest of
        // the sentence stays the same.
        QCOMPARE(noticeTexts(),
                 QStringList{"Comparing prices in the background. Keep chatting; I will notify you "
                             "when it is done."});
    }

    void endOfABackgroundRun_data() {
        QTest::addColumn<int>("statusCode");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("threadOpen");
        QTest::addColumn<bool>("threadListed");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("finalStatus");
        // A run that waits for approval has ended as far as polling goes, but its notice asks for
        // action.
        QTest::newRow("waiting approval, elsewhere")
            << 200 << "waiting_approval" << false << true << "Needs your approval: Trip plans"
            << "waiting_approval";
        // The thread is no longer listed, so there is no title to name and the notice says "your
        // task".
        QTest::newRow("failed, thread unknown") << 200 << "failed" << false << false << "Stopped: your task"
                                                << "failed";
        // An answer without a status still ends the run. The status stays empty, unlike the two
        // cases where the run is gone.
        QTest::newRow("status missing") << 200 << "" << false << true << "Stopped: Trip plans"
                                        << "";
        // The service no longer knows the run, so asking again would not help and the answer ends
        // as an error.
        QTest::newRow("run gone (404)") << 404 << "" << true << true << "Stopped: Trip plans"
                                        << "error";
        QTest::newRow("run gone (410)") << 410 << "" << false << true << "Stopped: Trip plans"
                                        << "error";
    }

    void endOfABackgroundRun() {
        QFETCH(int, statusCode);
        QFETCH(QString, status);
        QFETCH(bool, threadOpen);
        QFETCH(bool, threadListed);
        QFETCH(QString, notice);
        QFETCH(QString, finalStatus);
        makeRunState();
        service->route("POST", kStream, openStream(metadata("r1") + block("background")));
        // An empty status in the table stands for a record that lacks the field.
        Json record = status.isEmpty() ? Json::object() : Json{{"status", json::toStd(status)}};
        if (statusCode != 200) record = Json{{"detail", "Unknown run"}};
        // The run's record waits until the run was seen in the background and the scene is set; a
        // quick answer could end the run before either.
        service->route("GET", kRunRecord, FakeReply::json(record, statusCode).held());
        state->send(QStringLiteral("go"));
        QTRY_COMPARE(state->backgroundCount(), 1);
        const ChatMessagePtr answer = lastMessage();
        // Moves to another thread while the run goes on. The answer is followed through the
        // pointer taken above, since the list no longer holds it.
        if (!threadOpen) {
            StateSetup::currentThread(*state) =
                Thread{QStringLiteral("t2"), QStringLiteral("Other"), QDateTime()};
            StateSetup::messages(*state).clear();
        }
        if (!threadListed) StateSetup::threads(*state).clear();
        // The poll has arrived by now and its answer is still held, so the changes above are in
        // place before the run can end.
        QTRY_VERIFY(service->heldCount() > 0);
        service->release();

        QTRY_VERIFY(!answer->streaming);
        QCOMPARE(answer->status, finalStatus);
        QCOMPARE(noticeTexts().last(), notice);
        // None of these runs finished as done, so no replay is fetched for them.
        QCOMPARE(service->count("GET", kReplay), 0);
        // The service's own words are shown on the answer itself.
        if (statusCode != 200) QCOMPARE(answer->error, QStringLiteral("Unknown run"));
        QCOMPARE(state->backgroundCount(), 0);
        QVERIFY(!StateSetup::backgroundPollTimer(*state));
        // A run the service forgot is not a failure of the connection.
        QVERIFY(state->banner() != QStringLiteral("Unknown run"));
    }

    void slowStatusAnswersDoNotOverlap() {
        makeRunState();
        service->route("POST", kStream, openStream(metadata("r1") + block("background")));
        FakeReply done = FakeReply::json(Json{{"status", "done"}});
        // The status answer stays open while the timer goes on ticking.
        done.held();
        service->route("GET", kRunRecord, done);
        service->route("GET", kReplay, FakeReply::sse({{token("All set.") + finished(), 0}}));
        state->send(QStringLiteral("go"));
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(StateSetup::backgroundPollTimer(*state));
        QSignalSpy ticks(StateSetup::backgroundPollTimer(*state), &QTimer::timeout);
        QTRY_VERIFY(ticks.count() >= 3); // several ticks while the answer waits
        QVERIFY(settled());
        // Later ticks must skip a run whose question is still open. Otherwise one end would be
        // handled several times.
        QCOMPARE(service->count("GET", kRunRecord), 1);
        service->release();
        QTRY_COMPARE(lastMessage()->text(), QStringLiteral("All set."));
        // Once the polling ends no tick can ask again.
        QTRY_VERIFY(!StateSetup::backgroundPollTimer(*state));
        QVERIFY(settled());
        // One replay and one end notice: a second would show that an overlapping status answer got
        // through.
        QCOMPARE(service->count("GET", kReplay), 1);
        QCOMPARE(noticeTexts().count(QStringLiteral("Done: Trip plans")), 1);
    }

    void twoRunsEndingTogetherAreBothReplayed() {
        makeRunState();
        // The first send gets r1 and the second r2, in the order they were enqueued.
        service->enqueue("POST", kStream, openStream(metadata("r1") + block("background")));
        service->enqueue("POST", kStream, openStream(metadata("r2") + block("background")));
        service->route("GET", kRunRecord, FakeReply::json(Json{{"status", "running"}}));
        // The end comes 60 milliseconds after the text while polls come every 40, so a tick falls
        // within a replay and must not start another.
        FakeReply replay = FakeReply::sse({{token("Ready."), 0}, {finished(), 60}});
        service->route("GET", kReplay, replay);
        state->send(QStringLiteral("a"));
        QTRY_COMPARE(state->backgroundCount(), 1);
        state->send(QStringLiteral("b"));
        QTRY_COMPARE(state->backgroundCount(), 2);
        // Messages alternate between text and answer, so the answers are at 1 and 3.
        const ChatMessagePtr first = state->messages()[1];
        const ChatMessagePtr second = state->messages()[3];

        // Replaces the running answer for both runs at the same time, so they end close together.
        service->route("GET", kRunRecord, FakeReply::json(Json{{"status", "done"}}));
        QTRY_VERIFY(!first->streaming && !second->streaming);
        QCOMPARE(first->text(), QStringLiteral("Ready."));
        QCOMPARE(second->text(), QStringLiteral("Ready."));
        QCOMPARE(noticeTexts().count(QStringLiteral("Done: Trip plans")), 2);
        // One replay for each run.
        QCOMPARE(service->count("GET", kReplay), 2);
        QTRY_VERIFY(!StateSetup::backgroundPollTimer(*state));
    }

    // --- Reconnection ------------------------------------------------------------------------

    void droppedStream_data() {
        QTest::addColumn<QString>("runStatus");
        QTest::addColumn<bool>("replayDrops");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("finalStatus");
        QTest::addColumn<bool>("quietEnd"); // the body just stops, with no connection error
        // The text that came before the break stays, and the replay adds to it: "Hello" and then "
        // world".
        QTest::newRow("still running: replayed once") << "running" << false << "Hello world"
                                                      << "done" << false;
        QTest::newRow("body ends before the run did: replayed once") << "running" << false << "Hello world"
                                                                     << "done" << true;
        QTest::newRow("queued: replayed once") << "queued" << false << "Hello world"
                                               << "done" << false;
        QTest::newRow("ended on the service: the rest replayed") << "done" << false << "Hello world"
                                                                 << "done" << false;
        // An empty status gives no ground for a replay, so the answer ends as an error with the
        // text it had.
        QTest::newRow("status unknown") << "" << false << "Hello"
                                        << "error" << false;
        // The first part of the replay is kept, giving "Hello wor". A second drop is not tried
        // again.
        QTest::newRow("replay drops too") << "running" << true << "Hello wor"
                                          << "error" << false;
    }

    void droppedStream() {
        QFETCH(QString, runStatus);
        QFETCH(bool, replayDrops);
        QFETCH(QString, text);
        QFETCH(QString, finalStatus);
        QFETCH(bool, quietEnd);
        makeRunState();
        FakeReply first =
            quietEnd
                ? FakeReply::sse({{metadata("r1") + token("Hel") + token("lo"), 0}})
                : FakeReply::sse({{metadata("r1") + token("Hel") + token("lo"), 0}, {token(" lost"), 30}});
        // The connection breaks after the first piece, so " lost" does not arrive. In the quiet
        // case the body just ends without an end event.
        if (!quietEnd) first.dropAfterPieces = 1;
        service->enqueue("POST", kStream, first);
        // Left for the queued text, since the enqueued answer goes to the first send.
        service->route("POST", kStream, openStream(token("next answer")));
        service->route("GET", kRunRecord, FakeReply::json(Json{{"status", json::toStd(runStatus)}}));
        FakeReply replay = FakeReply::sse({{token(" wor"), 0}, {token("ld") + finished(), 30}});
        if (replayDrops) replay.dropAfterPieces = 1;
        service->route("GET", kReplay, replay);
        // Shows when the queue moves on: it must wait for the final outcome of the first run.
        StateSetup::sendQueue(*state) = {QStringLiteral("next")};

        state->send(QStringLiteral("greet"));
        const ChatMessagePtr answer = lastMessage();
        QTRY_VERIFY(!answer->streaming);
        QCOMPARE(answer->text(), text);
        QCOMPARE(answer->status, finalStatus);
        const bool replayed = !runStatus.isEmpty();
        // Where a replay is asked for it starts after event 3, since the metadata and two tokens
        // were already taken. Starting earlier would repeat text.
        QCOMPARE(service->count("GET", kReplay), replayed ? 1 : 0);
        if (replayed)
            QCOMPARE(service->requestsTo("GET", kReplay).first().queryValue(QStringLiteral("after")),
                     QStringLiteral("3"));
        // A failed run pauses the queue, so "next" is not sent and no messages are added for it.
        if (finalStatus == QLatin1String("error")) {
            QVERIFY(answer->error);
            QVERIFY(state->queuePaused());
            QVERIFY(settled());
            QCOMPARE(service->count("POST", kStream), 1);
            QCOMPARE(state->messages().size(), 2);
        } else {
            // The queued text waits for the replayed run to end, not for the dropped stream.
            QTRY_COMPARE(service->count("POST", kStream), 2);
            const auto& log = service->requests();
            // Position in the request log of the nth match, counted from 0, or -1 if there is
            // none. The counter moves only for a request that fits both method and path.
            const auto at = [&](const QByteArray& method, const QString& pattern, int nth) {
                int seen = 0;
                for (int i = 0; i < log.size(); ++i) {
                    if (log[i].method == method && FakeService::matches(pattern, log[i].rawPath) &&
                        seen++ == nth)
                        return i;
                }
                return -1;
            };
            // A missing replay would give -1 and pass this comparison, but the count above has
            // already shown that there is one.
            QVERIFY(at("GET", kReplay, 0) < at("POST", kStream, 1));
            QCOMPARE(streamInputs(), (QStringList{"greet", "next"}));
            // The replay continues the same message and does not start a new one.
            QCOMPARE(state->messages()[1], answer);
        }
    }

    void streamEndsWithoutEndEventAfterResult() {
        // The run's own result came; a broken tail must not turn it into an error.
        makeRunState();
        FakeReply reply =
            FakeReply::sse({{metadata("r1") + token("Done.") + block("result", Json{{"status", "done"}}), 0},
                            {token("x"), 30}});
        // The stream breaks after the result but before its end event.
        reply.dropAfterPieces = 1;
        service->route("POST", kStream, reply);
        state->send(QStringLiteral("go"));
        const ChatMessagePtr answer = lastMessage();
        // A wrong reaction would come a little later, so this waits a fixed time instead of
        // stopping at the first good state.
        QTest::qWait(150);
        QCOMPARE(answer->status, QStringLiteral("done"));
        QVERIFY(!answer->error);
        // With the result known there is no reason to ask the service about the run.
        QCOMPARE(service->count("GET", kRunRecord), 0);
    }

    // --- Events that act on the state ------------------------------------------------------

    void categoryAndStepEventsFocusACategory() {
        makeRunState();
        service->route("POST", kStream,
                       openStream(metadata("r1") +
                                  block("step", Json{{"event", "tool_start"}, {"tool", "health_log"}}) +
                                  block("category", Json{{"id", "finance"}, {"topic", "Budget"}}) +
                                  block("step", Json{{"event", "tool_start"}, {"tool", "GMAIL_FETCH"}})));
        state->send(QStringLiteral("go"));
        const ChatMessagePtr answer = lastMessage();
        // Metadata, two steps and the category event; waiting for the fourth makes sure the last
        // step was applied.
        QTRY_COMPARE(answer->eventCount, 4);
        // The first tool step names the answer's category; the category event overrides it and
        // the focus; later steps move the focus but not the answer's category.
        QCOMPARE(answer->category, QStringLiteral("finance"));
        // Moved there by the second tool step, which came after the category event.
        QCOMPARE(state->activeCategory(), QStringLiteral("inbox"));
        // The category event is not listed as a step.
        QCOMPARE(answer->steps.size(), 2);
    }

    // --- Events that fail to apply -----------------------------------------------------------

    void unreadableEventsAreDropped() {
        makeRunState();
        // The followups label and the category id are numbers where text is expected. The tokens
        // around them show that the stream is read on past both.
        service->route(
            "POST", kStream,
            FakeReply::sse({{metadata("r1") + token("a") +
                                 block("followups", Json{{"questions", Json::array({Json{{"label", 5}}})}}) +
                                 block("category", Json{{"id", 7}}) + token("b") + finished(),
                             0}}));
        state->send(QStringLiteral("go"));
        const ChatMessagePtr answer = lastMessage();
        QTRY_VERIFY(!answer->streaming);
        QCOMPARE(answer->text(), QStringLiteral("ab"));
        // Dropped events are counted as well: metadata, two tokens, followups, category, result
        // and end make seven. A replay starts from this count, so leaving them out would shift it.
        QCOMPARE(answer->eventCount, 7);
        QCOMPARE(answer->status, QStringLiteral("done"));
    }

    // --- Background send ---------------------------------------------------------------------

    void sendBackground() {
        makeRunState();
        // A live run of the open thread goes on in the background, without a notice.
        service->route("POST", kStream, openStream(metadata("r1")));
        service->route("GET", kRunRecord, FakeReply::json(Json{{"status", "running"}}));
        state->send(QStringLiteral("first"));
        // The run can go to the background only once its id is known, so the test waits for that
        // before the second send.
        QTRY_COMPARE(lastMessage()->runId, QStringLiteral("r1"));
        const ChatMessagePtr first = lastMessage();

        service->route("POST", kBackgroundStart, FakeReply::json(Json{{"run_id", "r2"}}));
        // The new run is followed through the replay path, which stays open here like a run in
        // progress.
        service->route("GET", kReplay, openStream(token("Working")));
        bool done = false;
        state->sendBackground(QStringLiteral("  dig deeper "), [&] { done = true; });
        QTRY_VERIFY(done);
        const Json body = service->requestsTo("POST", kBackgroundStart).first().json();
        // Unlike a normal send, the body has no tz key.
        QCOMPARE(keysOf(body), (QStringList{"input", "mind", "context", "client_tools"}));
        QCOMPARE(body["input"], Json("dig deeper"));
        QVERIFY(first->inBackground);
        // The user asked for this move, so the first run goes to the background silently.
        QVERIFY(notices->isEmpty());
        // The first text and its answer, then the new text, trimmed, and its answer.
        QCOMPARE(state->messages().size(), 4);
        QCOMPARE(state->messages()[2]->text(), QStringLiteral("dig deeper"));
        QCOMPARE(lastMessage()->runId, QStringLiteral("r2"));
        QTRY_COMPARE(lastMessage()->text(), QStringLiteral("Working"));
        QCOMPARE(service->requestsTo("GET", kReplay).first().path,
                 QStringLiteral("/api/threads/t1/runs/r2/events"));
        // Nothing of r2 has been read yet, so its events are fetched from the very start.
        QCOMPARE(service->requestsTo("GET", kReplay).first().queryValue(QStringLiteral("after")),
                 QStringLiteral("0"));
    }

    void sendBackgroundWithoutRunId() {
        makeRunState();
        // The request succeeds but gives no run to follow, and that is treated as a failure.
        service->route("POST", kBackgroundStart, FakeReply::json(Json{{"ok", true}}));
        bool done = false;
        state->sendBackground(QStringLiteral("dig"), [&] { done = true; });
        // The callback runs here too, so a caller that waits for it is not left hanging.
        QTRY_VERIFY(done);
        QVERIFY(state->messages().isEmpty());
        QVERIFY(state->banner());
        // The text is handed back as after a failed thread creation, and no messages were added
        // for it.
        QCOMPARE(state->takeUnsentText(), QStringLiteral("dig"));
        QCOMPARE(service->count("GET", kReplay), 0);
    }
};

// The moc output is included below because the class is declared in this source file.
QTEST_MAIN(TstRuns)
#include "tst_runs.moc"
