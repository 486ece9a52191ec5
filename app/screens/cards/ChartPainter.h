#pragma once

#include "base/Json.h"

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QImage;
class QPainter;

// Paints a bar, line or pie chart into a box. The geometry lives in the static functions so that
// it can be checked without painting.
class ChartPainter {
public:
    struct Range {
        double lo = 0;
        double hi = 1;
        bool operator==(const Range&) const = default;
    };
    struct Slice {
        double start = 0; // degrees clockwise from straight up
        double sweep = 0;
        bool operator==(const Slice&) const = default;
    };

    ChartPainter(QString type, QStringList labels, std::vector<Json> series, QList<QColor> colors,
                 QColor labelColor, QColor gridColor, QString unit);
    // The chart of a card's payload ("type", "labels", "series", "unit"), read without copying
    // it: each series' values once, and of the labels only those that can be written.
    static ChartPainter fromPayload(const Json& payload, QList<QColor> colors, QColor labelColor,
                                    QColor gridColor);

    void paint(QPainter& painter, const QSizeF& size) const;

    // The short axis text of a value in thousands (k), lakhs (L) and crores (Cr).
    static QString shortText(double x);
    // The value of a series entry: a number, else 0.
    static double valueOf(const Json& value);
    static std::vector<double> valuesOf(const Json& series);
    // The value axis of all series together of a chart of `type`: from the lowest value (zero
    // when none is below it) to the highest; bars' axis also reaches up to zero.
    static Range range(const std::vector<Json>& series, const QString& type);
    // The grid values of an axis from range(), from the bottom line up: five evenly apart.
    static QList<double> gridValues(const Range& range);
    // Their axis texts (shortText of each).
    static QStringList gridTexts(const Range& range);
    // A value label of the axis: its text, without the unit, and the height its middle and its
    // grid line are at.
    struct AxisLabel {
        QString text;
        double y = 0;
        bool operator==(const AxisLabel&) const = default;
    };
    // The value axis's labels from the bottom up in a box of `size`.
    static QList<AxisLabel> axisLabels(const QSizeF& size, const Range& range);
    // How many slotTotal the bar and line charts have.
    static int slotCount(const QStringList& labels, const std::vector<Json>& series);
    // Every how many slotTotal a category label is written.
    static int labelStep(int slotTotal);
    // The slots whose category label is written, from the widths of the labels every labelStep
    // slots apart, on slots `slotWidth` wide: every labelStep, or when the widest label would
    // touch its neighbour every so many labelSteps, the same stride all along the axis.
    static QList<int> labelledSlots(int slotTotal, double slotWidth, const QList<double>& labelWidths);
    // The bar of series `index` of `count` in `slot`, for a value, in a box of `size`.
    static QRectF barRect(const QSizeF& size, int slotTotal, int slot, int index, int count, double value,
                          const Range& range);
    // The points of a line series, at most one per slot.
    static QList<QPointF> linePoints(const QSizeF& size, int slotTotal, const std::vector<double>& values,
                                     const Range& range);
    // A line of many more points than the plot has pixel columns, as the lowest and highest point
    // of each column in turn: the same outline at a cost bounded by the width.
    static QList<QPointF> columnExtremes(const QList<QPointF>& points);
    // The line of a series as it is drawn: linePoints, or for a line of more than about one
    // point per pixel column their columnExtremes, found in one pass over the values.
    static QList<QPointF> lineOutline(const QSizeF& size, int slotTotal, const std::vector<double>& values,
                                      const Range& range);
    // What a line stroked `penWidth` wide with round ends covers, from its outline, as one shape
    // through the middle of each pixel column it reaches: filled, a dense line costs a few edges
    // per column to paint instead of a stroke of many overlapping turns.
    static QPolygonF lineBand(const QList<QPointF>& outline, double penWidth);
    // The slices of a pie, in order; none when the values add up to 0 or less.
    static QList<Slice> slices(const std::vector<double>& values);

private:
    ChartPainter(QString type, QList<QColor> colors, QColor labelColor, QColor gridColor, QString unit);
    // The value axis and the written labels, from the values and the slot count.
    void settle(const std::function<QString(int)>& labelAt);
    void paintAxes(QPainter& painter, const QSizeF& size) const;
    void paintPie(QPainter& painter, const QSizeF& size) const;
    void paintThinSlices(QImage& layer, const QPointF& centre, double radius, const QList<Slice>& parts,
                         const std::function<bool(const Slice&)>& thin) const;
    QColor colorAt(int index) const;

    QString m_type;
    // The category slots, and the labels of every labelStep-th of them: no other can be written.
    int m_slots = 0;
    QStringList m_stepLabels;
    // The series' values and their common range, read once.
    std::vector<std::vector<double>> m_values;
    Range m_range;
    QList<QColor> m_colors;
    QColor m_labelColor;
    QColor m_gridColor;
    QString m_unit;
};
