/*
 * Draws the pieces the dashboard charts share and times their change animation. A tween watches
 * its chart through an event filter; restart() sends progress back to 0, and each animation step
 * stores the new progress and asks the chart to repaint. The axis and tooltip painters take their
 * numbers from DashboardMath, and they save and restore the painter around their own pen, brush
 * and font. Tooltip measuring and drawing share one font and one set of flags, which must stay the
 * same for the text to fit its box.
 */
#include "ChartKit.h"

#include "DashboardMath.h"
#include "ui/Fonts.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>
#include <cmath>

namespace dash {

namespace {

QFont tooltipFont() {
    return ui::textFont(12, QFont::DemiBold);
}

constexpr int tooltipFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

QSizeF tooltipContent(const QString& text) {
    const QFontMetricsF metrics(tooltipFont());
    // The height of 1000 is only room to wrap in; the box gets the height that the wrapped text
    // takes up.
    const QSizeF size = metrics.boundingRect(QRectF(0, 0, tooltipMaxWidth, 1000), tooltipFlags, text).size();
    // Whole pixels and one to spare, so that drawing in the same width never wraps differently.
    return {std::min(tooltipMaxWidth, std::ceil(size.width()) + 1), std::ceil(size.height())};
}

} // namespace

ChartTween::ChartTween(QWidget* chart, int durationMs)
    : QObject(chart)
    , m_chart(chart)
    , m_animation(new QVariantAnimation(this)) {
    m_animation->setDuration(durationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        m_chart->update();
    });
    // The filter is how the tween learns of show and hide events without the chart having to
    // forward them.
    chart->installEventFilter(this);
}

QAbstractAnimation::State ChartTween::state() const {
    return m_animation->state();
}

void ChartTween::restart() {
    // Stopping also ends a paused run, so the next show event does not resume an animation of
    // older data.
    m_animation->stop();
    if (!m_shown || !m_chart->isVisible()) {
        m_progress = 1;
        return;
    }
    m_progress = 0;
    m_animation->start();
}

bool ChartTween::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_chart) {
        if (event->type() == QEvent::Show) {
            m_shown = true;
            // Only a paused run goes on here; a stopped one stays at the progress it reached.
            if (m_animation->state() == QAbstractAnimation::Paused) m_animation->resume();
        } else if (event->type() == QEvent::Hide && m_animation->state() == QAbstractAnimation::Running) {
            m_animation->pause();
        }
    }
    return QObject::eventFilter(watched, event);
}

QFont tickFont() {
    return ui::textFont(10.5);
}

QRectF plotArea(const QSizeF& size, double left, double bottom) {
    // A chart smaller than its bands gives an empty plot, never a negative size.
    const double w = std::max(0.0, size.width() - left - plotRightRoom);
    const double h = std::max(0.0, size.height() - bottom - plotTopRoom);
    return {left, plotTopRoom, w, h};
}

void paintValueAxis(QPainter& painter, const QRectF& plot, double top, const KeltoTokens& tokens) {
    // The division by `top` below needs it to be positive.
    if (top <= 0) return;
    const GridStyle grid = gridStyle(tokens, top / 4);
    const TickStyle tick = tickStyle(tokens);
    const QFont font = tickFont();
    const QFontMetricsF metrics(font);
    painter.save();
    painter.setFont(font);
    for (const double value : axisValues(top)) {
        // With `top` 200 and a plot 100 high, the value 50 lies 25 above the bottom edge.
        const double y = plot.bottom() - value / top * plot.height();
        painter.setPen(QPen(grid.color, grid.lineWidth));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        const double labelRight = plot.left() - 6;
        const QRectF box(0, y - metrics.height() / 2, std::max(0.0, labelRight), metrics.height());
        painter.setPen(tick.color);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                         metrics.elidedText(rupeesShort(value), Qt::ElideRight, box.width()));
    }
    painter.restore();
}

QRectF tooltipRect(const QPointF& anchor, const QString& text, const QRectF& bounds) {
    return tooltipBox(anchor, tooltipContent(text), bounds);
}

void paintTooltip(QPainter& painter, const QPointF& anchor, const QString& text, const QRectF& bounds,
                  const KeltoTokens& tokens) {
    if (text.isEmpty()) return;
    const QRectF box = tooltipRect(anchor, text, bounds);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(tokens.text);
    painter.drawRoundedRect(box, 4, 4);
    painter.setFont(tooltipFont());
    painter.setPen(tokens.bg);
    // These insets are the 32 and 16 that tooltipBox adds to the content size, split over both
    // sides. Changing one without the other makes the text wrap differently or get cut.
    painter.drawText(box.adjusted(16, 8, -16, -8), tooltipFlags, text);
    painter.restore();
}

} // namespace dash
