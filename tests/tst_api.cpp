/*
 * Checks an HTTP client end to end: a test scripts replies on an in-process fake service, calls
 * the client, then compares the answer delivered with the requests the service recorded. The
 * client and the service are rebuilt together for a test, and the client's hooks count sign-outs
 * and collect renewed token pairs, which the token tests read back. Replies scripted with enqueue
 * are used up before the standing route, so one 401 followed by successes makes the client renew
 * its tokens and retry. Held replies wait for release(), which fixes the order of events where
 * requests overlap. Where a body must have no end, a raw socket server on its own thread takes the
 * place of the fake service.
 */
#include "api/Endpoints.h"
#include "api/KeltoApi.h"
#include "api/RunStream.h"
#include "support/FakeService.h"
#include "support/PeakMemory.h"
#include "support/Settle.h"
#include "support/TestCase.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// QTest can carry a FakeReply in a data column only if the meta-type system knows it;
// recordReadingFailures_data relies on this. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(FakeReply)

namespace {

using Result = std::optional<ApiResult<Json>>;

// Collects one JSON answer.
struct Answer {
    // Two levels: the outer optional is empty until the callback has run, and the ApiResult inside
    // tells success from failure. Tests therefore write "r && *r" for success and "r && !*r" for
    // an error that did arrive.
    Result result;
    // The callback keeps a pointer to this Answer, so the object must neither move nor end before
    // the answer arrives.
    KeltoApi::JsonCallback callback() {
        return [this](ApiResult<Json> r) { result = std::move(r); };
    }
    // qWaitFor runs the event loop while it waits, which is what lets the client work at all;
    // false means that five seconds passed without an answer.
    bool wait() {
        return QTest::qWaitFor([this] { return result.has_value(); }, 5000);
    }
};

// The star stands for the item's id. The same pattern is used to script replies and, with count
// and requestsTo, to find the requests that matched it.
const QString kItems = QStringLiteral("/api/items/*");
const QString kRefresh = QStringLiteral("/api/auth/refresh");

// A server on a thread of its own: it answers the first request with an endless chunked body,
// writing as fast as the client takes it, and counts what it wrote.
class Flood {
public:
    // The body starts with `first` and goes on with `piece` repeated without end. If the socket
    // can't be set up, the constructor returns early with m_port still 0 and no thread running, so
    // a test has to check port() before use.
    Flood(const QByteArray& contentType, const QByteArray& first, const QByteArray& piece) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The port in the address is 0, so bind lets the system choose a free one, and getsockname
        // then writes the chosen port back into the same struct.
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(m_listen, 1) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // The headers and the first chunk go out as one block. For a first piece of two bytes the
        // chunk part is "2", a line break, the two bytes and another line break.
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType +
                                "\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk(first);
        // The repeated chunk is framed once, here, and the same bytes are sent in each round. The
        // thread starts last, when the port and the listening socket are already set.
        m_thread = std::thread([this, head, body = chunk(piece)] { serve(head, body); });
    }
    // The order matters: the flag and the shutdowns make a blocked accept, recv or send return,
    // the join waits for serve to leave, and only then are the descriptors closed. Closing them
    // earlier could let the thread use a number that the system had already given to another file.
    ~Flood() {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_client >= 0) ::shutdown(m_client, SHUT_RDWR);
        // The thread isn't joinable when the constructor gave up early, and joining it then would
        // throw.
        if (m_thread.joinable()) m_thread.join();
        if (m_client >= 0) ::close(m_client);
        ::close(m_listen);
    }
    quint16 port() const { return m_port; }
    bool requested() const { return m_requested; }
    qint64 written() const { return m_written; }

private:
    // Frames data for a chunked body: the size in hexadecimal, a line break, the data, a line
    // break. A piece of 65536 bytes starts with "10000". Empty data would give a size of 0, which
    // ends the body, so callers pass at least one byte.
    static QByteArray chunk(const QByteArray& data) {
        return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
    }
    // Sends all of data, blocking while the client takes nothing in. False means that the
    // connection is gone or that the destructor has asked for the end, and it makes serve finish.
    bool sendAll(const QByteArray& data) {
        for (qsizetype at = 0; at < data.size();) {
            // send may take only part of the block, so the loop goes on from where it stopped.
            // Without MSG_NOSIGNAL, writing to a connection the client has dropped would raise
            // SIGPIPE and end the whole test process.
            const ssize_t sent =
                ::send(m_client, data.constData() + at, size_t(data.size() - at), MSG_NOSIGNAL);
            if (sent <= 0 || m_stop) return false;
            at += sent;
            // Counts whatever the socket took, headers and chunk framing included, so the total
            // runs slightly ahead of the body's own size.
            m_written += sent;
        }
        return true;
    }
    // Runs on the server thread and handles a single connection. The closing chunk of size 0 is
    // never sent, so the client can't see a regular end of the answer.
    void serve(const QByteArray& head, const QByteArray& body) {
        m_client = ::accept(m_listen, nullptr, nullptr);
        if (m_client < 0) return;
        QByteArray request;
        char buffer[4096];
        // The request may arrive in several parts, so they are gathered until the blank line that
        // ends the headers; the GET requests used with this server have no body after it.
        while (!request.contains("\r\n\r\n")) {
            const ssize_t got = ::recv(m_client, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            request.append(buffer, got);
        }
        // Set before the first byte is sent, so a test that has seen it knows that the writing
        // starts from here.
        m_requested = true;
        if (!sendAll(head)) return;
        // The work is done in the condition: the loop repeats the same chunk until sendAll fails.
        while (sendAll(body)) {
        }
    }

    int m_listen = -1;
    // Atomic because the server thread sets it after accept while the destructor reads it on the
    // test's thread; -1 means that no client has connected.
    std::atomic<int> m_client = -1;
    // Needs no atomic: it is written before the thread starts and only read afterwards.
    quint16 m_port = 0;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_requested = false;
    // The test's thread polls this while the server thread is still writing.
    std::atomic<qint64> m_written = 0;
    std::thread m_thread;
};

} // namespace

// The test object. A slot with a partner named *_data runs once for each row the partner adds, and
// reads the row's columns with QFETCH. All tests share the members below, which initEach puts back
// to a fresh state.
class TstApi : public TestCase {
    Q_OBJECT
    std::unique_ptr<FakeService> m_service;
    // Declared after the service so that it is destroyed first; initEach and cleanupTestCase keep
    // the same order by hand.
    std::unique_ptr<KeltoApi> m_api;
    // How often the client reported a sign-out. A refused renewal must bring it to 1, and an
    // unreadable renewal answer must leave it at 0.
    int m_loggedOut = 0;
    // The access and refresh token pairs the client handed out for storing, in order of arrival.
    // An empty list means that no renewal was reported.
    QList<QPair<QString, QString>> m_stored;

protected:
    // Gives a test its own service and client, so that scripted replies, recorded requests and
    // tokens can't leak from one test or data row into the next.
    void initEach() override {
        // The old client goes before the service it talks to, so that its open requests don't
        // outlive the server side.
        m_api.reset();
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->listen());
        m_api = std::make_unique<KeltoApi>();
        m_api->setBaseUrl(m_service->baseUrl());
        m_loggedOut = 0;
        m_stored.clear();
        // The hooks write into this object's members, which outlive the client.
        m_api->onLoggedOut = [this] {
            ++m_loggedOut;
            m_api->clearTokens(); // as the application signs out locally
        };
        m_api->onTokens = [this](const QString& a, const QString& r) { m_stored.append({a, r}); };
    }

    // Hands `start` a callback and runs the event loop until that callback has been called. An
    // empty return means that no answer came in time, which tests check apart from an answer that
    // is an error.
    Result call(const std::function<void(KeltoApi::JsonCallback)>& start) {
        Answer answer;
        start(answer.callback());
        if (!answer.wait()) return std::nullopt;
        return answer.result;
    }

