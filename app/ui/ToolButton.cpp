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
    return button;
}

} // namespace ui
