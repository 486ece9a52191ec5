/*
 * Loads a web picture and paints it, or a placeholder, inside rounded corners. setUrl() answers
 * from the shared picture cache or starts a request; finish() checks the reply and passes its
 * bytes to the decoder, and decoded() shows the result and adds it to the cache. Status changes go
 * through setStatus(), which repaints and signals. A new address can arrive in between, so
 * finish() and decoded() first check that their result is still wanted.
 */
#include "NetworkImage.h"

#include "Icons.h"
#include "Pictures.h"
#include "base/BoundedBody.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {

QNetworkAccessManager* network() {
    // The application owns the manager and deletes it; the QPointer then turns null instead of
    // dangling.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

// Whether a picture of `size` covers `box` as the view draws it (filling at least one side).
bool covers(const QSize& size, const QSize& box) {
    return size.width() >= box.width() || size.height() >= box.height();
}

bool webAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

NetworkImage::NetworkImage(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("networkImage"));
    ui::followTheme(this);
}

NetworkImage::~NetworkImage() {
    abort();
}

void NetworkImage::abort() {
    if (!m_reply) return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    // QNetworkReply::abort() emits finished() itself, so the link is cut first; otherwise finish()
    // would run for a request that was given up.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void NetworkImage::setUrl(const QUrl& url, const QByteArray& authorization) {
    abort();
    m_url = url;
    m_image = QImage();
    if (url.isEmpty()) return setStatus(Status::Empty);
    if (!webAddress(url)) return setStatus(Status::Failed);
    // Pictures fetched with a header are kept under a separate key, so a request without one does
    // not get them from the cache.
    m_cacheKey =
        url.toString(QUrl::FullyEncoded) + (authorization.isEmpty() ? QString() : QStringLiteral(" +auth"));
    // A copy scaled down for a small view is reused only if it is large enough here; one decoded
    // at 100 by 100 is fetched again for a view of 300 by 300.
    if (const ui::pictures::Picture* cached = ui::pictures::cached(m_cacheKey);
        cached && (!cached->scaled || covers(cached->image.size(), decodeBox()))) {
        m_image = cached->image;
        return setStatus(Status::Ready);
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!authorization.isEmpty()) request.setRawHeader("Authorization", authorization);
    QNetworkReply* reply = network()->get(request);
    m_reply = reply;
    // The picture is gathered within its cap as it arrives; past the cap the reply is aborted and
    // finishes as a failure.
    new BoundedBody(reply, maxBytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    setStatus(Status::Loading);
}

void NetworkImage::finish(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != m_reply) return;
    m_reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    auto* body = reply->findChild<BoundedBody*>(QString(), Qt::FindDirectChildrenOnly);
    if (reply->error() != QNetworkReply::NoError || status >= 300 || !body || body->tooLarge())
        return setStatus(Status::Failed);
    // Copied because setUrl() may change m_cacheKey before decoding ends; the status stays Loading
    // until then.
    const QString key = m_cacheKey;
    ui::pictures::decode(
        {body->take(), decodeBox()}, this,
        [this, key](const ui::pictures::Picture& picture) { decoded(key, picture.image, !picture.scaled); });
}

QSize NetworkImage::decodeBox() const {
    const qreal ratio = devicePixelRatioF();
    QSize box = size();
    // Not laid out yet, or kept hidden to load a picture for elsewhere: the screen bounds it.
    if (box.width() < 8 || box.height() < 8 || isHidden()) {
        const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
        box = shown ? shown->size() : QSize(1920, 1080);
    }
    // Physical pixels: a 300 by 200 view at ratio 2 decodes for 600 by 400.
    return box * ratio;
}

void NetworkImage::decoded(const QString& key, const QImage& image, bool whole) {
    // The key alone is not enough: an empty or refused address leaves the old key in place, and
    // only the status shows that this picture is no longer wanted.
    if (key != m_cacheKey || m_status != Status::Loading) return;
    if (image.isNull()) return setStatus(Status::Failed);
    m_image = image;
    ui::pictures::keep(m_cacheKey, {image, false, !whole});
    setStatus(Status::Ready);
}

void NetworkImage::setStatus(Status status) {
    m_status = status;
    update();
    Q_EMIT statusChanged(status);
}

void NetworkImage::setFit(Fit fit) {
    m_fit = fit;
    update();
}

void NetworkImage::setRadius(int radius) {
    m_radius = radius;
    update();
}

void NetworkImage::clearCache() {
    ui::pictures::clearCache();
}

// Cover may reach outside the box and relies on the painter's clip: 400 by 200 in 100 by 100 gives
// 200 by 100 from x -50, while Contain gives 100 by 50 from y 25.
QRectF NetworkImage::fitRect(const QSizeF& image, const QRectF& box, Fit fit) {
    if (image.isEmpty() || box.isEmpty()) return {};
    const QSizeF scaled =
        image.scaled(box.size(), fit == Fit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRectF out(QPointF(), scaled);
    out.moveCenter(box.center());
    return out;
}

void NetworkImage::setPlaceholderIcon(const QString& name, int px) {
    m_placeholderIcon = name;
    m_placeholderPx = px;
    update();
}

void NetworkImage::paintEvent(QPaintEvent*) {
    const auto& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.setClipPath(clip);
    if (m_status == Status::Ready) {
        p.drawImage(fitRect(m_image.size(), rect(), m_fit), m_image);
        return;
    }
    p.fillRect(rect(), t.surfaceAlt);
    // A chosen icon stays the same in every state short of Ready; only the generic one shows a
    // failure.
    if (m_placeholderIcon) {
        if (m_placeholderIcon->isEmpty()) return;
        const int px = m_placeholderPx;
        p.drawPixmap((width() - px) / 2, (height() - px) / 2,
                     ui::iconPixmap(*m_placeholderIcon, t.textMuted, px, devicePixelRatioF()));
        return;
    }
    // Half the shorter side, at most 28: a 40 pixel view gets 20, and one under 16 gets no icon.
    const int px = qMin(28, qMin(width(), height()) / 2);
    if (px < 8) return;
    const QString name =
        m_status == Status::Failed ? QStringLiteral("broken_image") : QStringLiteral("image");
    p.drawPixmap((width() - px) / 2, (height() - px) / 2,
                 ui::iconPixmap(name, t.textMuted, px, devicePixelRatioF()));
}

void NetworkImage::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the view, after dragging off it, is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}
