#include "ChartPainter.h"

#include "CardParts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kLeft = 44;
constexpr double kRight = 8;
constexpr double kTop = 8;
constexpr double kBottom = 26;

// One decimal, halves away from zero.
QString oneDecimal(double x) {
    return QString::number(std::round(x * 10) / 10, 'f', 1);
}

double yOf(double value, const ChartPainter::Range& range, double bottom, double height) {
    return bottom - (value - range.lo) / (range.hi - range.lo) * height;
}

// The value axis of all the series: from the lowest value, or zero when none is below it, to the
// highest; never empty.
ChartPainter::Range rangeOf(const std::vector<std::vector<double>>& series, bool bars) {
    ChartPainter::Range r{0, 1};
    bool any = false;
    for (const std::vector<double>& values : series) {
        for (const double value : values) {
            r.hi = any ? std::max(r.hi, value) : value;
            r.lo = any ? std::min(r.lo, value) : value;
            any = true;
        }
    }
    if (any) r.lo = std::min(0.0, r.lo);
    // Bars reach from their value to the zero line. With every value below zero the highest of
    // them would put that line above the plot and the bars out of it, so their axis reaches up to
    // zero; a line has no such base and keeps its highest value on top.
    if (any && bars) r.hi = std::max(0.0, r.hi);
    if (r.hi == r.lo) r.hi = r.lo + 1;
    return r;
}

} // namespace

ChartPainter::ChartPainter(QString type, QList<QColor> colors, QColor labelColor, QColor gridColor,
                           QString unit)
    : m_type(std::move(type))
    , m_colors(std::move(colors))
    , m_labelColor(labelColor)
    , m_gridColor(gridColor)
    , m_unit(std::move(unit)) {}

ChartPainter::ChartPainter(QString type, QStringList labels, std::vector<Json> series, QList<QColor> colors,
                           QColor labelColor, QColor gridColor, QString unit)
    : ChartPainter(std::move(type), std::move(colors), labelColor, gridColor, std::move(unit)) {
    for (const Json& one : series)
        m_values.push_back(valuesOf(one));
    m_slots = slotCount(labels, series);
    settle([&labels](int j) { return j < labels.size() ? labels[j] : QString::number(j + 1); });
}

ChartPainter ChartPainter::fromPayload(const Json& payload, QList<QColor> colors, QColor labelColor,
                                       QColor gridColor) {
    ChartPainter chart(cards::textOr(payload, "type", QStringLiteral("bar")), std::move(colors), labelColor,
                       gridColor, cards::textOr(payload, "unit"));
    for (const Json& one : cards::listAt(payload, "series"))
        if (one.is_object()) chart.m_values.push_back(valuesOf(one));
    const Json& labels = cards::listAt(payload, "labels");
    chart.m_slots = !labels.empty()          ? int(labels.size())
                    : chart.m_values.empty() ? 0
                                             : int(chart.m_values.front().size());
    chart.settle([&labels](int j) {
        return std::size_t(j) < labels.size() ? json::valueText(labels[std::size_t(j)])
                                              : QString::number(j + 1);
    });
    return chart;
}

void ChartPainter::settle(const std::function<QString(int)>& labelAt) {
    m_range = rangeOf(m_values, m_type != QLatin1String("line"));
    if (m_type == QLatin1String("pie")) return;
    const int step = labelStep(m_slots);
    for (int j = 0; j < m_slots; j += step)
        m_stepLabels << labelAt(j);
}

QString ChartPainter::shortText(double x) {
    const double a = std::abs(x);
    if (a >= 10'000'000) return oneDecimal(x / 10'000'000) + QStringLiteral("Cr");
    if (a >= 100'000) return oneDecimal(x / 100'000) + QStringLiteral("L");
    if (a >= 1'000) return oneDecimal(x / 1'000) + QStringLiteral("k");
    if (x == std::trunc(x)) return QString::number(qint64(x));
    return oneDecimal(x);
}

double ChartPainter::valueOf(const Json& value) {
    if (!value.is_number()) return 0;
    const double number = value.get<double>();
    // Bounded so that the spread of any two values stays finite: scaling never makes NaN.
    constexpr double limit = 1e300;
    return std::isfinite(number) ? std::clamp(number, -limit, limit) : 0;
}

std::vector<double> ChartPainter::valuesOf(const Json& series) {
    std::vector<double> values;
    for (const Json& value : cards::listAt(series, "values"))
        values.push_back(valueOf(value));
    return values;
}

ChartPainter::Range ChartPainter::range(const std::vector<Json>& series, const QString& type) {
    std::vector<std::vector<double>> values;
    for (const Json& one : series)
        values.push_back(valuesOf(one));
    return rangeOf(values, type != QLatin1String("line"));
}

