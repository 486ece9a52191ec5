/*
 * Holds the dashboard's calculations apart from its widgets: packing cells into rows, writing
 * amounts and changes as text, and working out chart scales, tooltip boxes and animation steps.
 * The functions keep no state between calls. Grid placement goes from kinds to spans, to packed
 * rows, to widths and at last to rectangles, while money goes from JSON to rupees to text. Most
 * number inputs pass through finiteOr0 first, so that NaN and infinity don't reach the digits or
 * the drawing.
 */
#include "DashboardMath.h"

#include <QHash>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace dash {

namespace {

// The decimal digits of a whole, non-negative double, exactly as it is (never through an integer,
// so amounts past the 64-bit range still read right).
QString wholeDigits(double whole) {
    // The largest finite double has 309 digits before the point, so 400 is enough for any of them.
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
    if (error != std::errc()) return QStringLiteral("0");
    return QString::fromLatin1(buffer, int(end - buffer));
}

// 1234567 -> 12,34,567: the last three digits, then groups of two.
QString indianGrouping(const QString& digits) {
    if (digits.size() <= 3) return digits;
    QString rest = digits.left(digits.size() - 3);
    QStringList groups{digits.right(3)};
    // With 1234567, `rest` starts as 1234; 34 is split off and 12 is left to go in front.
    while (rest.size() > 2) {
        groups.prepend(rest.right(2));
        rest.chop(2);
    }
    groups.prepend(rest);
    return groups.join(QLatin1Char(','));
}

} // namespace

int dashColumns(double width) {
    if (width >= 1100) return 3;
    if (width >= 720) return 2;
    return 1;
}

int spanOf(const QString& kind) {
    static const QHash<QString, int> spans{
        {QStringLiteral("source"), 3},  {QStringLiteral("hero"), 2},      {QStringLiteral("compare"), 1},
        {QStringLiteral("todo"), 1},    {QStringLiteral("overview"), 2},  {QStringLiteral("insights"), 3},
        {QStringLiteral("monthly"), 2}, {QStringLiteral("breakdown"), 1}, {QStringLiteral("items"), 2},
        {QStringLiteral("reorder"), 1}, {QStringLiteral("pattern"), 1},   {QStringLiteral("quality"), 1},
        {QStringLiteral("list"), 1},    {QStringLiteral("prompts"), 3},
    };
    // An unknown kind takes one column.
    return spans.value(kind, 1);
}

QString GridCell::toString() const {
    return QStringLiteral("GridCell(%1, %2)").arg(index).arg(span);
}

// Fills rows in the given order and never moves a later cell up into a gap. With two columns, hero
// (2), compare (1) and overview (2) give three rows: overview does not fit beside compare, so
// compare is widened to 2 and overview starts a new row.
QList<GridRow> packRows(const QStringList& kinds, int columns) {
    if (columns < 1) throw std::invalid_argument("packRows needs at least one column");
    QList<GridRow> rows;
    GridRow current;
    int used = 0;
    const auto close = [&] {
        if (current.isEmpty()) return;
        // The last cell takes the columns left over, so each row fills the full width.
        if (used < columns) current.last().span += columns - used;
        rows.append(current);
        current.clear();
        used = 0;
    };
    for (int i = 0; i < kinds.size(); ++i) {
        // A span wider than the grid is cut to it: a source cell spans 3 of three columns but only
        // 1 of one.
        const int span = std::clamp(spanOf(kinds[i]), 1, columns);
        if (used + span > columns) close();
        current.append({i, span});
        used += span;
        if (used == columns) close();
    }
    close();
    return rows;
}

// Takes the gaps off first and shares the rest by span. At width 1214 and gap 14, spans 2 and 1
// share 1200: the first cell is 800 wide, the second starts at 814 and is 400 wide. Since the gaps
// depend on the number of cells, column edges need not line up between rows.
QList<CellSpan> rowSpans(const GridRow& row, double width, double gap) {
    QList<CellSpan> out;
    int total = 0;
    for (const GridCell& cell : row)
        total += cell.span;
    if (total <= 0) return out;
    const double shared = std::max(0.0, width - gap * double(row.size() - 1));
    double x = 0;
    for (const GridCell& cell : row) {
        const double w = shared * cell.span / total;
        out.append({x, w});
        x += w + gap;
    }
    return out;
}

