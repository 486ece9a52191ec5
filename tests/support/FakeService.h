#pragma once

#include "base/Json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

// One scripted answer of the fake service.
//
// A plain reply is sent with Content-Length on a kept-alive connection. A reply with pieces is
// streamed with chunked transfer encoding: each piece is one chunk, written and flushed on its own
// after its pause, so a client sees pieces with a pause as separate reads. Pieces are raw bytes and
// may split a UTF-8 sequence or a "\r\n".
struct FakeReply {
    struct Piece {
        QByteArray data;
        int delayMs = 0; // pause before this piece is written
    };

    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QList<Piece> pieces; // when not empty the reply is streamed and `body` is ignored
    bool hold = false;   // the reply waits until FakeService::release()
    // Close the connection without a reply (-1: never). With pieces, N > 0 closes after the head
    // and the first N pieces, at the time (after the pause) of piece N + 1.
    int dropAfterPieces = -1;
    // Keep the streamed reply open after the last piece (a run that never ends); the test waits
    // for the client to close it.
    bool keepOpen = false;
    // Pauses count from the time the previous piece was due rather than from when it was written:
    // after a late write the pieces due meanwhile follow at once, so the stream keeps its rate.
    bool paced = false;

    static FakeReply json(const Json& value, int status = 200);
    static FakeReply text(const QByteArray& body, int status = 200,
                          const QByteArray& contentType = "text/plain; charset=utf-8");
    // An event stream ("text/event-stream") written in the given pieces.
    static FakeReply sse(const QList<Piece>& pieces);
    // A run that streams `text` as token events, one per piece of streamPieces(), at
    // `eventsPerSecond` (paced), between a metadata event naming `runId` and an end event.
    static FakeReply answerStream(const QString& text, int eventsPerSecond, const QString& runId);
    // Closes the connection without sending anything.
    static FakeReply dropped();

    FakeReply& header(const QByteArray& name, const QByteArray& value);
    FakeReply& held();
};

struct FakePart {
    QString name;
    QString filename;
    QByteArray contentType;
    QByteArray data;
};

// One request as the fake service received it.
struct FakeRequest {
    QByteArray method;
    QByteArray rawPath; // as sent, percent-encoding kept, without the query
    QString path;       // percent-decoded
    QByteArray rawQuery;
    QList<QPair<QString, QString>> query; // decoded ("+" is a blank, as in form encoding)
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QList<FakePart> parts; // multipart/form-data parts, in order
    int connection = 0;    // id of the connection that carried it

    bool hasHeader(const QByteArray& name) const; // case-insensitive
    QByteArray header(const QByteArray& name) const;
    std::optional<QString> queryValue(const QString& key) const;
    Json json() const; // the body parsed as JSON (discarded value when it is not JSON)
};

// A loopback-only HTTP/1.1 server for tests. Routes are "METHOD path" with `*` standing for one
// path segment; a route has a default reply (served every time) and a queue of one-shot replies
// served first. Anything unmatched gets 404 {"detail":"Not Found"}. Every request is logged.
//
// Strict (the default; setStrict(false) turns it off): a request that no route answers also raises
// a warning naming it, which fails the running test (TestCase fails a test on any warning), so a
// wrong path cannot pass unnoticed. A test that means to send an unanswered request routes the
// 404 it expects, with route() or, for requests it does not look at, with routeFallback().
class FakeService : public QObject {
    Q_OBJECT
public:
    explicit FakeService(QObject* parent = nullptr);
    ~FakeService() override;

    // Listens on 127.0.0.1; port 0 picks any free port.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    void setStrict(bool strict) { m_strict = strict; }
    bool strict() const { return m_strict; }

    void route(const QByteArray& method, const QString& pattern, const FakeReply& reply);
    // A reply served only when no route() answers the request, whatever the order of the calls.
    void routeFallback(const QByteArray& method, const QString& pattern, const FakeReply& reply);
    // A reply computed from the request itself (for instance from its query or its token); it is
    // asked before the scripted replies of its route.
    using Responder = std::function<FakeReply(const FakeRequest&)>;
    void respond(const QByteArray& method, const QString& pattern, Responder responder);
    void enqueue(const QByteArray& method, const QString& pattern, const FakeReply& reply);
    void clearRoutes();
    // Loads routes from a JSON list of {method, path, status, headers, body, pieces, paced, once,
    // hold, generated}; body: a text is sent as it is, any other JSON value as JSON; pieces:
    // [{data | data_base64, delay_ms}]. `generated` makes a long body instead of spelling it out:
    // {"history": N} a thread history of N messages, {"answer_chars": N, "events_per_second": R,
    // "run_id": id} an answerStream() of a realistic answer of about N characters.
    bool loadRoutes(const QByteArray& jsonText, QString* error = nullptr);

    const QList<FakeRequest>& requests() const { return m_requests; }
    QList<FakeRequest> requestsTo(const QByteArray& method, const QString& pattern) const;
    int count(const QByteArray& method, const QString& pattern) const;
    void clearLog() { m_requests.clear(); }
    // Runs the event loop until at least `count` requests were logged in all.
    bool waitForRequest(int count = 1, int timeoutMs = 5000);

    // Held replies: how many wait, and sending them (all, or the oldest one).
    int heldCount() const;
    void release();
    void releaseOne();
    // Whether a reply is being written, or a request that came in waits for its turn; a held
    // reply is not being written.
    bool answering() const;

    // Request indexes (into requests()) whose connection the client closed before the reply was
    // complete, for instance because it aborted a stream.
    const QList<int>& abortedRequests() const { return m_aborted; }
    bool waitForAbort(int requestIndex, int timeoutMs = 5000);

    static bool matches(const QString& pattern, const QByteArray& rawPath);

Q_SIGNALS:
    void requestReceived(int index);
    // The whole reply to request `index` was written.
    void replyFinished(int index);
    void clientAborted(int index);

private:
    struct Route {
        QByteArray method;
        QString pattern;
        std::optional<FakeReply> fallback;
        QList<FakeReply> once;
        Responder responder;
    };
    struct Connection;

    void onNewConnection();
    void onReadable(Connection* c);
    void handle(Connection* c, FakeRequest request);
    FakeReply replyFor(const FakeRequest& request);
    void startReply(Connection* c, const FakeReply& reply);
    void writeNextPiece(Connection* c);
    // Writes the next piece; false when the connection was closed in its place.
    bool writePiece(Connection* c);
    void finishReply(Connection* c);
    void closeConnection(Connection* c);
    // The reply of a route's "generated" entry (see loadRoutes).
    static FakeReply generatedReply(const Json& spec);
    Route& routeFor(const QByteArray& method, const QString& pattern);

    QTcpServer* m_server;
    QList<Route> m_routes;
    QList<Route> m_fallbacks;
    QList<FakeRequest> m_requests;
    QList<int> m_aborted;
    QHash<QTcpSocket*, Connection*> m_connections;
    QList<QPointer<QTcpSocket>> m_held; // oldest first
    int m_nextConnection = 1;
    bool m_strict = true;
};
