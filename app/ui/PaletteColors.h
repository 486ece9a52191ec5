#pragma once

#include <QColor>
#include <QPalette>
#include <initializer_list>
#include <utility>

class QWidget;

namespace ui {

// Sets `colors` (roles in every colour group) in `widget`'s palette and keeps its other roles.
// The style sheet fixes what a widget inherits as its own when it polishes the widget, so
// descendants polished under the widget's earlier colours would keep them: those that still hold
// an earlier colour of a role the widget had set take the new one with it.
void setPaletteColors(QWidget* widget, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colors);

} // namespace ui
