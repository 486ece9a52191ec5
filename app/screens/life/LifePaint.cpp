/*
 * Holds the colour, animation and emoji drawing steps shared by the overview's painted widgets. A
 * widget makes a fader once, sends it up or down with runTo() as its state changes, and reads
 * valueOf() while painting; the fader's steps ask for those repaints. drawEmoji() keeps its
 * rendered glyphs in the application-wide QPixmapCache.
 */
#include "LifePaint.h"

#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmapCache>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace life::paint {

// Scales the alpha the colour already has: 0.5 at opacity 0.5 gives 0.25.
QColor at(QColor color, double opacity) {
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * color.alphaF()));
    return color;
}

const KeltoTokens& tokens() {
    return KeltoThemeX::tokens();
}

QVariantAnimation* fader(QWidget* owner, int ms, std::function<void()> step) {
    auto* animation = new QVariantAnimation(owner);
    animation->setDuration(ms);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner, std::move(step));
    return animation;
}

QVariantAnimation* fader(QWidget* owner, int ms) {
    return fader(owner, ms, [owner] { owner->update(); });
}

// A running animation turns round where it is; a stopped one starts from the end its direction
// sets out from. Asking again for an end already reached would replay it, so call this only on a
// change.
void runTo(QVariantAnimation* animation, bool forward) {
    animation->setDirection(forward ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    if (animation->state() != QAbstractAnimation::Running) animation->start();
}

double valueOf(const QVariantAnimation* animation) {
    return animation->currentValue().toDouble();
}

QString elided(const QString& text, const QFont& font, double width) {
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

// Colour emoji come from a bitmap font whose glyphs are costly to scale on every frame; each is
// drawn once per size into a picture that the painter's transform then scales.
void drawEmoji(QPainter& p, const QPointF& center, const QString& icon, double size, double opacity) {
    // The length of the transformed x unit, which stays right under rotation.
    const double scale = std::hypot(p.transform().m11(), p.transform().m12());
    if (size * scale < 1 || icon.isEmpty()) return;
    const int pixel = std::max(1, int(std::round(size)));
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The text colour is part of the key because a glyph without colours of its own is drawn with
    // that pen.
    const QString key =
        QStringLiteral("life-emoji:%1:%2:%3:%4").arg(icon).arg(pixel).arg(dpr).arg(tokens().text.rgba());
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // Leaves room for glyphs wider than their size: 17 gives 51 by 34, or 102 by 68 pixels at
        // a ratio of 2.
        const QSize side(pixel * 3, pixel * 2);
        picture = QPixmap(side * dpr);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QPainter glyph(&picture);
        glyph.setFont(ui::textFont(pixel));
        glyph.setPen(tokens().text);
        ui::drawText(glyph, QRectF(QPointF(), QSizeF(side)), Qt::AlignCenter, icon);
        glyph.end();
        QPixmapCache::insert(key, picture);
    }
    p.save();
    p.setOpacity(p.opacity() * opacity);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(center.x() - pixel * 1.5, center.y() - pixel, pixel * 3, pixel * 2);
    p.drawPixmap(box, picture, QRectF(picture.rect()));
    p.restore();
}

} // namespace life::paint
