/*
 * Asks the X server whether a compositing manager runs, and gives the kit that question to ask for
 * itself. The function is handed over only when there is an X connection, and its answer is not
 * cached.
 */
#include "X11Blending.h"

#include "ui/WindowBlending.h"

#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool compositorRuns() {
    xcb_connection_t* c = connection();
    if (!c) return false;
    static const char name[] = "_NET_WM_CM_S0";
    // The 1 asks for an existing atom only: if no client has made the name, XCB_ATOM_NONE comes
    // back.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (!atom) return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}

} // namespace

void answerBlendingFromX11() {
    if (connection()) ui::setBlendingAnswer(compositorRuns);
}
