/*
 * Lays out the orbit as plain numbers and times its entry animation. orbitGeometry fits a box to
 * the window, derives the scale and the two unit lengths from it, then gives each area a sector
 * with its hub in the middle and its satellites spread around that. The rect methods read the
 * finished result, so they need a filled OrbitGeometry. The easing functions keep no link to the
 * layout and work from progress, index and count alone.
 */
#include "OrbitGeometry.h"

#include <QEasingCurve>
#include <QtMath>
#include <algorithm>

namespace life {

namespace {

QEasingCurve bezier(QPointF c1, QPointF c2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

} // namespace

bool useOrbit(double availableWidth, int areaCount) {
    return availableWidth >= orbitMinWidth && areaCount >= orbitMinAreas;
}

double satelliteOrbit(int k, int n) {
    if (n <= 2) return outerOrbit;
    if (n <= 4) return innerOrbit;
    return k % 2 == 0 ? innerOrbit : outerOrbit;
}

QPointF OrbitGeometry::at(double angle, double radius) const {
    // The axes scale separately, so when e and f differ this angle is the ellipse's parameter, not
    // the angle seen on screen.
    return center + QPointF(std::cos(angle) * radius * e, std::sin(angle) * radius * f);
}

QRectF OrbitGeometry::heroRect() const {
    return QRectF(center.x() - 150 * s, center.y() - 52 * s, 300 * s, 104 * s);
}

QRectF OrbitGeometry::hubRect(int area) const {
    // An index out of range yields a default point, so the rect then sits around the box origin.
    const QPointF p = hubs.value(area);
    return QRectF(p.x() - 70 * s, p.y() - 31 * s, 140 * s, 62 * s);
}

QRectF OrbitGeometry::satelliteRect(int satellite) const {
    const QPointF p = satellites.value(satellite).pos;
    return QRectF(p.x() - satRadius, p.y() - satRadius, 2 * satRadius, 2 * satRadius);
}

OrbitGeometry orbitGeometry(double windowHeight, double availableWidth, const QList<int>& sectionCounts) {
    OrbitGeometry g;
    g.H = std::clamp(windowHeight - 200, 420.0, 680.0);
    g.W = std::min(availableWidth, 1.95 * g.H);
    g.s = std::clamp(g.H / 720, 0.6, 1.0);
    g.e = (g.W / 2 - 44 * g.s) / 345;
    g.f = (g.H / 2 - 26 * g.s) / 345;
    g.center = QPointF(g.W / 2, g.H / 2);
    g.hubRadius = 31 * g.s;
    g.satRadius = 21 * g.s;

    double total = 0;
    for (int n : sectionCounts) {
        // The floor of 2.8 keeps a sector for an area with few or no sections: counts 1, 4, 3
        // weigh 2.8, 4, 3, so the first gets about 103 of 360 degrees.
        g.weights.append(std::max(double(n), 2.8));
        total += g.weights.last();
    }
    // Leaves before first() and the division by total, which both need at least one area.
    if (sectionCounts.isEmpty()) return g;
    // The first sector is centred straight up; the others follow clockwise.
    double start = -M_PI / 2 - M_PI * g.weights.first() / total;
    for (int i = 0; i < sectionCounts.size(); ++i) {
        const double sector = 2 * M_PI * g.weights[i] / total;
        const double middle = start + sector / 2;
        g.hubAngles.append(middle);
        g.hubs.append(g.at(middle, hubOrbit));
        const int n = sectionCounts[i];
        const double spread = 0.82 * sector;
        for (int k = 0; k < n; ++k) {
            SatellitePoint sat;
            sat.area = i;
            sat.index = k;
            // A lone satellite sits at the middle, since n - 1 would divide by zero. Three in a
            // 120 degree sector land at -49.2, 0 and +49.2 degrees from it.
            sat.angle = n == 1 ? middle : middle - spread / 2 + k * spread / (n - 1);
            sat.radius = satelliteOrbit(k, n);
            sat.pos = g.at(sat.angle, sat.radius);
            g.satellites.append(sat);
        }
        start += sector;
    }
    return g;
}

double eased(double p) {
    if (p <= 0) return 0;
    if (p >= 1) return 1;
    static const QEasingCurve curve = bezier(QPointF(0.215, 0.61), QPointF(0.355, 1.0));
    return curve.valueForProgress(p);
}

double backEased(double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    // The second control point lies above 1, so the value overshoots 1 before settling.
    static const QEasingCurve curve = bezier(QPointF(0.175, 0.885), QPointF(0.32, 1.275));
    return curve.valueForProgress(x);
}

double entryStep(int count) {
    // Up to 14 elements keep 0.018 apart; more share the same quarter of the entry, so the last
    // one still grows over the second half and ends at exactly 1.
    return count > 1 ? std::min(0.018, 0.25 / (count - 1)) : 0.018;
}

double entryStart(int index, int count) {
    return 0.25 + entryStep(count) * index;
}

double entryScale(double p, int index, int count) {
    return backEased(std::clamp((p - entryStart(index, count)) / 0.5, 0.0, 1.0));
}

} // namespace life
