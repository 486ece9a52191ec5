/*
 * Makes dialog buttons and styles them by role. The role is kept as a dynamic property on the
 * button, so the one theme callback reads whichever role was set last instead of capturing one.
 */
#include "DialogButton.h"

#include "ThemeFollow.h"
#include "Tint.h"
#include "theme/KeltoThemeX.h"

#include <QPushButton>

namespace ui {

namespace {

const char* const roleKey = "ui_dialogRole";

void style(QPushButton* button) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    const auto role = DialogRole(button->property(roleKey).toInt());
    switch (role) {
    case DialogRole::primary:
    case DialogRole::danger:
        button->setFlat(false);
        fillButton(button, role == DialogRole::danger ? t.danger : t.accent, t.bg);
        break;
    case DialogRole::cancel:
        button->setStyleSheet({});
        cancelButton(button);
        break;
    }
}

} // namespace

void setDialogRole(QPushButton* button, DialogRole role) {
    // Read before the property is written: a valid role means an earlier call has already
    // subscribed this button to theme changes, and a second subscription would style it twice per
    // change.
    const bool following = button->property(roleKey).isValid();
    button->setProperty(roleKey, int(role));
    if (!following) followTheme(button, [button] { style(button); });
    style(button);
}

QPushButton* dialogButton(const QString& name, const QString& text, DialogRole role, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    setDialogRole(button, role);
    return button;
}

} // namespace ui
