/*
 * Paints a pill with a faint fill, an optional icon and a label, all derived from one theme
 * colour. The colour is looked up through m_tone at each paint, so a theme change needs only a
 * repaint. sizeHint() and paintEvent() share the same paddings and icon measures and must change
 * together.
 */
#include "ToneChip.h"

#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/ThemeFollow.h"

#include <QPainter>

namespace {

constexpr int padX = 8;
constexpr int padY = 3;
constexpr int iconSize = 12;
constexpr int iconGap = 4;

} // namespace

ToneChip::ToneChip(const QString& label, TokenOf tone, const QString& iconName, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_tone(tone)
    , m_iconName(iconName) {
    setObjectName(QStringLiteral("toneChip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(ui::textFont(11.5, QFont::Bold));
    setAccessibleName(label);
    ui::followTheme(this);
}

QColor ToneChip::color() const {
    return m_tone(KeltoThemeX::tokens());
}

QSize ToneChip::sizeHint() const {
    // The gap counts only with an icon. A label 40 wide with an icon needs 16 + 16 + 40 + 1 = 73.
    const int icon = m_iconName.isEmpty() ? 0 : iconSize + iconGap;
    return {2 * padX + icon + fontMetrics().horizontalAdvance(m_label) + 1,
            2 * padY + std::max(fontMetrics().height(), m_iconName.isEmpty() ? 0 : iconSize)};
}

void ToneChip::paintEvent(QPaintEvent*) {
    const QColor tone = color();
    // The label and icon take the tone's text shade, which reads on the tint over any card.
    const QColor ink = contrast::textTone(KeltoThemeX::tokens(), tone);
    QColor fill = tone;
    fill.setAlphaF(0.14f);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const QRectF box(rect());
    // A radius of half the height makes both ends semicircles.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    int x = padX;
    if (!m_iconName.isEmpty()) {
        p.drawPixmap(x, (height() - iconSize) / 2,
                     ui::iconPixmap(m_iconName, ink, iconSize, devicePixelRatioF()));
        x += iconSize + iconGap;
    }
    p.setPen(ink);
    // At the hinted width of 73 the text starts at 24 and gets 42 for a label of 40, so it is
    // shortened only when the chip is narrower than its hint.
    const QRect text(x, 0, width() - x - padX + 1, height());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(m_label, Qt::ElideRight, text.width()));
}
