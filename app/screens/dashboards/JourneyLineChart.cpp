/*
 * Draws two series of running totals over the days of a month, with an animated change of data and
 * a tooltip for the day under the pointer. setData() keeps the old data and axis top as the start
 * of the animation, and paintEvent() blends from them to the new data by the tween's progress. The
 * static helpers hold the geometry and texts without touching the widget's state; painting and hit
 * testing both place days through points(), so they agree. Pointer events only change the hovered
 * index and ask for a repaint.
 */
#include "JourneyLineChart.h"

#include "ChartKit.h"
#include "DashboardMath.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

using namespace dash;

namespace {

// Drops values beyond the days on the axis: with 30 days, a month of 31 totals loses its last one,
// which then affects neither the line nor the axis top.
QList<double> cut(const QList<double>& values, qsizetype length) {
    return values.mid(0, std::min(values.size(), length));
}

// A filled dot ringed in the page colour: a day's point on a line.
void paintDot(QPainter& p, const QPointF& at, const QColor& fill, const QColor& ring) {
    p.setPen(QPen(ring, 1.5));
    p.setBrush(fill);
    p.drawEllipse(at, 4, 4);
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

JourneyLineChart::JourneyLineChart(QWidget* parent)
    : QWidget(parent)
    , m_tween(new ChartTween(this, animationMs)) {
    setObjectName(QStringLiteral("journeyChart"));
    // Without tracking, Qt sends move events only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(0);
    ui::followTheme(this);
}

void JourneyLineChart::setData(const Data& data, double height) {
    if (data == m_data && height == m_height) return;
    if (data != m_data) {
        // The order matters: the old axis top and the old data must be saved before m_data is
        // overwritten. A change of height alone skips this block, so it does not start the
        // animation again.
        m_fromTop = axisTop(m_data);
        m_from = m_data;
        m_data = data;
        // The hovered index belongs to the old list of days and could lie past the end of the new
        // one.
        m_hovered.reset();
        m_tween->restart();
    }
    m_height = height;
    // An empty chart collapses to no height instead of leaving a blank band; a negative height
    // counts as 0.
    setFixedHeight(empty(m_data) ? 0 : int(std::ceil(std::max(0.0, height))));
    updateGeometry();
    update();
}

bool JourneyLineChart::empty(const Data& data) {
    return data.days.isEmpty() || (data.thisMonth.isEmpty() && data.lastMonth.isEmpty());
}

double JourneyLineChart::axisTop(const Data& data) {
    // Starting from 0 means that negative totals don't pull the axis down, and finiteOr0() keeps
    // NaN and infinity out of the maximum. A largest total of 1000 passes 1080 to niceMax().
    double largest = 0;
    for (const QList<double>* series : {&data.thisMonth, &data.lastMonth})
        for (const double v : cut(*series, data.days.size()))
            largest = std::max(largest, finiteOr0(v));
    return niceMax(largest * 1.08);
}

QRectF JourneyLineChart::plotRect(const QSizeF& size) {
    return plotArea(size, valueBand, dayBand);
}

int JourneyLineChart::dayStep(int lastDay) {
    return lastDay > 20 ? 5 : 2;
}

QList<int> JourneyLineChart::labelledDays(const QList<int>& days) {
    QList<int> out;
    if (days.isEmpty()) return out;
    // A lone day is always named, or the chart would show a point without a date.
    if (days.size() == 1) return days;
    // Relies on the days increasing, so the last is the largest. Days 1 to 30 label 5, 10 and so
    // on to 30; days 1 to 14 label 2, 4 and so on to 14.
    const int step = dayStep(days.last());
    for (const int day : days)
        if (day % step == 0) out.append(day);
    return out;
}

QList<QPointF> JourneyLineChart::points(const QList<int>& days, const QList<double>& values,
                                        const QRectF& plot, double top) {
    QList<QPointF> out;
    // Guards the divisions below: no days would leave no range, and a top of 0 would divide by
    // zero.
    if (days.isEmpty() || top <= 0) return out;
    // A single day gets a range of a day either side, so it stands in the middle of the plot.
    const bool lone = days.first() == days.last();
    // A lone day 5 spans 4 to 6 and lands at half the width. Days 1 to 31 span 30, so day 16 lies
    // at 15/30, also the middle.
    const double first = lone ? days.first() - 1.0 : days.first();
    const double span = lone ? 2.0 : double(days.last()) - first;
    const qsizetype n = std::min(values.size(), days.size());
    for (qsizetype i = 0; i < n; ++i) {
        const double x = plot.left() + (days[i] - first) / span * plot.width();
        // The upper bound keeps a value inside the plot when it exceeds the top, as can happen
        // while both are being animated.
        const double v = std::clamp(finiteOr0(values[i]), 0.0, top);
        out.append({x, plot.bottom() - v / top * plot.height()});
    }
    return out;
}

std::optional<int> JourneyLineChart::dayIndexAt(double x, const QList<int>& days, const QRectF& plot) {
    if (days.isEmpty() || plot.width() <= 0) return std::nullopt;
    // Half a step of slack beyond the first and last day, so the end points can be reached.
    const QList<double> ones(days.size(), 1.0);
    // Only the x positions matter here, so the values are dummies of 1 under a top of 1.
    const QList<QPointF> at = points(days, ones, plot, 1);
    // With 31 days over 300 pixels a step is 10, so the slack is 5 pixels on each side.
    const double slack = days.size() > 1 ? plot.width() / double(days.size() - 1) / 2 : plot.width() / 2;
    if (x < plot.left() - slack || x > plot.right() + slack) return std::nullopt;
    int best = 0;
    // The strict comparison gives a tie between two days to the earlier one.
    for (int i = 1; i < at.size(); ++i)
        if (std::abs(at[i].x() - x) < std::abs(at[best].x() - x)) best = i;
    return best;
}

QString JourneyLineChart::tooltipText(const Data& data, int index) {
    if (index < 0 || index >= data.days.size()) return {};
    const auto money = [index](const QList<double>& series) {
        // A series may be shorter than the days, as this month's is before its end, so the index
        // is checked for each series separately.
        return index < series.size() ? rupees(series[index]) : QStringLiteral("—");
    };
    return QStringLiteral("Day %1 · %2 vs %3")
        .arg(QString::number(data.days[index]), money(data.thisMonth), money(data.lastMonth));
}

QSize JourneyLineChart::sizeHint() const {
    return {0, empty(m_data) ? 0 : int(std::ceil(m_height))};
}

QSize JourneyLineChart::minimumSizeHint() const {
    return sizeHint();
}

void JourneyLineChart::mouseMoveEvent(QMouseEvent* event) {
    hoverAt(event->position().x());
}

void JourneyLineChart::leaveEvent(QEvent*) {
    if (!m_hovered) return;
    m_hovered.reset();
    update();
}

void JourneyLineChart::hoverAt(double x) {
    const std::optional<int> next =
        empty(m_data) ? std::nullopt : dayIndexAt(x, m_data.days, plotRect(size()));
    // Moves within the same day end here, so the chart repaints only when the hovered day changes.
    if (next == m_hovered) return;
    m_hovered = next;
    update();
}

void JourneyLineChart::paintEvent(QPaintEvent*) {
    if (empty(m_data) || width() <= 0) return;
    const KeltoTokens& t = KeltoThemeX::tokens();
    const double progress = m_tween->progress();
    // The axis top moves along with the values: from 100 to 200, half way through, it is 150.
    const double top = m_fromTop + (axisTop(m_data) - m_fromTop) * progress;
    const QRectF plot = plotRect(size());
    const QList<int>& days = m_data.days;
    const QList<double> thisMonth = tween(m_from.thisMonth, cut(m_data.thisMonth, days.size()), progress);
    const QList<double> lastMonth = tween(m_from.lastMonth, cut(m_data.lastMonth, days.size()), progress);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintValueAxis(p, plot, top, t);

    // Day numbers under the plot.
    const QFont font = tickFont();
    const QFontMetricsF metrics(font);
    p.setFont(font);
    p.setPen(tickStyle(t).color);
    const QList<int> labelled = labelledDays(days);
    const QList<double> ones(days.size(), 1.0);
    const QList<QPointF> dayPoints = points(days, ones, plot, 1);
    for (int i = 0; i < days.size(); ++i) {
        if (!labelled.contains(days[i])) continue;
        const QString label = QString::number(days[i]);
        const double w = metrics.horizontalAdvance(label) + 4;
        p.drawText(QRectF(dayPoints[i].x() - w / 2, plot.bottom() + 6, w, metrics.height()), Qt::AlignCenter,
                   label);
    }

    const QList<QPointF> lastPoints = points(days, lastMonth, plot, top);
    const QList<QPointF> thisPoints = points(days, thisMonth, plot, top);
    if (!lastPoints.isEmpty()) {
        QPen dashed(withAlpha(t.textMuted, 0.7), 2);
        dashed.setDashPattern({3, 2}); // 6 drawn, 4 left out, in pen widths
        // Flat caps end each dash at its exact length; round or square ones would reach into the
        // gaps.
        dashed.setCapStyle(Qt::FlatCap);
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(lastPoints.constData(), int(lastPoints.size()));
        if (lastPoints.size() == 1) paintDot(p, lastPoints.first(), t.textMuted, t.bg);
    }
    // Drawn after last month so that it lies on top. The path drops to the axis at both ends,
    // which closes the area under the line for the fading fill.
    if (!thisPoints.isEmpty()) {
        QPainterPath area;
        area.moveTo(thisPoints.first().x(), plot.bottom());
        for (const QPointF& point : thisPoints)
            area.lineTo(point);
        area.lineTo(thisPoints.last().x(), plot.bottom());
        area.closeSubpath();
        QLinearGradient fade(0, plot.top(), 0, plot.bottom());
        fade.setColorAt(0, withAlpha(t.accent, 0.22));
        fade.setColorAt(1, withAlpha(t.accent, 0));
        p.fillPath(area, fade);
        QPen line(t.accent, 3.5);
        line.setCapStyle(Qt::RoundCap);
        line.setJoinStyle(Qt::RoundJoin);
        p.setPen(line);
        p.drawPolyline(thisPoints.constData(), int(thisPoints.size()));
        // One day is a point, not a line: mark it so it can be seen.
        if (thisPoints.size() == 1) paintDot(p, thisPoints.first(), t.accent, t.bg);
    }

    if (!m_hovered) return;
    const int i = *m_hovered;
    // The hovered day may have a value in just one month: on day 25 with 20 totals so far, only
    // last month's point is touched.
    QList<std::pair<QPointF, QColor>> touched;
    if (i < thisPoints.size()) touched.append({thisPoints[i], t.accent});
    if (i < lastPoints.size()) touched.append({lastPoints[i], t.textMuted});
    QPen indicator(t.textMuted, 1);
    indicator.setDashPattern({3, 3});
    p.setPen(indicator);
    for (const auto& [point, color] : touched)
        p.drawLine(QPointF(point.x(), plot.bottom()), point);
    // A separate pass after the guide lines, so the dots cover the line ends.
    for (const auto& [point, color] : touched)
        paintDot(p, point, color, t.bg);
    // This month's point was added first, so the tooltip is anchored there when it exists and at
    // last month's otherwise.
    if (!touched.isEmpty()) paintTooltip(p, touched.first().first, tooltipText(m_data, i), QRectF(rect()), t);
}
