/*
 * Paints a tile that starts as the fallback and changes to the logo once a picture is there. The
 * constructor takes the picture from the cache or starts a download; the finished reply goes to
 * the decoder, whose callback stores the image, fills the cache and repaints. paintEvent() goes by
 * m_shown alone, so a failed download or decode leaves the fallback standing.
 */
#include "BrandLogo.h"

#include "Pictures.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

namespace {

// A logo larger than this is not a logo; the download stops.
constexpr qint64 maxLogoBytes = 4 * 1024 * 1024;

// The manager belongs to the application object. The QPointer turns null when that object deletes
// it, so a later call makes a new one instead of returning a dangling pointer.
QNetworkAccessManager* sharedNetwork() {
    static QPointer<QNetworkAccessManager> network;
    if (!network) network = new QNetworkAccessManager(QCoreApplication::instance());
    return network;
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
    ui::followTheme(this);
    // This has to come before the cache lookup, because cacheKey() dereferences m_url.
    if (!m_url) return;
    if (const ui::pictures::Picture* cached = ui::pictures::cached(cacheKey())) {
        m_picture = cached->image;
        m_shown = cached->vector ? Shown::Vector : Shown::Bitmap;
        return;
    }
    fetch(network ? network : sharedNetwork());
}

BrandLogo::~BrandLogo() {
    if (m_reply) {
        // Disconnecting comes first because abort() emits finished(), whose handler would
        // otherwise run on a tile that is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

QString BrandLogo::initialOf(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("?");
    // A character outside the basic plane takes two UTF-16 units, and cutting after the first
    // would leave half a character.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

void BrandLogo::fetch(QNetworkAccessManager* network) {
    // Logos come from anywhere the service names, so the request carries no credentials.
    QNetworkRequest request(*m_url);
    m_reply = network->get(request);
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        // The total is -1 while the server has not told the size, so the bytes received are
        // checked too. Aborting ends in the finished handler with an error.
        if (received > maxLogoBytes || total > maxLogoBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        m_reply = nullptr;
        if (reply->error() != QNetworkReply::NoError) {
            update();
            return;
        }
        // Takes over from m_reply, cleared above, so loading() stays true until the decoder calls
        // back.
        m_decoding = true;
        const qreal ratio = devicePixelRatioF();
        // The size is given in device pixels: a tile of 40 at a ratio of 2 asks for 80 by 80.
        ui::pictures::decode(
            {reply->readAll(), QSize(m_size, m_size) * ratio, ui::pictures::Shape::Contain, true}, this,
            [this](const ui::pictures::Picture& picture) {
                m_decoding = false;
                if (!picture.image.isNull()) {
                    m_picture = picture.image;
                    m_shown = picture.vector ? Shown::Vector : Shown::Bitmap;
                    ui::pictures::keep(cacheKey(), picture);
                }
                update();
            });
    });
}

QString BrandLogo::cacheKey() const {
    // The size is part of the key because the picture is decoded for it, so tiles of different
    // sizes keep separate entries. Call this only when m_url is set.
    return QStringLiteral("logo:%1:").arg(m_size) + m_url->toString(QUrl::FullyEncoded);
}

void BrandLogo::paintEvent(QPaintEvent*) {
    const auto& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const QRectF square(0, 0, m_size, m_size);
    QPainterPath clip;
    clip.addRoundedRect(square, m_radius, m_radius);

    if (m_shown != Shown::Fallback) {
        p.setClipPath(clip);
        QSizeF art = m_picture.size();
        // The whole logo fits inside the tile: a 200 by 100 picture in a tile of 40 is drawn 40 by
        // 20, starting 10 down.
        art.scale(square.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(QPointF((m_size - art.width()) / 2, (m_size - art.height()) / 2), art), m_picture);
        return;
    }

    p.fillPath(clip, t.surfaceAlt);
    QFont font = this->font();
    if (!m_icon.isEmpty()) {
        font.setFamilies({QStringLiteral("Material Icons")});
        // The lower bound keeps a tiny tile from asking for a pixel size of 0, which QFont does
        // not accept.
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
