/*
 * Gives push buttons their filled, outlined or cancel look and sets single palette colours. The
 * filled and outlined looks write the present theme's colours into a style sheet and an icon, so
 * they go stale at a theme change until they are applied again. The cancel look only marks the
 * button with a property and leaves the colours to the theme.
 */
#include "Tint.h"

#include "Fonts.h"
#include "Icons.h"
#include "PaletteColors.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"

#include <QPushButton>
#include <QWidget>

namespace ui {

namespace {

// A button's icon in its label's ink, and in the muted ink while the button is disabled.
QIcon buttonIcon(const QString& name, const QColor& ink, const QColor& offInk) {
    QIcon both;
    // Drawn for plain and double-density screens, so QIcon can pick the sharper match.
    for (const qreal dpr : {1.0, 2.0}) {
        both.addPixmap(iconPixmap(name, ink, 18, dpr), QIcon::Normal);
        both.addPixmap(iconPixmap(name, offInk, 18, dpr), QIcon::Disabled);
    }
    return both;
}

} // namespace

void tint(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    setPaletteColors(widget, {{role, color}});
}

QColor disabledFill(const QColor& page) {
    return KeltoTokens::blendOver(KeltoThemeX::tokens().textMuted, 0.16, page);
}

QColor disabledInk() {
    return KeltoThemeX::tokens().textMuted;
}

void fillButton(QPushButton* button, const QColor& fill, const QColor& page, const QString& iconName) {
    const QColor ink = contrast::inkOn(fill);
    button->setProperty("keltoRole", QStringLiteral("primary"));
    const QColor offFill = disabledFill(page);
    const QColor offInk = disabledInk();
    // Without a name, an icon set earlier stays.
    if (!iconName.isEmpty()) button->setIcon(buttonIcon(iconName, ink, offInk));
    // The first arg call fills %1 to %4 together, and the next two fill %5 and %6 in turn, so
    // their order matters. QColor::name() leaves out opacity: a translucent fill would come out
    // solid.
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: 18px; padding: 0 18px;"
                       " min-height: 36px; font-weight: %5; background: %1; color: %3; }"
                       "QPushButton:disabled { background: %2; color: %4; font-weight: %6; }")
            .arg(fill.name(), offFill.name(), ink.name(), offInk.name())
            .arg(int(weightOn(ink, QFont::Medium)))
            .arg(int(weightOn(offInk, QFont::Medium))));
}

// No page colour is passed, so the disabled fill is blended over the theme's `bg`. The disabled
// border takes that same colour: it disappears from sight but still keeps the button's size.
void outlineButton(QPushButton* button, const QColor& ink, const QColor& border, const QString& iconName) {
    const QColor offInk = disabledInk();
    if (!iconName.isEmpty()) button->setIcon(buttonIcon(iconName, ink, offInk));
    button->setFlat(false);
    // The sheet's height counts without the border: 34 and two borders stand as tall as the filled
    // button's 36.
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %2; border-radius: 18px; padding: 0 18px;"
                       " min-height: 34px; font-weight: 500; background: transparent; color: %1; }"
                       "QPushButton:disabled { color: %3; background: %4; border-color: %4; }")
            .arg(ink.name(), border.name(), offInk.name(), disabledFill(KeltoThemeX::tokens().bg).name()));
}

void cancelButton(QPushButton* button) {
    button->setFlat(true);
    // Buttons in a QDialog are auto-default, and Enter could then press this one as the dialog's
    // default.
    button->setAutoDefault(false);
    button->setProperty("keltoRole", QStringLiteral("cancel"));
}

} // namespace ui
