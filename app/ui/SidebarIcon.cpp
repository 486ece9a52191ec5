/*
 * Paints a panel outline with a divider, scaled to the widget's side. glyph() works out the
 * geometry and paintEvent() strokes it in the stored colour, so the proportions live in one place.
 */
#include "SidebarIcon.h"

#include <QPainter>

SidebarIcon::Glyph SidebarIcon::glyph(qreal s) {
    Glyph g;
    // On a side of 20 the frame starts at (2.4, 3.6) and measures 15.2 by 12.8; the divider stands
    // at x 8 and ends on the frame's edges.
    g.frame = QRectF(0.12 * s, 0.18 * s, 0.76 * s, 0.64 * s);
    g.radius = 0.16 * s;
    g.divider = QLineF(0.4 * s, 0.18 * s, 0.4 * s, 0.82 * s);
    g.stroke = 0.085 * s;
    return g;
}

SidebarIcon::SidebarIcon(int size, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color) {
    setObjectName(QStringLiteral("sidebarIcon"));
    setFixedSize(size, size);
    // Clicks pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SidebarIcon::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

void SidebarIcon::paintEvent(QPaintEvent*) {
    const Glyph g = glyph(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, g.stroke);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(g.frame, g.radius, g.radius);
    p.drawLine(g.divider);
}
