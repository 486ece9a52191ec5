/*
 * Checks how a run's event stream is requested, cut into events, ended and cancelled, with a
 * KeltoApi client talking to a scripted FakeService. A test registers its reply as timed pieces of
 * bytes, takes a stream from the client, follows it, and waits for a normal end or an error. The
 * pieces decide where the bytes are split and whether the connection ends, drops or hangs. Replies
 * have to be registered before the stream is followed, because following is what sends the
 * request.
 */
#include "api/KeltoApi.h"
#include "api/RunStream.h"
#include "support/FakeService.h"
#include "support/PeakMemory.h"
#include "support/Settle.h"
#include "support/TestCase.h"

namespace {

// The asterisk takes the place of the thread id, so the pattern matches t1 as well as the
// percent-encoded id used further down.
const QString kStream = QStringLiteral("/api/threads/*/runs/stream");
const QString kRefresh = QStringLiteral("/api/auth/refresh");

// What a followed stream delivered.
struct Followed {
    QStringList events; // "type data-json"
    // Stays empty on a normal end, which lets a test tell the two endings apart.
    std::optional<ApiException> error;
    bool done = false;

    // The callbacks hold a pointer to this object, so it must stay in place and alive as long as
    // the stream can deliver. Each event becomes one string of type, blank and compact JSON, such
    // as token {"n":2}, so that a test can compare a whole sequence at once.
    void follow(RunStream* stream, QObject* context = nullptr) {
        stream->follow(
            context, [this](const SseEvent& e) { events << e.type + u' ' + json::dump(e.data()); },
            [this](const ApiException& e) { error = e; }, [this] { done = true; });
    }
    bool ended() const { return done || error.has_value(); }
    // Runs the event loop for up to five seconds and gives false if neither ending came.
    bool wait() {
        return QTest::qWaitFor([this] { return ended(); }, 5000);
    }
};

using Pieces = QList<FakeReply::Piece>;

} // namespace

class TstStreams : public TestCase {
    Q_OBJECT
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<KeltoApi> m_api;

protected:
    // The old client goes before the service it is connected to, and the new service listens
    // before its address is read.
    void initEach() override {
        m_api.reset();
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->listen());
        m_api = std::make_unique<KeltoApi>();
        m_api->setBaseUrl(m_service->baseUrl());
        // A refresh in the tests below hands out a2 and r2, so the token on a request tells a
        // first attempt from a retry.
        m_api->setTokens(QStringLiteral("a1"), QStringLiteral("r1"));
    }

    // The returned stream has sent nothing yet. It does not belong to the caller: it goes away by
    // itself after its end or a cancel, and together with the client, so tests that look at it
    // later hold a QPointer.
    RunStream* startRun(const QString& thread = QStringLiteral("t1")) {
        return m_api->streamRun(thread, QStringLiteral("hello"), {}, Json::object(), QStringLiteral("auto"),
                                std::nullopt);
    }

