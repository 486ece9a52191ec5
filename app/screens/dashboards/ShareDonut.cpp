/*
 * Turns a list of values into a ring of slices and tells the owner which slice the pointer is on.
 * setData stores the values, fixes the widget's size and starts the tween that paintEvent reads
 * its progress from. Painting and hit testing both take their angles from slices(), but painting
 * feeds it the tweened values and hit testing the final ones. Pointer events end in report(),
 * which leaves m_data alone; a selection changes only when the owner calls setData again.
 */
#include "ShareDonut.h"

#include "ChartKit.h"
#include "DashboardMath.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>

using namespace dash;

namespace {

double shareOf(double value) {
    return std::max(0.0, finiteOr0(value));
}

// A ring sector around `c`, angles in degrees clockwise from 12 o'clock.
QPainterPath sector(const QPointF& c, double inner, double outer, double start, double sweep) {
    const QRectF out(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer);
    const QRectF in(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner);
    // Qt measures angles counter-clockwise from 3 o'clock.
    QPainterPath path;
    // A full circle has no radial edges, so it is drawn as two ellipses. Points in the hole lie
    // inside both, which odd-even filling leaves empty.
    if (sweep >= 360) {
        path.setFillRule(Qt::OddEvenFill);
        path.addEllipse(out);
        path.addEllipse(in);
        return path;
    }
    // Start 90 with sweep 90 gives a from of 0, which is 3 o'clock for Qt, and the negative sweep
    // runs clockwise to 6 o'clock.
    const double from = 90 - start;
    path.arcMoveTo(out, from);
    path.arcTo(out, from, -sweep);
    // arcTo first joins the outer arc's end to the inner arc with a line, then runs back to the
    // start angle; closing the path adds the other radial edge.
    path.arcTo(in, from - sweep, sweep);
    path.closeSubpath();
    return path;
}

// 0 degrees gives the point straight above `c` and 90 the one to its right, as y grows downwards.
QPointF onCircle(const QPointF& c, double radius, double degreesFromTop) {
    const double a = qDegreesToRadians(degreesFromTop);
    return {c.x() + radius * std::sin(a), c.y() - radius * std::cos(a)};
}

} // namespace

ShareDonut::ShareDonut(QWidget* parent)
    : QWidget(parent)
    , m_tween(new ChartTween(this, animationMs)) {
    setObjectName(QStringLiteral("shareDonut"));
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(0, 0);
    ui::followTheme(this);
}

QList<double> ShareDonut::thicknesses(const Data& data) const {
    QList<double> out;
    for (int i = 0; i < data.values.size(); ++i)
        out.append(thickness(m_size, data.selected == i));
    return out;
}

void ShareDonut::setData(const Data& data, double size) {
    if (data == m_data && size == m_size) return;
    if (data != m_data) {
        // The old values and thicknesses become the tween's start, so they are taken before m_data
        // is replaced. The thicknesses also depend on m_size, which still holds the old size here.
        // A change of size alone does not restart the tween.
        m_fromValues = m_data.values;
        m_fromThickness = thicknesses(m_data);
        m_data = data;
        m_tween->restart();
    }
    m_size = std::max(0.0, size);
    // Rounded up so that a fractional size is not cut off: 120.4 gives 121. Empty data shrinks the
    // chart to nothing.
    const int side = empty(m_data.values) ? 0 : int(std::ceil(m_size));
    setFixedSize(side, side);
    if (m_center) m_center->setVisible(side > 0);
    placeCenter();
    update();
}

void ShareDonut::setCenter(QWidget* view) {
    if (view == m_center) return;
    delete m_center;
    m_center = view;
    if (!view) return;
    view->setParent(this);
    // The pointer belongs to the ring: the hole's view never takes it away.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->setVisible(!empty(m_data.values));
    placeCenter();
}

bool ShareDonut::empty(const QList<double>& values) {
    double sum = 0;
    for (const double v : values)
        sum += shareOf(v);
    // Finite values can still add up to infinity, as two of 1e308 do, and no share could be worked
    // out from that.
    return !(sum > 0) || !std::isfinite(sum);
}

// Every value keeps an entry, even one without a sweep, so that index i means the same value,
// colour and thickness everywhere. Values 1, 0, 3 give sweeps 90, 0, 270 starting at 0, 90, 90.
QList<ShareDonut::Slice> ShareDonut::slices(const QList<double>& values) {
    QList<Slice> out;
    if (empty(values)) return out;
    double sum = 0;
    for (const double v : values)
        sum += shareOf(v);
    double start = 0;
    for (const double v : values) {
        const double sweep = shareOf(v) / sum * 360;
        out.append({start, sweep});
        start += sweep;
    }
    return out;
}

