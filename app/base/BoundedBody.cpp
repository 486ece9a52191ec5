#include "base/BoundedBody.h"

#include <QNetworkReply>
#include <utility>

namespace {

// Room kept after a body of declared length, so a reader that looks a little past the end (the
// JSON reader) can read it where it stands.
constexpr qsizetype spareBytes = 64;

} // namespace

BoundedBody::BoundedBody(QNetworkReply* reply, qint64 maxBytes)
    : QObject(reply)
    , m_reply(reply)
    , m_maxBytes(maxBytes) {
    limitReadBuffer(reply);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        const qint64 declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        check(declared);
        // Room for the whole declared body, so it is gathered without moving.
        if (!m_tooLarge && declared > m_body.size()) m_body.reserve(declared + spareBytes);
    });
    connect(reply, &QNetworkReply::readyRead, this, &BoundedBody::gather);
}

void BoundedBody::limitReadBuffer(QNetworkReply* reply) {
    reply->setReadBufferSize(kReadBufferBytes);
    // Given only with the answer's head, the size came too late for a fast service: the thread
    // had read hundreds of MB by then. Given as a new connection starts or once the request is
    // sent, it reaches the thread before the answer can; the head stays a last chance.
    const auto again = [reply] { reply->setReadBufferSize(kReadBufferBytes); };
    connect(reply, &QNetworkReply::socketStartedConnecting, reply, again);
    connect(reply, &QNetworkReply::requestSent, reply, again);
    connect(reply, &QNetworkReply::metaDataChanged, reply, again);
}

void BoundedBody::gather() {
    if (m_tooLarge) return;
    // Read straight into the room reserved for the body: no piece of its own for every read.
    for (qint64 ready = m_reply->bytesAvailable(); ready > 0 && !m_tooLarge;
         ready = m_reply->bytesAvailable()) {
        const qsizetype at = m_body.size();
        const qint64 wanted = qMin(ready, m_maxBytes + 1 - at);
        // A body of no declared length grows by doubling, never past one byte over the cap.
        if (at + wanted > m_body.capacity())
            m_body.reserve(qsizetype(qMin(qMax<qint64>(2 * m_body.capacity(), at + wanted), m_maxBytes + 1)));
        m_body.resize(at + qsizetype(wanted));
        const qint64 read = m_reply->read(m_body.data() + at, wanted);
        m_body.resize(at + qsizetype(qMax<qint64>(read, 0)));
        check(m_body.size());
        if (read <= 0) break;
    }
}

void BoundedBody::check(qint64 size) {
    if (size <= m_maxBytes || m_tooLarge) return;
    m_tooLarge = true;
    m_body = QByteArray();
    m_reply->abort();
}

QByteArray BoundedBody::take() {
    gather();
    return m_tooLarge ? QByteArray() : std::exchange(m_body, {});
}
