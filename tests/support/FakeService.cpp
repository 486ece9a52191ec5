/*
 * Serves HTTP/1.1 on a loopback port from routes that a test sets up, and logs each request.
 * Incoming bytes gather in a Connection's buffer until onReadable can cut out a whole request;
 * handle logs it, picks a reply and either parks it or passes it to startReply, which sends a
 * plain body or starts a chunked stream. finishReply then frees the connection for its next
 * request. Socket signals and timers drive the work, and a Connection can be deleted during a
 * write or a signal, which is why several steps look the socket up in m_connections before going
 * on.
 */
#include "support/FakeService.h"
#include "support/RealisticAnswer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

// State of one client socket, owned by m_connections until closeConnection or the destructor
// deletes it. busy and requestIndex go together: handle sets them, finishReply resets them, and a
// disconnect in between counts as an abort.
struct FakeService::Connection {
    QTcpSocket* socket = nullptr;
    int id = 0;
    QByteArray buffer;
    bool busy = false;       // a request is being answered
    bool closeAfter = false; // the client asked for Connection: close
    int requestIndex = -1;   // request being answered
    // A copy, because the pieces go out over many event-loop turns and the route may be changed or
    // cleared meanwhile.
    FakeReply reply;
    int nextPiece = 0;
    bool draining = false; // waits for the socket to send what it holds
    QElapsedTimer pace;    // started with a paced reply
    qint64 dueMs = 0;      // when the next paced piece is due, on `pace`
};

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Header names are compared without regard to case, as HTTP requires, so "content-type" counts as
// Content-Type.
bool hasHeaderIn(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name) {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString formDecode(QByteArray part) {
    // Plus signs go first: "a%2Bb+c" becomes "a+b c". In the other order the decoded plus would
    // turn into a space as well.
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

// The value of a `key=value` or `key="value"` parameter of a header.
QByteArray headerParam(const QByteArray& header, const QByteArray& key) {
    const QList<QByteArray> params = header.split(';');
    for (QByteArray p : params) {
        p = p.trimmed();
        const qsizetype eq = p.indexOf('=');
        // key must be given in lower case, as only the header's side is lowered. The whole name
        // has to match, so asking for "name" does not pick up "filename", and a part without "=",
        // such as "form-data", is passed over.
        if (eq < 0 || p.left(eq).trimmed().toLower() != key) continue;
        QByteArray value = p.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

// Cuts a multipart body at its delimiters. At the top of the loop pos is always at the start of a
// delimiter; a body that ends without another delimiter yields the parts completed so far.
QList<FakePart> parseMultipart(const QByteArray& contentType, const QByteArray& body) {
    QList<FakePart> parts;
    const QByteArray boundary = headerParam(contentType, "boundary");
    if (boundary.isEmpty()) return parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after a delimiter mark the end of the whole body.
        if (body.mid(pos, 2) == "--") break;
        if (body.mid(pos, 2) == "\r\n") pos += 2;
        // The line break before a delimiter belongs to the delimiter, so it is searched for
        // together with it and stays out of the part's data.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0) break;
        const QByteArray part = body.mid(pos, next - pos);
        const qsizetype headEnd = part.indexOf("\r\n\r\n");
        FakePart p;
        // Without a blank line the part counts as headers only, with empty data.
        const QByteArray head = headEnd < 0 ? part : part.left(headEnd);
        p.data = headEnd < 0 ? QByteArray() : part.mid(headEnd + 4);
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0) continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                p.name = QString::fromUtf8(headerParam(value, "name"));
                p.filename = QString::fromUtf8(headerParam(value, "filename"));
            } else if (name == "content-type") {
                p.contentType = value;
            }
        }
        parts.append(p);
        // Skips only the line break, which puts pos on the delimiter itself for the next round.
        pos = next + 2;
    }
    return parts;
}

// What a connection may hold unsent before the next piece waits for the client to take it.
constexpr qint64 kMaxUnsent = 1024 * 1024;

QByteArray chunk(const QByteArray& data) {
    // The size is in hexadecimal: 26 bytes are announced as "1a". Empty data would come out as the
    // chunk that ends a body, so callers must not pass it for an ordinary piece.
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

} // namespace

FakeReply FakeReply::json(const Json& value, int status) {
    FakeReply r;
    r.status = status;
    r.body = QByteArray::fromStdString(value.dump());
    r.headers.emplaceBack("Content-Type", "application/json");
    return r;
}

