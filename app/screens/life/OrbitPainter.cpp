#include "OrbitPainter.h"

#include <QConicalGradient>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRegion>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace life {

namespace {

QColor at(QColor color, double opacity) {
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * color.alphaF()));
    return color;
}

double channel(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double fraction(double x) {
    return x - std::floor(x);
}

QPointF lerp(QPointF a, QPointF b, double t) {
    return a + (b - a) * t;
}

void glow(QPainter& p, const OrbitScene& scene) {
    const double radius = 150 * scene.scale;
    QRadialGradient gradient(scene.center, radius);
    gradient.setColorAt(0, at(scene.tokens.accent, glowOpacity(scene.tokens.bg)));
    gradient.setColorAt(1, at(scene.tokens.accent, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(scene.center, radius, radius);
}

void orbits(QPainter& p, const OrbitScene& scene) {
    const double g = 0.4 * scene.progress + 0.6;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(at(scene.tokens.border, 0.55), 1));
    for (double r : {178.0, 280.0, 322.0})
        p.drawEllipse(scene.center, r * scene.unitX * g, r * scene.unitY * g);
}

// The comet's arc: points of the hub ellipse, from its tail to its head.
QPolygonF cometArc(const OrbitScene& scene, double v) {
    const double r = 178;
    const double start = 2 * M_PI * v;
    const double span = M_PI / 3;
    const int steps = 24;
    QPolygonF arc;
    arc.reserve(steps + 1);
    for (int i = 0; i <= steps; ++i) {
        const double a = start + span * i / steps;
        arc << scene.center + QPointF(std::cos(a) * r * scene.unitX, std::sin(a) * r * scene.unitY);
    }
    return arc;
}

void comet(QPainter& p, const OrbitScene& scene, double v) {
    // The arc is drawn as points of the ellipse, so its angles are the ellipse's own; the
    // gradient turns about the true angles of those points. QConicalGradient runs counter-
    // clockwise on screen, so it starts at the head and fades back towards the tail.
    const QPolygonF arc = cometArc(scene, v);
    auto trueAngle = [&scene](QPointF point) {
        const QPointF d = point - scene.center;
        return std::atan2(d.y(), d.x());
    };
    const double tail = trueAngle(arc.first());
    const double head = trueAngle(arc.last());
    double sweep = head - tail;
    while (sweep <= 0)
        sweep += 2 * M_PI;
    QConicalGradient gradient(scene.center, -qRadiansToDegrees(head));
    const double tailAt = std::min(sweep / (2 * M_PI), 0.98);
    gradient.setColorAt(0, at(scene.tokens.accent, 0.7));
    gradient.setColorAt(tailAt, at(scene.tokens.accent, 0));
    gradient.setColorAt(0.99, at(scene.tokens.accent, 0));
    gradient.setColorAt(1, at(scene.tokens.accent, 0.7));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(gradient), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(arc);
}

bool emphasised(const OrbitScene& scene, const QString& id) {
    return !scene.selected || *scene.selected == id || scene.hovered == id;
}

double pulseScale(const OrbitScene& scene) {
    return std::clamp(scene.scale, 0.8, 1.2);
}

void spokes(QPainter& p, const OrbitScene& scene) {
    if (scene.progress <= 0) return;
    const double k3 = pulseScale(scene);
    for (const HubPos& hub : scene.hubs) {
        const QString& id = hub.area.id;
        const bool strong = emphasised(scene, id);
        const QPointF end = lerp(scene.center, hub.pos, scene.progress);
        QLinearGradient gradient(scene.center, end);
        gradient.setColorAt(0, at(scene.tokens.accent, strong ? 0.55 : 0.15));
        gradient.setColorAt(1, at(hub.area.color, strong ? 0.8 : 0.2));
        const double width = scene.selected == id ? 2.4 * k3 : 1.4 * k3;
        p.setPen(QPen(QBrush(gradient), width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(scene.center, end);
    }
}

// Calls `each(position, radius, opacity, colour)` for every pulse dot on the spokes at phase v.
template <typename Each> void forEachPulse(const OrbitScene& scene, double v, Each each) {
    if (scene.progress < 1) return;
    const double radius = 2.4 * pulseScale(scene);
    const int count = int(scene.hubs.size());
    for (int i = 0; i < count; ++i) {
        const HubPos& hub = scene.hubs[i];
        if (hub.area.lit() <= 0) continue;
        const bool strong = emphasised(scene, hub.area.id);
        for (int j = 0; j < 2; ++j) {
            const double u = fraction(1.6 * v + double(i) / count + 0.5 * j);
            each(lerp(hub.pos, scene.center, u), radius, (strong ? 0.9 : 0.3) * std::sin(u * M_PI),
                 hub.area.color);
        }
    }
}

void pulses(QPainter& p, const OrbitScene& scene, double v) {
    p.setPen(Qt::NoPen);
    forEachPulse(scene, v, [&p](QPointF pos, double radius, double opacity, const QColor& color) {
        p.setBrush(at(color, opacity));
        p.drawEllipse(pos, radius, radius);
    });
}

void links(QPainter& p, const OrbitScene& scene) {
    if (scene.progress <= 0) return;
    for (const SatPos& sat : scene.satellites) {
        const bool matches = !scene.selected || *scene.selected == sat.areaId;
        double opacity = (sat.section.has() ? 0.45 : 0.16) * (matches ? 1 : 0.35);
        if (scene.hovered == sat.section.id()) opacity += 0.4;
        p.setPen(QPen(at(sat.color, opacity), 1));
        p.drawLine(sat.hub, lerp(sat.hub, sat.pos, scene.progress));
    }
}

// The largest ring a ripple reaches, pen included.
double rippleReach(const OrbitScene& scene) {
    return 1.6 * scene.satRadius + 1;
}

void ripples(QPainter& p, const OrbitScene& scene, double v) {
    if (scene.progress < 1) return;
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < scene.satellites.size(); ++k) {
        const SatPos& sat = scene.satellites[k];
        if (sat.section.high() <= 0) continue;
        const double w = fraction(3 * v + 0.17 * k);
        const double radius = (1.05 + 0.55 * w) * scene.satRadius;
        p.setPen(QPen(at(scene.tokens.danger, (1 - w) * 0.55), 2));
        p.drawEllipse(sat.pos, radius, radius);
    }
}

QRect around(QPointF center, double radius) {
    return QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius).toAlignedRect();
}

} // namespace

double glowOpacity(const QColor& background) {
    const QColor c = background.toRgb();
    const double luminance =
        0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    return luminance < 0.3 ? 0.22 : 0.14;
}

void paintStill(QPainter& painter, const OrbitScene& scene) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    glow(painter, scene);
    orbits(painter, scene);
    spokes(painter, scene);
    links(painter, scene);
    painter.restore();
}

