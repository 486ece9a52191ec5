#include "FocusHandover.h"

#include <QWidget>

namespace ui {

bool holdsFocus(const QWidget* widget) {
    if (!widget) return false;
    const QWidget* focused = widget->window()->focusWidget();
    return focused && (focused == widget || widget->isAncestorOf(focused));
}

bool handFocus(QWidget* leaving, QWidget* neighbour) {
    // The neighbour may contain `leaving` (its row): only focus on the neighbour itself stays.
    if (!neighbour || neighbour == leaving || !holdsFocus(leaving) ||
        leaving->window()->focusWidget() == neighbour)
        return false;
    neighbour->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace ui
