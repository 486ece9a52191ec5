#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QPushButton;
class QWidget;

namespace ui {

// Sets one colour role of `widget`'s palette and keeps the others; views call it again when the
// theme changes.
void tint(QWidget* widget, QPalette::ColorRole role, const QColor& color);

// Makes `button` the filled action of its view: a stadium in `fill` with the ink that reads on it
// and, when named, a leading icon of the same ink; paler over `page` while disabled. Call again
// when the theme changes.
void fillButton(QPushButton* button, const QColor& fill, const QColor& page, const QString& iconName = {});

} // namespace ui