FakeReply FakeReply::text(const QByteArray& body, int status, const QByteArray& contentType) {
    FakeReply r;
    r.status = status;
    r.body = body;
    if (!contentType.isEmpty()) r.headers.append({"Content-Type", contentType});
    return r;
}

FakeReply FakeReply::sse(const QList<Piece>& pieces) {
    FakeReply r;
    r.pieces = pieces;
    r.headers.emplaceBack("Content-Type", "text/event-stream");
    r.headers.emplaceBack("Cache-Control", "no-cache");
    return r;
}

FakeReply FakeReply::answerStream(const QString& text, int eventsPerSecond, const QString& runId) {
    // Pieces of a whole number of events written every millisecond or more; a real service writes
    // each token on its own, which a client reads one or a few at a time.
    const int perPiece = qMax(1, eventsPerSecond / 1000);
    // At 2000 events per second a piece holds 2 events and the pause is 1 ms; at 50 it holds 1 and
    // the pause is 20 ms. The inner qMax avoids a division by zero, so a rate of 0 gives one event
    // per second.
    const int pauseMs = qMax(1, 1000 * perPiece / qMax(1, eventsPerSecond));
    QList<Piece> pieces;
    pieces.append({"event: metadata\ndata: " +
                       QByteArray::fromStdString(Json{{"run_id", json::toStd(runId)}}.dump()) + "\n\n",
                   0});
    const QStringList tokens = streamPieces(text);
    for (qsizetype i = 0; i < tokens.size(); i += perPiece) {
        QByteArray data;
        for (qsizetype j = i; j < qMin(tokens.size(), i + perPiece); ++j)
            data += "data: " +
                    QByteArray::fromStdString(
                        Json{{"type", "token"}, {"content", json::toStd(tokens[j])}}.dump()) +
                    "\n\n";
        pieces.append({data, pauseMs});
    }
    pieces.append({"event: end\ndata: {}\n\n", pauseMs});
    FakeReply r = sse(pieces);
    // Pacing measures the delays from one clock, so timers that fire late do not slow the whole
    // stream down.
    r.paced = true;
    return r;
}

FakeReply FakeReply::dropped() {
    FakeReply r;
    // Zero makes startReply close the connection before any status line; a positive number would
    // let that many pieces out first.
    r.dropAfterPieces = 0;
    return r;
}

FakeReply& FakeReply::header(const QByteArray& name, const QByteArray& value) {
    headers.append({name, value});
    return *this;
}

FakeReply& FakeReply::held() {
    hold = true;
    return *this;
}

bool FakeRequest::hasHeader(const QByteArray& name) const {
    return hasHeaderIn(headers, name);
}

// The first match wins. A missing header and an empty one both give an empty result; hasHeader
// tells them apart.
QByteArray FakeRequest::header(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

std::optional<QString> FakeRequest::queryValue(const QString& key) const {
    for (const auto& q : query)
        if (q.first == key) return q.second;
    // Distinguishes a key that is absent from one without a value: "?a" yields an empty string for
    // "a".
    return std::nullopt;
}

Json FakeRequest::json() const {
    return json::tryParse(std::string_view(body.constData(), size_t(body.size())));
}

FakeService::FakeService(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &FakeService::onNewConnection);
}

FakeService::~FakeService() {
    for (Connection* c : std::as_const(m_connections)) {
        // Disconnecting comes first because abort emits disconnected, whose handler would remove
        // the entry from the map under this loop and delete c a second time.
        c->socket->disconnect(this);
        c->socket->abort();
        delete c;
    }
}

