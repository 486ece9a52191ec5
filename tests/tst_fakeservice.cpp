/*
 * Tests the scripted HTTP service that tests use in place of a real server, by sending it requests
 * over the network stack and checking both the replies and its own log of what arrived. Each test
 * starts with a fresh service and network manager from initEach, scripts its routes, sends
 * requests and waits in the event loop for them to finish. The settle tests go through KeltoApi
 * instead, to check that settleAnswers waits for everything an answer sets off. The last test runs
 * the service as a separate program that reads its routes from a file.
 */
#include "api/KeltoApi.h"
#include "support/FakeService.h"
#include "support/Settle.h"
#include "support/TestCase.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryFile>

namespace {

// HTTP/2 is turned off so that requests use HTTP/1.1, where parallel requests need connections of
// their own; the test of concurrent connections counts on that.
QNetworkRequest requestTo(const QString& url) {
    QNetworkRequest r{QUrl(url)};
    r.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return r;
}

// Keeps the event loop running while it waits. True means only that the reply has ended, perhaps
// with an error, so callers check the status or body themselves.
bool waitFinished(QNetworkReply* reply, int timeoutMs = 5000) {
    return QTest::qWaitFor([reply] { return reply->isFinished(); }, timeoutMs);
}

} // namespace

class TstFakeService : public TestCase {
    Q_OBJECT
    FakeService* m_service = nullptr;
    QNetworkAccessManager* m_nam = nullptr;

protected:
    // Replaces what the previous test left, so no route carries over and the request log starts
    // empty; tests rely on that when they read requests().first().
    void initEach() override {
        delete m_service;
        delete m_nam;
        m_service = new FakeService;
        QVERIFY(m_service->listen());
        m_nam = new QNetworkAccessManager;
    }

private Q_SLOTS:
    // No further initEach follows the last test, so its pair of objects is deleted here.
    void cleanupTestCase() {
        delete m_nam;
        delete m_service;
    }

    void logsTheRequestAndServesTheScriptedReply() {
        // The star has to match "a%2Fb" as one segment, which works only if routes are matched
        // before the path is decoded.
        m_service->route("POST", QStringLiteral("/api/threads/*/runs"),
                         FakeReply::json(Json{{"id", "r1"}}, 201));
        QNetworkRequest r =
            requestTo(m_service->baseUrl() + QStringLiteral("/api/threads/a%2Fb/runs?q=x%2By&n=1+2"));
        r.setRawHeader("X-Test", "yes");
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply* reply = m_nam->post(r, QByteArrayLiteral("{\"a\":1}"));
        QVERIFY(waitFinished(reply));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        QCOMPARE(reply->readAll(), QByteArrayLiteral("{\"id\":\"r1\"}"));
        reply->deleteLater();

        QCOMPARE(m_service->requests().size(), 1);
        const FakeRequest& got = m_service->requests().first();
        QCOMPARE(got.method, QByteArrayLiteral("POST"));
        // The raw path keeps its escapes but not the query, while path is decoded and so no longer
        // shows which slashes were separators.
        QCOMPARE(got.rawPath, QByteArrayLiteral("/api/threads/a%2Fb/runs"));
        QCOMPARE(got.path, QStringLiteral("/api/threads/a/b/runs"));
        // An escaped %2B is a real plus, while a bare plus in a query stands for a space, so the
        // two values must decode differently.
        QCOMPARE(got.queryValue(QStringLiteral("q")), QStringLiteral("x+y"));
        QCOMPARE(got.queryValue(QStringLiteral("n")), QStringLiteral("1 2"));
        // The header was sent as X-Test; names are looked up regardless of case.
        QCOMPARE(got.header("x-test"), QByteArrayLiteral("yes"));
        QVERIFY(!got.hasHeader("Authorization"));
        QCOMPARE(got.json(), (Json{{"a", 1}}));
        QCOMPARE(m_service->count("POST", QStringLiteral("/api/threads/*/runs")), 1);
    }

