/*
 * Drives one HTTP request for an event stream from sending to its single ending. Network signals
 * lead through onReadyRead and readAvailable to consume, which checks the UTF-8, parses events and
 * hands them on. When the transfer finishes, onFinished reads what is left and chooses between an
 * error, one resend and completion. Endings pass through end(), whose m_ended flag turns later
 * signals and calls into no-ops.
 */
#include "api/RunStream.h"

#include "api/HttpBody.h"
#include "api/KeltoApi.h"

#include <QNetworkReply>
#include <QNetworkRequest>

RunStream::RunStream(KeltoApi* api, const QByteArray& method, const QString& path,
                     std::optional<QByteArray> body)
    : QObject(api)
    , m_api(api)
    , m_method(method)
    , m_path(path)
    , m_body(std::move(body)) {
    m_readTimer.setSingleShot(true);
    connect(&m_readTimer, &QTimer::timeout, this, &RunStream::readAvailable);
}

RunStream::~RunStream() {
    dropReply();
}

void RunStream::follow(QObject* context, EventHandler onEvent, ErrorHandler onError, DoneHandler onDone) {
    if (m_followed || m_ended) return;
    m_followed = true;
    m_context = ContextGuard(context);
    m_onEvent = std::move(onEvent);
    m_onError = std::move(onError);
    m_onDone = std::move(onDone);
    if (context) connect(context, &QObject::destroyed, this, &RunStream::cancel);
    send();
}

void RunStream::cancel() {
    if (m_ended) return;
    end();
}

void RunStream::send() {
    if (!m_api)
        return fail(
            ApiException::network(QNetworkReply::OperationCanceledError, QStringLiteral("Client gone")));
    if (!KeltoApi::sendablePath(m_path)) {
        // Queued, so onError does not run inside the caller's follow().
        QMetaObject::invokeMethod(
            this, [this] { fail(KeltoApi::unsendablePath()); }, Qt::QueuedConnection);
        return;
    }
    // State of one attempt, reset because send() runs again after a 401; m_retried is kept so that
    // this happens once.
    m_status = 0;
    m_failureBody.clear();
    m_lastRead.invalidate();
    m_parser = SseParser();
    m_utf8 = Utf8Validator();
    m_sentToken = m_api->accessToken();
    m_reply = m_api->sendStreamRequest(m_method, m_path, m_body ? &*m_body : nullptr);
    connect(m_reply, &QNetworkReply::readyRead, this, &RunStream::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &RunStream::onFinished);
}

bool RunStream::takeStatus() {
    // Zero means no status is known yet: a missing attribute converts to 0, and the next call
    // looks again.
    if (m_status == 0) m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return m_status != 0;
}

void RunStream::onReadyRead() {
    if (m_ended || !m_reply || !takeStatus()) return;
    if (m_status >= 300) {
        // The failure's body is gathered as it arrives, within the answers' cap.
        m_failureBody += m_reply->read(KeltoApi::kMaxAnswerBytes + 1 - m_failureBody.size());
        // The read asks for one byte more than the room left, so a body of exactly the cap passes
        // and one byte more fails.
        if (m_failureBody.size() > KeltoApi::kMaxAnswerBytes) fail(KeltoApi::answerTooLarge());
        return;
    }
    if (m_readTimer.isActive()) return;
    // If the last read began 5 ms ago, the next waits 16 - 5 = 11 ms; the first read, or one after
    // 16 ms, runs at once.
    const qint64 wait = m_lastRead.isValid() ? kReadIntervalMs - m_lastRead.elapsed() : 0;
    if (wait > 0) return m_readTimer.start(int(wait));
    readAvailable();
}

void RunStream::readAvailable() {
    if (m_ended || !m_reply) return;
    m_lastRead.start();
    // Piece by piece, each parsed before the next is taken: an event past its cap ends the
    // stream, and the transfer, at the piece that passes it, however much the toolkit holds.
    const QPointer<RunStream> self(this);
    while (self && !m_ended && m_reply && m_reply->bytesAvailable() > 0)
        consume(m_reply->read(KeltoApi::kReadBufferBytes));
}

