#pragma once

#include "LifeAreas.h"
#include "theme/KeltoTokens.h"

#include <QPixmap>
#include <QPointF>
#include <QRegion>
#include <QWidget>
#include <memory>
#include <optional>

class QPainter;

namespace life {

struct HubPos {
    Area area;
    QPointF pos;
};

struct SatPos {
    Section section;
    QString areaId;
    QColor color; // its area's colour
    QPointF pos;
    QPointF hub;
};

struct CometTrack;

// Everything the backdrop is drawn from, apart from the loop phase.
struct OrbitScene {
    QPointF center;
    QList<HubPos> hubs;
    QList<SatPos> satellites;
    double unitX = 1;
    double unitY = 1;
    double hubRadius = 31;
    double satRadius = 21;
    double progress = 0; // eased entry progress
    double scale = 1;
    std::optional<QString> selected;
    std::optional<QString> hovered;
    KeltoTokens tokens;
    // The hub orbit's stroke, made on the first comet drawn and kept while the orbit stays put.
    mutable std::shared_ptr<const CometTrack> track;
};

// How a hub's spoke is drawn: its width, and its opacity at the centre end and at the hub end.
struct SpokeStyle {
    double width = 0;
    double centreOpacity = 0;
    double hubOpacity = 0;
};
SpokeStyle spokeStyle(const OrbitScene& scene, const QString& areaId);
// The opacity of a satellite's link to its hub: fainter without data and outside the picked area,
// brighter under the pointer.
double linkOpacity(const OrbitScene& scene, const SatPos& satellite);
// The opacity at the middle of its way of a pulse on the area's spoke; 0 when the area has none
// (no section with data, or the entry still playing).
double pulsePeak(const OrbitScene& scene, const Area& area);
double pulseRadius(const OrbitScene& scene);

// How far from its centre a hub's glow reaches. The comet ends before it, so that it never
// shows through the glow.
double hubGlowReach(const OrbitScene& scene, const QString& areaId);
// The comet fades out over this many pixels before a hub's glow.
inline constexpr double cometFadeBeforeHub = 10;

// The peak opacity of the glow: stronger on a dark background.
double glowOpacity(const QColor& background);
// Draws the backdrop at loop phase `v` (0…1): glow, orbits, spokes and links, then the comet,
// pulses and ripples. The first four depend on the scene alone, so the painter layer draws them
// once into a picture (`paintStill`) and only the moving rest on every frame, within
// `movingRegion`. The comet, the pulses and the ripples are composed as small images and laid
// down one rectangle of `within` at a time (all of the painter's area when it is empty): shapes
// stroked straight onto a many-rectangle clip hand their spans to worker threads, and a frame
// would wait on them.
void paintOrbit(QPainter& painter, const OrbitScene& scene, double v);
void paintStill(QPainter& painter, const OrbitScene& scene);
void paintMoving(QPainter& painter, const OrbitScene& scene, double v, const QRegion& within = {});
QRegion movingRegion(const OrbitScene& scene, double v);
// The whole tiles of `repaintTile` pixels that `region` touches. A tick repaints the moving regions
// before and after it widened so: each rectangle of a repaint costs the toolkit a clip, a copy per
// layer and a request to the display, so a few larger rectangles come cheaper than many exact ones.
inline constexpr int repaintTile = 16;
QRegion tiled(const QRegion& region);

// The painted layer under the orbit's views. A loop tick only asks it to repaint.
class OrbitPainter : public QWidget {
    Q_OBJECT
public:
    explicit OrbitPainter(QWidget* parent = nullptr);

    // Repaints when what is drawn changed: progress, selection, hover, theme or the numbers of
    // hubs and satellites; anything else waits for the next loop tick.
    void setScene(OrbitScene scene);
    const OrbitScene& scene() const { return m_scene; }
    void setPhase(double v);
    double phase() const { return m_phase; }

    // Paints so far and the time they took, for the benchmark and the tests.
    int paints() const { return m_paints; }
    qint64 paintNanos() const { return m_paintNanos; }
    qint64 worstPaintNanos() const { return m_worstNanos; }
    void resetPaintTimes();
    // Draws `region` (widget coordinates) of the frame onto `painter`: the still layer from its
    // picture, made at the painter's pixel density when missing, and the moving parts over it.
    void paintFrame(QPainter& painter, const QRegion& region);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OrbitScene m_scene;
    QPixmap m_still;
    double m_phase = 0;
    std::optional<QRegion> m_moving; // at m_phase, while the scene stays
    int m_paints = 0;
    qint64 m_paintNanos = 0;
    qint64 m_worstNanos = 0;
};

} // namespace life
