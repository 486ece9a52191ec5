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
    double satRadius = 21;
    double progress = 0; // eased entry progress
    double scale = 1;
    std::optional<QString> selected;
    std::optional<QString> hovered;
    KeltoTokens tokens;
    // The hub orbit's stroke, made on the first comet drawn and kept while the orbit stays put.
    mutable std::shared_ptr<const CometTrack> track;
};

// The peak opacity of the glow: stronger on a dark background.
double glowOpacity(const QColor& background);
// Draws the backdrop at loop phase `v` (0…1): glow, orbits, spokes and links, then the comet,
// pulses and ripples. The first four depend on the scene alone, so the painter layer draws them
// once into a picture (`paintStill`) and only the moving rest on every frame, within
// `movingRegion`. The comet and the ripples are composed as small images and laid down one
// rectangle of `within` at a time (all of the painter's area when it is empty): shapes stroked
// straight onto a many-rectangle clip hand their spans to worker threads, and a frame would wait
// on them.
void paintOrbit(QPainter& painter, const OrbitScene& scene, double v);
void paintStill(QPainter& painter, const OrbitScene& scene);
void paintMoving(QPainter& painter, const OrbitScene& scene, double v, const QRegion& within = {});
QRegion movingRegion(const OrbitScene& scene, double v);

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OrbitScene m_scene;
    QPixmap m_still;
    double m_phase = 0;
    int m_paints = 0;
    qint64 m_paintNanos = 0;
    qint64 m_worstNanos = 0;
};

} // namespace life
