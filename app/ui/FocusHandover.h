#pragma once

class QWidget;

namespace ui {

// True when keyboard focus is on `widget` or on a widget inside it (in its window, active or not).
bool holdsFocus(const QWidget* widget);

// Gives keyboard focus to `neighbour` when `leaving` holds it. Call it before `leaving` is hidden
// or disabled: Qt would otherwise pass focus on down the focus chain, and a scroll area scrolls to
// wherever it lands. The neighbour may be a plain container that takes no Tab stop. True when
// focus moved.
bool handFocus(QWidget* leaving, QWidget* neighbour);

} // namespace ui
