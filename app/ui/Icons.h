#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ui {

// Icons by their Material names ("check_circle", "auto_awesome_outlined"), drawn from the Material
// icon font in one colour. A name with a style suffix ("_outlined", "_rounded", "_sharp") that
// the font lacks falls back to the base glyph; a name the font does not know draws nothing.
QIcon icon(const QString& name, const QColor& color, int px = 18);
QPixmap iconPixmap(const QString& name, const QColor& color, int px, qreal dpr = 1.0);

// Whether `name` (or its base name) has a glyph.
bool hasIcon(const QString& name);

} // namespace ui
