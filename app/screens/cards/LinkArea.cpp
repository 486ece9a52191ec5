/*
 * Draws a rounded panel and turns a left click into clicked() when the block has a link. Hover and
 * outline state only set flags and request a repaint; paintEvent combines both into one rectangle.
 */
#include "LinkArea.h"

#include "theme/KeltoThemeX.h"

#include <QMouseEvent>
#include <QPainter>

LinkArea::LinkArea(bool linked, int radius, QWidget* parent)
    : QWidget(parent)
    , m_linked(linked)
    , m_radius(radius) {
    if (linked) setCursor(Qt::PointingHandCursor);
}

void LinkArea::setOutlined(bool outlined) {
    m_outlined = outlined;
    update();
}

void LinkArea::paintEvent(QPaintEvent*) {
    const bool highlight = m_linked && m_hovered;
    if (!highlight && !m_outlined) return;
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(m_outlined ? QPen(tokens.border, 1) : Qt::NoPen);
    p.setBrush(highlight ? tokens.surfaceAlt : tokens.bg);
    // The one-pixel pen is centred on the path, so the half-pixel inset keeps the border inside
    // the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

void LinkArea::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void LinkArea::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void LinkArea::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the block after dragging off it does not count as a click.
    if (m_linked && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
