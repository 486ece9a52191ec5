/*
 * Paints a main text and an optional detail on one line and can fade from the previous text to a
 * new one. setContent keeps the outgoing pair in m_old and starts the animation, which moves
 * m_progress from 0 to 1 and repaints. Painting cuts the texts to the current width each time, so
 * a resize needs no stored layout.
 */
#include "screens/conversation/FadingLine.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVariantAnimation>

namespace {
const QString gap = QStringLiteral("  ");
}

FadingLine::FadingLine(QWidget* parent)
    : QWidget(parent)
    , m_mainFont(font())
    , m_detailFont(font()) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FadingLine::setFonts(const QFont& main, const QFont& detail) {
    m_mainFont = main;
    m_detailFont = detail;
    // The size hints are computed from the main font, so the layout has to ask again.
    updateGeometry();
    update();
}

void FadingLine::setColors(const QColor& main, const QColor& detail) {
    m_mainColor = main;
    m_detailColor = detail;
    update();
}

void FadingLine::setContent(const QString& main, const QString& detail, bool animate) {
    // Repeated calls with the same text neither restart nor disturb a fade.
    if (main == m_main && detail == m_detail) return;
    if (animate && isVisible()) {
        // Must be saved before the members are overwritten below. A change in mid-fade makes the
        // incoming text the outgoing one.
        m_old = {m_main, m_detail};
        if (!m_fade) {
            m_fade = new QVariantAnimation(this);
            m_fade->setDuration(fadeMs);
            m_fade->setStartValue(0.0);
            m_fade->setEndValue(1.0);
            connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
                m_progress = value.toReal();
                update();
            });
        }
        // Starting a running animation does nothing, so it is stopped first to begin again from 0.
        m_fade->stop();
        m_progress = 0.0;
        m_fade->start();
    } else if (m_fade && m_fade->state() == QAbstractAnimation::Running) {
        // A quiet change during a fade keeps the fade going towards the new text.
    } else {
        m_progress = 1.0;
    }
    m_main = main;
    m_detail = detail;
    // sizeHint measures this name, so it must hold the whole text.
    setAccessibleName(detail.isEmpty() ? main : main + gap + detail);
    update();
}

bool FadingLine::fading() const {
    return m_fade && m_fade->state() == QAbstractAnimation::Running;
}

std::pair<QString, QString> FadingLine::fitted(const QString& main, const QFont& mainFont,
                                               const QString& detail, const QFont& detailFont, int width) {
    const QFontMetrics mainMetrics(mainFont);
    const int mainWidth = mainMetrics.horizontalAdvance(main);
    if (detail.isEmpty() || mainWidth >= width)
        return {mainMetrics.elidedText(main, Qt::ElideRight, width), {}};
    // With width 100, a main text of 60 and a gap of 8, the detail gets 32. With a main text of 95
    // nothing is left, and the detail drops while the main text stays whole.
    const int left = width - mainWidth - mainMetrics.horizontalAdvance(gap);
    if (left <= 0) return {main, {}};
    return {main, QFontMetrics(detailFont).elidedText(detail, Qt::ElideRight, left)};
}

qreal FadingLine::slideOffset(qreal t, int height) {
    // For a height of 20 this gives 7 at t = 0, 3.5 at 0.5 and 0 at 1.
    return (1.0 - t) * 0.35 * height;
}

QSize FadingLine::sizeHint() const {
    const QFontMetrics metrics(m_mainFont);
    return {metrics.horizontalAdvance(accessibleName()), metrics.height()};
}

QSize FadingLine::minimumSizeHint() const {
    // Zero width lets a layout squeeze the line, which then shows an ellipsis.
    return {0, QFontMetrics(m_mainFont).height()};
}

void FadingLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (m_progress < 1.0) drawText(painter, m_old, 0, 1.0 - m_progress);
    drawText(painter, {m_main, m_detail}, slideOffset(m_progress, height()), m_progress);
}

void FadingLine::drawText(QPainter& painter, const Shown& text, qreal dy, qreal opacity) const {
    const auto [main, detail] = fitted(text.main, m_mainFont, text.detail, m_detailFont, width());
    painter.setOpacity(opacity);
    const QFontMetrics mainMetrics(m_mainFont);
    // Centres the main font's height: for a line of 20, a font height of 16 and an ascent of 12,
    // the baseline is 2 + 12 = 14. The detail shares it, so both fonts stand level.
    const qreal baseline = (height() - mainMetrics.height()) / 2.0 + mainMetrics.ascent() + dy;
    painter.setFont(m_mainFont);
    painter.setPen(m_mainColor);
    painter.drawText(QPointF(0, baseline), main);
    if (detail.isEmpty()) return;
    painter.setFont(m_detailFont);
    painter.setPen(m_detailColor);
    painter.drawText(QPointF(mainMetrics.horizontalAdvance(main + gap), baseline), detail);
}
