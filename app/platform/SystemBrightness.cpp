#include "SystemBrightness.h"

#include <QGuiApplication>
#include <QPalette>

namespace SystemBrightness {

bool isDark() {
    static const bool dark = [] {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            const QPalette palette = QGuiApplication::palette();
            if (palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness())
                return true;
        }
        return qEnvironmentVariable("GTK_THEME").endsWith(QLatin1String(":dark"));
    }();
    return dark;
}

} // namespace SystemBrightness
