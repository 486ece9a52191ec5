#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace ui {

// What a button at a dialog's foot does, which gives its one look.
enum class DialogRole {
    primary, // the dialog's action: filled in the accent
    danger,  // an action that destroys: filled in the danger tone
    cancel,  // the way out ("Cancel", "Close", "Not now"): a quiet label on no fill
};

// The one maker of a dialog's buttons: named, not a default button (Return stays with the field
// that has focus), with a hand cursor, in the look of its role, following theme changes by itself.
QPushButton* dialogButton(const QString& name, const QString& text, DialogRole role, QWidget* parent);

// Gives a button made elsewhere (a row's, a page's foot) the look of a dialog role, following the
// theme by itself; called again, the latest role holds.
void setDialogRole(QPushButton* button, DialogRole role);

} // namespace ui