bool FakeService::listen(quint16 port) {
    // Port 0 lets the system pick a free port, which port() and baseUrl() then report.
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 FakeService::port() const {
    return m_server->serverPort();
}

QString FakeService::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

// Finds or adds the one entry for a method and pattern, so route, respond and enqueue build on the
// same entry. Entries keep the order in which they were first named, and that order decides
// between overlapping patterns. The reference is good only until m_routes next changes.
FakeService::Route& FakeService::routeFor(const QByteArray& method, const QString& pattern) {
    for (Route& r : m_routes)
        if (r.method == method && r.pattern == pattern) return r;
    m_routes.append(Route{method, pattern, std::nullopt, {}, {}});
    return m_routes.last();
}

void FakeService::route(const QByteArray& method, const QString& pattern, const FakeReply& reply) {
    routeFor(method, pattern).fallback = reply;
}

void FakeService::routeFallback(const QByteArray& method, const QString& pattern, const FakeReply& reply) {
    // Kept in a list of its own that is consulted after m_routes, so a general default does not
    // hide a specific route, whichever was set first. For equal patterns the earliest entry wins.
    m_fallbacks.append(Route{method, pattern, reply, {}, {}});
}

void FakeService::respond(const QByteArray& method, const QString& pattern, Responder responder) {
    routeFor(method, pattern).responder = std::move(responder);
}

void FakeService::enqueue(const QByteArray& method, const QString& pattern, const FakeReply& reply) {
    routeFor(method, pattern).once.append(reply);
}

void FakeService::clearRoutes() {
    // Only the routes go; the request log and any held replies stay.
    m_routes.clear();
    m_fallbacks.clear();
}

FakeReply FakeService::generatedReply(const Json& spec) {
    // "history" takes precedence over "answer_chars" when both are given. Its messages alternate
    // in role, starting with the user.
    if (const std::optional<qint64> count = json::optInteger(spec, "history")) {
        Json messages = Json::array();
        const QStringList texts = realisticThread(int(*count));
        for (qsizetype i = 0; i < texts.size(); ++i)
            messages.push_back(
                Json{{"role", i % 2 == 0 ? "user" : "assistant"}, {"content", json::toStd(texts[i])}});
        return FakeReply::json(Json{{"messages", std::move(messages)}});
    }
    const qint64 chars = json::integer(spec, "answer_chars", 0);
    if (chars <= 0) throw json::TypeError("\"generated\" needs \"history\" or \"answer_chars\"");
    return FakeReply::answerStream(realisticAnswer(chars),
                                   int(json::integer(spec, "events_per_second", 2000)),
                                   json::text(spec, "run_id", QStringLiteral("run-generated")));
}

// Routes take effect one by one as they are read, so a failure at the third item leaves the first
// two installed. error may be null.
bool FakeService::loadRoutes(const QByteArray& jsonText, QString* error) {
    const Json list = json::tryParse(std::string_view(jsonText.constData(), size_t(jsonText.size())));
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!list.is_array()) return fail(QStringLiteral("routes must be a JSON list"));
    try {
        for (const Json& item : list) {
            if (!item.is_object()) return fail(QStringLiteral("a route must be a JSON object"));
            // Upper case is needed because methods are compared exactly with the one on the
            // request line.
            const QByteArray method = json::text(item, "method", QStringLiteral("GET")).toUpper().toUtf8();
            const QString path = json::requiredText(item, "path");
            FakeReply reply;
            reply.status = int(json::integer(item, "status", 200));
            if (const Json* headers = json::optObject(item, "headers"))
                for (auto it = headers->begin(); it != headers->end(); ++it)
                    reply.headers.append(
                        {QByteArray::fromStdString(it.key()), json::anyText(it.value()).toUtf8()});
            if (const Json* body = json::find(item, "body")) {
                // A JSON string is sent as its bare text, without quotes; any other value is sent
                // as JSON. A Content-Type from "headers" is kept in both cases.
                if (body->is_string()) {
                    reply.body = QByteArray::fromStdString(body->get<std::string>());
                    if (!hasHeaderIn(reply.headers, "Content-Type"))
                        reply.headers.emplaceBack("Content-Type", "text/plain; charset=utf-8");
                } else {
                    reply.body = QByteArray::fromStdString(body->dump());
                    if (!hasHeaderIn(reply.headers, "Content-Type"))
                        reply.headers.emplaceBack("Content-Type", "application/json");
                }
            }
            for (const Json* piece : json::objectList(item, "pieces")) {
                FakeReply::Piece p;
                // Base64 allows bytes that JSON text cannot carry, such as a piece that ends in
                // the middle of a UTF-8 character.
                if (const auto b64 = json::optText(*piece, "data_base64"))
                    p.data = QByteArray::fromBase64(b64->toLatin1());
                else
                    p.data = json::text(*piece, "data").toUtf8();
                p.delayMs = int(json::integer(*piece, "delay_ms", 0));
                reply.pieces.append(p);
            }
            // Replaces the body and pieces read above, while the status and the headers given
            // explicitly stand.
            if (const Json* generated = json::optObject(item, "generated")) {
                const FakeReply made = generatedReply(*generated);
                reply.body = made.body;
                reply.pieces = made.pieces;
                reply.paced = made.paced;
                for (const auto& header : made.headers)
                    if (!hasHeaderIn(reply.headers, header.first)) reply.headers.append(header);
            }
            if (!reply.pieces.isEmpty() && !hasHeaderIn(reply.headers, "Content-Type"))
                reply.headers.emplaceBack("Content-Type", "text/event-stream");
            reply.paced = reply.paced || json::onlyTrue(item, "paced");
            reply.hold = json::onlyTrue(item, "hold");
            if (json::onlyTrue(item, "once"))
                enqueue(method, path, reply);
            else
                route(method, path, reply);
        }
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return true;
}

bool FakeService::matches(const QString& pattern, const QByteArray& rawPath) {
    const QStringList want = pattern.split(QLatin1Char('/'));
    const QList<QByteArray> got = rawPath.split('/');
    if (want.size() != got.size()) return false;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i] == QLatin1String("*")) {
            if (got[i].isEmpty()) return false;
            continue;
        }
        if (want[i] != QUrl::fromPercentEncoding(got[i])) return false;
    }
    return true;
}

