#pragma once

#include <functional>

namespace ui {

// Whether the window system blends translucent windows over what lies behind them (on X11 that
// takes a compositing manager). The host answers for the window system it runs on; without an
// answer the kit takes "no", so a window that wants rounded corners is cut to its shape rather
// than showing black corners.
using BlendingAnswer = std::function<bool()>;

// Replaces the answer; an empty one restores "no".
void setBlendingAnswer(BlendingAnswer answer);
bool blendsTranslucentWindows();

} // namespace ui
