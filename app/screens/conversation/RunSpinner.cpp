/*
 * Paints a 270-degree arc whose start angle follows an endless animation: each new value schedules
 * a repaint, and paintEvent reads the current angle. Showing and hiding the widget start and stop
 * the animation.
 */
#include "screens/conversation/RunSpinner.h"

#include <QPainter>

RunSpinner::RunSpinner(int diameter, qreal stroke, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_stroke(stroke)
    , m_color(color) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(900);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void RunSpinner::setColor(const QColor& color) {
    m_color = color;
    update();
}

void RunSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The pen is centred on the arc, so half the stroke stays free on each side.
    const qreal inset = m_stroke / 2;
    const QRectF box(inset, inset, m_diameter - m_stroke, m_diameter - m_stroke);
    // drawArc counts sixteenths of a degree counter-clockwise, so the minus turns it clockwise: 90
    // becomes -1440.
    const int start = int(-m_turn.currentValue().toReal() * 16);
    painter.drawArc(box, start, 270 * 16);
}

void RunSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_turn.start();
}

void RunSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_turn.stop();
}
