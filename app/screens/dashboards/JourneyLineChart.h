#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>

namespace dash {
class ChartTween;
}

// This month's running total against last month's, day by day: last month dashed underneath,
// this month solid over a fading area. Resting the pointer on a day shows both totals.
class JourneyLineChart : public QWidget {
    Q_OBJECT
public:
    struct Data {
        QList<int> days;         // day numbers along the x axis, increasing
        QList<double> thisMonth; // running totals in rupees of the days that have passed
        QList<double> lastMonth;
        bool operator==(const Data&) const = default;
    };
    static constexpr int dayBand = 22;
    static constexpr int animationMs = 250;

    explicit JourneyLineChart(QWidget* parent = nullptr);

    // Draws `data` in a chart `height` high; a change of data after the chart was shown animates.
    void setData(const Data& data, double height);
    const Data& data() const { return m_data; }
    // The index into `days` under the pointer; none when it is away.
    std::optional<int> hovered() const { return m_hovered; }

    // Nothing to draw: no days, or neither month has a value.
    static bool empty(const Data& data);
    // The top of the value axis: the nice ceiling of the largest total with 8 % headroom.
    static double axisTop(const Data& data);
    static QRectF plotRect(const QSizeF& size);
    // Day labels every 5 days when the month runs past day 20, else every 2.
    static int dayStep(int lastDay);
    static QList<int> labelledDays(const QList<int>& days);
    // One point per value, cut to the days; values below 0 lie on the axis.
    static QList<QPointF> points(const QList<int>& days, const QList<double>& values, const QRectF& plot,
                                 double top);
    // The index of the day nearest to `x`; none outside the plot or without days.
    static std::optional<int> dayIndexAt(double x, const QList<int>& days, const QRectF& plot);
    // "Day 25 · ₹1,200 vs ₹1,500", "—" for a month without a value that day.
    static QString tooltipText(const Data& data, int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void hoverAt(double x);

    Data m_data;
    Data m_from; // what the animation starts from
    double m_fromTop = 100;
    double m_height = 0;
    std::optional<int> m_hovered;
    dash::ChartTween* m_tween;
};
