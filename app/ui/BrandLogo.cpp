#include "BrandLogo.h"

#include "theme/KeltoThemeX.h"

#include <QCache>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace {

// A logo larger than this is not a logo; the download stops.
constexpr qint64 maxLogoBytes = 4 * 1024 * 1024;

QNetworkAccessManager* sharedNetwork() {
    static QPointer<QNetworkAccessManager> network;
    if (!network) network = new QNetworkAccessManager(QCoreApplication::instance());
    return network;
}

// Fetched logos by address, so tiles that are built again do not fetch again.
QCache<QUrl, QByteArray>& fetchedLogos() {
    static QCache<QUrl, QByteArray> cache(16 * 1024 * 1024);
    return cache;
}

bool looksLikeSvg(const QByteArray& data) {
    return data.left(1024).contains("<svg");
}

} // namespace

BrandLogo::BrandLogo(const QString& name, const std::optional<QUrl>& url, int size, qreal radius,
                     const QString& icon, QNetworkAccessManager* network, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_icon(icon)
    , m_size(size)
    , m_radius(radius)
    , m_url(url) {
    setFixedSize(size, size);
    connect(KeltoThemeX::instance(), &KeltoThemeX::changed, this, qOverload<>(&QWidget::update));
    if (!m_url) return;
    if (const QByteArray* cached = fetchedLogos().object(*m_url)) {
        adopt(*cached);
        return;
    }
    fetch(network ? network : sharedNetwork());
}

BrandLogo::~BrandLogo() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

QString BrandLogo::initialOf(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("?");
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

void BrandLogo::fetch(QNetworkAccessManager* network) {
    // Logos come from anywhere the service names, so the request carries no credentials.
    QNetworkRequest request(*m_url);
    m_reply = network->get(request);
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        if (received > maxLogoBytes || total > maxLogoBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        m_reply = nullptr;
        if (reply->error() != QNetworkReply::NoError) {
            update();
            return;
        }
        const QByteArray data = reply->readAll();
        adopt(data);
        if (m_shown != Shown::Fallback) {
            fetchedLogos().insert(*m_url, new QByteArray(data), qMax<qsizetype>(1, data.size()));
        }
    });
}

void BrandLogo::adopt(const QByteArray& data) {
    if (looksLikeSvg(data)) {
        auto renderer = std::make_unique<QSvgRenderer>();
        if (renderer->load(data) && renderer->isValid() && !renderer->defaultSize().isEmpty()) {
            m_vector = std::move(renderer);
            m_shown = Shown::Vector;
            update();
            return;
        }
    }
    if (m_bitmap.loadFromData(data)) {
        m_shown = Shown::Bitmap;
    }
    update();
}

void BrandLogo::paintEvent(QPaintEvent*) {
    const auto& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const QRectF square(0, 0, m_size, m_size);
    QPainterPath clip;
    clip.addRoundedRect(square, m_radius, m_radius);

    if (m_shown == Shown::Vector) {
        p.setClipPath(clip);
        QSizeF art = m_vector->defaultSize();
        art.scale(square.size(), Qt::KeepAspectRatio);
        m_vector->render(&p, QRectF(QPointF((m_size - art.width()) / 2, (m_size - art.height()) / 2), art));
        return;
    }
    if (m_shown == Shown::Bitmap) {
        p.setClipPath(clip);
        QSizeF art = m_bitmap.size();
        art.scale(square.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(QPointF((m_size - art.width()) / 2, (m_size - art.height()) / 2), art), m_bitmap);
        return;
    }

    p.fillPath(clip, t.surfaceAlt);
    QFont font = this->font();
    if (!m_icon.isEmpty()) {
        font.setFamilies({QStringLiteral("Material Icons")});
        font.setPixelSize(qMax(1, qRound(m_size * 0.55)));
        p.setFont(font);
        p.setPen(t.accent);
        p.drawText(square, Qt::AlignCenter, m_icon);
        return;
    }
    font.setBold(true);
    font.setPixelSize(qMax(1, qRound(m_size * 0.42)));
    p.setFont(font);
    p.setPen(t.textSecondary);
    p.drawText(square, Qt::AlignCenter, initialOf(m_name));
}
