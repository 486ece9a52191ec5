/*
 * Answers picture requests from the shared cache and starts a download on a miss, so a painting
 * list can call it on every repaint. An address moves from loading either to the cache, announced
 * by arrived(), or to the failed set, where it stays until clear(). A picture the cache has since
 * evicted is in neither set and is fetched again on the next request.
 */
#include "PicturePool.h"

#include "Pictures.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

PicturePool::PicturePool(QObject* parent)
    : QObject(parent) {}

PicturePool& PicturePool::shared() {
    // Created on first use and never deleted, so the reference stays valid until the program ends.
    static PicturePool* pool = new PicturePool;
    return *pool;
}

QImage PicturePool::picture(const QString& address) {
    if (address.isEmpty()) return {};
    if (const ui::pictures::Picture* cached = ui::pictures::cached(keyOf(address))) return cached->image;
    if (m_loading.contains(address) || m_failed.contains(address)) return {};
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Remembering a malformed or unsupported address spares parsing it again on each repaint.
        m_failed.insert(address);
        return {};
    }
    if (!m_network) m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // Redirects from http to https are followed, those from https down to http are not.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    ++m_fetches;
    m_loading.insert(address);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Aborting still emits finished(), with an error, so finish() cleans up and records the
        // failure.
        if (received > maxBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, address] { finish(reply, address); });
    return {};
}

void PicturePool::finish(QNetworkReply* reply, const QString& address) {
    reply->deleteLater();
    m_loading.remove(address);
    QByteArray bytes = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    if (bytes.isEmpty() || bytes.size() > maxBytes) {
        m_failed.insert(address);
        return;
    }
    // Cropped to the middle square and scaled down, so a large portrait costs little to keep.
    m_loading.insert(address);
    ui::pictures::decode({std::move(bytes), QSize(side, side), ui::pictures::Shape::Square}, this,
                         [this, address](const ui::pictures::Picture& picture) {
                             m_loading.remove(address);
                             if (picture.image.isNull()) {
                                 m_failed.insert(address);
                                 return;
                             }
                             // The picture is stored before the signal, so a list that repaints on
                             // arrived() finds it in the cache.
                             ui::pictures::keep(keyOf(address), picture);
                             Q_EMIT arrived(address);
                         });
}

QString PicturePool::keyOf(const QString& address) {
    return QStringLiteral("pool:") + address;
}

void PicturePool::clear() {
    ui::pictures::clearCache();
    // Addresses still loading stay marked, which prevents a second fetch beside the running one.
    m_failed.clear();
}
