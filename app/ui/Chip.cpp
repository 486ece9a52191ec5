/*
 * Draws a pill-shaped button whose colours depend on whether it is selected, hovered and enabled.
 * widthFor() adds up the same padding, icon and gap that paintEvent() steps through, so the two
 * must change together.
 */
#include "ui/Chip.h"

#include "Fonts.h"
#include "Icons.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QPainter>

Chip::Chip(const QString& text, const QString& iconName, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconName(iconName) {
    setText(text);
    setFont(ui::textFont(13, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui::followTheme(this);
}

void Chip::setSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

void Chip::setClickable(bool clickable) {
    // Mouse events now pass to the widget beneath, and without a focus policy the chip cannot be
    // reached by Tab or click either.
    setAttribute(Qt::WA_TransparentForMouseEvents, !clickable);
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize Chip::sizeHint() const {
    // A label of 50 pixels with an icon gives 24 + 50 + 22 = 96; without one it gives 74.
    return {widthFor(fontMetrics().horizontalAdvance(text()), !m_iconName.isEmpty()), chipHeight};
}

void Chip::paintEvent(QPaintEvent*) {
    const auto& t = KeltoThemeX::tokens();
    const QColor fill = m_selected ? t.accentSoft : t.surfaceAlt;
    const QColor ink = m_selected ? t.accent : t.textSecondary;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A chip that cannot be pressed fades, frame and all.
    if (!isEnabled()) p.setOpacity(0.45);
    p.setPen(QPen(m_selected ? t.accent : t.border, 1));
    // Hovering changes the fill only on an enabled, unselected chip, so a selected one keeps its
    // tint under the mouse.
    p.setBrush(underMouse() && isEnabled() && !m_selected ? t.bg : fill);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    int x = padding;
    if (!m_iconName.isEmpty()) {
        p.drawPixmap(x, (height() - iconSize) / 2,
                     ui::iconPixmap(m_iconName, ink, iconSize, devicePixelRatioF()));
        x += iconSize + iconGap;
    }
    p.setPen(ink);
    // At the hinted width the room is the label's advance plus one pixel, so the label is elided
    // only when the chip is made narrower.
    ui::drawText(p, QRect(x, 0, width() - x - padding + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                 fontMetrics().elidedText(text(), Qt::ElideRight, width() - x - padding + 1));
}
