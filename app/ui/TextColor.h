#pragma once

#include <QColor>
#include <QWidget>

namespace ui {

// Gives a label or button its text colour without a style sheet.
void setTextColor(QWidget* widget, const QColor& color);

} // namespace ui
