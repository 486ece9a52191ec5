#pragma once

#include "base/Json.h"
#include "theme/KeltoTokens.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string_view>

// The arithmetic of the dashboards, free of widgets: grid packing, percentage and rupee texts,
// chart scales and the chart colours. Views and tests call these directly.
namespace dash {

// ---- Grid ----

// Columns of the dashboard grid for an available width: 3 from 1100, 2 from 720, else 1.
int dashColumns(double width);
// The columns a cell of `kind` asks for; kinds the table does not know ask for 1.
int spanOf(const QString& kind);

// One packed cell: its position in the packed list and the columns it takes.
struct GridCell {
    int index = 0;
    int span = 1;
    bool operator==(const GridCell&) const = default;
    QString toString() const; // "GridCell(3, 2)"
};
using GridRow = QList<GridCell>;

// Packs cells of `kinds`, in order, into rows of exactly `columns`; the last cell of a row that
// would stay short takes the rest of it. Throws std::invalid_argument for fewer than 1 column.
QList<GridRow> packRows(const QStringList& kinds, int columns);

// Left edge and width of each cell of `row` in a grid `width` wide, cells `gap` apart; the width
// left after the gaps is shared in proportion to the spans.
struct CellSpan {
    double x = 0;
    double width = 0;
    bool operator==(const CellSpan&) const = default;
};
QList<CellSpan> rowSpans(const GridRow& row, double width, double gap);
// The box of every cell (by position in `kinds`) in a grid `width` wide: rows and cells `gap`
// apart, each row as tall as the tallest `heightOf(index, cellWidth)` of its cells, which all
// take that height.
QList<QRectF> gridRects(const QStringList& kinds, double width, double gap,
                        const std::function<double(int, double)>& heightOf);

// ---- Change texts ----

// "▲ 8%" for a change of zero or more, "▼ 1%" below zero; the magnitude rounded halves away.
QString deltaText(double percent);

// How a percentage pill reads: neutral, the good way or the bad way.
enum class DeltaTone { Neutral, Good, Bad };
// Neutral at exactly 0 or without a direction; otherwise good when the change goes the way
// `goodWhenDown` prefers.
DeltaTone deltaTone(double percent, std::optional<bool> goodWhenDown);
QColor toneColor(const KeltoTokens& tokens, DeltaTone tone);

// ---- Money ----

// A whole rupee text with Indian grouping (₹12,34,567); the sign goes before "₹". No decimals.
QString rupees(double amount);
// The compact rupee text of chart axes: ₹4.6k, ₹12.5L, ₹3.5Cr; below 1,000 the full text.
QString rupeesShort(double amount);
// No decimals when whole, else exactly one (halves away from zero): 2.5, 2.0 for 1.99999.
QString trim(double x);
// A JSON number of paise in rupees; none for anything else (texts of digits included).
std::optional<double> paiseToRupees(const Json& value);
// The amount under `key`: its ready text unless that is empty or "null"; else the paise under
// key + "_paise" (or, without that key, under "paise") as rupees; else "".
QString moneyText(const Json& map, std::string_view key);

// ---- Chart scales and colours ----

// A finite number; NaN and the infinities count as 0.
double finiteOr0(double x);
// The rounded-up top of a value axis: the first of 1, 2, 2.5, 5 and 10 times a power of ten
// that reaches x; 100 for anything not above 0 or not finite.
double niceMax(double x);
// The five axis values from 0 to `top`, a quarter apart.
QList<double> axisValues(double top);

// The eight chart colours of a brightness.
QList<QColor> dashPalette(Brightness brightness);
// The sky blue of the data-source banner.
inline constexpr QRgb sourceBlue = 0xFF0EA5E9;

// Horizontal grid lines, one per `interval` of the value axis.
struct GridStyle {
    QColor color;
    double lineWidth = 1;
    double interval = 0;
    bool vertical = false;
};
GridStyle gridStyle(const KeltoTokens& tokens, double interval);

// The style of axis labels.
struct TickStyle {
    QColor color;
    double pixelSize = 10.5;
};
TickStyle tickStyle(const KeltoTokens& tokens);

// The box of a chart tooltip whose text takes `content`: padded 16 by 8, its bottom 16 above
// `anchor`, centred on it, and kept inside `bounds` both ways.
QRectF tooltipBox(const QPointF& anchor, const QSizeF& content, const QRectF& bounds);
inline constexpr double tooltipMaxWidth = 120;

// `values[i]` made finite; 0 past the end.
double valueAt(const QList<double>& values, qsizetype i);
// Every element of `to` moved from `from` (0 where it has none) by `t` from 0 to 1.
QList<double> tween(const QList<double>& from, const QList<double>& to, double t);

} // namespace dash
