#pragma once

#include "theme/KeltoTokens.h"

#include <QAbstractAnimation>
#include <QFont>
#include <QObject>
#include <QRectF>
#include <QString>

class QPainter;
class QVariantAnimation;
class QWidget;

// What the dashboard charts share when they draw: the change animation, the value axis and the
// tooltip box. The numbers behind them are in DashboardMath.
namespace dash {

// The change animation of one chart: progress from 0 to 1 on a linear curve. A chart that has
// never been shown, or is hidden, takes new data at once; a running animation pauses while its
// chart is hidden and goes on when it is shown again.
class ChartTween : public QObject {
    Q_OBJECT
public:
    ChartTween(QWidget* chart, int durationMs);

    // Starts over from 0 when the chart is on screen; otherwise stands at the end.
    void restart();
    double progress() const { return m_progress; }
    QAbstractAnimation::State state() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_chart;
    QVariantAnimation* m_animation;
    double m_progress = 1;
    bool m_shown = false;
};

QFont tickFont();
// The chart box without its label bands: `left` for the value labels, `bottom` for the category
// labels, a little room above so that the top label is not cut.
QRectF plotArea(const QSizeF& size, double left, double bottom);
inline constexpr double valueBand = 46;
inline constexpr double plotTopRoom = 8;
inline constexpr double plotRightRoom = 6;

// Horizontal grid lines at every quarter of `top` across `plot`, and the value labels right-
// aligned 6 left of the plot.
void paintValueAxis(QPainter& painter, const QRectF& plot, double top, const KeltoTokens& tokens);
// The tooltip of a touched point at `anchor`, kept inside `bounds`.
void paintTooltip(QPainter& painter, const QPointF& anchor, const QString& text, const QRectF& bounds,
                  const KeltoTokens& tokens);
// Where paintTooltip puts the box for `text`.
QRectF tooltipRect(const QPointF& anchor, const QString& text, const QRectF& bounds);

} // namespace dash
