#include "SystemBrightness.h"

#include <QString>
#include <QtGlobal>

namespace SystemBrightness {

namespace {

bool& paletteDark() {
    static bool dark = false;
    return dark;
}

} // namespace

bool isDark() {
    // Either source is enough: with a light palette, GTK_THEME set to "Adwaita:dark" still gives
    // true.
    return paletteDark() || qEnvironmentVariable("GTK_THEME").endsWith(QLatin1String(":dark"));
}

void recordPalette(bool dark) {
    paletteDark() = dark;
}

} // namespace SystemBrightness