QList<QRectF> gridRects(const QStringList& kinds, double width, double gap,
                        const std::function<double(int, double)>& heightOf) {
    // Rectangles are stored by the index of the kind, so the result has the same order and length
    // as `kinds`.
    QList<QRectF> out(kinds.size());
    double y = 0;
    bool first = true;
    for (const GridRow& row : packRows(kinds, dashColumns(width))) {
        if (!first) y += gap;
        first = false;
        const QList<CellSpan> spans = rowSpans(row, width, gap);
        double tallest = 0;
        for (qsizetype i = 0; i < row.size(); ++i)
            tallest = std::max(tallest, heightOf(row[i].index, spans[i].width));
        // The cells of a row share its height: their cards end on one line, no hole under the
        // shorter ones.
        for (qsizetype i = 0; i < row.size(); ++i)
            out[row[i].index] = QRectF(spans[i].x, y, spans[i].width, tallest);
        y += tallest;
    }
    return out;
}

// The arrow carries the sign, so the number is written without one: -12.6 gives "▼ 13%". Zero
// counts as up.
QString deltaText(double percent) {
    const double p = finiteOr0(percent);
    const QString arrow = p >= 0 ? QStringLiteral("▲") : QStringLiteral("▼");
    return arrow + QLatin1Char(' ') + wholeDigits(std::round(std::abs(p))) + QLatin1Char('%');
}

DeltaTone deltaTone(double percent, std::optional<bool> goodWhenDown) {
    const double p = finiteOr0(percent);
    if (p == 0 || !goodWhenDown) return DeltaTone::Neutral;
    // True when the direction matches the wanted one: -5 is good if down is good, and +5 is good
    // if it is not.
    return (p < 0) == *goodWhenDown ? DeltaTone::Good : DeltaTone::Bad;
}

QColor toneColor(const KeltoTokens& tokens, DeltaTone tone) {
    switch (tone) {
    case DeltaTone::Good:
        return tokens.success;
    case DeltaTone::Bad:
        return tokens.danger;
    case DeltaTone::Neutral:
        break;
    }
    return tokens.textMuted;
}

QString rupees(double amount) {
    const double x = finiteOr0(amount);
    // Rounds to whole rupees before grouping, so -1234567.4 reads "-₹12,34,567".
    const QString digits = indianGrouping(wholeDigits(std::round(std::abs(x))));
    return (x < 0 ? QStringLiteral("-₹") : QStringLiteral("₹")) + digits;
}

QString rupeesShort(double amount) {
    const double x = finiteOr0(amount);
    const double a = std::abs(x);
    const QString sign = x < 0 ? QStringLiteral("-₹") : QStringLiteral("₹");
    // The largest unit is tested first. 25000000 becomes "₹2.5Cr", 150000 "₹1.5L" and 2500
    // "₹2.5k"; below 1000 the amount is written out in full.
    if (a >= 10'000'000) return sign + trim(a / 10'000'000) + QStringLiteral("Cr");
    if (a >= 100'000) return sign + trim(a / 100'000) + QLatin1Char('L');
    if (a >= 1'000) return sign + trim(a / 1'000) + QLatin1Char('k');
    return rupees(x);
}

// Writes whole numbers without a point and others with one decimal: 12 gives "12", 2.25 gives
// "2.3".
QString trim(double x) {
    const double v = finiteOr0(x);
    const QString sign = v < 0 ? QStringLiteral("-") : QString();
    if (v == std::round(v)) return sign + wholeDigits(std::abs(v));
    // Tenths as a whole number, halves away from zero, then the point put back in.
    QString tenths = wholeDigits(std::round(std::abs(v) * 10));
    // Below one there is a single digit, so a zero is put in front: 0.5 gives "5", then "05", then
    // "0.5".
    if (tenths.size() < 2) tenths.prepend(QLatin1Char('0'));
    return sign + tenths.left(tenths.size() - 1) + QLatin1Char('.') + tenths.right(1);
}

std::optional<double> paiseToRupees(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    const double paise = value.get<double>();
    if (!std::isfinite(paise)) return std::nullopt;
    return paise / 100;
}

