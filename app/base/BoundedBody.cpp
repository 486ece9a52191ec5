#include "base/BoundedBody.h"

#include <QNetworkReply>
#include <algorithm>
#include <utility>

namespace {

// Room kept after a body of declared length, so a reader that looks a little past the end (the
// JSON reader) can read it where it stands.
constexpr qsizetype spareBytes = 64;
// A body of unknown length past this size takes room for the whole cap at once.
constexpr qint64 roomForTheCapFrom = 1 << 20;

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
    // Straight into the body, only what is there: a read of up to the cap would first make a
    // buffer of the cap's size for every piece.
    const qint64 wanted = std::min(m_reply->bytesAvailable(), m_maxBytes + 1 - m_body.size());
    if (wanted <= 0) return;
    const qsizetype start = m_body.size();
    const qint64 needed = start + wanted;
    // A body of unknown length grows by doubling while it is small. Past a megabyte it takes room
    // for the cap at once and never moves again: a move holds the body twice, while room not yet
    // written to takes no memory.
    if (needed > m_body.capacity()) {
        const qint64 cap = m_maxBytes + 1 + spareBytes;
        m_body.reserve(qsizetype(needed > roomForTheCapFrom
                                     ? cap
                                     : std::min(std::max(needed, 2 * qint64(m_body.capacity())), cap)));
    }
    m_body.resize(qsizetype(needed));
    const qint64 got = m_reply->read(m_body.data() + start, wanted);
    m_body.truncate(start + qsizetype(std::max<qint64>(got, 0)));
    check(m_body.size());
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
