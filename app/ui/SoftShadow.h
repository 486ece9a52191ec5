#pragma once

#include <QMenu>

class QPainter;
class QRectF;

namespace ui {

// How far below a floating panel its shadow sits, and how far it spreads around it.
inline constexpr int shadowOffset = 4;
inline constexpr int shadowSpread = 8;

// The soft shadow under a floating panel `box` with corners of `radius`: rounded rectangles moved
// down and growing outwards, each drawn with an equal share of the shadow's strength, so they add
// up to it under the box and fade out around it. The same dark shadow in both themes.
void paintSoftShadow(QPainter& painter, const QRectF& box, qreal radius);

// A drop-down menu that floats over the page with the soft shadow. The window is transparent
// around the menu's panel, where the shadow falls; the panel opens where a plain menu would.
class FloatingMenu : public QMenu {
    Q_OBJECT
public:
    explicit FloatingMenu(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

} // namespace ui