// Looks for a ready text under `key` first, then for paise under `key` with "_paise" added, and
// last under plain "paise". An empty or "null" text falls through to the paise. If the "_paise"
// entry is there but is not a usable number, the result is empty and plain "paise" is not tried.
QString moneyText(const Json& map, std::string_view key) {
    if (!map.is_object()) return {};
    if (const auto ready = map.find(key); ready != map.end()) {
        const QString text = json::anyText(*ready);
        if (!text.isEmpty() && text != QLatin1String("null")) return text;
    }
    const std::string paiseKey = std::string(key) + "_paise";
    auto paise = map.find(paiseKey);
    if (paise == map.end()) paise = map.find("paise");
    if (paise == map.end()) return {};
    const auto amount = paiseToRupees(*paise);
    return amount ? rupees(*amount) : QString();
}

double finiteOr0(double x) {
    return std::isfinite(x) ? x : 0.0;
}

// Rounds a chart's top up to 1, 2, 2.5, 5 or 10 times a power of ten: for 230, b is 100 and 250 is
// the first step that covers it. Values from 0 to 1 give 1, since b does not go below 1. With
// nothing to show, the top is 100, so that the axis still has a scale.
double niceMax(double x) {
    if (!std::isfinite(x) || x <= 0) return 100;
    double b = 1;
    // Ends with 10 * b above x, so the step of 10 always reaches it.
    while (10 * b <= x)
        b *= 10;
    for (const double step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        const double top = step * b;
        // Near the largest double a step can overflow to infinity; x itself is then the top.
        if (top >= x) return std::isfinite(top) ? top : x;
    }
    return x;
}

QList<double> axisValues(double top) {
    QList<double> out;
    // Five values, both ends included: a top of 200 gives 0, 50, 100, 150 and 200.
    for (int i = 0; i <= 4; ++i)
        out.append(top * i / 4);
    return out;
}

QList<QColor> dashPalette(Brightness brightness) {
    static const QList<QColor> light{QColor::fromRgba(0xFF2A78D6), QColor::fromRgba(0xFFEB6834),
                                     QColor::fromRgba(0xFF1BAF7A), QColor::fromRgba(0xFFEDA100),
                                     QColor::fromRgba(0xFFE87BA4), QColor::fromRgba(0xFF008300),
                                     QColor::fromRgba(0xFF4A3AA7), QColor::fromRgba(0xFFE34948)};
    static const QList<QColor> dark{QColor::fromRgba(0xFF3987E5), QColor::fromRgba(0xFFD95926),
                                    QColor::fromRgba(0xFF199E70), QColor::fromRgba(0xFFC98500),
                                    QColor::fromRgba(0xFFD55181), QColor::fromRgba(0xFF008300),
                                    QColor::fromRgba(0xFF9085E9), QColor::fromRgba(0xFFE66767)};
    return brightness == Brightness::Dark ? dark : light;
}

GridStyle gridStyle(const KeltoTokens& tokens, double interval) {
    return {tokens.border, 1, interval, false};
}

TickStyle tickStyle(const KeltoTokens& tokens) {
    return {tokens.textMuted, 10.5};
}

QRectF tooltipBox(const QPointF& anchor, const QSizeF& content, const QRectF& bounds) {
    // Adds padding of 16 at each side and 8 above and below, which paintTooltip takes off again
    // when it draws the text.
    const QSizeF size(content.width() + 32, content.height() + 16);
    double x = anchor.x() - size.width() / 2;
    // The box floats 16 above the anchor. With the anchor at y 20 and a box 32 high, y is -28, and
    // the clamp below brings it to the top of the bounds.
    double y = anchor.y() - 16 - size.height();
    // Kept inside the chart: the far edges first, so that a box larger than the chart keeps its
    // top left corner visible.
    x = std::max(bounds.left(), std::min(x, bounds.right() - size.width()));
    y = std::max(bounds.top(), std::min(y, bounds.bottom() - size.height()));
    return {QPointF(x, y), size};
}

double valueAt(const QList<double>& values, qsizetype i) {
    return i >= 0 && i < values.size() ? finiteOr0(values[i]) : 0.0;
}

// Moves each value from its old to its new state at progress `t`. The result has the length of
// `to`: new points grow from 0, and points that are gone drop out at once. From {10} to {20, 40}
// at 0.5 gives {15, 20}.
QList<double> tween(const QList<double>& from, const QList<double>& to, double t) {
    QList<double> out;
    out.reserve(to.size());
    for (qsizetype i = 0; i < to.size(); ++i) {
        const double a = valueAt(from, i);
        out.append(a + (valueAt(to, i) - a) * t);
    }
    return out;
}

} // namespace dash