    void oneShotRepliesComeFirstAndUnmatchedIsNotFound() {
        // Strict: the unmatched request is named in a warning, which fails any test that does
        // not expect it.
        m_service->setStrict(true);
        // Must come before the request that causes the warning. Qt Test also fails the test if the
        // announced message never appears.
        QTest::ignoreMessage(QtWarningMsg, "FakeService: no route answers GET /y");
        m_service->route("GET", QStringLiteral("/x"), FakeReply::text("default"));
        // Queued replies are used up one at a time before the route's standing reply, so /x
        // answers 500 first and 200 after that.
        m_service->enqueue("GET", QStringLiteral("/x"), FakeReply::text("first", 500));
        QStringList bodies;
        for (const char* path : {"/x", "/x", "/y"}) {
            QNetworkReply* reply = m_nam->get(requestTo(m_service->baseUrl() + QLatin1String(path)));
            // Waiting for each reply before the next request fixes which of the two requests for
            // /x gets the queued one.
            QVERIFY(waitFinished(reply));
            bodies << QString::number(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) +
                          u' ' + QString::fromUtf8(reply->readAll());
            reply->deleteLater();
        }
        QCOMPARE(bodies, (QStringList{QStringLiteral("500 first"), QStringLiteral("200 default"),
                                      QStringLiteral("404 {\"detail\":\"Not Found\"}")}));
    }