QList<double> ChartPainter::gridValues(const Range& range) {
    QList<double> values;
    for (int i = 0; i <= 4; ++i)
        values << range.lo + (range.hi - range.lo) * i / 4;
    return values;
}

QStringList ChartPainter::gridTexts(const Range& range) {
    QStringList texts;
    for (double value : gridValues(range))
        texts << shortText(value);
    return texts;
}

QList<ChartPainter::AxisLabel> ChartPainter::axisLabels(const QSizeF& size, const Range& range) {
    const double height = size.height() - kTop - kBottom;
    const double bottom = size.height() - kBottom;
    const QList<double> values = gridValues(range);
    const QStringList texts = gridTexts(range);
    QList<AxisLabel> labels;
    for (qsizetype i = 0; i < values.size(); ++i)
        labels << AxisLabel{texts[i], yOf(values[i], range, bottom, height)};
    return labels;
}

int ChartPainter::slotCount(const QStringList& labels, const std::vector<Json>& series) {
    if (!labels.isEmpty()) return int(labels.size());
    return series.empty() ? 0 : int(valuesOf(series.front()).size());
}

int ChartPainter::labelStep(int slotTotal) {
    return std::clamp((slotTotal + 7) / 8, 1, 100);
}

QList<int> ChartPainter::labelledSlots(int slotTotal, double slotWidth, const QList<double>& labelWidths) {
    constexpr double gap = 4;
    const int step = labelStep(slotTotal);
    const double widest =
        labelWidths.isEmpty() ? 0 : *std::max_element(labelWidths.begin(), labelWidths.end());
    // Whole steps apart, so that the labels keep one even spacing rather than crowding where they
    // are short and thinning out where they grow. A box with no room writes only the first.
    const double room = step * slotWidth;
    const double count = double(std::max<qsizetype>(1, labelWidths.size()));
    const int stride =
        room > 0 ? int(std::clamp(std::ceil((widest + gap) / room - 1e-9), 1.0, count)) : int(count);
    QList<int> written;
    for (qsizetype i = 0; i < labelWidths.size() && i * step < slotTotal; i += stride)
        written << int(i * step);
    return written;
}

QRectF ChartPainter::barRect(const QSizeF& size, int slotTotal, int slot, int index, int count, double value,
                             const Range& range) {
    const double w = size.width() - kLeft - kRight;
    const double h = size.height() - kTop - kBottom;
    const double bottom = size.height() - kBottom;
    const double s = w / slotTotal;
    const double place = 0.7 * s / count;
    const double left = kLeft + slot * s + 0.15 * s + index * place;
    const double top = yOf(value, range, bottom, h);
    const double zero = yOf(0, range, bottom, h);
    return QRectF(QPointF(left, std::min(top, zero)), QPointF(left + place - 2, std::max(top, zero)));
}

QList<QPointF> ChartPainter::linePoints(const QSizeF& size, int slotTotal, const std::vector<double>& values,
                                        const Range& range) {
    const double w = size.width() - kLeft - kRight;
    const double h = size.height() - kTop - kBottom;
    const double bottom = size.height() - kBottom;
    const double s = w / slotTotal;
    QList<QPointF> points;
    for (int j = 0; j < slotTotal && j < int(values.size()); ++j)
        points << QPointF(kLeft + (j + 0.5) * s, yOf(values[std::size_t(j)], range, bottom, h));
    return points;
}

QList<QPointF> ChartPainter::columnExtremes(const QList<QPointF>& points) {
    QList<QPointF> out;
    qsizetype i = 0;
    while (i < points.size()) {
        const double column = std::floor(points[i].x());
        QPointF low = points[i], high = points[i];
        qsizetype j = i + 1;
        for (; j < points.size() && std::floor(points[j].x()) == column; ++j) {
            if (points[j].y() > low.y()) low = points[j];
            if (points[j].y() < high.y()) high = points[j];
        }
        // In the order they come, so the line runs on from the column before.
        if (j - i == 1) {
            out << points[i];
        } else if (low.x() <= high.x()) {
            out << low << high;
        } else {
            out << high << low;
        }
        i = j;
    }
    return out;
}

