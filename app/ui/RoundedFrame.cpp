#include "RoundedFrame.h"

#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <cstdlib>
#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace {

// Whether the desktop blends translucent windows over what lies behind them. On X11 that takes a
// compositing manager; without one the cleared corners would show black, so the window is cut to
// its rounded shape instead.
bool blendsTranslucentWindows() {
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return true;
    xcb_connection_t* connection = x11->connection();
    static const char name[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom) return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
#else
    return true;
#endif
}

// The rounded shape in whole pixels: the window keeps every pixel its rounded rectangle covers.
QRegion roundedRegion(const QSize& size, qreal radius) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    return QRegion(shape.toFillPolygon().toPolygon());
}

} // namespace

RoundedFrame::RoundedFrame(QWidget* window, qreal radius)
    : QWidget(window)
    , m_radius(radius)
    , m_cut(!blendsTranslucentWindows()) {
    setObjectName(QStringLiteral("roundedFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint);
    if (!m_cut) window->setAttribute(Qt::WA_TranslucentBackground);
    window->installEventFilter(this);
    setGeometry(window->rect());
    raise();
    ui::followTheme(this);
}

bool RoundedFrame::eventFilter(QObject* watched, QEvent* event) {
    // Over every child, also those added later, at the window's size.
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded ||
                                event->type() == QEvent::Show)) {
        setGeometry(parentWidget()->rect());
        raise();
        if (m_cut && event->type() != QEvent::ChildAdded)
            parentWidget()->setMask(roundedRegion(parentWidget()->size(), m_radius));
    }
    return false;
}

void RoundedFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (!m_cut) {
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath inside;
        inside.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        // Whatever the children drew beyond the corners is cleared, with soft edges.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillPath(outside.subtracted(inside), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    p.setPen(QPen(KeltoThemeX::tokens().border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(edge, m_radius - 0.5, m_radius - 0.5);
}