QList<FakeRequest> FakeService::requestsTo(const QByteArray& method, const QString& pattern) const {
    QList<FakeRequest> out;
    for (const FakeRequest& r : m_requests)
        if (r.method == method && matches(pattern, r.rawPath)) out.append(r);
    return out;
}

int FakeService::count(const QByteArray& method, const QString& pattern) const {
    return int(requestsTo(method, pattern).size());
}

// count is the total logged since the service was made, not the number still to come. qWait keeps
// the event loop running, which the server needs to receive anything.
bool FakeService::waitForRequest(int count, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (m_requests.size() < count && !deadline.hasExpired())
        QTest::qWait(5);
    return m_requests.size() >= count;
}

bool FakeService::waitForAbort(int requestIndex, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!m_aborted.contains(requestIndex) && !deadline.hasExpired())
        QTest::qWait(5);
    return m_aborted.contains(requestIndex);
}

int FakeService::heldCount() const {
    int n = 0;
    // A connection the client closed meanwhile holds nothing any more.
    for (const auto& s : m_held)
        if (s && m_connections.contains(s)) ++n;
    return n;
}

// A held reply does not count by itself, but unread bytes do, whether they are part of a request
// or a whole one waiting its turn.
bool FakeService::answering() const {
    for (const Connection* c : m_connections)
        if ((c->busy && !c->reply.hold) || !c->buffer.isEmpty()) return true;
    return false;
}

void FakeService::release() {
    while (!m_held.isEmpty())
        releaseOne();
}

void FakeService::releaseOne() {
    while (!m_held.isEmpty()) {
        QPointer<QTcpSocket> socket = m_held.takeFirst();
        // Entries whose client has gone are skipped, so one call releases one live connection if
        // there is any.
        if (!socket) continue;
        Connection* c = m_connections.value(socket);
        if (!c) continue;
        c->reply.hold = false;
        startReply(c, c->reply);
        return;
    }
}

void FakeService::onNewConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto* c = new Connection;
        c->socket = socket;
        c->id = m_nextConnection++;
        m_connections.insert(socket, c);
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { onReadable(c); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, c] {
            // Resumes a stream that writeNextPiece suspended, once the unsent bytes are back
            // within the limit.
            if (!c->draining || c->socket->bytesToWrite() > kMaxUnsent) return;
            c->draining = false;
            writeNextPiece(c);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, c] {
            // finishReply clears busy before it closes a connection, so only a disconnect during a
            // request is logged as an abort. The index is used before closeConnection deletes c.
            if (c->busy && c->requestIndex >= 0) {
                m_aborted.append(c->requestIndex);
                Q_EMIT clientAborted(c->requestIndex);
            }
            closeConnection(c);
        });
    }
}

void FakeService::closeConnection(Connection* c) {
    if (!m_connections.contains(c->socket)) return;
    // Leaves the map first, so a pending timer that looks the socket up finds nothing. Signals are
    // cut before abort to keep this function from being entered again, and the socket is deleted
    // later because one of its own signals may be running.
    m_connections.remove(c->socket);
    c->socket->disconnect(this);
    c->socket->abort();
    c->socket->deleteLater();
    delete c;
}

