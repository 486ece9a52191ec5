/*
 * Paints a rounded box in the theme's colours behind a vertical layout that callers fill through
 * content().
 */
#include "CardFrame.h"

#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QPainter>
#include <QVBoxLayout>

CardFrame::CardFrame(QWidget* parent, int radius, int margin)
    : QFrame(parent)
    , m_radius(radius)
    , m_content(new QVBoxLayout(this)) {
    m_content->setContentsMargins(margin, margin, margin, margin);
    m_content->setSpacing(10);
    ui::followTheme(this);
}

void CardFrame::paintEvent(QPaintEvent*) {
    const auto& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.border, 1));
    p.setBrush(t.bg);
    // The half-pixel inset centres the one-pixel border on whole pixels; on the bare edge it would
    // be partly cut off and blurred.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}
