#pragma once

#include "ChartPainter.h"
#include "base/Json.h"

#include <QList>
#include <QWidget>
#include <utility>

// The body of a chart card: the painted chart and its legend, or "No data" without series.
class Chart : public QWidget {
    Q_OBJECT
public:
    // Legend entries shown; the rest are counted in a "… N more" entry.
    static constexpr int maxLegendEntries = 12;

    explicit Chart(const Json& payload, QWidget* parent = nullptr);

    // The legend text of a value: whole numbers without decimals, others with one; the unit first.
    static QString fmt(const Json& value, const QString& unit);
    // The colour of a series or slice position in the current theme.
    static QColor colorAt(int index);
    // The legend texts, in order.
    static QStringList legendTexts(const Json& payload);
    // The first `limit` legend texts, and how many there are in all.
    static std::pair<QStringList, qsizetype> legendTexts(const Json& payload, qsizetype limit);
};
