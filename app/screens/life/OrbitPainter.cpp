#include "OrbitPainter.h"

#include "OrbitGeometry.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLineF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QRegion>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace life {

// Every pixel the hub orbit's stroke touches, sorted by its angle about the centre, in device
// pixels at `dpr`.
struct CometTrack {
    struct Dot {
        float angle;
        int x;
        int y;
        uchar coverage;
    };
    QPointF center;
    double unitX = 0;
    double unitY = 0;
    double dpr = 0;
    std::vector<Dot> dots;
};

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

// A channel of 0…1 as a byte, rounded half up as std::lround would, without a library call per
// channel of every composed pixel.
int byte(double c) {
    return int(std::clamp(c, 0.0, 1.0) * 255 + 0.5);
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

// The comet's head: a bright core in a soft halo of this radius (logical), so a still frame
// reads as a comet and not as a stray stroke.
constexpr double cometHead = 5;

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

// The angle of a device point about the orbit's centre, clockwise on screen from the x axis.
double angleAbout(QPointF center, double x, double y) {
    return std::atan2(y - center.y(), x - center.x());
}

std::shared_ptr<const CometTrack> makeTrack(const OrbitScene& scene, double dpr) {
    auto track = std::make_shared<CometTrack>();
    track->center = scene.center;
    track->unitX = scene.unitX;
    track->unitY = scene.unitY;
    track->dpr = dpr;
    const QPointF c = scene.center * dpr;
    const double rx = hubOrbit * scene.unitX * dpr;
    const double ry = hubOrbit * scene.unitY * dpr;
    const QRect box = QRectF(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry).toAlignedRect().adjusted(-3, -3, 3, 3);
    QImage mask(box.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        // Stroked in logical units on a picture of the frame's density, as the frame's own
        // strokes are, so that the comet lies where they would at any density. The ellipse is
        // stroked as a fine polygon: the toolkit's own ellipse stroke runs up to a tenth thinner
        // where a flat ellipse slants, and the comet is an arc of points on it.
        mask.setDevicePixelRatio(dpr);
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-QPointF(box.topLeft()) / dpr);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 2));
        const int steps = 360;
        QPolygonF ellipse;
        ellipse.reserve(steps);
        for (int i = 0; i < steps; ++i) {
            const double a = 2 * M_PI * i / steps;
            ellipse << scene.center + QPointF(std::cos(a) * hubOrbit * scene.unitX,
                                              std::sin(a) * hubOrbit * scene.unitY);
        }
        p.drawPolygon(ellipse);
    }
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < mask.width(); ++x) {
            if (line[x] == 0) continue;
            const int dx = box.x() + x;
            const int dy = box.y() + y;
            track->dots.push_back({float(angleAbout(c, dx + 0.5, dy + 0.5)), dx, dy, line[x]});
        }
    }
    std::sort(track->dots.begin(), track->dots.end(),
              [](const CometTrack::Dot& a, const CometTrack::Dot& b) { return a.angle < b.angle; });
    return track;
}

const CometTrack& trackFor(const OrbitScene& scene, double dpr) {
    const CometTrack* track = scene.track.get();
    if (!track || track->center != scene.center || track->unitX != scene.unitX ||
        track->unitY != scene.unitY || track->dpr != dpr)
        scene.track = makeTrack(scene, dpr);
    return *scene.track;
}

QColor premultiplied(const QColor& color, double alpha) {
    const double a = std::clamp(alpha, 0.0, 1.0) * color.alphaF();
    return QColor::fromRgbF(float(color.redF() * a), float(color.greenF() * a), float(color.blueF() * a),
                            float(a));
}

// A device-pixel picture of part of the frame, laid down at its place.
struct Sprite {
    QImage image;
    QRect device; // where it goes, in device pixels
};

Sprite blank(QRect device) {
    Sprite sprite{QImage(device.size(), QImage::Format_ARGB32_Premultiplied), device};
    sprite.image.fill(0);
    return sprite;
}

