#include "RoundedFrame.h"

#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"
#include "ui/WindowBlending.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace {

// The rounded shape in whole pixels: the window keeps every pixel whose middle lies within its
// rounded rectangle, the border's outer edge. Each row is cut by the same inset at both ends and
// the rows mirror top to bottom, so the four corners are alike.
QRegion roundedRegion(const QSize& size, qreal radius) {
    const int w = size.width();
    const int h = size.height();
    const qreal r = std::min({radius, w / 2.0, h / 2.0});
    const int band = int(std::ceil(r));
    QRegion region(0, band, w, std::max(0, h - 2 * band));
    for (int y = 0; y < band && y < h - y; ++y) {
        const qreal dy = r - (y + 0.5);
        const qreal inset = dy > 0 ? r - std::sqrt(r * r - dy * dy) : 0;
        const int cut = int(std::ceil(inset - 0.5));
        if (w - 2 * cut <= 0) continue;
        region += QRect(cut, y, w - 2 * cut, 1);
        region += QRect(cut, h - 1 - y, w - 2 * cut, 1);
    }
    return region;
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
    const QColor border = KeltoThemeX::tokens().border;
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    QPainterPath inside;
    inside.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    if (!m_cut) {
        // Whatever the children drew beyond the corners is cleared, with soft edges.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillPath(outside.subtracted(inside), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        // The cut keeps whole pixels that reach a little past the curve: they take the border's
        // colour, so no sliver of the page shows outside the line, at any pixel density.
        p.fillPath(outside.subtracted(inside), border);
    }
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(edge, m_radius - 0.5, m_radius - 0.5);
}
