#pragma once

#include "ui/KeyedRows.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;

// A count per weekday as a row of equal columns: the count, a bar as high as its share of the
// largest count, and the label. Resting the pointer on a column shows its tooltip.
class WeekdayBars : public QWidget {
    Q_OBJECT
public:
    struct Data {
        QStringList labels; // one column per label
        QList<int> counts;  // may be shorter than the labels
        QStringList tooltips;
        int highlight = -1;
        bool operator==(const Data&) const = default;
    };
    static constexpr double barInset = 4;
    static constexpr double radius = 4;

    explicit WeekdayBars(QWidget* parent = nullptr);

    void setData(const Data& data, double maxHeight);
    const Data& data() const { return m_data; }

    // 4 + count × (maxHeight − 4) / largest; every bar 4 when the largest count is not above 0.
    // Missing and negative counts count as 0.
    static double barHeight(int count, int largest, double maxHeight);
    static QList<double> barHeights(const Data& data, double maxHeight);
    static QString tooltipFor(const Data& data, int index);

private:
    void rebuild();
    void restyle();

    Data m_data;
    double m_maxHeight = 0;
    QHBoxLayout* m_row;
    KeyedRows m_columns;
};
