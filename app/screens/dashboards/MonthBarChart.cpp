/*
 * Draws one bar per value over a value axis, with a label under each bar, and moves the bars from
 * the previous data to the new. setData keeps the old values and axis top as the start of the
 * tween, and paintEvent mixes them with the current ones by its progress. Painting and hit testing
 * share the same static geometry functions, so the pointer meets the bars where they are drawn.
 */
#include "MonthBarChart.h"

#include "ChartKit.h"
#include "DashboardMath.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/RowText.h"
#include "ui/ThemeFollow.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

using namespace dash;

MonthBarChart::MonthBarChart(QWidget* parent)
    : QWidget(parent)
    , m_tween(new ChartTween(this, animationMs)) {
    setObjectName(QStringLiteral("monthBars"));
    // Without tracking, Qt sends move events only while a button is down, and hovering would show
    // no tooltip.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(0);
    ui::followTheme(this);
}

void MonthBarChart::setData(const Data& data, double height) {
    if (data == m_data && height == m_height) return;
    if (data != m_data) {
        // The start values must be saved before m_data is overwritten, and the hovered index is
        // dropped because it belongs to the old data. A change of height alone skips this block
        // and restarts no animation.
        m_fromTop = axisTop(m_data.values);
        m_fromValues = m_data.values;
        m_data = data;
        m_hovered.reset();
        m_tween->restart();
    }
    m_height = height;
    setFixedHeight(m_data.values.isEmpty() ? 0 : int(std::ceil(std::max(0.0, height))));
    updateGeometry();
    update();
}

double MonthBarChart::axisTop(const QList<double>& values) {
    double largest = 0;
    for (const double v : values)
        largest = std::max(largest, finiteOr0(v));
    // Starting from 0 keeps negative values from lowering the axis: a largest value of 1000 asks
    // niceMax for 1100, and an empty list asks for 0.
    return niceMax(largest * 1.1);
}

double MonthBarChart::barWidth(int count) {
    if (count <= 5) return 30;
    if (count <= 8) return 22;
    return 14;
}

QRectF MonthBarChart::plotRect(const QSizeF& size) {
    return plotArea(size, valueBand, labelBand);
}

QList<QRectF> MonthBarChart::barSlots(int count, const QRectF& plot) {
    QList<QRectF> out;
    if (count <= 0) return out;
    // Equal gaps before, between and after the bars; bars narrow down when the plot is too small.
    const double w = std::min(barWidth(count), plot.width() / count);
    // Five bars in a plot 300 wide are 30 each, leaving gaps of (300 - 150) / 6 = 25. The first
    // bar starts at 25 and its slot runs from 12.5 to 67.5, where the second slot begins, so
    // neighbouring slots touch.
    const double gap = (plot.width() - count * w) / (count + 1);
    for (int i = 0; i < count; ++i) {
        const double left = plot.left() + gap * (i + 1) + w * i;
        out.append(QRectF(left - gap / 2, plot.top(), w + gap, plot.height()));
    }
    return out;
}

QList<QRectF> MonthBarChart::barRects(const QList<double>& values, const QRectF& plot, double top) {
    QList<QRectF> out;
    const int count = int(values.size());
    const QList<QRectF> lanes = barSlots(count, plot);
    // The width must match the one in barSlots, or the bar would no longer fit its slot. With a
    // top of 200 and a plot 100 high, a value of 50 gives a bar of 25, and 300 just fills the
    // plot. A top of 0 or less gives flat bars instead of a division by zero.
    const double w = count > 0 ? std::min(barWidth(count), plot.width() / count) : 0;
    for (int i = 0; i < count; ++i) {
        const double v = top > 0 ? std::clamp(finiteOr0(values[i]), 0.0, top) : 0.0;
        const double h = top > 0 ? v / top * plot.height() : 0;
        out.append(QRectF(lanes[i].center().x() - w / 2, plot.bottom() - h, w, h));
    }
    return out;
}