private Q_SLOTS:
    // initEach clears away only the pair of the test before it, so the pair of the last test is
    // released here, the client first.
    void cleanupTestCase() {
        m_api.reset();
        m_service.reset();
    }

    // A null text in the token or tag column stands for "not set", while an empty one that isn't
    // null is passed on as a value. The last row depends on that difference.
    void headers_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QByteArray>("clientTag");
        QTest::newRow("signed out, no tag") << QString() << QString() << QByteArray() << QByteArray();
        QTest::newRow("token and tag")
            << "t1"
            << "morvik/1.0 (linux)" << QByteArray("Bearer t1") << QByteArray("morvik/1.0 (linux)");
        // The tag here is empty but not null, so setClientTag does receive a value, and the client
        // itself has to leave the header out.
        QTest::newRow("empty tag is not sent") << "t1"
                                               << "" << QByteArray("Bearer t1") << QByteArray();
    }

    void headers() {
        QFETCH(QString, token);
        QFETCH(QString, tag);
        QFETCH(QByteArray, authorization);
        QFETCH(QByteArray, clientTag);
        m_service->route("GET", kItems, FakeReply::json(Json::object()));
        m_api->setTokens(token.isNull() ? std::nullopt : std::optional(token), std::nullopt);
        m_api->setClientTag(tag.isNull() ? std::nullopt : std::optional(tag));
        const Result r = call([&](auto done) { m_api->get(QStringLiteral("/api/items/1"), nullptr, done); });
        QVERIFY(r && *r);
        const FakeRequest& got = m_service->requests().first();
        QCOMPARE(got.header("Content-Type"), QByteArrayLiteral("application/json"));
        // Presence and value are checked apart, because a missing header reads as an empty value
        // too; comparing values alone would let a header sent empty pass.
        QCOMPARE(got.hasHeader("Authorization"), !authorization.isEmpty());
        QCOMPARE(got.header("Authorization"), authorization);
        QCOMPARE(got.hasHeader("X-Kelto-Client"), !clientTag.isEmpty());
        QCOMPARE(got.header("X-Kelto-Client"), clientTag);
    }

    // One 401 makes the client renew its tokens, and a sign-out follows, so both special requests
    // are sent by one client that has a token and a tag set and could have added them.
    void refreshAndSignOutCarryNoBearerNorTag() {
        m_service->enqueue("GET", kItems, FakeReply::json(Json{{"detail", "expired"}}, 401));
        m_service->route("GET", kItems, FakeReply::json(Json::object()));
        m_service->route("POST", kRefresh,
                         FakeReply::json(Json{{"access_token", "a2"}, {"refresh_token", "r2"}}));
        m_service->route("POST", QStringLiteral("/api/auth/logout"), FakeReply::json(Json::object()));
        m_api->setTokens(QStringLiteral("a1"), QStringLiteral("r1"));
        m_api->setClientTag(QStringLiteral("tag"));
        QVERIFY(call([&](auto done) { m_api->get(QStringLiteral("/api/items/1"), nullptr, done); }).value());
        bool loggedOut = false;
        // Has to follow the GET: by then the renewal has replaced r1 with r2, and the sign-out
        // must carry the new refresh token.
        m_api->logout(nullptr, [&] { loggedOut = true; });
        QTRY_VERIFY(loggedOut);
        for (const QString& path : {kRefresh, QStringLiteral("/api/auth/logout")}) {
            const QList<FakeRequest> sent = m_service->requestsTo("POST", path);
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent[0].header("Content-Type"), QByteArrayLiteral("application/json"));
            QVERIFY(!sent[0].hasHeader("Authorization"));
            QVERIFY(!sent[0].hasHeader("X-Kelto-Client"));
            // The renewal sends the token it is about to replace, r1, and the sign-out sends the
            // one it received, r2.
            QCOMPARE(sent[0].json(), (Json{{"refresh_token", path == kRefresh ? "r1" : "r2"}}));
        }
    }

    // POST and DELETE appear with and without a body because the client has separate calls for the
    // two forms.
    void verbs_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("withBody");
        QTest::newRow("get") << QByteArray("GET") << false;
        QTest::newRow("post without body") << QByteArray("POST") << false;
        QTest::newRow("post") << QByteArray("POST") << true;
        QTest::newRow("put") << QByteArray("PUT") << true;
        QTest::newRow("patch") << QByteArray("PATCH") << true;
        QTest::newRow("delete") << QByteArray("DELETE") << false;
        QTest::newRow("delete with body") << QByteArray("DELETE") << true;
    }

    void verbs() {
        QFETCH(QByteArray, method);
        QFETCH(bool, withBody);
        // The answer names the method it was scripted for, so the value checked below shows that
        // the matching route replied.
        m_service->route(method, kItems, FakeReply::json(Json{{"done", method.toStdString()}}));
        const QString path = QStringLiteral("/api/items/7");
        // The accented letters and the tick take more than one byte in UTF-8, so comparing the
        // parsed body also checks how the client encodes text.
        const Json body = {{"title", "Ünïcode ✓"}, {"n", 2}};
        // The order of the branches matters: POST with a body is tested before plain POST, and the
        // last two branches are both DELETE, told apart by withBody alone.
        const Result r = call([&](KeltoApi::JsonCallback done) {
            if (method == "GET")
                m_api->get(path, nullptr, done);
            else if (method == "POST" && withBody)
                m_api->post(path, body, nullptr, done);
            else if (method == "POST")
                m_api->post(path, nullptr, done);
            else if (method == "PUT")
                m_api->put(path, body, nullptr, done);
            else if (method == "PATCH")
                m_api->patch(path, body, nullptr, done);
            else if (withBody)
                m_api->deleteWithBody(path, body, nullptr, done);
            else
                m_api->del(path, nullptr, done);
        });
        QVERIFY(r && *r);
        QCOMPARE(r->value(), (Json{{"done", method.toStdString()}}));
        const FakeRequest& got = m_service->requests().first();
        QCOMPARE(got.method, method);
        QCOMPARE(got.path, path);
        // The JSON content type is expected even on requests that have no body.
        QCOMPARE(got.header("Content-Type"), QByteArrayLiteral("application/json"));
        if (withBody)
            QCOMPARE(got.json(), body);
        else
            QVERIFY(got.body.isEmpty());
    }

    // The expected column holds one of three things: the compact JSON of a value, the full text of
    // an HTTP error, or "Format error", for which only the kind of error is compared.
    void answers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // compact JSON of the value, or the error's text form
        // An answer without a body is a success whose value is JSON null, not a parsing error.
        QTest::newRow("empty body is null") << 204 << QByteArray() << QByteArray() << "null";
        QTest::newRow("top-level number")
            << 200 << QByteArray("application/json") << QByteArray("42") << "42";
        QTest::newRow("top-level text")
            << 200 << QByteArray("application/json") << QByteArray("\"hi\"") << "\"hi\"";
        QTest::newRow("list") << 200 << QByteArray("application/json") << QByteArray("[1,{\"a\":null}]")
                              << "[1,{\"a\":null}]";
        // The bytes C3 A9 are the UTF-8 form of é, so the text comes out right only if JSON
        // without a charset is read as UTF-8.
        QTest::newRow("json without charset is utf-8")
            << 200 << QByteArray("application/json") << QByteArray("\"caf\xC3\xA9\"") << "\"café\"";
        // Here é is the single byte E9. The charset named in the header decides, and the body is
        // parsed as JSON although its type is text/plain.
        QTest::newRow("latin-1 charset")
            << 200 << QByteArray("text/plain; charset=ISO-8859-1") << QByteArray("\"caf\xE9\"") << "\"café\"";
        // The same two bytes C3 A9, read as Latin-1, give the two characters Ã and ©.
        QTest::newRow("other type without charset is latin-1")
            << 200 << QByteArray("text/plain") << QByteArray("\"\xC3\xA9\"") << "\"Ã©\"";
        // E9 opens a sequence of three bytes in UTF-8, but a quote follows, so the decoding fails.
        // A successful answer with such a body is refused, not repaired.
        QTest::newRow("malformed utf-8") << 200 << QByteArray("application/json; charset=utf-8")
                                         << QByteArray("\"caf\xE9\"") << "Format error";
        QTest::newRow("not json") << 200 << QByteArray("application/json") << QByteArray("{oops")
                                  << "Format error";
        // A detail that is a text is shown as it is, without JSON quotes.
        QTest::newRow("detail text") << 404 << QByteArray("application/json")
                                     << QByteArray("{\"detail\":\"No such thread\"}")
                                     << "HTTP 404: No such thread";
        // A detail of another type is shown as compact JSON.
        QTest::newRow("detail not a text")
            << 422 << QByteArray("application/json") << QByteArray("{\"detail\":[{\"loc\":1}]}")
            << "HTTP 422: [{\"loc\":1}]";
        // A null detail counts as no detail, so the error shows the whole body, as it does for a
        // map that lacks the key.
        QTest::newRow("null detail gives the body")
            << 400 << QByteArray("application/json") << QByteArray("{\"detail\":null}")
            << "HTTP 400: {\"detail\":null}";
        QTest::newRow("map without detail")
            << 500 << QByteArray("application/json") << QByteArray("{\"error\":\"x\"}")
            << "HTTP 500: {\"error\":\"x\"}";
        QTest::newRow("html") << 502 << QByteArray("text/html") << QByteArray("<h1>Bad gateway</h1>")
                              << "HTTP 502: <h1>Bad gateway</h1>";
        // The limit is inclusive. If it were 3, "[[[]]]" would be read and written back unchanged,
        // and the next row's "[[[[]]]]" would fail.
        QTest::newRow("nested at the limit")
            << 200 << QByteArray("application/json")
            << QByteArray(json::kMaxDepth, '[') + QByteArray(json::kMaxDepth, ']')
            << QString(QString(json::kMaxDepth, u'[') + QString(json::kMaxDepth, u']'));
        QTest::newRow("nested one level more")
            << 200 << QByteArray("application/json")
            << QByteArray(json::kMaxDepth + 1, '[') + QByteArray(json::kMaxDepth + 1, ']') << "Format error";
        // FF can't occur in UTF-8. In the body of a failed request it becomes the replacement
        // character U+FFFD, so that the status 401 still reaches the caller and isn't hidden
        // behind a format error.
        QTest::newRow("malformed error body keeps its status")
            << 401 << QByteArray("application/json") << QByteArray("{\"detail\":\"\xFF\"}")
            << "HTTP 401: \uFFFD";
    }

    void answers() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        m_service->route("GET", kItems, FakeReply::text(body, status, contentType));
        const Result r = call([&](auto done) { m_api->get(QStringLiteral("/api/items/1"), nullptr, done); });
        QVERIFY(r);
        // Turns either outcome into one text, so that values and errors can share the expected
        // column.
        const QString got = *r ? json::dump(r->value()) : r->error().text();
        // The rest of the message may vary, so these rows check the kind of error and stop there.
        if (expected == QLatin1String("Format error")) {
            QVERIFY2(!*r && r->error().kind() == ApiException::Kind::Format, qPrintable(got));
            return;
        }
        QCOMPARE(got, expected);
        // The status is also checked as a number, since callers can read it without parsing the
        // text.
        if (!*r) QCOMPARE(r->error().status(), status);
    }

    // Listens on a port the system picks and closes it again, which leaves a port number where
    // nothing answers, so that the connection is refused at once and no timeout is needed.
    void connectionFailureIsANetworkError() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        m_api->setBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
        const Result r = call([&](auto done) { m_api->get(QStringLiteral("/api/x"), nullptr, done); });
        QVERIFY(r && !*r);
        QVERIFY(r->error().isNetwork());
        QCOMPARE(r->error().networkError(), QNetworkReply::ConnectionRefusedError);
        QVERIFY(r->error().text().contains(QLatin1String("Connection refused")));
    }

    // rawPath and rawQuery hold the bytes as sent, before percent decoding, because decoding would
    // hide the differences these rows are about.
    void requestUri_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withQuery");
        QTest::addColumn<QByteArray>("rawPath");
        QTest::addColumn<QByteArray>("rawQuery");
        QTest::newRow("query in the path stays")
            << "/api/items/1?limit=5&q=a%2Bb" << false << QByteArray("/api/items/1")
            << QByteArray("limit=5&q=a%2Bb");
        // The given pairs push out "old=1" entirely. In "a+b c&d=e" the plus becomes %2B, the
        // space %20, the ampersand %26 and the equals sign %3D; a bare plus could be read as a
        // space, and a bare ampersand would start a new pair.
        QTest::newRow("given query replaces it") << "/api/items/1?old=1" << true << QByteArray("/api/items/1")
                                                 << QByteArray("q=a%2Bb%20c%26d%3De&category=%23x");
        // The slashes, the question mark, the hash sign and the percent sign are all encoded, so
        // the ".." is no path segment of its own and the service's one-star route still matches.
        QTest::newRow("encoded segment stays one segment")
            << QStringLiteral("/api/items/") + KeltoApi::segment(QStringLiteral("a/../b?c#d %")) << false
            << QByteArray("/api/items/a%2F..%2Fb%3Fc%23d%20%25") << QByteArray();
    }

    void requestUri() {
        QFETCH(QString, path);
        QFETCH(bool, withQuery);
        QFETCH(QByteArray, rawPath);
        QFETCH(QByteArray, rawQuery);
        m_service->route("GET", kItems, FakeReply::json(Json::object()));
        const ApiQuery query = {{QStringLiteral("q"), QStringLiteral("a+b c&d=e")},
                                {QStringLiteral("category"), QStringLiteral("#x")}};
        const Result r = call([&](auto done) {
            if (withQuery)
                m_api->get(path, query, nullptr, done);
            else
                m_api->get(path, nullptr, done);
        });
        QVERIFY(r && *r);
        const FakeRequest& got = m_service->requests().first();
        QCOMPARE(got.rawPath, rawPath);
        QCOMPARE(got.rawQuery, rawQuery);
        // After decoding, the service must get back the very pairs that were passed in, in the
        // same order.
        if (withQuery) QCOMPARE(got.query, query);
    }

    // Calls that take a bare id have to encode it themselves. The id used here contains slashes,
    // dots, a question mark and a hash sign, which would change the address if they were sent as
    // they are.
    void dedicatedCallsEncodeIds() {
        m_service->route("POST", QStringLiteral("/api/threads/*/share"), FakeReply::json(Json{{"url", "u"}}));
        m_service->route("POST", QStringLiteral("/api/threads/*/runs/*/cancel"), FakeReply::json(Json(true)));
        const QString evil = QStringLiteral("t/../../api/admin?x#y");
        const Result shared = call([&](auto done) { m_api->shareThread(evil, nullptr, done); });
        QVERIFY(shared && *shared);
        const Result cancelled =
            call([&](auto done) { m_api->cancelRun(evil, QStringLiteral("r 1"), nullptr, done); });
        QVERIFY(cancelled && *cancelled);
        // The decoded path shows that the id arrives whole and nothing of it was lost to a query
        // or a fragment.
        QCOMPARE(m_service->requests()[0].path,
                 QStringLiteral("/api/threads/") + evil + QStringLiteral("/share"));
        // Decoding hides whether a slash was encoded, so this check uses the raw path. Both ids
        // are covered: the slashes of the first turn into %2F and the space of the second into
        // %20.
        QCOMPARE(m_service->requests()[1].rawPath,
                 QByteArrayLiteral("/api/threads/t%2F..%2F..%2Fapi%2Fadmin%3Fx%23y/runs/r%201/cancel"));
    }

    // Every endpoint keeps an id inside its own path segment, and an id that normalisation would
    // resolve away makes the path unsendable.
    void endpointsKeepIdsInOneSegment() {
        using Path = std::function<QString(const QString&)>;
        // A plain id for the position that isn't under test in endpoints that take two ids.
        const QString other = QStringLiteral("x");
        // Every entry reduces its endpoint to a function of one id. An endpoint with a thread and
        // a run is wrapped so that one of the two varies; `run` is listed once for either
        // position. The name is the failure message, which tells the entries apart. A new endpoint
        // with an id needs an entry here to be covered.
        const QList<std::pair<const char*, Path>> paths = {
            {"thread", endpoints::thread},
            {"threadHistory", endpoints::threadHistory},
            {"threadExport", endpoints::threadExport},
            {"threadShare", endpoints::threadShare},
            {"threadFiles", endpoints::threadFiles},
            {"threadRuns", endpoints::threadRuns},
            {"runStream", endpoints::runStream},
            {"run by thread", [&](const QString& id) { return endpoints::run(id, other); }},
            {"run by run", [&](const QString& id) { return endpoints::run(other, id); }},
            {"runEvents", [&](const QString& id) { return endpoints::runEvents(other, id, 3); }},
            {"runResume", [&](const QString& id) { return endpoints::runResume(id, other); }},
            {"runFeedback", [&](const QString& id) { return endpoints::runFeedback(other, id); }},
            {"runCancel", [&](const QString& id) { return endpoints::runCancel(id, other); }},
            {"browserScreenshot", endpoints::browserScreenshot},
            {"browserInput", endpoints::browserInput},
            {"connector", endpoints::connector},
            {"connectorConnect", endpoints::connectorConnect},
            {"integration", endpoints::integration},
            {"integrationStatus", endpoints::integrationStatus},
            {"integrationConnect", endpoints::integrationConnect},
            {"bankingSourcePassword", endpoints::bankingSourcePassword},
            {"workList", endpoints::workList},
            {"reminder", endpoints::reminder},
            {"reminderSnooze", endpoints::reminderSnooze},
            {"reminderAck", endpoints::reminderAck},
            {"taskAnswer", endpoints::taskAnswer},
            {"dashboard", endpoints::dashboard},
            {"ideaAccept", endpoints::ideaAccept},
            {"ideaDismiss", endpoints::ideaDismiss},
        };
        // Holds the characters that would end a path segment if left bare: slash, question mark
        // and hash sign, and also a dot segment and a space.
        const QString id = QStringLiteral("a/../b?c#d e");
        // The slash in front belongs to the comparison: the encoded id must start right after a
        // slash and not in the middle of another segment.
        const QString segment = QLatin1Char('/') + KeltoApi::segment(id);
        for (const auto& [name, path] : paths) {
            const QString sent = path(id);
            QVERIFY2(sent.startsWith(QLatin1String("/api/")), name);
            // The encoded id must also end where its segment ends: at the next slash, at the end
            // of the path or at the question mark of a query, as an endpoint with query values may
            // have.
            QVERIFY2(sent.contains(segment + QLatin1Char('/')) || sent.endsWith(segment) ||
                         sent.contains(segment + QLatin1Char('?')),
                     name);
            QVERIFY2(!sent.contains(id), name);
            QVERIFY2(KeltoApi::sendablePath(sent), name);
            // An id of ".." has nothing to encode and would be a dot segment that removes its
            // parent, and the empty id below leaves an empty segment. Either way the path would
            // name something else, so it must count as unsendable.
            QVERIFY2(!KeltoApi::sendablePath(path(QStringLiteral(".."))), name);
            QVERIFY2(!KeltoApi::sendablePath(path(QString())), name);
        }
    }

    // Ids that URL normalisation would resolve away fail at once; nothing reaches the service.
    void dotIdsSendNothing_data() {
        // A segment of one or two dots has a special meaning in a URL, while "..." is an ordinary
        // name. "../x" is sent because its slash is encoded, which makes the segment "..%2Fx".
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("sent");
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("three dots") << "..." << true;
        QTest::newRow("dots with a slash stay one segment") << "../x" << true;
    }
    // Sends the same id through four different ways out of the client, a plain call, a text call,
    // an upload and a run stream, because the refusal has to hold in all of them.
    void dotIdsSendNothing() {
        QFETCH(QString, id);
        QFETCH(bool, sent);
        // All four routes exist in every row, so a request that did go out would be answered and
        // show up in the count at the end.
        m_service->route("DELETE", QStringLiteral("/api/threads/*"), FakeReply::json(Json::object()));
        m_service->route("GET", QStringLiteral("/api/threads/*/export"), FakeReply::text("x"));
        m_service->route("POST", QStringLiteral("/api/threads/*/files"), FakeReply::json(Json::object()));
        m_service->route("GET", QStringLiteral("/api/threads/*/runs/*/events"),
                         FakeReply::sse({{"event: end\n\n", 0}}));
        // The first two calls take a ready path, so the id is encoded here; uploadFile and
        // replayRun get the bare id and encode it themselves.
        const QString thread = QStringLiteral("/api/threads/") + KeltoApi::segment(id);
        // One entry per call, in order; an empty entry means that the call succeeded.
        QList<std::optional<ApiException>> failures;

        const Result deleted = call([&](auto done) { m_api->del(thread, nullptr, done); });
        QVERIFY(deleted);
        failures << (*deleted ? std::nullopt : std::optional(deleted->error()));
        std::optional<ApiResult<QString>> text;
        m_api->getText(thread + QStringLiteral("/export"), nullptr, [&](ApiResult<QString> r) { text = r; });
        QVERIFY(QTest::qWaitFor([&] { return text.has_value(); }, 5000));
        failures << (*text ? std::nullopt : std::optional(text->error()));
        const Result uploaded = call([&](auto done) {
            m_api->uploadFile(id, QStringLiteral("a.txt"), "x", std::nullopt, nullptr, done);
        });
        QVERIFY(uploaded);
        failures << (*uploaded ? std::nullopt : std::optional(uploaded->error()));
        std::optional<ApiException> streamError;
        bool streamDone = false;
        m_api->replayRun(QStringLiteral("t1"), id, 0)
            ->follow(
                nullptr, {}, [&](const ApiException& e) { streamError = e; }, [&] { streamDone = true; });
        // A stream ends with either an error or its done callback, so the wait accepts both.
        QVERIFY(QTest::qWaitFor([&] { return streamDone || streamError; }, 5000));
        failures << streamError;

        for (const auto& failure : failures) {
            // Holds for both outcomes: sent rows need four empty entries, the others four errors.
            // The kind Format marks a refusal by the client itself, as opposed to a network or
            // HTTP failure.
            QVERIFY2(!failure.has_value() == sent, failure ? qPrintable(failure->text()) : "sent");
            if (failure) QCOMPARE(failure->kind(), ApiException::Kind::Format);
        }
        // One request per call when the id can be sent, and none at all otherwise.
        QCOMPARE(m_service->requests().size(), sent ? 4 : 0);
    }

    // Answers past the cap are refused by their declared length or by the bytes that arrive.
    void oversizedAnswersAreRefused_data() {
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("refused");
        // The rows are built from the client's own limit, so they stay right at the border when
        // the limit changes.
        const qint64 cap = KeltoApi::kMaxAnswerBytes;
        QTest::newRow("declared length over the cap") << false << cap + 1 << false << true;
        QTest::newRow("chunked over the cap") << true << cap + 1 << false << true;
        // Far above the cap, so that memory use growing with the answer would show clearly in the
        // check at the end of the test.
        QTest::newRow("chunked, 300 MiB") << true << 300LL * 1024 * 1024 << false << true;
        QTest::newRow("text over the cap") << false << cap + 1 << true << true;
        // The limit is inclusive: an answer of exactly this size is still delivered.
        QTest::newRow("at the cap") << false << cap << false << false;
    }
    void oversizedAnswersAreRefused() {
        QFETCH(bool, chunked);
        QFETCH(qint64, size);
        QFETCH(bool, text);
        QFETCH(bool, refused);
        // One JSON text of exactly `size` bytes; chunked, it is sent in pieces of 1 MiB as the
        // client takes them.
        const qint64 mib = 1 << 20;
        FakeReply reply;
        if (chunked) {
            // Copies of a QByteArray share their data until one is changed, so even the 300 MiB
            // reply takes about 1 MiB here and doesn't disturb the memory measurement.
            const QByteArray piece(mib, 'x'); // shared by every piece
            // Used for its sending in pieces. The content type it brings doesn't matter, because
            // every chunked row is meant to be refused for its size.
            reply = FakeReply::sse({{"\"", 0}});
            // Two bytes are kept for the quotes. For 300 MiB that leaves 314572798 bytes: 299 full
            // pieces and a rest of 1048574, which is sent with the closing quote. With the opening
            // quote the sum is 314572800 again.
            for (qint64 i = 0; i < (size - 2) / mib; ++i)
                reply.pieces.append({piece, 0});
            reply.pieces.append({QByteArray((size - 2) % mib, 'x') + '"', 0});
        } else {
            // The quotes make up the two missing bytes, and the body goes out with its length
            // declared.
            reply = FakeReply::text('"' + QByteArray(size - 2, 'x') + '"', 200, "application/json");
        }
        m_service->route("GET", kItems, reply);
        // Created once the reply has been built, so that the test's own data isn't taken for
        // growth caused by the client.
        const PeakMemory memory;
        std::optional<ApiException> failure;
        bool answered = false;
        // The two calls deliver different types, so they are made separately and both fill the
        // same pair of variables.
        if (text) {
            m_api->getText(QStringLiteral("/api/items/1"), nullptr, [&](ApiResult<QString> r) {
                answered = true;
                if (!r) failure = r.error();
            });
        } else {
            m_api->get(QStringLiteral("/api/items/1"), nullptr, [&](ApiResult<Json> r) {
                answered = true;
                if (!r) failure = r.error();
            });
        }
        // An upper bound only: 32 MB through the sanitizers on a busy machine can take a while.
        QVERIFY(QTest::qWaitFor([&] { return answered; }, 120000));
        QCOMPARE(failure.has_value(), refused);
        if (refused) {
            QCOMPARE(failure->kind(), ApiException::Kind::Format);
            // The message has to name the limit, so that a user can tell why the answer was
            // refused.
            QVERIFY2(failure->text().contains(QLatin1String("32 MB")), qPrintable(failure->text()));
        }
        // Gathered within the cap as it arrives: the client holds the cap's worth, not the answer.
        if (chunked && memory.measurable())
            QVERIFY2(memory.growthMb() < 64, qPrintable(QStringLiteral("%1 MiB").arg(memory.growthMb())));
    }

    // An endless answer is held while it arrives: with the client's event loop standing still,
    // the server can write no more than the read buffer and the sockets take; once the loop runs,
    // the answer fails at its cap (the answers' 32 MB, a stream event's 8 MB).
    void endlessAnswersAreHeldWhileArriving_data() {
        QTest::addColumn<bool>("stream");
        QTest::newRow("JSON answer") << false;
        QTest::newRow("run stream event") << true;
    }
    void endlessAnswersAreHeldWhileArriving() {
        QFETCH(bool, stream);
        // The opening is a JSON list with an unfinished text, or an event's data line. The x
        // pieces only make that one text or line longer, so there is never a complete value or
        // event to hand over.
        Flood flood(stream ? "text/event-stream" : "application/json", stream ? "data: " : "[\"",
                    QByteArray(64 * 1024, 'x'));
        QVERIFY(flood.port() != 0);
        m_api->setBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(flood.port()));
        std::optional<ApiException> failure;
        if (stream) {
            m_api->stream("GET", QStringLiteral("/api/items/1"))
                ->follow(
                    nullptr, {}, [&](const ApiException& e) { failure = e; }, [] {});
        } else {
            m_api->get(QStringLiteral("/api/items/1"), nullptr, [&](ApiResult<Json> r) {
                if (!r) failure = r.error();
            });
        }
        // This wait still runs the event loop, which the client needs to connect and send its
        // request. After it the loop stands still.
        QTRY_VERIFY_WITH_TIMEOUT(flood.requested(), 20000);
        // The mark lies above the 32 MB cap, so a client that went on reading into memory without
        // its event loop would cross it, while buffers of a bounded size stay below.
        const qint64 past = 48 * 1024 * 1024;
        QDeadlineTimer still(5000);
        // Sleeps instead of using a QTest wait, because that would process events and let the
        // client read. The loop ends early once the mark is passed, since the check after it fails
        // then anyway.
        while (!still.hasExpired() && flood.written() < past)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QVERIFY2(flood.written() < past, qPrintable(QString::number(flood.written())));
        // Events are processed again from here on, so the client drains the connection up to its
        // cap and then reports the failure.
        QTRY_VERIFY_WITH_TIMEOUT(failure.has_value(), 120000);
        QCOMPARE(failure->kind(), ApiException::Kind::Format);
    }

    // A null comment means that none was given. A comment that is blank after trimming is treated
    // the same way, so the body has no comment key instead of an empty one.
    void sendFeedbackTrimsTheComment_data() {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("body");
        QTest::newRow("none") << QString() << R"({"rating":"up"})";
        QTest::newRow("blank") << " \t\n "
                               << R"({"rating":"up"})";
        QTest::newRow("trimmed") << "  too long \n"
                                 << R"({"rating":"up","comment":"too long"})";
    }

    void sendFeedbackTrimsTheComment() {
        QFETCH(QString, comment);
        QFETCH(QString, body);
        m_service->route("POST", QStringLiteral("/api/threads/t/runs/r/feedback"),
                         FakeReply::json(Json::object()));
        const Result r = call([&](auto done) {
            m_api->sendFeedback(QStringLiteral("t"), QStringLiteral("r"), QStringLiteral("up"),
                                comment.isNull() ? std::nullopt : std::optional(comment), nullptr, done);
        });
        QVERIFY(r && *r);
        // Compares texts, so the order of the keys counts as well: rating stands before comment,
        // although sorting by name would swap them.
        QCOMPARE(json::dump(m_service->requests().first().json()), body);
    }

    // Covers calls whose answer must be a JSON map: a list is valid JSON with status 200 and is
    // still reported as a format error.
    void mapAnswers() {
        m_service->route("GET", QStringLiteral("/api/auth/methods"), FakeReply::json(Json::array()));
        m_service->route("POST", QStringLiteral("/api/auth/mfa"),
                         FakeReply::json(Json{{"access_token", "a"}}));
        const Result methods = call([&](auto done) { m_api->authMethods(nullptr, done); });
        QVERIFY(methods && !*methods);
        QCOMPARE(methods->error().kind(), ApiException::Kind::Format);
        const Result mfa = call([&](auto done) {
            m_api->mfaVerify(QStringLiteral("m"), QStringLiteral("123456"), nullptr, done);
        });
        QVERIFY(mfa && *mfa);
        // Also fixes the names under which the two arguments are sent, which must not be swapped.
        QCOMPARE(m_service->requestsTo("POST", QStringLiteral("/api/auth/mfa"))[0].json(),
                 (Json{{"mfa_token", "m"}, {"code", "123456"}}));
    }

    // keep is the limit passed to the call, and count is the number of maps that must come back.
    void commands_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("count");
        // The commands may be wrapped in a map, as here, or come as a bare list. The 3 isn't a map
        // and is skipped without failing the rest, which leaves 2.
        QTest::newRow("map") << QByteArray(R"({"commands":[{"command":"/a"},3,{"command":"/b"}]})") << 10
                             << 2;
        QTest::newRow("list") << QByteArray(R"([{"command":"/a"},"x"])") << 10 << 1;
        // Valid JSON of an unexpected shape gives an empty list, not an error; the plain text in
        // the next row does the same.
        QTest::newRow("map without commands") << QByteArray(R"({"other":[]})") << 10 << 0;
        QTest::newRow("text") << QByteArray(R"("nothing")") << 10 << 0;
        // Only the first maps are kept, and a list inside one is cut as far.
        QTest::newRow("past the kept maps")
            << QByteArray(R"([7,{"command":"/a","args":[1,2,3]},{"command":"/b"},{"command":"/c"}])") << 2
            << 2;
    }

    void commands() {
        QFETCH(QByteArray, answer);
        QFETCH(int, keep);
        QFETCH(int, count);
        m_service->route("GET", QStringLiteral("/api/commands"),
                         FakeReply::text(answer, 200, "application/json"));
        std::optional<ApiResult<std::vector<Json>>> r;
        m_api->commands(keep, nullptr, [&](ApiResult<std::vector<Json>> got) { r = std::move(got); });
        QTRY_VERIFY(r.has_value());
        QVERIFY(*r);
        QCOMPARE(int(r->value().size()), count);
        for (const Json& item : r->value()) {
            QVERIFY(item.is_object());
            // Only the last row has args: with a limit of 2, [1,2,3] is cut to two entries. In
            // that row the 7 is skipped without using up the limit, so /a and /b are kept and /c
            // is dropped.
            if (const Json* args = json::find(item, "args")) QCOMPARE(int(args->size()), keep);
        }
    }

    // Five requests fail with the same expired token. One renewal has to serve them all, since a
    // second one would send a refresh token that the first has already replaced.
    void concurrent401sShareOneRefresh() {
        for (int i = 0; i < 5; ++i)
            m_service->enqueue("GET", kItems, FakeReply::json(Json{{"detail", "expired"}}, 401));
        m_service->route("GET", kItems, FakeReply::json(Json{{"ok", true}}));
        // The renewal's reply is held back, so the test can look at the client while the renewal
        // is still under way.
        m_service->enqueue("POST", kRefresh,
                           FakeReply::json(Json{{"access_token", "a2"}, {"refresh_token", "r2"}}).held());
        m_api->setTokens(QStringLiteral("a1"), QStringLiteral("r1"));
        // The list gets its full size before any callback is taken, because the callbacks point at
        // its elements and growing the list could move them.
        QList<Answer> answers(5);
        for (int i = 0; i < 5; ++i)
            m_api->get(QStringLiteral("/api/items/%1").arg(i), nullptr, answers[i].callback());
        // Five GETs and the one renewal. The renewal is the reply being held, which the next line
        // confirms.
        QVERIFY(m_service->waitForRequest(6));
        QCOMPARE(m_service->heldCount(), 1);
        QVERIFY(m_api->refreshing());
        m_service->release();
        for (Answer& a : answers) {
            QVERIFY(a.wait());
            QVERIFY(*a.result);
        }
        QCOMPARE(m_service->count("POST", kRefresh), 1);
        const QList<FakeRequest> gets = m_service->requestsTo("GET", kItems);
        // Five first attempts and five retries. The first five had all arrived before the renewal
        // was released, so everything from index 5 on is a retry.
        QCOMPARE(gets.size(), 10);
        QSet<QString> retried;
        for (const FakeRequest& r : gets.mid(5)) {
            QCOMPARE(r.header("Authorization"), QByteArrayLiteral("Bearer a2"));
            retried.insert(r.path);
        }
        // Five different paths among five retries means that no request was retried twice and none
        // was forgotten.
        QCOMPARE(retried.size(), 5);
        // The new pair is reported for storing once, not once per waiting request.
        QCOMPARE(m_stored, (QList<QPair<QString, QString>>{{QStringLiteral("a2"), QStringLiteral("r2")}}));
        QVERIFY(!m_api->refreshing());
    }

    // The first request's 401 is held until a second request has gone through a whole renewal.
    // When it finally arrives it concerns a1, but the client already has a2, so a retry is enough
    // and r2 must not be spent on another renewal.
    void a401ForAnOldTokenAfterARefreshRetriesWithoutAnother() {
        m_service->enqueue("GET", kItems, FakeReply::json(Json{{"detail", "expired"}}, 401).held());
        m_service->enqueue("GET", kItems, FakeReply::json(Json{{"detail", "expired"}}, 401));
        m_service->route("GET", kItems, FakeReply::json(Json::object()));
        m_service->route("POST", kRefresh,
                         FakeReply::json(Json{{"access_token", "a2"}, {"refresh_token", "r2"}}));
        m_api->setTokens(QStringLiteral("a1"), QStringLiteral("r1"));
        Answer late;
        m_api->get(QStringLiteral("/api/items/late"), nullptr, late.callback());
        // Makes sure that the late request has taken the held reply before the next one is sent;
        // the two could otherwise swap replies.
        QVERIFY(m_service->waitForRequest(1));
        const Result first =
            call([&](auto done) { m_api->get(QStringLiteral("/api/items/1"), nullptr, done); });
        QVERIFY(first && *first);
        m_service->release();
        QVERIFY(late.wait());
        QVERIFY(*late.result);
        // Still the one renewal that the second request started.
        QCOMPARE(m_service->count("POST", kRefresh), 1);
        QCOMPARE(m_service->requestsTo("GET", kItems).last().header("Authorization"),
                 QByteArrayLiteral("Bearer a2"));
    }

    // A request made while the tokens are renewed waits for the renewal instead of going out with
    // the token being replaced.
    void requestDuringARefreshWaitsForIt_data() {
        QTest::addColumn<bool>("renewed");
        QTest::newRow("renewed") << true;
        QTest::newRow("refused") << false;
    }
    // Checks a request that is made between the start and the end of a renewal, for both ways the
    // renewal can end.
    void requestDuringARefreshWaitsForIt() {
        QFETCH(bool, renewed);
        m_service->enqueue("GET", kItems, FakeReply::json(Json{{"detail", "expired"}}, 401));
        m_service->route("GET", kItems, FakeReply::json(Json{{"ok", true}}));
        m_service->enqueue("POST", kRefresh,
                           (renewed ? FakeReply::json(Json{{"access_token", "a2"}, {"refresh_token", "r2"}})
                                    : FakeReply::json(Json{{"detail", "revoked"}}, 401))
                               .held());
        m_api->setTokens(QStringLiteral("a1"), QStringLiteral("r1"));
        Answer first;
        m_api->get(QStringLiteral("/api/items/1"), nullptr, first.callback());
        // The two requests are the first GET and the renewal it caused, whose reply is held.
        QVERIFY(m_service->waitForRequest(2));
        QVERIFY(m_api->refreshing());
        Answer during;
        m_api->get(QStringLiteral("/api/items/2"), nullptr, during.callback());
        // Gives the client time to send the second GET wrongly; without this the count below could
        // pass merely because it was taken too early.
        QVERIFY(settleAnswers(*m_service, *m_api));
        QCOMPARE(m_service->count("GET", kItems), 1);
        m_service->release();
        QVERIFY(first.wait());
        QVERIFY(during.wait());
        QCOMPARE(bool(*during.result), renewed);
        if (renewed) {
            // The three are the first GET, its retry and the GET that waited, which went out only
            // once.
            QCOMPARE(m_service->requestsTo("GET", kItems).size(), 3);
            QCOMPARE(m_service->requestsTo("GET", kItems).last().header("Authorization"),
                     QByteArrayLiteral("Bearer a2"));
        } else {
            // The waiting request fails with a 401 as well, although it never reached the service:
            // the count of GETs stays at 1.
            QCOMPARE(during.result->error().status(), 401);
            QCOMPARE(m_service->count("GET", kItems), 1);
        }
    }

    // When the service refuses the refresh token with a 401, the session is over: all waiting
    // requests fail, nothing is retried and the sign-out hook runs once, not five times.
    void refusedRefreshSignsOutOnceAndFailsEveryone() {
        m_service->route("GET", kItems, FakeReply::json(Json{{"detail", "expired"}}, 401));
        m_service->enqueue("POST", kRefresh, FakeReply::json(Json{{"detail", "revoked"}}, 401).held());
        m_api->setTokens(QStringLiteral("a1"), QStringLiteral("r1"));
        QList<Answer> answers(5);
        for (int i = 0; i < 5; ++i)
            m_api->get(QStringLiteral("/api/items/%1").arg(i), nullptr, answers[i].callback());
        QVERIFY(m_service->waitForRequest(6));
        m_service->release();
        for (Answer& a : answers) {
            QVERIFY(a.wait());
            QVERIFY(!*a.result);
            QCOMPARE(a.result->error().status(), 401);
            // Each caller gets the error of its own request, "expired", and not the "revoked" that
            // the renewal was answered with.
            QCOMPARE(a.result->error().detail(), QStringLiteral("expired"));
        }
        QCOMPARE(m_loggedOut, 1);
        QCOMPARE(m_service->count("POST", kRefresh), 1);
        // No retries: only the five first attempts were sent.
        QCOMPARE(m_service->count("GET", kItems), 5);
        QVERIFY(m_stored.isEmpty());
    }

    // These answers have status 200 but don't contain two text tokens, so they are no verdict on
    // the session.
    void refreshFailure_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("not json") << QByteArray("<html>");
        QTest::newRow("not a map") << QByteArray("[\"a\",\"b\"]");
        QTest::newRow("token missing") << QByteArray(R"({"access_token":"a2"})");
        QTest::newRow("token not a text") << QByteArray(R"({"access_token":"a2","refresh_token":5})");
    }

    // In contrast to a refused renewal, an unusable answer must not sign the user out: the request
    // fails with its own 401, the old refresh token stays and a later request can try again.
    void refreshFailure() {
        QFETCH(QByteArray, answer);
        m_service->route("GET", kItems, FakeReply::json(Json{{"detail", "expired"}}, 401));
        m_service->route("POST", kRefresh, FakeReply::text(answer, 200, "application/json"));
        m_api->setTokens(QStringLiteral("a1"), QStringLiteral("r1"));
        const Result r = call([&](auto done) { m_api->get(QStringLiteral("/api/items/1"), nullptr, done); });
        QVERIFY(r && !*r);
        QCOMPARE(r->error().status(), 401);
        QCOMPARE(m_loggedOut, 0);
        QCOMPARE(m_api->refreshToken(), QStringLiteral("r1"));
        // The renewal must be marked as finished after a failure too, because new requests wait
        // while one is running.
        QVERIFY(!m_api->refreshing());
    }

    // Before renewing, the client asks for the stored tokens, which may have been replaced in the
    // meantime. The refresh token decides: r9 differs from r1, so that pair is taken over without
    // a request, while r1 shows nothing newer and the normal renewal follows, even though the
    // stored access token is a9.
    void adoptsANewerStoredPair_data() {
        QTest::addColumn<QString>("storedRefresh");
        QTest::addColumn<int>("refreshRequests");
        QTest::addColumn<QByteArray>("retryBearer");
        QTest::newRow("newer pair") << "r9" << 0 << QByteArray("Bearer a9");
        QTest::newRow("same pair") << "r1" << 1 << QByteArray("Bearer a2");
    }

    void adoptsANewerStoredPair() {
        QFETCH(QString, storedRefresh);
        QFETCH(int, refreshRequests);
        QFETCH(QByteArray, retryBearer);
        m_service->enqueue("GET", kItems, FakeReply::json(Json{{"detail", "expired"}}, 401));
        m_service->route("GET", kItems, FakeReply::json(Json::object()));
        m_service->route("POST", kRefresh,
                         FakeReply::json(Json{{"access_token", "a2"}, {"refresh_token", "r2"}}));
        m_api->setTokens(QStringLiteral("a1"), QStringLiteral("r1"));
        // Answers a few milliseconds later from the event loop, so the client has to cope with a
        // store that doesn't reply within the call itself.
        m_api->readStoredTokens = [storedRefresh](KeltoApi::StoredTokens give) {
            QTimer::singleShot(5, [give, storedRefresh] { give(QStringLiteral("a9"), storedRefresh); });
        };
        const Result r = call([&](auto done) { m_api->get(QStringLiteral("/api/items/1"), nullptr, done); });
        QVERIFY(r && *r);
        QCOMPARE(m_service->count("POST", kRefresh), refreshRequests);
        QCOMPARE(m_service->requestsTo("GET", kItems).last().header("Authorization"), retryBearer);
        QCOMPARE(m_stored.size(), refreshRequests); // adoption does not store again
    }

    // Two reasons for a 401 to be final at once: the path belongs to signing in, or there is no
    // refresh token to renew with.
    void noRefresh_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("refreshToken");
        QTest::newRow("sign-in path") << "/api/auth/start" << true;
        QTest::newRow("no refresh token") << "/api/items/1" << false;
    }

    void noRefresh() {
        QFETCH(QString, path);
        QFETCH(bool, refreshToken);
        m_service->route("POST", QStringLiteral("/api/auth/start"),
                         FakeReply::json(Json{{"detail", "bad code"}}, 401));
        m_service->route("POST", kItems, FakeReply::json(Json{{"detail", "bad code"}}, 401));
        // The renewal would succeed if it were tried, so a count of 0 shows that it wasn't tried
        // at all.
        m_service->route("POST", kRefresh,
                         FakeReply::json(Json{{"access_token", "a2"}, {"refresh_token", "r2"}}));
        m_api->setTokens(QStringLiteral("a1"),
                         refreshToken ? std::optional(QStringLiteral("r1")) : std::nullopt);
        const Result r = call([&](auto done) { m_api->post(path, Json::object(), nullptr, done); });
        QVERIFY(r && !*r);
        QCOMPARE(r->error().text(), QStringLiteral("HTTP 401: bad code"));
        QCOMPARE(m_service->count("POST", kRefresh), 0);
        QCOMPARE(m_service->requests().size(), 1);
    }

    // The service refuses the new token as well. The client must stop after one renewal and one
    // retry, 2 GETs in all; without that bound it would go on renewing for as long as the service
    // says no.
    void a401OnTheRetryIsFinal() {
        m_service->route("GET", kItems, FakeReply::json(Json{{"detail", "still no"}}, 401));
        m_service->route("POST", kRefresh,
                         FakeReply::json(Json{{"access_token", "a2"}, {"refresh_token", "r2"}}));
        m_api->setTokens(QStringLiteral("a1"), QStringLiteral("r1"));
        const Result r = call([&](auto done) { m_api->get(QStringLiteral("/api/items/1"), nullptr, done); });
        QVERIFY(r && !*r);
        QCOMPARE(r->error().status(), 401);
        QCOMPARE(m_service->count("GET", kItems), 2);
        QCOMPARE(m_service->count("POST", kRefresh), 1);
    }

    void uploadCarriesOneFilePartAndOnlyTheBearer_data() {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QByteArray>("partType");
        QTest::newRow("given type") << "image/png" << QByteArray("image/png");
        // With no type given, the part is sent under the general type for binary data.
        QTest::newRow("no type") << QString() << QByteArray("application/octet-stream");
    }

    // The first upload is answered with a 401, so the checks are made on the retry, which shows
    // that the whole multipart body is built or sent again after a renewal.
    void uploadCarriesOneFilePartAndOnlyTheBearer() {
        QFETCH(QString, contentType);
        QFETCH(QByteArray, partType);
        m_service->enqueue("POST", QStringLiteral("/api/threads/*/files"),
                           FakeReply::json(Json{{"detail", "x"}}, 401));
        m_service->route("POST", QStringLiteral("/api/threads/*/files"), FakeReply::json(Json{{"id", "f1"}}));
        m_service->route("POST", kRefresh,
                         FakeReply::json(Json{{"access_token", "a2"}, {"refresh_token", "r2"}}));
        m_api->setTokens(QStringLiteral("a1"), QStringLiteral("r1"));
        m_api->setClientTag(QStringLiteral("tag"));
        // The length is given because the data contains a zero byte; a length measured from the
        // text would stop after 8 of the 10 bytes. The line breaks and FF inside must arrive
        // unchanged too.
        const QByteArray bytes("\x89PNG\r\n\x1A\n\0\xFF", 10);
        const Result r = call([&](auto done) {
            m_api->uploadFile(QStringLiteral("t/1"), QStringLiteral("shot \"1\".png"), bytes,
                              contentType.isNull() ? std::nullopt : std::optional(contentType), nullptr,
                              done);
        });
        QVERIFY(r && *r);
        QCOMPARE(r->value(), (Json{{"id", "f1"}}));
        const QList<FakeRequest> sent = m_service->requestsTo("POST", QStringLiteral("/api/threads/*/files"));
        QCOMPARE(sent.size(), 2);
        // The second request is the retry, hence the bearer a2 below.
        const FakeRequest& got = sent.last();
        QCOMPARE(got.rawPath, QByteArrayLiteral("/api/threads/t%2F1/files"));
        QCOMPARE(got.header("Authorization"), QByteArrayLiteral("Bearer a2"));
        QVERIFY(!got.hasHeader("X-Kelto-Client"));
        QVERIFY(got.header("Content-Type").startsWith("multipart/form-data"));
        QCOMPARE(got.parts.size(), 1);
        QCOMPARE(got.parts[0].name, QStringLiteral("file"));
        // The name stands in quotes in the part's header, so quotes inside it are sent as %22 and
        // can't end it early.
        QCOMPARE(got.parts[0].filename, QStringLiteral("shot %221%22.png"));
        QCOMPARE(got.parts[0].contentType, partType);
        QCOMPARE(got.parts[0].data, bytes);
    }

    // Two separate refusals: a media type that can't be put in a header, found before sending, and
    // an answer that isn't a map, found after it.
    void uploadRefusesABadMediaTypeOrAnswer() {
        m_service->route("POST", QStringLiteral("/up"), FakeReply::json(Json::array()));
        const Result badType = call([&](auto done) {
            // The line break would end the part's header line and start another, so the type is
            // rejected and, as checked below, no request is sent.
            m_api->uploadTo(QStringLiteral("/up"), QStringLiteral("a"), "x",
                            QStringLiteral("text/plain\r\nX-Evil: 1"), nullptr, done);
        });
        QVERIFY(badType && !*badType);
        QVERIFY(m_service->requests().isEmpty());
        const Result notMap = call([&](auto done) {
            // A type with a parameter is accepted, so the failure here comes from the list in the
            // answer.
            m_api->uploadTo(QStringLiteral("/up"), QStringLiteral("a"), "x",
                            QStringLiteral("text/plain; charset=utf-8"), nullptr, done);
        });
        QVERIFY(notMap && !*notMap);
        QCOMPARE(notMap->error().kind(), ApiException::Kind::Format);
    }

    // getText reads the bytes C3 A9 as é although the header declares Latin-1, under which they
    // would be two characters. The 401 before it shows that text calls renew tokens as well, and
    // that not every path under /api/auth/ is exempt from it as /api/auth/start is.
    void getTextIsUtf8AndRefreshed() {
        m_service->enqueue("GET", QStringLiteral("/api/auth/export.md"),
                           FakeReply::json(Json{{"detail", "x"}}, 401));
        m_service->route("GET", QStringLiteral("/api/auth/export.md"),
                         FakeReply::text("# Caf\xC3\xA9", 200, "text/markdown; charset=iso-8859-1"));
        m_service->route("POST", kRefresh,
                         FakeReply::json(Json{{"access_token", "a2"}, {"refresh_token", "r2"}}));
        m_api->setTokens(QStringLiteral("a1"), QStringLiteral("r1"));
        std::optional<ApiResult<QString>> r;
        m_api->getText(QStringLiteral("/api/auth/export.md"), nullptr,
                       [&](ApiResult<QString> got) { r = got; });
        QTRY_VERIFY(r.has_value());
        QVERIFY(*r);
        QCOMPARE(r->value(), QStringLiteral("# Café"));
        QCOMPARE(m_service->count("POST", kRefresh), 1);
    }

    // The callback takes no argument, so there is no way to report a failure: it must run when
    // nothing is sent and also when the service answers 500.
    void logoutIsSentOnlyWithARefreshTokenAndNeverFails() {
        m_service->route("POST", QStringLiteral("/api/auth/logout"), FakeReply::text("boom", 500));
        bool done = false;
        // There is no refresh token yet, so there is nothing to revoke, and the call finishes
        // without a request.
        m_api->logout(nullptr, [&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(m_service->requests().size(), 0);
        m_api->setTokens(QStringLiteral("a1"), QStringLiteral("r1"));
        done = false;
        m_api->logout(nullptr, [&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(m_service->count("POST", QStringLiteral("/api/auth/logout")), 1);
    }

    // Long answers are parsed and read on the reading thread, never on this one, and their records
    // arrive here in the order the answers did: a short answer that arrives while a long one is
    // being read waits for it.
    void recordsAreReadAwayInTheOrderAnswersArrive() {
        Json big = Json::array();
        for (int i = 0; i < 50000; ++i)
            big.push_back(Json{{"id", i}, {"name", "an item of an ordinary length"}});
        m_service->route("GET", QStringLiteral("/api/items/big"), FakeReply::json(big));
        m_service->route("GET", QStringLiteral("/api/items/small"), FakeReply::json(Json::array({1})));
        std::promise<void> go;
        // A gate for the reader: it blocks on this until go is set, so the test decides when the
        // long answer is finished. The future is shared so that copies of the reader can all wait
        // on it.
        std::shared_future<void> held = go.get_future().share();
        std::atomic<bool> bigStarted = false;
        std::atomic<bool> readHere = false;
        QStringList delivered;
        // Returns the number of elements. It is used for both answers, and the size tells them
        // apart: only the long one, with more than one element, announces itself and waits at the
        // gate.
        const auto read = [&, held](const json::Answer& answer) -> qsizetype {
            // Remembers a run on the main thread and leaves the check to the end of the test, on
            // the thread that owns the test.
            readHere = readHere || QThread::currentThread() == QCoreApplication::instance()->thread();
            const qsizetype size =
                answer.read([](const auto& root) { return qsizetype(json::elements(root).size()); });
            if (size > 1) {
                bigStarted = true;
                held.wait();
            }
            return size;
        };
        // Makes the callback for one answer. It must run on the main thread, and it adds a line
        // such as "small 1" to the list, so the list shows both the order and the result.
        const auto record = [&](const QString& name) {
            return [&, name](ApiResult<qsizetype> r) {
                QVERIFY(QThread::currentThread() == QCoreApplication::instance()->thread());
                delivered.append(name + QLatin1Char(' ') +
                                 (r.ok() ? QString::number(r.value()) : r.error().text()));
            };
        };
        m_api->getRecord<qsizetype>(QStringLiteral("/api/items/big"), std::nullopt, nullptr, read,
                                    record("big"));
        // The short answer is requested only once the long one is known to be in its reader;
        // otherwise the order of arrival would be left to chance.
        QTRY_VERIFY(bigStarted);
        m_api->getRecord<qsizetype>(QStringLiteral("/api/items/small"), std::nullopt, nullptr, read,
                                    record("small"));
        QVERIFY(m_service->waitForRequest(2));
        // The short answer arrives meanwhile.
        QTRY_VERIFY(!m_service->answering() &&
                    std::ranges::all_of(m_api->client()->findChildren<QNetworkReply*>(),
                                        [](const QNetworkReply* r) { return r->isFinished(); }));
        // Both answers have arrived by now, so a delivery that was wrongly let through would be
        // waiting in the event queue; running the queue brings it out before the list is checked.
        QVERIFY(drainEvents());
        QVERIFY(delivered.isEmpty());
        go.set_value();
        // Opening the gate lets the long answer finish, and the short one, which was ready much
        // earlier, must still come second.
        QTRY_COMPARE(delivered, QStringList({QStringLiteral("big 50000"), QStringLiteral("small 1")}));
        QVERIFY(!readHere);
    }

    void recordReadingFailures_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<QString>("expected");
        QTest::newRow("failed status")
            << FakeReply::json(Json{{"detail", "gone"}}, 500) << false << QStringLiteral("HTTP 500: gone");
        // The list is cut off after the comma, so the parsing fails before there is anything to
        // read.
        QTest::newRow("not JSON") << FakeReply::text("[1,", 200, "application/json") << false
                                  << QStringLiteral("Format error: The answer is not JSON");
        // The message of the exception, "not a record", doesn't reach the caller; a fixed text
        // stands in its place.
        QTest::newRow("reader throws") << FakeReply::json(Json::array({1})) << true
                                       << QStringLiteral("Format error: The answer could not be read");
    }

    void recordReadingFailures() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, throws);
        QFETCH(QString, expected);
        m_service->route("GET", kItems, reply);
        std::optional<ApiResult<int>> result;
        m_api->getRecord<int>(
            QStringLiteral("/api/items/1"), std::nullopt, nullptr,
            [throws](const json::Answer&) -> int {
                // The exception is thrown while the answer is being read, and the client has to
                // turn it into an error result. The 1 returned otherwise would count as a success
                // and fail the test in the rows that expect an error.
                if (throws) throw json::TypeError("not a record");
                return 1;
            },
            [&](ApiResult<int> r) { result = std::move(r); });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->ok());
        QCOMPARE(result->error().text(), expected);
    }

    // A client that ends while an answer is being read waits for the reading, and its record is
    // never delivered.
    void aClientEndingWhileReadingDeliversNothing() {
        m_service->route("GET", kItems, FakeReply::json(Json::array({1, 2})));
        std::promise<void> go;
        std::shared_future<void> held = go.get_future().share();
        std::atomic<bool> started = false;
        bool delivered = false;
        // The reader uses a local variable by reference, which works only because the client's
        // destructor waits until the reader has returned.
        m_api->getRecord<int>(
            QStringLiteral("/api/items/1"), std::nullopt, nullptr,
            [&started, held](const json::Answer&) {
                started = true;
                held.wait();
                return 1;
            },
            [&](ApiResult<int>) { delivered = true; });
        // The client must be destroyed while the reader is at the gate, not before it has started.
        QTRY_VERIFY(started);
        // The gate has to be opened from another thread, because this one is blocked inside
        // m_api.reset() until the reader returns. The pause makes it likely that the destructor is
        // already waiting by then.
        std::thread later([&go] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            go.set_value();
        });
        m_api.reset();
        later.join();
        // A record posted to this thread before the client ended would be delivered now, so the
        // flag is checked only after the queue has been run.
        QVERIFY(drainEvents());
        QVERIFY(!delivered);
    }

    // The context object ties a callback to the life of its receiver: once that is deleted, the
    // answer may arrive but must not be passed on.
    void noCallbackAfterTheContextIsGone() {
        m_service->route("GET", kItems, FakeReply::json(Json::object()).held());
        auto* context = new QObject;
        bool called = false;
        m_api->get(QStringLiteral("/api/items/1"), context, [&](ApiResult<Json>) { called = true; });
        // The request has to be under way before the context is deleted, so that the case tested
        // is a late answer and not a call that never started.
        QVERIFY(m_service->waitForRequest(1));
        delete context;
        m_service->release();
        // A call without a context serves as the control. The absence of the first callback proves
        // something only once a later answer has made the same trip.
        bool control = false;
        m_api->get(QStringLiteral("/api/items/2"), nullptr, [&](ApiResult<Json>) { control = true; });
        QVERIFY(m_service->waitForRequest(2));
        // The route holds each reply, so the second one needs a release of its own.
        m_service->release();
        QTRY_VERIFY(control);
        QVERIFY(!called);
    }
};

// Runs the tests under a QCoreApplication, which provides the event loop the network classes need,
// without requiring a display. The .moc file is included below because a class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstApi)
#include "tst_api.moc"
