/*
 * Paints a rounded box from a stored fill and border; the setters ask for a repaint only when a
 * value changes.
 */
#include "RoundedPanel.h"

#include <QPainter>

RoundedPanel::RoundedPanel(qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius) {}

void RoundedPanel::setFill(const QColor& fill) {
    if (fill == m_fill) return;
    m_fill = fill;
    update();
}

void RoundedPanel::setBorder(const QColor& color, qreal width) {
    if (color == m_border && width == m_borderWidth) return;
    m_border = color;
    m_borderWidth = width;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke sits inside the box, so a thicker border never leaves the widget.
    const qreal inset = m_borderWidth / 2;
    // A stroke is centred on its path: with width 2 and radius 12 the path lies 1 inside at radius
    // 11, so the outer edge keeps radius 12.
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(m_borderWidth > 0 ? QPen(m_border, m_borderWidth) : QPen(Qt::NoPen));
    p.setBrush(m_fill.isValid() ? QBrush(m_fill) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(box, m_radius - inset, m_radius - inset);
}
