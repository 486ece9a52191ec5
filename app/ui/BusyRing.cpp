/*
 * Draws a full track circle with a turning arc on top. The timer only asks for repaints, while the
 * arc's position comes from the running clock through arcAt(), so late or dropped frames do not
 * slow the turn.
 */
#include "BusyRing.h"

#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"

#include <QPainter>
#include <cmath>

BusyRing::BusyRing(int size, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("busyRing"));
    setFixedSize(size, size);
    m_frame.setInterval(16);
    connect(&m_frame, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

BusyRing::BusyRing(int size, qreal stroke, Tone tone, QWidget* parent)
    : BusyRing(size, parent) {
    m_stroke = stroke;
    m_tone = tone;
}

qreal BusyRing::stroke() const {
    // A stroke of zero or less stands for the default: a ring of 40 gets 4, and one of 10 gets the
    // minimum of 2.
    return m_stroke > 0 ? m_stroke : qMax(2.0, width() / 10.0);
}

void BusyRing::setTone(Tone tone) {
    m_tone = tone;
    update();
}

QColor BusyRing::color() const {
    const KeltoTokens& t = KeltoThemeX::tokens();
    if (m_tone == Tone::OnFill) return onAccent(t);
    return m_tone == Tone::Muted ? t.textMuted : t.accent;
}

QPair<qreal, qreal> BusyRing::arcAt(qint64 elapsedMs) {
    const qreal phase = qreal(elapsedMs % turnMs) / turnMs;
    // One breath lasts two turns, so the whole motion repeats every 2000 ms. At 500 ms the phase
    // is 0.5 and the breath 0.25, which gives a start of -180 and a span of 300.
    const qreal breath = qreal(elapsedMs % (2 * turnMs)) / (2 * turnMs);
    const qreal span = 180 + 120 * std::sin(breath * 2 * M_PI);
    return {-phase * 360, span};
}

void BusyRing::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_frame.start();
}

void BusyRing::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_frame.stop();
}

void BusyRing::paintEvent(QPaintEvent*) {
    const qreal pen = stroke();
    const auto& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its outline, so half its width is taken off each side to keep the ring
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    QColor track = t.border;
    if (m_tone == Tone::OnFill) {
        track = color();
        track.setAlphaF(0.3f);
    }
    p.setPen(QPen(track, pen));
    p.drawEllipse(box);
    p.setPen(QPen(color(), pen, Qt::SolidLine, Qt::RoundCap));
    const auto [start, span] = arcAt(m_clock.elapsed());
    // drawArc() counts in sixteenths of a degree.
    p.drawArc(box, int(start * 16), int(span * 16));
}