// The comet: the orbit's stroke between the arc's tail and head, its opacity rising along an
// angular ramp from nothing at the tail to its peak at the head. The ramp is the one a conical
// gradient started at the head would give (it runs counter-clockwise on screen), read at each
// lit pixel's own angle.
Sprite cometSprite(const OrbitScene& scene, double v, double dpr) {
    const QPolygonF arc = cometArc(scene, v);
    const int reach = int(std::ceil(cometHead * dpr)) + 1;
    const QRect box = QRectF(arc.boundingRect().topLeft() * dpr, arc.boundingRect().bottomRight() * dpr)
                          .toAlignedRect()
                          .adjusted(-reach, -reach, reach, reach);
    Sprite sprite = blank(box);
    auto trueAngle = [&scene](QPointF point) {
        const QPointF d = point - scene.center;
        return std::atan2(d.y(), d.x());
    };
    const double tail = trueAngle(arc.first());
    const double head = trueAngle(arc.last());
    double sweep = head - tail;
    while (sweep <= 0)
        sweep += 2 * M_PI;
    const double tailAt = std::min(sweep / (2 * M_PI), 0.98);
    const double peak = 0.7 * scene.tokens.accent.alphaF();
    // Eased, so the tail thins out long before it ends and the light gathers at the head.
    auto ramp = [&](double angle) {
        const double at = fraction((head - angle) / (2 * M_PI));
        if (at <= tailAt) return peak * std::pow(1 - at / tailAt, 2);
        if (at < 0.99) return 0.0;
        return peak * (at - 0.99) / 0.01;
    };
    const QColor accent = scene.tokens.accent.toRgb();
    const double red = accent.redF();
    const double green = accent.greenF();
    const double blue = accent.blueF();
    const CometTrack& track = trackFor(scene, dpr);
    // The round cap past the head: one pen half width along the orbit where the head is.
    const double cap = 0.5 / std::max(1.0, QLineF(scene.center, arc.last()).length());
    auto light = [&](const CometTrack::Dot& dot) {
        if (!box.contains(dot.x, dot.y)) return;
        const double a = ramp(dot.angle) * dot.coverage / 255.0;
        if (a <= 0) return;
        QRgb* line = reinterpret_cast<QRgb*>(sprite.image.scanLine(dot.y - box.y()));
        line[dot.x - box.x()] = qRgba(byte(red * a), byte(green * a), byte(blue * a), byte(a));
    };
    auto lightBetween = [&](double from, double to) {
        const auto first =
            std::lower_bound(track.dots.begin(), track.dots.end(), float(from),
                             [](const CometTrack::Dot& dot, float angle) { return dot.angle < angle; });
        for (auto it = first; it != track.dots.end() && it->angle <= to; ++it)
            light(*it);
    };
    // The lit angles, from a little before the tail to the head, may wrap around ±π; past the
    // head only the round cap below is lit, at any pixel density.
    double from = tail - cap;
    double to = from + sweep + cap;
    while (from < -M_PI) {
        from += 2 * M_PI;
        to += 2 * M_PI;
    }
    if (to > M_PI) {
        lightBetween(from, M_PI);
        lightBetween(-M_PI, to - 2 * M_PI);
    } else {
        lightBetween(from, to);
    }
    // The round cap: the pixels ahead of the head within a pen half width of its point.
    const QPointF tip = arc.last() * dpr;
    const QPointF c = scene.center * dpr;
    for (int y = int(std::floor(tip.y() - dpr - 1)); y <= int(std::ceil(tip.y() + dpr)); ++y) {
        for (int x = int(std::floor(tip.x() - dpr - 1)); x <= int(std::ceil(tip.x() + dpr)); ++x) {
            if (!box.contains(x, y)) continue;
            const double angle = angleAbout(c, x + 0.5, y + 0.5);
            if (fraction((head - angle) / (2 * M_PI)) < 0.5) continue;
            const double cover =
                std::clamp(dpr + 0.5 - QLineF(tip, QPointF(x + 0.5, y + 0.5)).length(), 0.0, 1.0);
            const double a = ramp(angle) * cover;
            QRgb* line = reinterpret_cast<QRgb*>(sprite.image.scanLine(y - box.y()));
            if (a * 255 > qAlpha(line[x - box.x()])) {
                line[x - box.x()] = qRgba(byte(red * a), byte(green * a), byte(blue * a), byte(a));
            }
        }
    }
    // The head over the stroke's end.
    {
        QPainter p(&sprite.image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-QPointF(box.topLeft()));
        QRadialGradient halo(tip, cometHead * dpr);
        halo.setColorAt(0, accent);
        halo.setColorAt(0.35, at(accent, 0.85));
        halo.setColorAt(1, at(accent, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(tip, cometHead * dpr, cometHead * dpr);
    }
    // The comet passes behind the hubs: it fades out before a hub's glow rather than showing
    // through it.
    for (const HubPos& hub : scene.hubs) {
        const double reach = hubGlowReach(scene, hub.area.id) * dpr;
        const double clear = reach + cometFadeBeforeHub * dpr;
        const QPointF c = hub.pos * dpr;
        const QRect zone = QRectF(c.x() - clear, c.y() - clear, 2 * clear, 2 * clear).toAlignedRect() & box;
        for (int y = zone.top(); y <= zone.bottom(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(sprite.image.scanLine(y - box.y()));
            for (int x = zone.left(); x <= zone.right(); ++x) {
                QRgb& pixel = line[x - box.x()];
                if (pixel == 0) continue;
                const double d = QLineF(c, QPointF(x + 0.5, y + 0.5)).length();
                if (d >= clear) continue;
                const double k = d <= reach ? 0.0 : (d - reach) / (clear - reach);
                pixel = qRgba(int(qRed(pixel) * k), int(qGreen(pixel) * k), int(qBlue(pixel) * k),
                              int(qAlpha(pixel) * k));
            }
        }
    }
    return sprite;
}

void spokes(QPainter& p, const OrbitScene& scene) {
    if (scene.progress <= 0) return;
    for (const HubPos& hub : scene.hubs) {
        const SpokeStyle style = spokeStyle(scene, hub.area.id);
        const QPointF end = lerp(scene.center, hub.pos, scene.progress);
        QLinearGradient gradient(scene.center, end);
        gradient.setColorAt(0, at(scene.tokens.accent, style.centreOpacity));
        gradient.setColorAt(1, at(hub.area.color, style.hubOpacity));
        p.setPen(QPen(QBrush(gradient), style.width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(scene.center, end);
    }
}

// Calls `each(position, radius, opacity, colour)` for every pulse dot on the spokes at phase v.
template <typename Each> void forEachPulse(const OrbitScene& scene, double v, Each each) {
    const double radius = pulseRadius(scene);
    const int count = int(scene.hubs.size());
    for (int i = 0; i < count; ++i) {
        const HubPos& hub = scene.hubs[i];
        const double peak = pulsePeak(scene, hub.area);
        if (peak <= 0) continue;
        for (int j = 0; j < 2; ++j) {
            const double u = fraction(1.6 * v + double(i) / count + 0.5 * j);
            each(lerp(hub.pos, scene.center, u), radius, peak * std::sin(u * M_PI), hub.area.color);
        }
    }
}

void links(QPainter& p, const OrbitScene& scene) {
    if (scene.progress <= 0) return;
    for (const SatPos& sat : scene.satellites) {
        p.setPen(QPen(at(sat.color, linkOpacity(scene, sat)), 1));
        p.drawLine(sat.hub, lerp(sat.hub, sat.pos, scene.progress));
    }
}

// The largest ring a ripple reaches, pen included.
double rippleReach(const OrbitScene& scene) {
    return 1.6 * scene.satRadius + 1;
}

QRect around(QPointF center, double radius) {
    return QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius).toAlignedRect();
}

// A round shape: the pixels between `inner` and `outer` (logical) from `center`, no hole when
// `inner` is below zero, each as opaque as the share of it the shape covers.
Sprite roundSprite(QPointF center, double inner, double outer, const QColor& color, double dpr) {
    const QRect logical = around(center, outer + 1);
    Sprite sprite = blank(QRect(logical.topLeft() * dpr, logical.size() * dpr));
    const double from = inner * dpr;
    const double to = outer * dpr;
    const QPointF c = center * dpr - QPointF(sprite.device.topLeft());
    const double hole = std::max(0.0, from - 0.5);
    const double reach = to + 0.5;
    const int width = sprite.image.width();
    const double channels[4] = {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
    auto shade = [&](QRgb* line, int x, double dx, double dy) {
        const double squared = dx * dx + dy * dy;
        if (squared <= hole * hole || squared >= reach * reach) return;
        const double d = std::sqrt(squared);
        const double cover = std::clamp(std::min(d - from, to - d) + 0.5, 0.0, 1.0);
        line[x] = qRgba(byte(channels[0] * cover), byte(channels[1] * cover), byte(channels[2] * cover),
                        byte(channels[3] * cover));
    };
    for (int y = 0; y < sprite.image.height(); ++y) {
        const double dy = y + 0.5 - c.y();
        if (dy * dy >= reach * reach) continue;
        QRgb* line = reinterpret_cast<QRgb*>(sprite.image.scanLine(y));
        // Only the pixels between the shape's edges on this row are looked at.
        const double across = std::sqrt(reach * reach - dy * dy);
        const double gap = dy * dy < hole * hole ? std::sqrt(hole * hole - dy * dy) : 0.0;
        const int left = std::max(0, int(std::floor(c.x() - across - 0.5)));
        const int right = std::min(width - 1, int(std::ceil(c.x() + across - 0.5)));
        const int gapLeft = int(std::ceil(c.x() - gap + 0.5));
        const int gapRight = int(std::floor(c.x() + gap - 1.5));
        for (int x = left; x <= right; ++x) {
            if (x >= gapLeft && x <= gapRight) {
                x = gapRight;
                continue;
            }
            shade(line, x, x + 0.5 - c.x(), dy);
        }
    }
    return sprite;
}

// The pulse dots, then the ripples over them: each ripple a ring two pixels wide.
std::vector<Sprite> roundSprites(const OrbitScene& scene, double v, double dpr) {
    std::vector<Sprite> sprites;
    forEachPulse(scene, v, [&](QPointF pos, double radius, double opacity, const QColor& color) {
        sprites.push_back(roundSprite(pos, -1, radius, premultiplied(color.toRgb(), opacity), dpr));
    });
    if (scene.progress < 1) return sprites;
    const QColor danger = scene.tokens.danger.toRgb();
    for (int k = 0; k < scene.satellites.size(); ++k) {
        const SatPos& sat = scene.satellites[k];
        if (sat.section.high() <= 0) continue;
        const double w = fraction(3 * v + 0.17 * k);
        const double radius = (1.05 + 0.55 * w) * scene.satRadius;
        sprites.push_back(
            roundSprite(sat.pos, radius - 1, radius + 1, premultiplied(danger, (1 - w) * 0.55), dpr));
    }
    return sprites;
}

// Lays the sprites down one rectangle of `within` at a time; a single-rectangle clip lets each
// be copied straight across.
void lay(QPainter& p, const std::vector<Sprite>& sprites, const QRegion& within, double dpr) {
    // In device pixels, so that each sprite is copied pixel for pixel.
    p.save();
    p.scale(1 / dpr, 1 / dpr);
    if (within.isEmpty()) {
        for (const Sprite& sprite : sprites)
            p.drawImage(sprite.device.topLeft(), sprite.image);
    } else {
        for (const QRect& rect : within) {
            const QRect device(rect.topLeft() * dpr, rect.size() * dpr);
            bool clipped = false;
            for (const Sprite& sprite : sprites) {
                if (!sprite.device.intersects(device)) continue;
                if (!clipped) {
                    p.setClipRect(device);
                    clipped = true;
                }
                p.drawImage(sprite.device.topLeft(), sprite.image);
            }
        }
    }
    p.restore();
}

} // namespace

namespace {

// The line widths follow the orbit's scale within 0.8 … 1.2.
double lineScale(const OrbitScene& scene) {
    return std::clamp(scene.scale, 0.8, 1.2);
}

// Every spoke is bright until an area is picked; then the picked one and the one under the pointer.
bool bright(const OrbitScene& scene, const QString& areaId) {
    return !scene.selected || *scene.selected == areaId || scene.hovered == areaId;
}

} // namespace

SpokeStyle spokeStyle(const OrbitScene& scene, const QString& areaId) {
    const bool strong = bright(scene, areaId);
    return {(scene.selected == areaId ? 2.4 : 1.4) * lineScale(scene), strong ? 0.55 : 0.15,
            strong ? 0.8 : 0.2};
}

double linkOpacity(const OrbitScene& scene, const SatPos& satellite) {
    const bool matches = !scene.selected || *scene.selected == satellite.areaId;
    const double opacity = (satellite.section.has() ? 0.45 : 0.16) * (matches ? 1 : 0.35);
    return scene.hovered == satellite.section.id() ? opacity + 0.4 : opacity;
}

double pulsePeak(const OrbitScene& scene, const Area& area) {
    if (scene.progress < 1 || area.lit() <= 0) return 0;
    return bright(scene, area.id) ? 0.9 : 0.3;
}

double pulseRadius(const OrbitScene& scene) {
    return 2.4 * lineScale(scene);
}

double hubGlowReach(const OrbitScene& scene, const QString& areaId) {
    return scene.hubRadius + (scene.selected == areaId ? hubGlowPicked : hubGlow);
}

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

void paintMoving(QPainter& painter, const OrbitScene& scene, double v, const QRegion& within) {
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.save();
    lay(painter, {cometSprite(scene, v, dpr)}, within, dpr);
    lay(painter, roundSprites(scene, v, dpr), within, dpr);
    painter.restore();
}

QRegion movingRegion(const OrbitScene& scene, double v) {
    // The comet in short pieces: the box of its whole arc is mostly empty.
    QRegion region;
    const QPolygonF arc = cometArc(scene, v);
    const int piece = 4;
    for (int i = 0; i + 1 < arc.size(); i += piece) {
        const QPolygonF part = arc.mid(i, piece + 1);
        region += part.boundingRect().toAlignedRect().adjusted(-3, -3, 3, 3);
    }
    region += around(arc.last(), cometHead + 2);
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

QRegion tiled(const QRegion& region) {
    if (region.isEmpty()) return {};
    const QRect bounds = region.boundingRect();
    const auto tileOf = [](int c) {
        return c >= 0 ? c / repaintTile : -((-c + repaintTile - 1) / repaintTile);
    };
    const int left = tileOf(bounds.left());
    const int top = tileOf(bounds.top());
    const int columns = tileOf(bounds.right()) - left + 1;
    const int rows = tileOf(bounds.bottom()) - top + 1;
    std::vector<char> hit(size_t(columns) * size_t(rows), 0);
    for (const QRect& rect : region) {
        for (int row = tileOf(rect.top()) - top; row <= tileOf(rect.bottom()) - top; ++row)
            for (int column = tileOf(rect.left()) - left; column <= tileOf(rect.right()) - left; ++column)
                hit[size_t(row) * size_t(columns) + size_t(column)] = 1;
    }
    // Runs of touched tiles per row, a row equal to the one above widening its band: the y-x banded
    // rectangles the region is made of.
    std::vector<QRect> rects;
    size_t bandStart = 0;
    for (int row = 0; row < rows; ++row) {
        std::vector<QRect> runs;
        const char* line = hit.data() + size_t(row) * size_t(columns);
        for (int column = 0; column < columns;) {
            if (!line[column]) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < columns && line[column])
                ++column;
            runs.emplace_back((left + start) * repaintTile, (top + row) * repaintTile,
                              (column - start) * repaintTile, repaintTile);
        }
        const bool sameAsAbove =
            !runs.empty() && rects.size() - bandStart == runs.size() &&
            rects[bandStart].bottom() + 1 == runs.front().top() &&
            std::equal(runs.begin(), runs.end(), rects.begin() + std::ptrdiff_t(bandStart),
                       [](const QRect& a, const QRect& b) {
                           return a.left() == b.left() && a.right() == b.right();
                       });
        if (sameAsAbove) {
            for (size_t i = bandStart; i < rects.size(); ++i)
                rects[i].setBottom(rects[i].bottom() + repaintTile);
        } else if (!runs.empty()) {
            bandStart = rects.size();
            rects.insert(rects.end(), runs.begin(), runs.end());
        }
    }
    QRegion out;
    out.setRects(rects.data(), int(rects.size()));
    return out;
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
    if (!scene.track) scene.track = m_scene.track; // remade when the orbit moved
    m_scene = std::move(scene);
    m_moving.reset();
    if (changed) {
        m_still = QPixmap();
        update();
    }
}

void OrbitPainter::setPhase(double v) {
    // Only what moves is repainted: every view over a repainted area is drawn again too.
    if (m_scene.progress < 1 || m_still.isNull()) {
        m_phase = v;
        m_moving.reset();
        update();
        return;
    }
    // Where the moving parts were is kept from the last tick while the scene stays.
    const QRegion before = m_moving ? *m_moving : movingRegion(m_scene, m_phase);
    m_phase = v;
    m_moving = movingRegion(m_scene, m_phase);
    update(tiled(before + *m_moving));
}

void OrbitPainter::resetPaintTimes() {
    m_paints = 0;
    m_paintNanos = 0;
    m_worstNanos = 0;
}

void OrbitPainter::paintFrame(QPainter& painter, const QRegion& region) {
    const qreal dpr = painter.device()->devicePixelRatioF();
    if (m_still.isNull() || m_still.devicePixelRatioF() != dpr || m_still.size() != size() * dpr) {
        m_still = QPixmap(size() * dpr);
        m_still.setDevicePixelRatio(dpr);
        m_still.fill(Qt::transparent);
        QPainter still(&m_still);
        paintStill(still, m_scene);
    }
    // One rectangle at a time: the picture is copied across instead of filled span by span.
    painter.save();
    for (const QRect& rect : region) {
        painter.setClipRect(rect);
        painter.drawPixmap(QPointF(rect.topLeft()), m_still,
                           QRectF(rect.x() * dpr, rect.y() * dpr, rect.width() * dpr, rect.height() * dpr));
    }
    painter.restore();
    paintMoving(painter, m_scene, m_phase, region.rectCount() > 1 ? region : QRegion());
}

void OrbitPainter::paintEvent(QPaintEvent* event) {
    QElapsedTimer timer;
    timer.start();
    QPainter painter(this);
    paintFrame(painter, event->region());
    painter.end();
    const qint64 spent = timer.nsecsElapsed();
    ++m_paints;
    m_paintNanos += spent;
    m_worstNanos = std::max(m_worstNanos, spent);
}

} // namespace life
