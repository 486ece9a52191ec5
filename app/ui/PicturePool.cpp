#include "PicturePool.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

PicturePool::PicturePool(QObject* parent)
    : QObject(parent)
    , m_pictures(4000) {}

PicturePool& PicturePool::shared() {
    static PicturePool* pool = new PicturePool;
    return *pool;
}

QImage PicturePool::picture(const QString& address) {
    if (address.isEmpty()) return {};
    if (const QImage* image = m_pictures.object(address)) return *image;
    if (m_loading.contains(address) || m_failed.contains(address)) return {};
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        m_failed.insert(address);
        return {};
    }
    if (!m_network) m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    ++m_fetches;
    m_loading.insert(address);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, address] { finish(reply, address); });
    return {};
}

void PicturePool::finish(QNetworkReply* reply, const QString& address) {
    reply->deleteLater();
    m_loading.remove(address);
    const QByteArray bytes = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    QImage image;
    if (!bytes.isEmpty() && bytes.size() <= maxBytes) {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        // A picture claiming more pixels than a large photo is refused before it is decoded.
        if (size.isValid() && qint64(size.width()) * size.height() <= 40'000'000) image = reader.read();
    }
    if (image.isNull()) {
        m_failed.insert(address);
        return;
    }
    // Cropped to the middle square and scaled down, so a large portrait costs little to keep.
    const int edge = qMin(image.width(), image.height());
    image = image.copy((image.width() - edge) / 2, (image.height() - edge) / 2, edge, edge)
                .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_pictures.insert(address, new QImage(image));
    Q_EMIT arrived(address);
}

void PicturePool::clear() {
    m_pictures.clear();
    m_failed.clear();
}