    void parsesMultipartParts() {
        m_service->route("POST", QStringLiteral("/upload"), FakeReply::json(Json::object()));
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArrayLiteral("form-data; name=\"file\"; filename=\"notes.txt\""));
        part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
        // The body holds a line that begins like a boundary and ends in a line break of its own. A
        // parser that splits at any leading dashes, or trims the end, would change the data.
        part.setBody(QByteArrayLiteral("line one\r\n--not a boundary\r\n"));
        multi->append(part);
        QNetworkReply* reply =
            m_nam->post(requestTo(m_service->baseUrl() + QStringLiteral("/upload")), multi);
        // The multipart object must outlive the upload, and post() does not take ownership of it;
        // as a child of the reply it is deleted along with it.
        multi->setParent(reply);
        QVERIFY(waitFinished(reply));
        reply->deleteLater();
        const FakeRequest& got = m_service->requests().first();
        QCOMPARE(got.parts.size(), 1);
        QCOMPARE(got.parts[0].name, QStringLiteral("file"));
        QCOMPARE(got.parts[0].filename, QStringLiteral("notes.txt"));
        QCOMPARE(got.parts[0].contentType, QByteArrayLiteral("text/plain"));
        QCOMPARE(got.parts[0].data, QByteArrayLiteral("line one\r\n--not a boundary\r\n"));
    }

    void streamsPiecesInSeparateReads() {
        // The cuts fall inside a "\r\n" pair and inside the two bytes C3 A9 of one UTF-8
        // character, the places where a stream reader goes wrong most easily. The pauses of 40 ms
        // keep the pieces from merging into one read.
        m_service->route("GET", QStringLiteral("/stream"),
                         FakeReply::sse({{"data: a\r", 0}, {"\n\r\ndata: \xC3", 40}, {"\xA9\n\n", 40}}));
        QNetworkReply* reply = m_nam->get(requestTo(m_service->baseUrl() + QStringLiteral("/stream")));
        int reads = 0;
        QByteArray all;
        connect(reply, &QNetworkReply::readyRead, this, [&] {
            ++reads;
            all += reply->readAll();
        });
        QVERIFY(waitFinished(reply));
        // Takes whatever arrived without a readyRead of its own before the end.
        all += reply->readAll();
        reply->deleteLater();
        QCOMPARE(all, QByteArrayLiteral("data: a\r\n\r\ndata: \xC3\xA9\n\n"));
        // Three pieces need at least three reads; more are fine, since the network may split a
        // piece further.
        QVERIFY2(reads >= 3, qPrintable(QString::number(reads)));
    }

    void heldReplyArrivesOnlyAfterRelease() {
        m_service->route("GET", QStringLiteral("/held"), FakeReply::text("late").held());
        QNetworkReply* reply = m_nam->get(requestTo(m_service->baseUrl() + QStringLiteral("/held")));
        // Once the request is known to have arrived, the wait that follows tests the hold and not
        // a slow connection.
        QVERIFY(m_service->waitForRequest(1));
        QTest::qWait(50);
        QVERIFY(!reply->isFinished());
        QCOMPARE(m_service->heldCount(), 1);
        m_service->release();
        QVERIFY(waitFinished(reply));
        QCOMPARE(reply->readAll(), QByteArrayLiteral("late"));
        reply->deleteLater();
    }

    // settleAnswers returns once the client took in every answer that is not held and the work the
    // answers set off (a few turns deep, a request more) has run, however late the answers come.
    void settleWaitsForWhatAnswersSetOff_data() {
        QTest::addColumn<int>("pauseMs");    // before the answer's last piece
        QTest::addColumn<bool>("follow");    // the answer sends one more request
        QTest::addColumn<bool>("otherHeld"); // another reply stays held throughout
        QTest::newRow("released at once") << 0 << false << false;
        QTest::newRow("last piece late") << 300 << false << false;
        QTest::newRow("a late request follows") << 300 << true << false;
        QTest::newRow("another reply stays held") << 0 << false << true;
    }
    void settleWaitsForWhatAnswersSetOff() {
        QFETCH(int, pauseMs);
        QFETCH(bool, follow);
        QFETCH(bool, otherHeld);
        KeltoApi api;
        api.setBaseUrl(m_service->baseUrl());
        m_service->route("GET", QStringLiteral("/late"),
                         FakeReply::sse({{"{\"n\":", 0}, {"1}", pauseMs}}).held());
        m_service->route("GET", QStringLiteral("/next"), FakeReply::sse({{"{}", pauseMs}}));
        m_service->route("GET", QStringLiteral("/held"), FakeReply::json(Json::object()).held());
        QStringList done;
        // The answer queues a call that queues another, so "late" is noted only two turns of the
        // event loop later. A settle that stops after one turn would miss it.
        api.get(QStringLiteral("/late"), nullptr, [&](const ApiResult<Json>&) {
            QMetaObject::invokeMethod(
                this,
                [&] {
                    QMetaObject::invokeMethod(
                        this, [&] { done << QStringLiteral("late"); }, Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
            // This request starts only when the first answer is in, and its own last piece may
            // come late as well, so settling must begin to wait anew.
            if (follow)
                api.get(QStringLiteral("/next"), nullptr,
                        [&](const ApiResult<Json>&) { done << QStringLiteral("next"); });
        });
        // The request has to have reached the service before there is a reply to release.
        QTRY_COMPARE(m_service->heldCount(), 1);
        if (otherHeld) {
            // Sent only after /late is held, so that /late is first in line.
            api.get(QStringLiteral("/held"), nullptr,
                    [&](const ApiResult<Json>&) { done << QStringLiteral("held"); });
            QTRY_COMPARE(m_service->heldCount(), 2);
        }
        // Lets go of one reply, the one held first, so /held remains unanswered if it was asked
        // for.
        m_service->releaseOne();
        QVERIFY(settleAnswers(*m_service, api));
        // No waiting here: everything must have been noted by the time settleAnswers returned.
        // "held" must be missing from the list.
        QCOMPARE(done, follow ? QStringList({"late", "next"}) : QStringList({"late"}));
        QCOMPARE(m_service->heldCount(), otherHeld ? 1 : 0);
    }

    void settleFailsWhileAStreamStaysOpen() {
        KeltoApi api;
        api.setBaseUrl(m_service->baseUrl());
        FakeReply open = FakeReply::sse({{"data: {}\n\n", 0}});
        // A stream kept open never ends, so its answer can't be taken in; settling has to give up
        // after the 300 ms below and return false.
        open.keepOpen = true;
        m_service->route("GET", QStringLiteral("/open"), open);
        api.get(QStringLiteral("/open"), nullptr, [](const ApiResult<Json>&) {});
        QVERIFY(m_service->waitForRequest(1));
        QVERIFY(!settleAnswers(*m_service, api, 300));
    }

    // 0 closes the connection before anything is sent, 1 after the first of two pieces.
    void droppedConnectionGivesNetworkError_data() {
        QTest::addColumn<int>("afterPieces");
        QTest::newRow("before reply") << 0;
        QTest::newRow("inside body") << 1;
    }

    void droppedConnectionGivesNetworkError() {
        QFETCH(int, afterPieces);
        FakeReply reply = FakeReply::sse({{"data: a\n\n", 0}, {"data: b\n\n", 0}});
        reply.dropAfterPieces = afterPieces;
        m_service->route("GET", QStringLiteral("/drop"), reply);
        QNetworkReply* r = m_nam->get(requestTo(m_service->baseUrl() + QStringLiteral("/drop")));
        QVERIFY(waitFinished(r));
        // In the second row part of the body has already arrived, so this error is what tells a
        // cut reply from a complete one.
        QVERIFY(r->error() != QNetworkReply::NoError);
        r->deleteLater();
    }

    void seesTheClientAbort() {
        FakeReply reply = FakeReply::sse({{"data: a\n\n", 0}});
        reply.keepOpen = true;
        m_service->route("GET", QStringLiteral("/open"), reply);
        QNetworkReply* r = m_nam->get(requestTo(m_service->baseUrl() + QStringLiteral("/open")));
        // Waiting for the first bytes makes sure that the abort hits a reply already under way.
        QVERIFY(QTest::qWaitFor([r] { return r->bytesAvailable() > 0; }, 5000));
        // Nothing may count as aborted yet, or the wait at the end would prove nothing.
        QVERIFY(m_service->abortedRequests().isEmpty());
        r->abort();
        r->deleteLater();
        QVERIFY(m_service->waitForAbort(0));
    }

    void keepsConnectionsAliveAndServesConcurrentOnes() {
        m_service->route("GET", QStringLiteral("/n/*"), FakeReply::text("ok"));
        QList<QNetworkReply*> replies;
        // Eight requests are more than the six connections that QNetworkAccessManager opens to one
        // host at a time, so some have to wait for a connection to be free again.
        for (int i = 0; i < 8; ++i)
            replies << m_nam->get(requestTo(m_service->baseUrl() + QStringLiteral("/n/%1").arg(i)));
        for (QNetworkReply* r : replies) {
            QVERIFY(waitFinished(r));
            QCOMPARE(r->readAll(), QByteArrayLiteral("ok"));
            r->deleteLater();
        }
        QNetworkReply* again = m_nam->get(requestTo(m_service->baseUrl() + QStringLiteral("/n/again")));
        QVERIFY(waitFinished(again));
        again->deleteLater();
        QSet<int> connections;
        for (const FakeRequest& r : m_service->requests())
            connections.insert(r.connection);
        // More than one connection shows that requests were served side by side. Nine requests
        // over at most six connections show that some were reused, not closed after each reply.
        QVERIFY(connections.size() > 1);
        QVERIFY(connections.size() <= 6);
    }

    void standaloneProgramServesRoutesFromAFile() {
        QTemporaryFile routes;
        QVERIFY(routes.open());
        routes.write(R"([{"method":"GET","path":"/api/ping","body":{"pong":true}},
            {"method":"GET","path":"/api/stream","pieces":[{"data":"event: end\n"},{"data":"\n","delay_ms":10}]}])");
        // Closing writes out the buffered text before the program reads the file; the file itself
        // stays until routes goes out of scope.
        routes.close();
        QProcess program;
        // Port 0 lets the system pick a free port, which the program then prints as its first
        // line.
        program.start(
            qEnvironmentVariable("MORVIK_BINARY_DIR") + QStringLiteral("/tests/fake-service"),
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--routes"), routes.fileName()});
        QVERIFY(program.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return program.canReadLine(); }, 5000));
        const QString port = QString::fromLatin1(program.readLine()).trimmed();
        // toInt gives 0 for anything but a number, so an error text printed instead of the port
        // fails here.
        QVERIFY(port.toInt() > 0);
        const QString base = QStringLiteral("http://127.0.0.1:") + port;
        QNetworkReply* ping = m_nam->get(requestTo(base + QStringLiteral("/api/ping")));
        QNetworkReply* stream = m_nam->get(requestTo(base + QStringLiteral("/api/stream")));
        QVERIFY(waitFinished(ping));
        QVERIFY(waitFinished(stream));
        QCOMPARE(ping->readAll(), QByteArrayLiteral("{\"pong\":true}"));
        // The route names no content type, so a JSON body has to bring its own.
        QCOMPARE(ping->header(QNetworkRequest::ContentTypeHeader).toString(),
                 QStringLiteral("application/json"));
        QCOMPARE(stream->readAll(), QByteArrayLiteral("event: end\n\n"));
        ping->deleteLater();
        stream->deleteLater();
        // The program serves until it is stopped, and waiting for its end keeps the QProcess from
        // being destroyed while it still runs.
        program.kill();
        program.waitForFinished();
    }
};

// Networking needs an event loop but no windows, so a QCoreApplication is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(TstFakeService)
#include "tst_fakeservice.moc"
