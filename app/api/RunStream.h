#pragma once

#include "api/ApiException.h"
#include "api/SseParser.h"
#include "api/Utf8Validator.h"
#include "base/ContextGuard.h"
#include "base/SseEvent.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class KeltoApi;
class QNetworkReply;

// One run event stream of the service (made by KeltoApi::streamRun, replayRun, resumeRun or
// stream). Nothing is sent until follow(); cancel() aborts the HTTP request.
//
// Events are delivered one by one, in stream order. Delivery ends with exactly one of:
// - onDone: after an event "end" (nothing after it is delivered) or at the end of the body (an
//   unterminated last block is dropped);
// - onError: a failed status (ApiException with the service's detail; a 401 is refreshed and the
//   request sent once more first), a connection failure, bytes that are not UTF-8, or an event
//   whose data "type" is not a text;
// - neither, after cancel() or when the context object is destroyed (which cancels).
// The stream then deletes itself on the next event-loop turn: hold it in a QPointer, and end it
// with cancel(), never with delete from inside a callback.
//
// A fast stream is read at most once a frame (kReadIntervalMs): its events then reach the
// callbacks in batches, as the views show them, and not one wake-up per packet.
class RunStream : public QObject {
    Q_OBJECT
public:
    using EventHandler = std::function<void(const SseEvent&)>;
    using ErrorHandler = std::function<void(const ApiException&)>;
    using DoneHandler = std::function<void()>;

    ~RunStream() override;

    // Starts the request. Only the first call counts.
    void follow(QObject* context, EventHandler onEvent, ErrorHandler onError = {}, DoneHandler onDone = {});
    // Stops delivery and aborts the request; no further callback runs. Safe at any time.
    void cancel();

    static constexpr int kReadIntervalMs = 16;

    QByteArray method() const { return m_method; }
    QString path() const { return m_path; }

private:
    friend class KeltoApi;
    RunStream(KeltoApi* api, const QByteArray& method, const QString& path, std::optional<QByteArray> body);

    void send();
    void onReadyRead();
    void readAvailable();
    void onFinished();
    bool takeStatus();
    void consume(const QByteArray& bytes);
    void fail(const ApiException& error);
    void complete();
    void end();
    void releaseHandlers();
    void dropReply();

    QPointer<KeltoApi> m_api;
    QByteArray m_method;
    QString m_path;
    std::optional<QByteArray> m_body;

    ContextGuard m_context;
    EventHandler m_onEvent;
    ErrorHandler m_onError;
    DoneHandler m_onDone;

    QPointer<QNetworkReply> m_reply; // owned by the client's access manager, which may go first
    std::optional<QString> m_sentToken;
    int m_status = 0;
    bool m_retried = false;
    QByteArray m_failureBody; // a failed status's body, gathered as it arrives
    QTimer m_readTimer;       // a read put off until a frame after the last one
    QElapsedTimer m_lastRead;
    bool m_followed = false;
    bool m_ended = false;
    bool m_delivering = false; // an event handler is running
    SseParser m_parser;
    Utf8Validator m_utf8;
};
