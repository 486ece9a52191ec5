#include "RoundedFrame.h"

#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"
#include "ui/WindowBlending.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace {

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
    , m_cut(!ui::blendsTranslucentWindows()) {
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
