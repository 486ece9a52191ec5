#pragma once

// Gives the kit the X server's answer to whether translucent windows are blended: they are while
// a compositing manager holds the screen's compositing selection. Does nothing off X11, where the
// kit keeps its "no".
void answerBlendingFromX11();
