/*
 * Draws a tappable row whose rounded background fades between fills. Hover events and the two fill
 * setters all end in fadeTo, which works out the fill that now applies and, if it differs from the
 * one already aimed at, sets m_from and m_to and runs the animation. The animation moves m_k from
 * 0 to 1, and painting mixes the two colours by it. Fills are functions of the theme's tokens, so
 * a theme change evaluates them again and skips the fade.
 */
#include "TapRow.h"

#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// Halfway from transparent to an opaque (200, 100, 50) this gives (200, 100, 50) at opacity 128;
// mixing with transparent black would give a darker (100, 50, 25) on the way.
QColor mix(const QColor& from, const QColor& to, double k) {
    // Through transparent the colour stays the visible one's; only its opacity moves.
    const QColor a = from.alpha() == 0 ? QColor(to.red(), to.green(), to.blue(), 0) : from;
    const QColor b = to.alpha() == 0 ? QColor(from.red(), from.green(), from.blue(), 0) : to;
    const auto lerp = [k](int x, int y) { return qRound(x + (y - x) * k); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                  lerp(a.alpha(), b.alpha()));
}

} // namespace

TapRow::TapRow(QWidget* parent)
    : QWidget(parent)
    , m_hoverFill([](const KeltoTokens& t) { return t.surfaceAlt; })
    , m_fade(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_fade->setDuration(fadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_k = value.toDouble();
        update();
    });
    // A new theme shows at once: there is nothing to fade from.
    ui::followTheme(this, [this] {
        // A fade still running would set m_k back below 1 at its next step.
        m_fade->stop();
        m_to = targetFill();
        m_k = 1;
        update();
    });
    m_to = targetFill();
}

QColor TapRow::targetFill() const {
    // While hovered without a hover fill, the resting fill stays.
    const Fill& fill = m_hovered && m_hoverFill ? m_hoverFill : m_fill;
    return fill ? fill(KeltoThemeX::tokens()) : QColor(Qt::transparent);
}

QColor TapRow::shownFill() const {
    return m_k >= 1 ? m_to : mix(m_from, m_to, m_k);
}

void TapRow::fadeTo() {
    const QColor target = targetFill();
    // An unchanged target leaves a running fade alone, for instance when the hover fill is set
    // while the pointer is elsewhere.
    if (target == m_to) return;
    // Must be read before m_to and m_k change: a pointer that leaves in mid-fade then fades back
    // from the colour on screen, without a jump.
    m_from = shownFill();
    m_to = target;
    m_k = 0;
    m_fade->stop();
    // Not shown yet: nothing to see fade.
    if (!isVisible())
        m_k = 1;
    else
        m_fade->start();
    update();
}

void TapRow::setFill(Fill fill) {
    m_fill = std::move(fill);
    fadeTo();
}

void TapRow::setHoverFill(Fill fill) {
    m_hoverFill = std::move(fill);
    fadeTo();
}

void TapRow::paintEvent(QPaintEvent*) {
    const QColor fill = shownFill();
    if (fill.alpha() == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, fill);
}

void TapRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hovered = true;
    fadeTo();
    Q_EMIT hoverChanged(true);
}

void TapRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovered = false;
    fadeTo();
    Q_EMIT hoverChanged(false);
}

void TapRow::mousePressEvent(QMouseEvent* event) {
    // Accepting the left press brings its release here; other buttons pass on to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void TapRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT tapped();
}

void TapRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key taps once; its repeats are still accepted, so they do not reach the parent.
        if (!event->isAutoRepeat()) Q_EMIT tapped();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