QList<QPointF> ChartPainter::lineOutline(const QSizeF& size, int slotTotal, const std::vector<double>& values,
                                         const Range& range) {
    const double w = size.width() - kLeft - kRight;
    const qsizetype count = std::min(qsizetype(slotTotal), qsizetype(values.size()));
    if (count <= 2 * w) return linePoints(size, slotTotal, values, range);
    // The points as linePoints places them, each made when it is reached.
    const double h = size.height() - kTop - kBottom;
    const double bottom = size.height() - kBottom;
    const double s = w / slotTotal;
    const auto at = [&](qsizetype j) {
        return QPointF(kLeft + (j + 0.5) * s, yOf(values[std::size_t(j)], range, bottom, h));
    };
    QList<QPointF> out;
    out.reserve(2 * (qsizetype(w) + 2));
    QPointF first = at(0);
    qsizetype i = 0;
    while (i < count) {
        const double column = std::floor(first.x());
        QPointF low = first, high = first;
        qsizetype j = i + 1;
        QPointF next;
        for (; j < count; ++j) {
            next = at(j);
            if (std::floor(next.x()) != column) break;
            if (next.y() > low.y()) low = next;
            if (next.y() < high.y()) high = next;
        }
        // In the order they come, as columnExtremes gives them.
        if (j - i == 1) {
            out << first;
        } else if (low.x() <= high.x()) {
            out << low << high;
        } else {
            out << high << low;
        }
        first = next;
        i = j;
    }
    return out;
}

QPolygonF ChartPainter::lineBand(const QList<QPointF>& outline, double penWidth) {
    if (outline.isEmpty()) return {};
    // The stroke's highest and lowest reach, taken four times across each pixel column: the
    // stroke is the union of a disc at each point and a strip along each segment, both half the
    // pen wide.
    constexpr int perPixel = 4;
    const double half = penWidth / 2;
    const int first = int(std::floor((outline.front().x() - half) * perPixel));
    const int last = int(std::ceil((outline.back().x() + half) * perPixel));
    const std::size_t count = std::size_t(last - first + 1);
    std::vector<double> top(count, std::numeric_limits<double>::infinity());
    std::vector<double> bottom(count, -std::numeric_limits<double>::infinity());
    const auto xAt = [](int sample) { return (sample + 0.5) / perPixel; };
    // The samples whose x lies from `from` to `to`.
    const auto samples = [&](double from, double to) {
        return std::pair{std::max(first, int(std::ceil(from * perPixel - 0.5))),
                         std::min(last, int(std::floor(to * perPixel - 0.5)))};
    };
    const auto reach = [&](int sample, double high, double low) {
        const std::size_t at = std::size_t(sample - first);
        top[at] = std::min(top[at], high);
        bottom[at] = std::max(bottom[at], low);
    };
    const auto disc = [&](const QPointF& centre) {
        const auto [from, to] = samples(centre.x() - half, centre.x() + half);
        for (int sample = from; sample <= to; ++sample) {
            const double aside = xAt(sample) - centre.x();
            const double upDown = std::sqrt(std::max(0.0, half * half - aside * aside));
            reach(sample, centre.y() - upDown, centre.y() + upDown);
        }
    };
    const auto strip = [&](const QPointF& a, const QPointF& b) {
        const QPointF along = b - a;
        const double length = std::hypot(along.x(), along.y());
        if (length == 0) return;
        // Each side of the strip is the segment moved half the pen wide, across it.
        const QPointF across = QPointF(along.y(), -along.x()) * (half / length);
        for (const QPointF& side : {across, -across}) {
            const QPointF from = a + side, to = b + side;
            if (to.x() <= from.x()) continue;
            const auto [left, right] = samples(from.x(), to.x());
            for (int sample = left; sample <= right; ++sample) {
                const double y =
                    from.y() + (to.y() - from.y()) * (xAt(sample) - from.x()) / (to.x() - from.x());
                reach(sample, y, y);
            }
        }
    };
    disc(outline.front());
    for (qsizetype i = 1; i < outline.size(); ++i) {
        strip(outline[i - 1], outline[i]);
        disc(outline[i]);
    }
    // The top edge left to right, then the bottom edge back.
    QPolygonF band;
    band.reserve(2 * qsizetype(count));
    for (int sample = first; sample <= last; ++sample)
        if (const std::size_t at = std::size_t(sample - first); top[at] <= bottom[at])
            band << QPointF(xAt(sample), top[at]);
    for (int sample = last; sample >= first; --sample)
        if (const std::size_t at = std::size_t(sample - first); top[at] <= bottom[at])
            band << QPointF(xAt(sample), bottom[at]);
    return band;
}

QList<ChartPainter::Slice> ChartPainter::slices(const std::vector<double>& values) {
    double total = 0;
    for (double value : values)
        total += value;
    QList<Slice> out;
    if (total <= 0) return out;
    double start = 0;
    for (double value : values) {
        const double sweep = value / total * 360;
        out << Slice{start, sweep};
        start += sweep;
    }
    return out;
}

