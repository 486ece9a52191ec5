#pragma once

#include <QFont>

namespace ui {

// The text face (Inter, then the theme's fallbacks) at a size in logical pixels.
QFont textFont(int pixelSize, QFont::Weight weight = QFont::Normal);
// The system's fixed-pitch face, for code, commands, outputs and file contents.
QFont monoFont(int pixelSize);

} // namespace ui
