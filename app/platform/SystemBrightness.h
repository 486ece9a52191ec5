#pragma once

// The platform's current brightness, for the appearance "system".
namespace SystemBrightness {

// True when the desktop uses a dark look. The desktop's palette is read once, on the first
// call, before the application replaces it with its own theme; call it once at start-up.
bool isDark();

} // namespace SystemBrightness
