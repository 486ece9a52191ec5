/*
 * Mirrors the X server's visibility reports for one window into a property of that window. watch()
 * makes the object and registers it for native events, eventFilter() calls select() when a native
 * window appears, and nativeEventFilter() turns the reports that follow into property changes.
 */
#include "X11CoverWatch.h"

#include "ui/WindowCovered.h"

#include <QEvent>
#include <QGuiApplication>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

void X11CoverWatch::watch(QWidget* window) {
    if (!window || !connection()) return;
    // The window owns the watch as a QObject child, and the native filter's destructor takes it
    // off the application.
    auto* watch = new X11CoverWatch(window);
    qGuiApp->installNativeEventFilter(watch);
}

X11CoverWatch::X11CoverWatch(QWidget* window)
    : QObject(window)
    , m_window(window) {
    window->installEventFilter(this);
    // internalWinId() gives 0 instead of creating a native window, so a window not yet shown waits
    // for its Show event.
    if (window->internalWinId()) select();
}

void X11CoverWatch::select() {
    xcb_connection_t* c = connection();
    const auto id = xcb_window_t(m_window->internalWinId());
    if (!c || !id) return;
    // Added to the events the toolkit already asks for on this window, never in their place.
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    if (!reply) return;
    const uint32_t mask = reply->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    free(reply);
    xcb_change_window_attributes(c, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

bool X11CoverWatch::eventFilter(QObject* watched, QEvent* event) {
    // The native window is made when the window is first shown, and made again after some changes.
    if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange))
        select();
    return QObject::eventFilter(watched, event);
}

bool X11CoverWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (!m_window || type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events another client sent with SendEvent; 0x7f drops it before the types
    // are compared.
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY) return false;
    const auto* visibility = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
    if (visibility->window != xcb_window_t(m_window->internalWinId())) return false;
    const bool covered = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
    if (m_window->property(ui::windowCoveredProperty).toBool() != covered)
        m_window->setProperty(ui::windowCoveredProperty, covered);
    // False lets Qt go on to handle the event itself.
    return false;
}
