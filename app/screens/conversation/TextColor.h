#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

// Gives a label or button its text colour from the theme without a style sheet.
inline void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}
