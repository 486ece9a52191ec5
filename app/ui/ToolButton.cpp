#include "ui/ToolButton.h"
#include "ui/InertText.h"

#include <QToolButton>

namespace ui {

QToolButton* toolButton(const QString& name, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(plainTip(tip));
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    // Reached by Tab; a click leaves the focus where it was, so no focus frame stays behind it.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace ui