// Only x counts, so the space above a short bar and the label below it react too. A shared edge
// goes to the right-hand slot, and the half gaps at both ends of the plot belong to no bar.
std::optional<int> MonthBarChart::barAt(const QPointF& point, int count, const QRectF& plot) {
    const QList<QRectF> lanes = barSlots(count, plot);
    for (int i = 0; i < lanes.size(); ++i)
        if (point.x() >= lanes[i].left() && point.x() < lanes[i].right()) return i;
    return std::nullopt;
}

QString MonthBarChart::tooltipFor(const Data& data, int index) {
    if (index >= 0 && index < data.tooltips.size()) return data.tooltips[index];
    return data.labels.value(index);
}

QSize MonthBarChart::sizeHint() const {
    return {0, m_data.values.isEmpty() ? 0 : int(std::ceil(m_height))};
}

QSize MonthBarChart::minimumSizeHint() const {
    return sizeHint();
}

void MonthBarChart::mouseMoveEvent(QMouseEvent* event) {
    const std::optional<int> next = barAt(event->position(), int(m_data.values.size()), plotRect(size()));
    if (next == m_hovered) return;
    m_hovered = next;
    update();
}

void MonthBarChart::leaveEvent(QEvent*) {
    if (!m_hovered) return;
    m_hovered.reset();
    update();
}

void MonthBarChart::paintEvent(QPaintEvent*) {
    if (m_data.values.isEmpty() || width() <= 0) return;
    const KeltoTokens& t = KeltoThemeX::tokens();
    const double progress = m_tween->progress();
    // The axis top moves along with the bars: from 100 to 200 it is 150 at half progress. Axis and
    // bars get the same value, so they agree during the animation too.
    const double top = m_fromTop + (axisTop(m_data.values) - m_fromTop) * progress;
    const QRectF plot = plotRect(size());
    const QList<double> values = tween(m_fromValues, m_data.values, progress);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintValueAxis(p, plot, top, t);

    const QList<QRectF> bars = barRects(values, plot, top);
    const QList<QRectF> lanes = barSlots(int(values.size()), plot);
    QColor pale = t.accent;
    pale.setAlphaF(0.38f);
    const QFont labelFont = ui::textFont(11, QFont::Medium);
    const QFont highlightFont = ui::textFont(11, QFont::Bold);
    for (int i = 0; i < bars.size(); ++i) {
        const bool lit = i == m_data.highlight;
        const QRectF& bar = bars[i];
        if (bar.height() > 0) {
            // A bar 2 high gets a radius of 2, so the rounded corners do not reach below its base.
            const double r = std::min({4.0, bar.width() / 2, bar.height()});
            QPainterPath path;
            path.moveTo(bar.bottomLeft());
            path.lineTo(bar.left(), bar.top() + r);
            path.quadTo(bar.topLeft(), QPointF(bar.left() + r, bar.top()));
            path.lineTo(bar.right() - r, bar.top());
            path.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + r));
            path.lineTo(bar.bottomRight());
            path.closeSubpath();
            p.fillPath(path, lit ? t.accent : pale);
        }
        const QFont& font = lit ? highlightFont : labelFont;
        const QFontMetricsF metrics(font);
        p.setFont(font);
        p.setPen(lit ? t.accent : t.textMuted);
        const QRectF labelBox(lanes[i].left(), plot.bottom() + 6, lanes[i].width(), metrics.height());
        p.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop,
                   metrics.elidedText(ui::rowText(m_data.labels.value(i), 1, labelBox.width()),
                                      Qt::ElideRight, labelBox.width()));
    }

    if (m_hovered && *m_hovered < bars.size()) {
        const QRectF& bar = bars[*m_hovered];
        paintTooltip(p, QPointF(bar.center().x(), bar.top()), tooltipFor(m_data, *m_hovered), QRectF(rect()),
                     t);
    }
}