QRectF ShareDonut::centerBox(double size) {
    // A box whose corners touch the hole's edge: 1.6 radii wide and 1.2 high keeps three short
    // lines clear of the ring.
    const double r = holeRadius(size);
    // Half sides of 0.8 r and 0.6 r put the corners r from the centre, as 0.64 + 0.36 = 1. Size
    // 100 gives a box of 49.6 by 37.2 at (25.2, 31.4).
    const double w = 1.6 * r;
    const double h = 1.2 * r;
    return {(size - w) / 2, (size - h) / 2, w, h};
}

std::optional<int> ShareDonut::sliceAt(const QPointF& point, double size, const QList<double>& values,
                                       std::optional<int> selected) {
    const QPointF c(size / 2, size / 2);
    const double dx = point.x() - c.x();
    const double dy = point.y() - c.y();
    const double r = std::hypot(dx, dy);
    // With dx first and dy negated the angle is 0 at the top and grows clockwise, as in slices().
    // A point to the left gives -90, which becomes 270.
    double angle = qRadiansToDegrees(std::atan2(dx, -dy));
    if (angle < 0) angle += 360;
    const QList<Slice> all = slices(values);
    for (int i = 0; i < all.size(); ++i) {
        // A border angle belongs to the slice that starts there. The cut gaps are not left out, so
        // a pointer on one still hits a slice.
        if (all[i].sweep <= 0 || angle < all[i].start || angle >= all[i].start + all[i].sweep) continue;
        const double inner = holeRadius(size);
        // At size 100 the ring runs from 31 to 45, or to 49 for the selected slice, so a point 47
        // from the centre hits only a selected one.
        if (r >= inner && r <= inner + thickness(size, selected == i)) return i;
        return std::nullopt;
    }
    return std::nullopt;
}

QSize ShareDonut::sizeHint() const {
    const int side = empty(m_data.values) ? 0 : int(std::ceil(m_size));
    return {side, side};
}

QSize ShareDonut::minimumSizeHint() const {
    return sizeHint();
}

void ShareDonut::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCenter();
}

void ShareDonut::placeCenter() {
    if (m_center) m_center->setGeometry(centerBox(m_size).toAlignedRect());
}

void ShareDonut::mouseMoveEvent(QMouseEvent* event) {
    report(sliceAt(event->position(), m_size, m_data.values, m_data.selected));
}

void ShareDonut::mousePressEvent(QMouseEvent* event) {
    report(sliceAt(event->position(), m_size, m_data.values, m_data.selected));
}

void ShareDonut::leaveEvent(QEvent*) {
    report(std::nullopt);
}

void ShareDonut::report(std::optional<int> index) {
    if (m_onTouch) m_onTouch(index);
}

void ShareDonut::paintEvent(QPaintEvent*) {
    if (empty(m_data.values) || m_size <= 0) return;
    const KeltoTokens& t = KeltoThemeX::tokens();
    const double progress = m_tween->progress();
    // slices() divides by the sum of the tweened values, so the ring stays closed during the
    // animation.
    const QList<double> values = tween(m_fromValues, m_data.values, progress);
    const QList<double> thick = tween(m_fromThickness, thicknesses(m_data), progress);
    const QList<Slice> all = slices(values);
    if (all.isEmpty()) return;

    // Drawn on a layer of its own so the gaps can be cut out to whatever lies behind the chart.
    const qreal dpr = devicePixelRatioF();
    QImage layer(QSize(int(std::ceil(m_size * dpr)), int(std::ceil(m_size * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(m_size / 2, m_size / 2);
    const double inner = holeRadius(m_size);
    int drawn = 0;
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].sweep <= 0) continue;
        ++drawn;
        // Without colours the modulo would divide by zero, so the muted text colour stands in.
        const QColor color = m_data.colors.isEmpty() ? t.textMuted : m_data.colors[i % m_data.colors.size()];
        p.fillPath(sector(c, inner, inner + thick.value(i), all[i].start, all[i].sweep), color);
    }
    // A lone slice stays an unbroken ring.
    if (drawn > 1) {
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        // Clear mode erases whatever the pen's colour is. Each line reaches half the size, beyond
        // the selected slice's outer edge at 0.49 of it.
        p.setPen(QPen(Qt::black, gap, Qt::SolidLine, Qt::FlatCap));
        for (const Slice& slice : all)
            if (slice.sweep > 0) p.drawLine(c, onCircle(c, m_size / 2, slice.start));
    }
    p.end();
    QPainter out(this);
    out.drawImage(QPointF(0, 0), layer);
}
