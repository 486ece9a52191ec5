#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace ui {

// The text face (Inter, then the theme's fallbacks) at a size in logical pixels. A size with a
// fraction (13.5) goes through points, since pixel sizes are whole.
QFont textFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);
// The system's fixed-pitch face, for code, commands, outputs and file contents.
QFont monoFont(qreal pixelSize);

} // namespace ui
