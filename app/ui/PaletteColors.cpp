/*
 * Recolours a widget's palette and then walks its descendants, replacing only colours that match
 * the old ones, so a colour a child chose for itself stays.
 */
#include "PaletteColors.h"

#include <QWidget>

namespace ui {

void setPaletteColors(QWidget* widget, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colors) {
    constexpr QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    const QPalette before = widget->palette();
    QPalette after = before;
    // Stays false when the widget had none of these roles set or already had these colours; the
    // walk over all descendants is then skipped.
    bool handOver = false;
    for (const auto& [role, color] : colors) {
        after.setColor(role, color);
        for (const auto group : groups)
            handOver = handOver || (before.isBrushSet(group, role) && before.color(group, role) != color);
    }
    widget->setPalette(after);
    if (!handOver) return;
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        QPalette own = child->palette();
        bool changed = false;
        for (const auto& [role, color] : colors) {
            for (const auto group : groups) {
                if (!before.isBrushSet(group, role) || !own.isBrushSet(group, role)) continue;
                const QColor old = before.color(group, role);
                // Compared per colour group, against the palette copied before the change.
                if (old == color || own.color(group, role) != old) continue;
                own.setColor(group, role, color);
                changed = true;
            }
        }
        if (changed) child->setPalette(own);
    }
}

} // namespace ui
