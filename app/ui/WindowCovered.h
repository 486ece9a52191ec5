#pragma once

#include <QVariant>
#include <QWidget>

namespace ui {

// Set on a top-level window by the host while the window system reports it wholly covered by
// other windows. Views that animate watch their window for the change and stand still meanwhile.
inline constexpr char windowCoveredProperty[] = "morvikCovered";

inline bool windowCovered(const QWidget* widget) {
    const QWidget* top = widget ? widget->window() : nullptr;
    return top && top->property(windowCoveredProperty).toBool();
}

} // namespace ui
