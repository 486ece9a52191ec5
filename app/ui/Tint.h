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

// The one disabled look of a button of any kind: the muted text and, for a filled one, a neutral
// fill over `page`, so that a disabled action never reads as a paler enabled one.
QColor disabledFill(const QColor& page);
QColor disabledInk();

// Makes `button` the filled action of its view: a stadium in `fill` with the ink that reads on it
// and, when named, a leading icon of the same ink; in the disabled look while disabled. Call
// again when the theme changes.
void fillButton(QPushButton* button, const QColor& fill, const QColor& page, const QString& iconName = {});

// Makes `button` an outlined action beside a filled one: a stadium of the same height with a
// one-pixel `border` and its label (and, when named, a leading icon) in `ink`; in the disabled
// look while disabled. Call again when the theme changes.
void outlineButton(QPushButton* button, const QColor& ink, const QColor& border,
                   const QString& iconName = {});

// Makes `button` the way out of a dialog ("Cancel", "Not now"): its label in the secondary text
// colour on no fill, as high as the filled action beside it. The theme draws it, so it follows
// theme changes by itself.
void cancelButton(QPushButton* button);

} // namespace ui