QColor ChartPainter::colorAt(int index) const {
    return m_colors.isEmpty() ? m_labelColor : m_colors[index % m_colors.size()];
}

void ChartPainter::paint(QPainter& painter, const QSizeF& size) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_type == QLatin1String("pie"))
        paintPie(painter, size);
    else
        paintAxes(painter, size);
    painter.restore();
}

void ChartPainter::paintAxes(QPainter& p, const QSizeF& size) const {
    const double w = size.width();
    const double h = size.height();
    const double plotH = h - kTop - kBottom;
    const double bottom = h - kBottom;
    const Range& r = m_range;
    p.setFont(cards::cardFont(10));
    const QFontMetricsF metrics(p.font());
    const QList<AxisLabel> ticks = axisLabels(size, r);
    p.setPen(QPen(m_gridColor, 1));
    for (const AxisLabel& tick : ticks)
        p.drawLine(QPointF(kLeft, tick.y), QPointF(w - kRight, tick.y));
    p.setPen(m_labelColor);
    for (const AxisLabel& tick : ticks) {
        const QString label = m_unit + tick.text;
        const double lw = metrics.horizontalAdvance(label);
        p.drawText(QRectF(kLeft - lw - 6, tick.y - metrics.height() / 2, lw, metrics.height()),
                   Qt::AlignCenter, label);
    }
    if (r.lo < 0 && r.hi >= 0) {
        // Values below zero are read against a line of their own, drawn over the grid.
        QColor zeroInk = m_labelColor;
        zeroInk.setAlphaF(0.6);
        p.setPen(QPen(zeroInk, 1));
        const double y = yOf(0, r, bottom, plotH);
        p.drawLine(QPointF(kLeft, y), QPointF(w - kRight, y));
    }
    const int n = m_slots;
    if (n == 0) return;
    const int k = int(m_values.size());
    for (int i = 0; i < k; ++i) {
        const std::vector<double>& values = m_values[std::size_t(i)];
        const QColor color = colorAt(i);
        if (m_type == QLatin1String("line")) {
            // Past about one point per pixel column only the column's extremes can be seen.
            const bool dense = std::min(qsizetype(n), qsizetype(values.size())) > 2 * (w - kLeft - kRight);
            const QList<QPointF> drawn = lineOutline(size, n, values, r);
            const QPen pen(color, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            if (dense) {
                p.setPen(Qt::NoPen);
                p.setBrush(color);
                p.drawPolygon(lineBand(drawn, pen.widthF()));
                continue;
            }
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(drawn.data(), int(drawn.size()));
            // Dots closer than their own size would only thicken the line.
            if ((w - kLeft - kRight) / n < 7) continue;
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            for (const QPointF& point : drawn)
                p.drawEllipse(point, 3.5, 3.5);
            continue;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        double lastColumn = -1;
        for (int j = 0; j < n && j < int(values.size()); ++j) {
            const QRectF bar = barRect(size, n, j, i, k, values[std::size_t(j)], r);
            if (bar.width() <= 0 || bar.height() <= 0) continue;
            if (bar.width() < 2) {
                // Bars thinner than rounding can show are plain; of the bars that start in one
                // pixel column only the tallest can be seen, so each column gets one.
                const double column = std::floor(bar.left());
                if (column == lastColumn) continue;
                QRectF tallest = bar;
                for (int m = j + 1; m < n && m < int(values.size()); ++m) {
                    const QRectF next = barRect(size, n, m, i, k, values[std::size_t(m)], r);
                    if (std::floor(next.left()) != column) break;
                    tallest = tallest.united(next);
                }
                lastColumn = column;
                p.fillRect(
                    QRectF(tallest.left(), tallest.top(), std::max(1.0, tallest.width()), tallest.height()),
                    color);
                continue;
            }
            // Rounded at the value's end, square where the bar stands on its base: the top of a
            // bar above zero, the foot of one hanging below it.
            QPainterPath path;
            path.setFillRule(Qt::WindingFill);
            const double radius = std::min({3.0, bar.width() / 2, bar.height()});
            path.addRoundedRect(bar, radius, radius);
            path.addRect(values[std::size_t(j)] < 0 ? bar.adjusted(0, 0, 0, -radius)
                                                    : bar.adjusted(0, radius, 0, 0));
            p.drawPath(path.simplified());
        }
    }
    const double s = (w - kLeft - kRight) / n;
    p.setPen(m_labelColor);
    QList<double> widths;
    for (const QString& label : m_stepLabels)
        widths << metrics.horizontalAdvance(label);
    const int step = labelStep(n);
    for (const int j : labelledSlots(n, s, widths)) {
        const double centre = kLeft + (j + 0.5) * s;
        const double lw = widths[j / step];
        p.drawText(QRectF(centre - lw / 2, bottom + 6, lw, metrics.height()), Qt::AlignCenter,
                   m_stepLabels[j / step]);
    }
}

void ChartPainter::paintPie(QPainter& p, const QSizeF& size) const {
    const QList<Slice> parts = slices(m_values.empty() ? std::vector<double>{} : m_values.front());
    if (parts.isEmpty()) return;
    // The ring is drawn on its own layer so that clearing its hole leaves what lies under the chart.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QImage layer((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    const QPointF centre(size.width() / 2, size.height() / 2);
    const double radius = std::min(size.width(), size.height()) / 2 - 6;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // A slice under a degree would be one more wedge pointing at the middle, and thousands of
    // those cost far more to fill than the pie has pixels: they are painted pixel by pixel, each
    // pixel of the ring taking the last thin slice at its angle, to the rim's resolution.
    const auto thin = [](const Slice& part) { return qRound(part.sweep * 16) < 16; };
    if (radius > 0 && std::any_of(parts.begin(), parts.end(), thin))
        paintThinSlices(layer, centre, radius, parts, thin);
    QPainter lp(&layer);
    lp.setRenderHint(QPainter::Antialiasing);
    lp.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (thin(parts[i])) continue;
        lp.setBrush(colorAt(int(i)));
        // Qt counts angles counter-clockwise from three o'clock in sixteenths of a degree.
        lp.drawPie(box, qRound((90 - parts[i].start) * 16), -qRound(parts[i].sweep * 16));
    }
    lp.setCompositionMode(QPainter::CompositionMode_Clear);
    lp.setBrush(Qt::transparent);
    lp.drawEllipse(centre, 0.55 * radius, 0.55 * radius);
    lp.end();
    p.drawImage(QPointF(0, 0), layer);
}

void ChartPainter::paintThinSlices(QImage& layer, const QPointF& centre, double radius,
                                   const QList<Slice>& parts,
                                   const std::function<bool(const Slice&)>& thin) const {
    const double dpr = layer.devicePixelRatio();
    // The ring in steps of about a pixel at its rim, each with the last thin slice over it.
    const int steps = std::max(1, int(std::ceil(2 * M_PI * radius * dpr)));
    std::vector<qsizetype> over(std::size_t(steps), -1);
    const auto stepOf = [steps](double degrees) { return int(std::floor(degrees / 360 * steps)); };
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!thin(parts[i])) continue;
        const double from = std::min(parts[i].start, parts[i].start + parts[i].sweep);
        const double to = std::max(parts[i].start, parts[i].start + parts[i].sweep);
        // A slice narrower than a step still shows in the step it ends in.
        for (int step = std::min(stepOf(from) + 1, stepOf(to)); step <= stepOf(to); ++step)
            over[std::size_t(((step % steps) + steps) % steps)] = i;
    }
    // The pixels of the ring; the hole is cleared afterwards, so its middle is left out.
    const double inner = 0.5 * radius;
    const int top = std::max(0, int(std::floor((centre.y() - radius - 1) * dpr)));
    const int bottom = std::min(layer.height() - 1, int(std::ceil((centre.y() + radius + 1) * dpr)));
    const int left = std::max(0, int(std::floor((centre.x() - radius - 1) * dpr)));
    const int right = std::min(layer.width() - 1, int(std::ceil((centre.x() + radius + 1) * dpr)));
    for (int row = top; row <= bottom; ++row) {
        auto* line = reinterpret_cast<QRgb*>(layer.scanLine(row));
        const double y = (row + 0.5) / dpr - centre.y();
        for (int column = left; column <= right; ++column) {
            const double x = (column + 0.5) / dpr - centre.x();
            const double distance = std::hypot(x, y);
            // Smoothed at the rim: the share of the pixel inside it.
            const double cover = std::clamp((radius - distance) * dpr + 0.5, 0.0, 1.0);
            if (cover <= 0 || distance < inner) continue;
            double degrees = qRadiansToDegrees(std::atan2(x, -y));
            if (degrees < 0) degrees += 360;
            const qsizetype slice = over[std::size_t(std::clamp(stepOf(degrees), 0, steps - 1))];
            if (slice < 0) continue;
            const QColor color = colorAt(int(slice));
            line[column] =
                qPremultiply(qRgba(color.red(), color.green(), color.blue(), qRound(color.alpha() * cover)));
        }
    }
}
