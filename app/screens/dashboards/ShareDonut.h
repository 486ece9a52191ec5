#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

namespace dash {
class ChartTween;
}

// Shares as a ring, clockwise from 12 o'clock, with a view in the hole. The selected slice is
// thicker. The chart never changes the selection itself: it reports the slice under the pointer
// and its owner decides.
class ShareDonut : public QWidget {
    Q_OBJECT
public:
    struct Data {
        QList<double> values;
        QList<QColor> colors; // slice i takes colour i modulo the count
        std::optional<int> selected;
        bool operator==(const Data&) const = default;
    };
    // One slice: where it starts and how far it reaches, in degrees clockwise from 12 o'clock.
    struct Slice {
        double start = 0;
        double sweep = 0;
        bool operator==(const Slice&) const = default;
    };
    static constexpr double gap = 2;
    static constexpr int animationMs = 200;

    explicit ShareDonut(QWidget* parent = nullptr);

    void setData(const Data& data, double size);
    const Data& data() const { return m_data; }
    // Shows `view` in the hole; the chart owns it and deletes the one it showed before.
    void setCenter(QWidget* view);
    QWidget* center() const { return m_center; }
    // Called with the slice under the pointer when it moves or presses, and with none when it
    // is over no slice or leaves the chart.
    void setOnTouch(std::function<void(std::optional<int>)> onTouch) { m_onTouch = std::move(onTouch); }

    // Nothing to draw: no values, or their sum (NaN and negatives as 0) is not above 0.
    static bool empty(const QList<double>& values);
    static QList<Slice> slices(const QList<double>& values);
    static double holeRadius(double size) { return 0.31 * size; }
    static double thickness(double size, bool selected) { return (selected ? 0.18 : 0.14) * size; }
    // The box of the centre view in a chart of `size`.
    static QRectF centerBox(double size);
    static std::optional<int> sliceAt(const QPointF& point, double size, const QList<double>& values,
                                      std::optional<int> selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void report(std::optional<int> index);
    void placeCenter();
    QList<double> thicknesses(const Data& data) const;

    Data m_data;
    QList<double> m_fromValues;
    QList<double> m_fromThickness;
    double m_size = 0;
    QPointer<QWidget> m_center;
    std::function<void(std::optional<int>)> m_onTouch;
    dash::ChartTween* m_tween;
};
