/*
 * A widget that, when linked, shows a hand cursor and a rounded tint under the pointer and emits
 * clicked on a left release; unlinked, it paints nothing and leaves releases to QWidget.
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

void LinkArea::paintEvent(QPaintEvent*) {
    if (!m_linked || !m_hovered) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(KeltoThemeX::tokens().surfaceAlt);
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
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
    // Qt keeps sending mouse events to the widget that took the press, so a release can lie
    // outside it; dragging off before letting go cancels the click.
    if (m_linked && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
