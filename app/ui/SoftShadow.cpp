#include "SoftShadow.h"

#include <QPainter>
#include <QRectF>

namespace {

const QColor shadowColor(0, 0, 0, 20); // black at 8%
// The menu's corner radius, as the theme's menus have it.
constexpr qreal menuRadius = 14;

} // namespace

namespace ui {

void paintSoftShadow(QPainter& painter, const QRectF& box, qreal radius) {
    QColor layer = shadowColor;
    layer.setAlphaF(shadowColor.alphaF() / shadowSpread);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(layer);
    const QRectF below = box.translated(0, shadowOffset);
    for (int grow = shadowSpread; grow >= 1; --grow)
        painter.drawRoundedRect(below.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    painter.restore();
}

FloatingMenu::FloatingMenu(QWidget* parent)
    : QMenu(parent) {
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowFlag(Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Room around the panel for its shadow: the spread on every side, more below.
    setContentsMargins(0, 0, 0, 0);
    setStyleSheet(QStringLiteral("QMenu { margin: %1px %1px %2px %1px; }")
                      .arg(shadowSpread)
                      .arg(shadowSpread + shadowOffset));
}

void FloatingMenu::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        const QRectF panel =
            QRectF(rect()).adjusted(shadowSpread, shadowSpread, -shadowSpread, -shadowSpread - shadowOffset);
        paintSoftShadow(painter, panel, menuRadius);
    }
    QMenu::paintEvent(event);
}

void FloatingMenu::showEvent(QShowEvent* event) {
    QMenu::showEvent(event);
    // The panel, not the transparent room around it, lines up where the menu was placed.
    move(pos() - QPoint(shadowSpread, shadowSpread));
}

} // namespace ui