private Q_SLOTS:
    // initEach() replaces the pair only when a test begins, so the last pair is released here,
    // again client first.
    void cleanupTestCase() {
        m_api.reset();
        m_service.reset();
    }

    void anySplitGivesTheSameEvents_data() {
        // Gathers the awkward parts of an event stream in one text: two-byte and four-byte
        // characters, CRLF line ends, a comment block that must not turn into an event, and a
        // block without an event line that takes its type from the JSON.
        const QByteArray text = "event: token\r\ndata: {\"text\":\"caf\xC3\xA9 \xF0\x9F\x98\x80\"}\r\n\r\n"
                                ": keep-alive\r\n\r\n"
                                "data: {\"type\":\"status\",\"s\":1}\r\n\r\n"
                                "event: end\r\ndata: {}\r\n\r\n";
        QTest::addColumn<QList<int>>("cuts"); // byte offsets where the text is cut into pieces
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("one piece") << QList<int>{} << text;
        // A9 is the second byte of the é, so cutting at its offset, 33, leaves C3 alone at the end
        // of a piece. The emoji starts at 35 and is cut in half at 37. The blank line's first \r
        // is at 41, so 42 falls between \r and \n, and 44 does the same for the second pair.
        const int e9 = int(text.indexOf("\xA9"));
        const int emoji = int(text.indexOf("\xF0\x9F")) + 2;
        const int crlf = int(text.indexOf("\r\n\r\n")) + 1;
        QTest::newRow("inside utf-8 sequences") << QList<int>{e9, emoji} << text;
        QTest::newRow("inside \\r\\n") << QList<int>{crlf, crlf + 2} << text;
        // Starting at 1 and stopping below the size leaves no empty piece: each one holds a single
        // byte.
        QList<int> everyByte;
        for (int i = 1; i < text.size(); ++i)
            everyByte << i;
        QTest::newRow("every byte") << everyByte << text;
    }

    void anySplitGivesTheSameEvents() {
        QFETCH(QList<int>, cuts);
        QFETCH(QByteArray, text);
        Pieces pieces;
        int from = 0;
        // The text's size is added as a final cut so that the rest after the last real cut is sent
        // too. Without any cuts that rest is the whole text.
        for (int cut : cuts + QList<int>{int(text.size())}) {
            // A pause of 15 ms makes it likely that each piece arrives in a read of its own. With
            // a piece per byte the pauses would add up to more than a second, so they are left out
            // there.
            pieces.append({text.mid(from, cut - from), cuts.size() < 10 ? 15 : 0});
            from = cut;
        }
        m_service->route("POST", kStream, FakeReply::sse(pieces));
        Followed f;
        f.follow(startRun());
        QVERIFY(f.wait());
        QVERIFY(!f.error);
        QCOMPARE(f.events, (QStringList{QStringLiteral("token {\"text\":\"café 😀\"}"),
                                        QStringLiteral("status {\"type\":\"status\",\"s\":1}"),
                                        QStringLiteral("end {}")}));
    }

    void malformedUtf8FailsTheStream_data() {
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("stray continuation") << QByteArray("data: \x80\n\n");
        // C0 AF spells a slash in two bytes and ED A0 80 spells a lone surrogate. Lead and
        // continuation bytes have the right pattern in both, so only a check of the value refuses
        // them.
        QTest::newRow("overlong") << QByteArray("data: \xC0\xAF\n\n");
        QTest::newRow("surrogate") << QByteArray("data: \xED\xA0\x80\n\n");
        // The first two bytes of a three-byte character. Nothing is wrong until the body ends, so
        // the decoder must also be checked at the end.
        QTest::newRow("cut at the end") << QByteArray("\xE2\x82");
    }

    void malformedUtf8FailsTheStream() {
        QFETCH(QByteArray, bad);
        m_service->route("POST", kStream, FakeReply::sse({{"event: token\ndata: {}\n\n", 0}, {bad, 20}}));
        Followed f;
        f.follow(startRun());
        QVERIFY(f.wait());
        QVERIFY(f.error);
        QCOMPARE(f.error->kind(), ApiException::Kind::Format);
        QVERIFY(!f.done);
        // The good block is delivered unless both pieces arrived in one read.
        QVERIFY(f.events.isEmpty() || f.events == QStringList{QStringLiteral("token {}")});
    }

    void nothingIsDeliveredAfterEnd() {
        // All three events travel in one piece, so the last token has probably reached the client
        // already when the end event is handled. It must be thrown away, not just left unread.
        FakeReply reply = FakeReply::sse(
            {{"event: token\ndata: {}\n\nevent: end\ndata: {}\n\nevent: token\ndata: {}\n\n", 0}});
        reply.keepOpen = true; // the service would go on; the client stops reading
        m_service->route("POST", kStream, reply);
        Followed f;
        f.follow(startRun());
        QVERIFY(f.wait());
        QVERIFY(f.done);
        QCOMPARE(f.events, (QStringList{QStringLiteral("token {}"), QStringLiteral("end {}")}));
        // The service keeps the connection open, so an abort seen here comes from the client.
        QVERIFY(m_service->waitForAbort(0));
    }

    // The second block is complete JSON but lacks the blank line that closes an event, so it is
    // not delivered. The stream still counts as done, even though no end event came.
    void anUnterminatedTailIsDropped() {
        m_service->route("POST", kStream,
                         FakeReply::sse({{"event: token\ndata: {}\n\nevent: token\ndata: {\"x\":1}", 0}}));
        Followed f;
        f.follow(startRun());
        QVERIFY(f.wait());
        QVERIFY(f.done);
        QCOMPARE(f.events, QStringList{QStringLiteral("token {}")});
    }

    // A stream whose event never ends fails once the event passes the cap. The stream is read in
    // pieces as it arrives and the transfer is aborted at the cap, with the client holding about
    // the cap.
    void anEndlessEventFailsAtTheCap_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("mebibytes");
        // 12 MiB is just enough to pass the cap after a finished event line. The 1 GiB row is
        // there to show that memory does not grow with the amount sent.
        QTest::newRow("12 MiB after an event line") << QByteArray("event: token\ndata: ") << qint64(12);
        QTest::newRow("1 GiB without a line break")
            << QByteArray("data: {\"type\":\"token\",\"content\":\"") << qint64(1024);
    }
    void anEndlessEventFailsAtTheCap() {
        QFETCH(QByteArray, head);
        QFETCH(qint64, mebibytes);
        // The pieces share one MiB of bytes; the service writes them as the client takes them.
        const QByteArray mib(1024 * 1024, 'x');
        FakeReply reply = FakeReply::sse({{head, 0}});
        for (qint64 i = 0; i < mebibytes; ++i)
            reply.pieces.append({mib, 0});
        // Keeps the body from ending by itself after the last piece, so that the cap is what stops
        // the stream.
        reply.keepOpen = true;
#if defined(__SANITIZE_ADDRESS__)
        // A GiB through the sanitizer's checked copies takes minutes; the plain run covers it.
        if (mebibytes > 64) QSKIP("too slow under the address sanitizer");
#endif
        m_service->route("POST", kStream, reply);
        // Created after the reply is built, so the pieces' own memory is not taken for growth
        // during the transfer.
        const PeakMemory memory;
        Followed f;
        f.follow(startRun());
        QVERIFY(QTest::qWaitFor([&] { return f.ended(); }, 20000));
        QVERIFY(f.error);
        QCOMPARE(f.error->kind(), ApiException::Kind::Format);
        QCOMPARE(f.error->detail(), QStringLiteral("A stream event is larger than 8 MB"));
        QVERIFY(f.events.isEmpty());
        QVERIFY(m_service->waitForAbort(0));
        // What arrives past the toolkit's read buffer waits in the sockets, so the client holds
        // about the event's cap, not what the service sent.
        if (memory.measurable())
            QVERIFY2(memory.growthMb() < 64, qPrintable(QStringLiteral("%1 MiB").arg(memory.growthMb())));
    }

    void aBadEventTypeFailsTheStream() {
        // Valid JSON, but the type is a number. The stream fails instead of skipping the event or
        // turning 5 into a name.
        m_service->route("POST", kStream, FakeReply::sse({{"data: {\"type\":5}\n\n", 0}}));
        Followed f;
        f.follow(startRun());
        QVERIFY(f.wait());
        QVERIFY(f.error);
        QVERIFY(f.events.isEmpty());
    }

    void isLazyAndSendsTheRunRequest() {
        m_service->route("POST", kStream, FakeReply::sse({{"event: end\n\n", 0}}));
        m_api->setClientTag(QStringLiteral("tag"));
        // The slash and the question mark would change the route if they went into the path
        // unchanged, so t/1?x has to arrive as t%2F1%3Fx.
        QPointer<RunStream> stream = m_api->streamRun(
            QStringLiteral("t/1?x"), QStringLiteral("hi"), {QStringLiteral("f1")}, Json{{"screen", "chat"}},
            QStringLiteral("auto"), QStringLiteral("Europe/Oslo"), true, true);
        // Without this wait an empty request list would prove little, since a request might merely
        // still be on its way.
        QVERIFY(settleAnswers(*m_service, *m_api));
        QVERIFY(m_service->requests().isEmpty());
        Followed f;
        f.follow(stream);
        QVERIFY(f.wait());
        QVERIFY(f.done);
        const FakeRequest& got = m_service->requests().first();
        QCOMPARE(got.method, QByteArrayLiteral("POST"));
        QCOMPARE(got.rawPath, QByteArrayLiteral("/api/threads/t%2F1%3Fx/runs/stream"));
        QCOMPARE(got.header("Accept"), QByteArrayLiteral("text/event-stream"));
        QCOMPARE(got.header("Content-Type"), QByteArrayLiteral("application/json"));
        QCOMPARE(got.header("Authorization"), QByteArrayLiteral("Bearer a1"));
        QCOMPARE(got.header("X-Kelto-Client"), QByteArrayLiteral("tag"));
        // Compared as text, so the order of the keys counts as well as their values.
        QCOMPARE(
            json::dump(got.json()),
            QStringLiteral(R"({"input":"hi","mind":"auto","attachments":["f1"],"tz":"Europe/Oslo",)"
                           R"("context":{"screen":"chat"},"client_tools":["open_url","navigate",)"
                           R"("set_appearance","copy_text","download_text","highlight_category",)"
                           R"("read_aloud","scroll_to","show_toast"],"regenerate":true,"edited":true})"));
        QTRY_VERIFY(stream.isNull()); // gone once ended
    }

    // Optional parts that are empty, absent or false are left out of the body, not sent as empty
    // values. The context is the exception and goes along even as an empty object.
    void minimalRunBody() {
        const Json body =
            KeltoApi::runBody(QStringLiteral("x"), {}, Json::object(), QStringLiteral("auto"), std::nullopt);
        QStringList keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, (QStringList{QStringLiteral("input"), QStringLiteral("mind"),
                                    QStringLiteral("context"), QStringLiteral("client_tools")}));
    }

    void replayAndResumeRequests() {
        m_service->route("GET", QStringLiteral("/api/threads/*/runs/*/events"),
                         FakeReply::sse({{"event: end\n\n", 0}}));
        m_service->route("POST", QStringLiteral("/api/threads/*/runs/*/resume"),
                         FakeReply::sse({{"event: end\n\n", 0}}));
        Followed replay;
        replay.follow(m_api->replayRun(QStringLiteral("t1"), QStringLiteral("r/1"), 12));
        // The replay finishes before the resume starts, which fixes their places, 0 and 1, in the
        // recorded requests.
        QVERIFY(replay.wait());
        Followed resume;
        const Json decisions = Json::array({Json{{"id", "a1"}, {"approved", true}}});
        resume.follow(m_api->resumeRun(QStringLiteral("t1"), QStringLiteral("r1"), decisions));
        QVERIFY(resume.wait());
        QVERIFY(replay.done && resume.done);
        const FakeRequest& r0 = m_service->requests()[0];
        QCOMPARE(r0.rawPath, QByteArrayLiteral("/api/threads/t1/runs/r%2F1/events"));
        QCOMPARE(r0.queryValue(QStringLiteral("after")), QStringLiteral("12"));
        QCOMPARE(m_service->requests()[1].json(), (Json{{"decisions", decisions}}));
    }

    void a401IsRefreshedAndRetriedOnce() {
        // The queued 401 answers the first attempt and is then used up; the retry gets the routed
        // stream.
        m_service->enqueue("POST", kStream, FakeReply::json(Json{{"detail", "expired"}}, 401));
        m_service->route("POST", kStream,
                         FakeReply::sse({{"event: token\ndata: {\"n\":2}\n\n", 0}, {"event: end\n\n", 10}}));
        m_service->route("POST", kRefresh,
                         FakeReply::json(Json{{"access_token", "a2"}, {"refresh_token", "r2"}}));
        Followed f;
        f.follow(startRun());
        QVERIFY(f.wait());
        QVERIFY(f.done);
        // The end block has no data line, and its data reads as an empty object.
        QCOMPARE(f.events, (QStringList{QStringLiteral("token {\"n\":2}"), QStringLiteral("end {}")}));
        const QList<FakeRequest> sent = m_service->requestsTo("POST", kStream);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].header("Authorization"), QByteArrayLiteral("Bearer a2"));
        // The retry repeats the body byte for byte; only the token changes.
        QCOMPARE(sent[1].body, sent[0].body);
        QCOMPARE(m_service->count("POST", kRefresh), 1);
    }

    void failedStatusesCarryTheDetail_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("attempts");
        // A 500 is reported after one attempt. A 401 leads to a refresh and one retry, and the
        // second 401 is reported, which makes two attempts.
        QTest::newRow("500") << 500 << "HTTP 500: run failed" << 1;
        QTest::newRow("401 twice") << 401 << "HTTP 401: run failed" << 2;
    }

    void failedStatusesCarryTheDetail() {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(int, attempts);
        m_service->route("POST", kStream, FakeReply::json(Json{{"detail", "run failed"}}, status));
        m_service->route("POST", kRefresh,
                         FakeReply::json(Json{{"access_token", "a2"}, {"refresh_token", "r2"}}));
        Followed f;
        f.follow(startRun());
        QVERIFY(f.wait());
        QVERIFY(f.error);
        QCOMPARE(f.error->text(), text);
        QCOMPARE(m_service->count("POST", kStream), attempts);
    }

    // Events that arrived before the drop are delivered, also those a put-off read had not yet
    // taken (pieces that follow the first within a frame).
    void aDroppedConnectionKeepsWhatArrived_data() {
        QTest::addColumn<QList<int>>("delays"); // ms before each piece
        QTest::addColumn<int>("dropAfter");
        // Each row has one piece more than dropAfter. In the second row four of the five pieces go
        // out before the drop, so four events are expected and the fifth must not appear.
        QTest::newRow("one event") << QList<int>{0, 10} << 1;
        QTest::newRow("within a frame") << QList<int>{0, 5, 0, 0, 10} << 4;
    }

    void aDroppedConnectionKeepsWhatArrived() {
        QFETCH(QList<int>, delays);
        QFETCH(int, dropAfter);
        Pieces pieces;
        for (int delay : delays)
            pieces.append({"event: token\ndata: {}\n\n", delay});
        FakeReply reply = FakeReply::sse(pieces);
        reply.dropAfterPieces = dropAfter;
        m_service->route("POST", kStream, reply);
        Followed f;
        f.follow(startRun());
        QVERIFY(f.wait());
        // A reset that follows whole chunks is at times reported by the toolkit as the body's end,
        // depending on when the reset is read. Either way the stream ends once with what had
        // arrived; the run treats a quiet end like a drop (tst_runs droppedStream).
        QVERIFY(f.error ? f.error->isNetwork() : f.done);
        QCOMPARE(f.events.size(), dropAfter);
    }

    void cancellingAbortsTheRequest_data() {
        QTest::addColumn<bool>("byContext");
        QTest::newRow("cancel") << false;
        QTest::newRow("context destroyed") << true;
    }

    void cancellingAbortsTheRequest() {
        QFETCH(bool, byContext);
        FakeReply reply = FakeReply::sse({{"event: token\ndata: {}\n\n", 0}});
        reply.keepOpen = true;
        m_service->route("POST", kStream, reply);
        auto* context = new QObject;
        QPointer<RunStream> stream = startRun();
        Followed f;
        f.follow(stream, context);
        QTRY_COMPARE(f.events.size(), 1);
        // The connection is still up at this point, so the abort checked below is caused by the
        // cancel or by the context's end.
        QVERIFY(m_service->abortedRequests().isEmpty());
        if (byContext)
            delete context;
        else
            stream->cancel();
        QVERIFY(m_service->waitForAbort(0));
        QTRY_VERIFY(stream.isNull());
        // A cancelled stream calls neither the done nor the error callback.
        QVERIFY(!f.ended());
        if (!byContext) delete context;
    }

    void destroyingTheClientEndsItsStreams() {
        FakeReply reply = FakeReply::sse({{"event: token\ndata: {}\n\n", 0}});
        reply.keepOpen = true;
        m_service->route("POST", kStream, reply);
        QPointer<RunStream> stream = startRun();
        Followed f;
        f.follow(stream);
        QTRY_COMPARE(f.events.size(), 1);
        m_api.reset();
        // Checked without running the event loop first: the stream has to be gone as soon as the
        // client is.
        QVERIFY(stream.isNull());
        QVERIFY(m_service->waitForAbort(0));
    }

    void cancelFromInsideACallbackStopsDelivery() {
        // The three events share one piece, so b and end are likely to be in the client's hands
        // when the handler for a cancels.
        m_service->route("POST", kStream, FakeReply::sse({{"event: a\n\nevent: b\n\nevent: end\n\n", 0}}));
        QPointer<RunStream> stream = startRun();
        QStringList seen;
        bool ended = false;
        stream->follow(
            nullptr,
            [&](const SseEvent& e) {
                seen << e.type;
                stream->cancel();
            },
            [&](const ApiException&) { ended = true; }, [&] { ended = true; });
        QVERIFY(m_service->waitForRequest(1));
        QTRY_VERIFY(stream.isNull());
        QCOMPARE(seen, QStringList{QStringLiteral("a")});
        QVERIFY(!ended);
    }

    // What the handler holds stays alive while it runs, even when it ends its own stream; it is
    // let go once the handler returned.
    void aHandlerThatEndsItsStreamKeepsWhatItHolds() {
        m_service->route("POST", kStream, FakeReply::sse({{"event: a\n\nevent: b\n\n", 0}}));
        QPointer<RunStream> stream = startRun();
        auto held = std::make_shared<QString>(QStringLiteral("held"));
        // Watches the string without keeping it alive. The shared pointer itself moves into the
        // handler, which makes the handler its only owner.
        const std::weak_ptr<QString> watch = held;
        std::optional<bool> aliveAfterCancel;
        // If cancel() destroyed the handler at once, the captures would die while this body still
        // runs, and the check after it would see watch expired.
        stream->follow(nullptr, [held = std::move(held), &aliveAfterCancel, &stream, watch](const SseEvent&) {
            stream->cancel();
            aliveAfterCancel = !watch.expired() && *held == QLatin1String("held");
        });
        QTRY_VERIFY(aliveAfterCancel.has_value());
        QVERIFY(*aliveAfterCancel);
        QVERIFY(watch.expired());
        QTRY_VERIFY(stream.isNull());
    }
};

QTEST_GUILESS_MAIN(TstStreams)
#include "tst_streams.moc"
