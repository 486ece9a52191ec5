#include "RoundedFrame.h"

#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

RoundedFrame::RoundedFrame(QWidget* window, qreal radius)
    : QWidget(window)
    , m_radius(radius) {
    setObjectName(QStringLiteral("roundedFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_TranslucentBackground);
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
    }
    return false;
}

void RoundedFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    QPainterPath inside;
    inside.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    // Whatever the children drew beyond the corners is cleared, with soft edges.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(outside.subtracted(inside), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(KeltoThemeX::tokens().border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(edge, m_radius - 0.5, m_radius - 0.5);
}