void paintMoving(QPainter& painter, const OrbitScene& scene, double v) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    comet(painter, scene, v);
    pulses(painter, scene, v);
    ripples(painter, scene, v);
    painter.restore();
}

QRegion movingRegion(const OrbitScene& scene, double v) {
    QRegion region = cometArc(scene, v).boundingRect().toAlignedRect().adjusted(-3, -3, 3, 3);
    forEachPulse(scene, v, [&region](QPointF pos, double radius, double, const QColor&) {
        region += around(pos, radius + 1);
    });
    if (scene.progress >= 1) {
        for (const SatPos& sat : scene.satellites) {
            if (sat.section.high() > 0) region += around(sat.pos, rippleReach(scene));
        }
    }
    return region;
}

void paintOrbit(QPainter& painter, const OrbitScene& scene, double v) {
    paintStill(painter, scene);
    paintMoving(painter, scene, v);
}

OrbitPainter::OrbitPainter(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("orbitPainter"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OrbitPainter::setScene(OrbitScene scene) {
    const bool changed = scene.progress != m_scene.progress || scene.selected != m_scene.selected ||
                         scene.hovered != m_scene.hovered || !(scene.tokens == m_scene.tokens) ||
                         scene.hubs.size() != m_scene.hubs.size() ||
                         scene.satellites.size() != m_scene.satellites.size() ||
                         scene.center != m_scene.center;
    m_scene = std::move(scene);
    if (changed) {
        m_still = QPixmap();
        update();
    }
}

void OrbitPainter::setPhase(double v) {
    // Only what moves is repainted: every view over a repainted area is drawn again too.
    if (m_scene.progress < 1 || m_still.isNull()) {
        m_phase = v;
        update();
        return;
    }
    const QRegion before = movingRegion(m_scene, m_phase);
    m_phase = v;
    update(before + movingRegion(m_scene, m_phase));
}

void OrbitPainter::resetPaintTimes() {
    m_paints = 0;
    m_paintNanos = 0;
    m_worstNanos = 0;
}

void OrbitPainter::paintEvent(QPaintEvent*) {
    QElapsedTimer timer;
    timer.start();
    const qreal dpr = devicePixelRatioF();
    if (m_still.isNull() || m_still.size() != size() * dpr) {
        m_still = QPixmap(size() * dpr);
        m_still.setDevicePixelRatio(dpr);
        m_still.fill(Qt::transparent);
        QPainter still(&m_still);
        paintStill(still, m_scene);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_still);
    paintMoving(painter, m_scene, m_phase);
    painter.end();
    const qint64 spent = timer.nsecsElapsed();
    ++m_paints;
    m_paintNanos += spent;
    m_worstNanos = std::max(m_worstNanos, spent);
}

} // namespace life
