#include "TapRow.h"

#include "theme/KeltoThemeX.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TapRow::TapRow(QWidget* parent)
    : QWidget(parent)
    , m_hoverFill([](const KeltoTokens& t) { return t.surfaceAlt; }) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(KeltoThemeX::instance(), &KeltoThemeX::changed, this, qOverload<>(&QWidget::update));
}

void TapRow::setFill(Fill fill) {
    m_fill = std::move(fill);
    update();
}

void TapRow::setHoverFill(Fill fill) {
    m_hoverFill = std::move(fill);
    update();
}

void TapRow::paintEvent(QPaintEvent*) {
    const Fill& fill = m_hovered && m_hoverFill ? m_hoverFill : m_fill;
    if (!fill) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, fill(KeltoThemeX::tokens()));
}

void TapRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
    Q_EMIT hoverChanged(true);
}

void TapRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
    Q_EMIT hoverChanged(false);
}

void TapRow::mousePressEvent(QMouseEvent* event) {
    event->setAccepted(event->button() == Qt::LeftButton);
}

void TapRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT tapped();
}
