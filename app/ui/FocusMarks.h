#pragma once

#include <QMargins>

class QStyleOption;
class QWidget;

namespace ui {

// Focus marks (a button's focus ring, a list's highlighted current row) show only while the
// user moves through a window by keyboard: a click in the window ends them there until the next
// Tab or arrow key. Buttons and the controls that ask for it get one ring, drawn by the kit along
// their shape; the style's own focus rectangle is left out for them. A widget that believes the
// pointer still over it after a menu closed elsewhere is told the pointer left, so no hover box
// stays behind. Follows the whole application once installed; a second call does nothing.
void followFocusMarks();
// Whether `widget` has the focus and its window shows focus marks.
bool keyboardFocus(const QWidget* widget);
// Whether the row a delegate paints is the current one of a list the keyboard is moving through.
bool keyboardCurrent(const QStyleOption& option);
// The keyboard moved something in the window of `widget` (an arrow key in a list): its marks show.
void markKeyboardFocus(QWidget* widget);
// The focus ring of `widget` (a button, or any control that asks for one) follows its rectangle
// less `margins`, with corners of `radius`; a radius of half the height or more makes a pill.
void setFocusShape(QWidget* widget, QMargins margins, qreal radius);
// A radius that makes a pill of any height.
inline constexpr qreal pillRadius = 1e6;
// The focus ring of `widget`, when it shows one, or none.
QWidget* focusRing(const QWidget* widget);

} // namespace ui
