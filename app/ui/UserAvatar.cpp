/*
 * Paints a round user picture, or a letter on a coloured circle when the avatar text is no data
 * address. Setting the avatar decodes its Base64 text at once and hands the bytes to the picture
 * decoder, whose answer comes back through a callback that stores the image and repaints. A
 * running serial number ties that answer to the setting it belongs to.
 */
#include "UserAvatar.h"

#include "Fonts.h"
#include "Pictures.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QPainter>
#include <QPainterPath>

UserAvatar::UserAvatar(double radius, const std::optional<QString>& avatar, const QString& letter,
                       QWidget* parent)
    : QWidget(parent)
    , m_radius(radius) {
    setObjectName(QStringLiteral("userAvatar"));
    const int side = qCeil(2 * radius);
    setFixedSize(side, side);
    ui::followTheme(this);
    set(avatar, letter);
}

void UserAvatar::set(const std::optional<QString>& avatar, const QString& letter) {
    m_letter = letter;
    m_isData = avatar && avatar->startsWith(QLatin1String("data:"));
    m_picture = QImage();
    // Each call takes a new number, so an answer to an earlier call no longer matches and can
    // neither replace the newer picture nor end its loading state.
    const quint64 serial = ++m_serial;
    QByteArray bytes = m_isData && avatar->size() <= maxDataChars ? decode(*avatar) : QByteArray();
    // An overlong or undecodable data address leaves no bytes: nothing is loaded, pictureChanged
    // stays silent and the circle is painted empty.
    m_loading = !bytes.isEmpty();
    update();
    if (!m_loading) return;
    // Counted in device pixels: a radius of 20 at a ratio of 1.5 asks for 60 × 60.
    const int side = qCeil(2 * m_radius * devicePixelRatioF());
    ui::pictures::decode({std::move(bytes), QSize(side, side)}, this,
                         [this, serial](const ui::pictures::Picture& picture) {
                             if (serial != m_serial) return;
                             m_loading = false;
                             m_picture = picture.image;
                             update();
                             Q_EMIT pictureChanged();
                         });
}

QColor UserAvatar::colorFor(const QString& letter) {
    const int code = letter.isEmpty() ? 0 : letter.at(0).unicode();
    // For "A", code 65: 65 × 37 = 2405, and 2405 mod 360 gives hue 245.
    return QColor::fromHslF(float((code * 37) % 360) / 360.0f, 0.45f, 0.6f);
}

QByteArray UserAvatar::decode(const QString& avatar) {
    const qsizetype comma = avatar.indexOf(QLatin1Char(','));
    const QString payload = comma >= 0 ? avatar.mid(comma + 1) : avatar;
    auto result = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A character outside Latin-1 becomes "?", which fails the decoding as it should.
    return result ? *result : QByteArray();
}

void UserAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, 2 * m_radius, 2 * m_radius);
    QPainterPath clip;
    clip.addEllipse(circle);
    p.setPen(Qt::NoPen);
    if (m_isData) {
        p.setBrush(KeltoThemeX::tokens().surfaceAlt);
        p.drawEllipse(circle);
        if (m_picture.isNull()) return;
        p.setClipPath(clip);
        // Expanding fills the circle: a 200 × 100 picture in a circle 40 wide becomes 80 × 40, and
        // the clip cuts what overhangs.
        const QSizeF scaled = QSizeF(m_picture.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(circle.center().x() - scaled.width() / 2,
                           circle.center().y() - scaled.height() / 2, scaled.width(), scaled.height()),
                    m_picture);
        return;
    }
    p.setBrush(colorFor(m_letter));
    p.drawEllipse(circle);
    p.setPen(Qt::white);
    p.setFont(ui::textFont(qMax(1, qRound(0.9 * m_radius)), QFont::Medium));
    p.drawText(circle, Qt::AlignCenter, m_letter);
}