void FakeService::onReadable(Connection* c) {
    c->buffer.append(c->socket->readAll());
    // One request at a time per connection; a pipelined next request waits in the buffer.
    while (!c->busy) {
        const qsizetype headEnd = c->buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) return;
        const QList<QByteArray> lines = c->buffer.left(headEnd).split('\n');
        FakeRequest request;
        request.connection = c->id;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        const QByteArray target = first.value(1);
        qint64 length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0) continue;
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
        }
        // The 4 is the blank line: with headEnd at 100 and a body of 20 bytes, 124 must have
        // arrived. Until then the buffer is left whole and the head is parsed again on the next
        // read.
        if (c->buffer.size() < headEnd + 4 + length) return;
        request.body = c->buffer.mid(headEnd + 4, length);
        c->buffer.remove(0, headEnd + 4 + length);
        const qsizetype q = target.indexOf('?');
        request.rawPath = q < 0 ? target : target.left(q);
        request.rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);
        request.path = QUrl::fromPercentEncoding(request.rawPath);
        if (!request.rawQuery.isEmpty()) {
            for (const QByteArray& pair : request.rawQuery.split('&')) {
                const qsizetype eq = pair.indexOf('=');
                request.query.append({formDecode(eq < 0 ? pair : pair.left(eq)),
                                      eq < 0 ? QString() : formDecode(pair.mid(eq + 1))});
            }
        }
        const QByteArray contentType = request.header("Content-Type");
        if (contentType.toLower().startsWith("multipart/"))
            request.parts = parseMultipart(contentType, request.body);
        c->closeAfter = request.header("Connection").toLower() == "close";
        // Taken before handle, since c itself may be deleted by then and could not be asked.
        QPointer<QTcpSocket> socket = c->socket;
        handle(c, request);
        // Answering may have closed the connection (a dropped reply, Connection: close).
        if (!socket || !m_connections.contains(socket)) return;
    }
}

// Within a matching route the order is responder, queued replies, fallback. A route whose queue
// has run out and that has no fallback lets the search move on to later routes, then to
// m_fallbacks, and finally to a 404.
FakeReply FakeService::replyFor(const FakeRequest& request) {
    for (Route& r : m_routes) {
        if (r.method != request.method || !matches(r.pattern, request.rawPath)) continue;
        if (r.responder) return r.responder(request);
        if (!r.once.isEmpty()) return r.once.takeFirst();
        if (r.fallback) return *r.fallback;
    }
    for (const Route& r : std::as_const(m_fallbacks))
        if (r.method == request.method && matches(r.pattern, request.rawPath)) return *r.fallback;
    if (m_strict)
        qWarning("FakeService: no route answers %s %s", request.method.constData(),
                 request.rawPath.constData());
    return FakeReply::json(Json{{"detail", "Not Found"}}, 404);
}

void FakeService::handle(Connection* c, FakeRequest request) {
    c->busy = true;
    c->requestIndex = int(m_requests.size());
    // Chosen before the request is logged, so a responder that looks at the log sees only earlier
    // requests.
    const FakeReply reply = replyFor(request);
    m_requests.append(std::move(request));
    c->reply = reply;
    QPointer<QTcpSocket> socket = c->socket;
    // Emitted before a held reply is parked, so a release() called directly from a slot does not
    // reach this one. A slot may also lead to the connection being closed, hence the check that
    // follows.
    Q_EMIT requestReceived(c->requestIndex);
    if (!socket || !m_connections.contains(socket)) return;
    if (reply.hold) {
        m_held.append(socket);
        return;
    }
    startReply(c, reply);
}

void FakeService::startReply(Connection* c, const FakeReply& reply) {
    if (reply.dropAfterPieces == 0) {
        closeConnection(c);
        return;
    }
    // The total length of a stream is not announced, so it goes out chunked. keepOpen without
    // pieces sends just the head and leaves the client waiting.
    const bool streamed = !reply.pieces.isEmpty() || reply.keepOpen;
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto& h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    if (streamed)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += c->closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    head += "\r\n";
    c->socket->write(head);
    if (!streamed) {
        c->socket->write(reply.body);
        c->socket->flush();
        finishReply(c);
        return;
    }
    c->socket->flush();
    c->nextPiece = 0;
    c->draining = false;
    // The clock starts at the first piece rather than here, and due times count from zero for each
    // reply.
    c->pace.invalidate();
    c->dueMs = 0;
    writeNextPiece(c);
}

