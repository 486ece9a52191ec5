#pragma once

// The platform's current brightness, for the appearance "system".
namespace SystemBrightness {

// True when the desktop uses a dark look: its palette as recorded at start-up is dark, or the
// GTK theme names a dark variant.
bool isDark();
// Records whether the desktop's palette is dark. The views read it once at start-up, before the
// application replaces the palette with its own theme.
void recordPalette(bool dark);

} // namespace SystemBrightness
