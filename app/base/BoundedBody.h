#pragma once

#include <QByteArray>
#include <QObject>

class QNetworkReply;

// Bounds what a reply may hold: Qt's read buffer stays small and the body is gathered here as it
// arrives, so an answer past `maxBytes` (by its declared length or by the bytes received) is
// aborted at the cap rather than after Qt has buffered it. Lives as a child of the reply.
class BoundedBody : public QObject {
    Q_OBJECT
public:
    // What Qt may hold of a body before it is read.
    static constexpr qint64 kReadBufferBytes = 256 * 1024;

    BoundedBody(QNetworkReply* reply, qint64 maxBytes);

    // Keeps what Qt holds of `reply`'s body to kReadBufferBytes. Qt's transfer thread drops a size
    // that reaches it before the thread has started the request, and then holds the whole body;
    // so the size is given again when the answer's head arrives, when the thread surely has it.
    static void limitReadBuffer(QNetworkReply* reply);

    bool tooLarge() const { return m_tooLarge; }
    // The whole body once the reply finished; empty when it was too large.
    QByteArray take();

private:
    void gather();
    void check(qint64 size);

    QNetworkReply* m_reply;
    qint64 m_maxBytes;
    QByteArray m_body;
    bool m_tooLarge = false;
};
