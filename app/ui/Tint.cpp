#include "Tint.h"

#include "Fonts.h"
#include "Icons.h"
#include "theme/Contrast.h"
#include "theme/KeltoTokens.h"

#include <QPushButton>
#include <QWidget>

namespace ui {

void tint(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

void fillButton(QPushButton* button, const QColor& fill, const QColor& page, const QString& iconName) {
    const QColor ink = contrast::inkOn(fill);
    button->setProperty("keltoRole", QStringLiteral("primary"));
    // The paler fill of a disabled button takes the ink that reads on it, its icon too.
    const QColor pale = KeltoTokens::blendOver(fill, 0.4, page);
    if (!iconName.isEmpty()) {
        QIcon both;
        for (const qreal dpr : {1.0, 2.0}) {
            both.addPixmap(iconPixmap(iconName, ink, 18, dpr), QIcon::Normal);
            both.addPixmap(iconPixmap(iconName, contrast::inkOn(pale), 18, dpr), QIcon::Disabled);
        }
        button->setIcon(both);
    }
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: 18px; padding: 0 18px;"
                       " min-height: 36px; font-weight: %5; background: %1; color: %3; }"
                       "QPushButton:disabled { background: %2; color: %4; font-weight: %6; }")
            .arg(fill.name(), pale.name(), ink.name(), contrast::inkOn(pale).name())
            .arg(int(weightOn(ink, QFont::Medium)))
            .arg(int(weightOn(contrast::inkOn(pale), QFont::Medium))));
}

void outlineButton(QPushButton* button, const QColor& ink, const QColor& border, const QString& iconName) {
    if (!iconName.isEmpty()) button->setIcon(icon(iconName, ink, 18));
    button->setFlat(false);
    // The sheet's height counts without the border: 34 and two borders stand as tall as the filled
    // button's 36.
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %2; border-radius: 18px; padding: 0 18px;"
                       " min-height: 34px; font-weight: 500; background: transparent; color: %1; }"
                       "QPushButton:disabled { color: %3; }")
            .arg(ink.name(), border.name(),
                 QStringLiteral("rgba(%1, %2, %3, 50%)").arg(ink.red()).arg(ink.green()).arg(ink.blue())));
}

void cancelButton(QPushButton* button) {
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setProperty("keltoRole", QStringLiteral("cancel"));
}

} // namespace ui
