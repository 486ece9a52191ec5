/*
 * Paints a filled circle and changes its opacity in a loop while the widget is shown. The show
 * event starts an endless animation, each step turns its phase into an opacity and asks for a
 * repaint, and the hide event ends it.
 */
#include "screens/conversation/PulsingDot.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>

PulsingDot::PulsingDot(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("pulsingDot"));
    setFixedSize(size, size);
}

void PulsingDot::setColor(const QColor& color) {
    m_color = color;
    update();
}

qreal PulsingDot::opacityAt(qreal phase) {
    static const QEasingCurve curve(QEasingCurve::InOutSine);
    const qreal way = phase <= 1.0 ? phase : 2.0 - phase;
    // Phase 1.5 is halfway down: `way` is 0.5, the sine curve gives 0.5, and the opacity is 0.625.
    return 0.25 + 0.75 * curve.valueForProgress(std::clamp(way, 0.0, 1.0));
}

bool PulsingDot::pulsing() const {
    return m_pulse && m_pulse->state() == QAbstractAnimation::Running;
}

void PulsingDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

void PulsingDot::showEvent(QShowEvent*) {
    // A second show event without a hide between them keeps the running loop.
    if (m_pulse) return;
    m_pulse = new QVariantAnimation(this);
    // One loop is there and back, each way eased on its own.
    m_pulse->setDuration(2 * swingMs);
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(2.0);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = opacityAt(value.toReal());
        update();
    });
    m_pulse->start();
}

void PulsingDot::hideEvent(QHideEvent*) {
    delete m_pulse;
    // Both showEvent() and pulsing() test this pointer, so it must not outlive the animation.
    m_pulse = nullptr;
}
