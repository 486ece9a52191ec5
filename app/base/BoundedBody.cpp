#include "base/BoundedBody.h"

#include <QNetworkReply>
#include <utility>

BoundedBody::BoundedBody(QNetworkReply* reply, qint64 maxBytes)
    : QObject(reply)
    , m_reply(reply)
    , m_maxBytes(maxBytes) {
    limitReadBuffer(reply);
    connect(reply, &QNetworkReply::metaDataChanged, this,
            [this] { check(m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()); });
    connect(reply, &QNetworkReply::readyRead, this, &BoundedBody::gather);
}

void BoundedBody::limitReadBuffer(QNetworkReply* reply) {
    reply->setReadBufferSize(kReadBufferBytes);
    connect(reply, &QNetworkReply::metaDataChanged, reply,
            [reply] { reply->setReadBufferSize(kReadBufferBytes); });
}

void BoundedBody::gather() {
    if (m_tooLarge) return;
    m_body += m_reply->read(m_maxBytes + 1 - m_body.size());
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
