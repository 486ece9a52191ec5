#include "TextColor.h"

#include <QPalette>

namespace ui {

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    // A label inside a scroll area's viewport draws with the Text role it inherits from there.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

} // namespace ui