void FakeService::writeNextPiece(Connection* c) {
    // Pieces due now are written in this loop rather than by recursion: a paced stream that fell
    // behind may have many of them. A turn writes at most kMaxUnsent: a client in a thread of
    // this process takes what is written as fast as it comes, and a loop that never returned
    // would hold this process's events (the client's own among them) for the whole answer.
    qint64 writtenThisTurn = 0;
    for (;;) {
        if (c->nextPiece >= c->reply.pieces.size()) {
            // Leaves out the closing chunk and keeps busy set, so the client still sees an
            // unfinished answer.
            if (c->reply.keepOpen) return;
            c->socket->write("0\r\n\r\n");
            c->socket->flush();
            finishReply(c);
            return;
        }
        if (c->socket->bytesToWrite() > kMaxUnsent) {
            c->draining = true;
            return;
        }
        if (writtenThisTurn >= kMaxUnsent) {
            QPointer<QTcpSocket> socket = c->socket;
            // A zero timer lets other events run before the stream goes on. It carries the socket
            // rather than c, which may be deleted in the meantime.
            QTimer::singleShot(0, this, [this, socket] {
                if (Connection* conn = socket ? m_connections.value(socket) : nullptr) writeNextPiece(conn);
            });
            return;
        }
        const FakeReply::Piece& next = c->reply.pieces.at(c->nextPiece);
        qint64 pause = next.delayMs;
        if (c->reply.paced) {
            if (!c->pace.isValid()) c->pace.start();
            // With delays of 10 ms the third piece is due at 30; if the clock already shows 35, it
            // is written without a pause. An unpaced reply would wait its full 10 ms after the
            // previous piece.
            c->dueMs += next.delayMs;
            pause = qMax<qint64>(0, c->dueMs - c->pace.elapsed());
        }
        if (pause > 0) {
            QPointer<QTcpSocket> socket = c->socket;
            // The timer writes the piece itself before returning to the loop; going straight back
            // would apply the same delay again.
            QTimer::singleShot(int(pause), this, [this, socket] {
                Connection* conn = socket ? m_connections.value(socket) : nullptr;
                if (conn && writePiece(conn)) writeNextPiece(conn);
            });
            return;
        }
        writtenThisTurn += next.data.size();
        if (!writePiece(c)) return;
    }
}

// Sends the piece at nextPiece and moves on. False means that c has been deleted and must not be
// touched. With dropAfterPieces at 2, pieces 0 and 1 go out and the connection closes in place of
// piece 2.
bool FakeService::writePiece(Connection* c) {
    // A drop takes the place of the piece, after its pause.
    if (c->reply.dropAfterPieces > 0 && c->nextPiece >= c->reply.dropAfterPieces) {
        closeConnection(c);
        return false;
    }
    const QByteArray& data = c->reply.pieces.at(c->nextPiece).data;
    const QPointer<QTcpSocket> socket = c->socket;
    // An empty piece writes nothing, as an empty chunk would end the body; it serves only as a
    // pause.
    if (!data.isEmpty()) c->socket->write(chunk(data));
    c->socket->flush();
    // A client that went away while the piece was written closed the connection meanwhile.
    if (!socket || !m_connections.contains(socket)) return false;
    ++c->nextPiece;
    return true;
}

void FakeService::finishReply(Connection* c) {
    // Reset before disconnecting, so that the disconnected handler does not take a completed reply
    // for an abort.
    c->busy = false;
    const int finished = std::exchange(c->requestIndex, -1);
    if (c->closeAfter) {
        c->socket->disconnectFromHost();
    } else if (!c->buffer.isEmpty()) {
        // A request that arrived while this one was answered.
        QPointer<QTcpSocket> socket = c->socket;
        // Deferred because this can run inside onReadable's own loop, which a direct call would
        // enter a second time.
        QTimer::singleShot(0, this, [this, socket] {
            if (Connection* conn = socket ? m_connections.value(socket) : nullptr) onReadable(conn);
        });
    }
    // Uses the saved index, since c may already be gone after the disconnect above.
    Q_EMIT replyFinished(finished);
}
