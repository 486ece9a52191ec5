/*
 * A looping animation runs one value from 0 to 1 and asks for a repaint at each change. Painting
 * derives every dot's place and opacity from that value alone; showing the widget starts the loop
 * and hiding it stops it.
 */
#include "screens/conversation/TypingIndicator.h"

#include "theme/KeltoThemeX.h"

#include <QPainter>
#include <cmath>

TypingIndicator::Dot TypingIndicator::dot(qreal value, int index) {
    const qreal t = std::fmod(value + 0.18 * index, 1.0);
    // Folds the phase into a rise and a fall, eased below: dot 0 at 0.25 has w 0.5 and c 0.5, so
    // lift 1.5 and opacity 0.675.
    const qreal w = t < 0.5 ? 2 * t : 2 * (1 - t);
    const qreal c = w * w * (3 - 2 * w);
    return {3 * c, 0.35 + 0.65 * c};
}

QRectF TypingIndicator::dotRect(qreal value, int index, int height) {
    // Y grows downwards, so in a row 28 high the top goes from 10.5 at rest to 7.5 at the peak.
    const qreal top = (height - dotSize) / 2.0 - dot(value, index).lift;
    return {qreal(index * (dotSize + dotGap)), top, qreal(dotSize), qreal(dotSize)};
}

TypingIndicator::TypingIndicator(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("typingIndicator"));
    setAccessibleName(QStringLiteral("Assistant is thinking"));
    setFixedHeight(rowHeight);
    // A child, so whoever pauses the animations of a view finds it.
    m_cycle.setParent(this);
    m_cycle.setStartValue(0.0);
    m_cycle.setEndValue(1.0);
    m_cycle.setDuration(cycleMs);
    // Loops until stopped; 0 and 1 are the same phase in dot(), so the wrap shows no jump.
    m_cycle.setLoopCount(-1);
    connect(&m_cycle, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QSize TypingIndicator::sizeHint() const {
    return {3 * dotSize + 2 * dotGap, rowHeight};
}

void TypingIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KeltoThemeX::tokens().textSecondary);
    for (int i = 0; i < 3; ++i) {
        painter.setOpacity(dot(value(), i).opacity);
        painter.drawEllipse(dotRect(value(), i, height()));
    }
}

void TypingIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_cycle.start();
}

void TypingIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_cycle.stop();
}