void RunStream::onFinished() {
    if (m_ended || !m_reply) return;
    if (m_readTimer.isActive()) {
        // Events that arrived before the connection ended count, even when it broke.
        m_readTimer.stop();
        readAvailable();
        if (m_ended || !m_reply) return;
    }
    if (auto failure = httpbody::transportFailure(m_reply)) return fail(*failure);
    // Needed when no readyRead came first, as with an empty body.
    takeStatus();
    if (m_status >= 300) {
        m_failureBody += m_reply->read(KeltoApi::kMaxAnswerBytes + 1 - m_failureBody.size());
        if (m_failureBody.size() > KeltoApi::kMaxAnswerBytes) return fail(KeltoApi::answerTooLarge());
        // Body, type and status are taken out before the reply is dropped, since the error may be
        // built only after the refresh.
        const QByteArray body = std::exchange(m_failureBody, {});
        const QByteArray contentType = m_reply->rawHeader("Content-Type");
        const int status = m_status;
        dropReply();
        if (status == 401 && !m_retried && m_api && m_api->refreshToken()) {
            m_retried = true;
            // The token changed while this request ran, so resending with the new one is enough.
            if (m_api->accessToken() != m_sentToken) return send(); // refreshed meanwhile
            m_api->tryRefresh(this, [this, body, contentType](bool ok) {
                // The stream may have been cancelled while the refresh was under way.
                if (m_ended) return;
                if (ok) return send();
                fail(ApiException(401, httpbody::detailOf(body, contentType)));
            });
            return;
        }
        return fail(ApiException(status, httpbody::detailOf(body, contentType)));
    }
    readAvailable();
    if (m_ended) return;
    // Catches a body that stops inside a multi-byte character, which no later piece can complete.
    if (!m_utf8.atBoundary())
        return fail(ApiException::format(QStringLiteral("The stream is not valid UTF-8")));
    complete();
}

void RunStream::consume(const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    std::string text;
    if (!m_utf8.feed(bytes, text))
        return fail(ApiException::format(QStringLiteral("The stream is not valid UTF-8")));
    if (text.empty()) return;
    std::vector<SseEvent> events;
    try {
        events = m_parser.feed(std::string_view(text));
    } catch (const std::exception& e) {
        return fail(ApiException::format(QString::fromUtf8(e.what())));
    }
    QPointer<RunStream> self(this);
    for (const SseEvent& event : events) {
        // An earlier event of the same batch may have destroyed the context.
        if (!m_context.alive()) return cancel();
        if (m_onEvent) {
            // The handler may end the stream; it is released only after it returned.
            m_delivering = true;
            m_onEvent(event);
            // The handler deleted this stream, so no member may be touched.
            if (!self) return;
            m_delivering = false;
        }
        // end() left the handlers in place while one was running; they are released here instead.
        if (m_ended) return releaseHandlers();
        if (event.type == QLatin1String("end")) return complete();
    }
}

void RunStream::fail(const ApiException& error) {
    if (m_ended) return;
    // Moved out first because end() clears the handlers; the callback then runs on a stream
    // already ended.
    ErrorHandler onError = std::move(m_onError);
    const bool deliver = m_context.alive();
    end();
    if (deliver && onError) onError(error);
}

void RunStream::complete() {
    if (m_ended) return;
    DoneHandler onDone = std::move(m_onDone);
    const bool deliver = m_context.alive();
    end();
    if (deliver && onDone) onDone();
}

void RunStream::end() {
    m_ended = true;
    if (!m_delivering) releaseHandlers();
    dropReply();
    // Deferred because callers further up the stack still use this object.
    deleteLater();
}

void RunStream::releaseHandlers() {
    m_onEvent = nullptr;
    m_onError = nullptr;
    m_onDone = nullptr;
}

void RunStream::dropReply() {
    m_readTimer.stop();
    if (!m_reply) return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    // Disconnected before abort(), which emits finished at once and would re-enter onFinished.
    reply->disconnect(this);
    if (reply->isRunning()) reply->abort();
    reply->deleteLater();
}
