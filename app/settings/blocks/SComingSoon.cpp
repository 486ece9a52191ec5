/*
 * Draws a fixed badge text on a rounded box in the theme's colours, the box first and the text
 * over it.
 */
#include "SComingSoon.h"

#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QPainter>

SComingSoon::SComingSoon(QWidget* parent)
    : ui::PlainLabel(QStringLiteral("Coming soon"), parent) {
    setObjectName(QStringLiteral("sComingSoon"));
    setFont(ui::textFont(12.5, QFont::Medium));
    setContentsMargins(10, 4, 10, 4);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui::followTheme(this, &SComingSoon::restyle);
    restyle();
}

void SComingSoon::restyle() {
    ui::setTextColor(this, KeltoThemeX::tokens().textMuted);
    update();
}

void SComingSoon::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before QLabel starts its own, as a widget can have
        // only one active painter at a time.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(KeltoThemeX::tokens().surfaceAlt);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    QLabel::paintEvent(event);
}
