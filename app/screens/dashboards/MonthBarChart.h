#pragma once

#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace dash {
class ChartTween;
}

// One bar per month with its label underneath; the highlighted month in full accent, the others
// paler. Resting the pointer on a bar shows its tooltip.
class MonthBarChart : public QWidget {
    Q_OBJECT
public:
    struct Data {
        QStringList labels;   // one per bar; a bar past the end has none
        QList<double> values; // rupees
        QStringList tooltips; // a bar past the end shows its label
        int highlight = -1;   // any index that is not a bar highlights none
        bool operator==(const Data&) const = default;
    };
    static constexpr int labelBand = 24;
    static constexpr int animationMs = 250;

    explicit MonthBarChart(QWidget* parent = nullptr);

    void setData(const Data& data, double height);
    const Data& data() const { return m_data; }
    std::optional<int> hovered() const { return m_hovered; }

    // The top of the value axis: the nice ceiling of the largest value with 10 % headroom.
    static double axisTop(const QList<double>& values);
    // 30 for up to 5 bars, 22 for 6 to 8, 14 for more.
    static double barWidth(int count);
    static QRectF plotRect(const QSizeF& size);
    // The bars spread evenly over the plot, from the axis up to their values (none below it).
    static QList<QRectF> barRects(const QList<double>& values, const QRectF& plot, double top);
    // The slot of each bar: its share of the width, for its label and for the pointer.
    static QList<QRectF> barSlots(int count, const QRectF& plot);
    static std::optional<int> barAt(const QPointF& point, int count, const QRectF& plot);
    static QString tooltipFor(const Data& data, int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Data m_data;
    QList<double> m_fromValues;
    double m_fromTop = 100;
    double m_height = 0;
    std::optional<int> m_hovered;
    dash::ChartTween* m_tween;
};
