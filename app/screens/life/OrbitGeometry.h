#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

// Where the orbit puts everything: pure functions of the window's height, the width the overview
// is given and the number of sections per area, so they can be checked without any widget.
namespace life {

// The overview draws the orbit from this width on, with at least `orbitMinAreas` areas.
inline constexpr double orbitMinWidth = 560;
inline constexpr int orbitMinAreas = 3;
bool useOrbit(double availableWidth, int areaCount);

// Orbit radii in orbit units.
inline constexpr double hubOrbit = 178;
inline constexpr double innerOrbit = 280;
inline constexpr double outerOrbit = 322;

// How far a hub's glow reaches past its circle, in pixels: further round the picked area.
inline constexpr double hubGlow = 12;
inline constexpr double hubGlowPicked = 22;

struct SatellitePoint {
    int area = 0;  // index of its area
    int index = 0; // its place among the area's sections
    double angle = 0;
    double radius = 0; // in orbit units
    QPointF pos;
};

struct OrbitGeometry {
    double H = 0;   // box height
    double W = 0;   // box width
    double s = 0;   // scale of every size in the orbit
    double e = 0;   // horizontal length of one orbit unit
    double f = 0;   // vertical length of one orbit unit
    QPointF center; // C, in box coordinates
    double hubRadius = 0;
    double satRadius = 0;
    QList<double> weights;
    QList<double> hubAngles;
    QList<QPointF> hubs;
    QList<SatellitePoint> satellites; // area after area

    // The point at `angle` (clockwise on screen from the positive x axis) on the orbit of `radius`.
    QPointF at(double angle, double radius) const;
    // Where the centre disc, a hub and a satellite are placed (before any entry scale).
    QRectF heroRect() const;
    QRectF hubRect(int area) const;
    QRectF satelliteRect(int satellite) const;
};

OrbitGeometry orbitGeometry(double windowHeight, double availableWidth, const QList<int>& sectionCounts);

// The radius of section `k` of an area of `n` sections.
double satelliteOrbit(int k, int n);

// The entry: `p` is the raw progress 0…1. `eased` is the painter's progress and the centre disc's
// opacity; `entryScale` the scale of element `index` of `count` (hubs first, then satellites).
// Elements start one step apart, the step shrinking so that the last one still ends with the
// entry: every element is exactly at scale 1 once p reaches 1.
double eased(double p);
double backEased(double x);
double entryStep(int count);
double entryStart(int index, int count);
double entryScale(double p, int index, int count);

} // namespace life
