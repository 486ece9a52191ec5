#pragma once

class QStyleOption;
class QWidget;

namespace ui {

// Focus marks (a button's focus frame, a list's highlighted current row) show only while the
// user moves through a window by keyboard: a click in the window ends them there until the next
// Tab or arrow key. Follows the whole application once installed; a second call does nothing.
void followFocusMarks();
// Whether `widget` has the focus and its window shows focus marks.
bool keyboardFocus(const QWidget* widget);
// Whether the row a delegate paints is the current one of a list the keyboard is moving through.
bool keyboardCurrent(const QStyleOption& option);
// The keyboard moved something in the window of `widget` (an arrow key in a list): its marks show.
void markKeyboardFocus(QWidget* widget);

} // namespace ui
