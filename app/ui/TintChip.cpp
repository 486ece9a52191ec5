/*
 * Draws a small pill with a label and an optional icon, in one of two kinds fixed by the
 * constructor used. A chip with m_tone set derives its ink and a translucent fill from that one
 * tone; the other kind asks m_ink and m_fill. Colours, size and painting all branch on m_tone.
 * Colours are read from the tokens at each paint, so a repaint is enough to follow the theme.
 */
#include "TintChip.h"

#include "Fonts.h"
#include "Icons.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "theme/KeltoTokens.h"
#include "ui/ThemeFollow.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int padX = 7;
constexpr int iconPx = 12;
// A toned chip's room around its label and between icon and label.
constexpr int tonedPadX = 8;
constexpr int tonedPadY = 3;
constexpr int tonedIconGap = 4;
} // namespace

// `ink` and `fill` are called without a check, so neither may be empty.
TintChip::TintChip(const QString& text, ui::Tone ink, ui::Tone fill, QWidget* parent, const QString& icon,
                   QFont::Weight weight)
    : QWidget(parent)
    , m_text(text)
    , m_ink(std::move(ink))
    , m_fill(std::move(fill))
    , m_icon(icon)
    , m_font(ui::textFont(11, weight)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
    ui::followTheme(this);
}

TintChip::TintChip(const QString& text, TokenOf tone, const QString& icon, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_tone(tone)
    , m_icon(icon)
    , m_font(ui::textFont(11.5, QFont::Bold)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // This kind measures and draws with the widget's own font, so it must be set here; the other
    // kind uses m_font directly.
    setFont(m_font);
    setAccessibleName(text);
    ui::followTheme(this);
}

QColor TintChip::ink() const {
    return m_tone ? m_tone(KeltoThemeX::tokens()) : m_ink(KeltoThemeX::tokens());
}

QColor TintChip::fill() const {
    if (!m_tone) return m_fill(KeltoThemeX::tokens());
    QColor fill = ink();
    fill.setAlphaF(0.14f);
    return fill;
}

QSize TintChip::sizeHint() const {
    // A toned chip draws in its own widget font.
    const QFont face = m_tone ? font() : m_font;
    // Measured once per face: a layout asks again and again.
    if (m_hint && m_hint->first == face) return m_hint->second;
    const QFontMetrics metrics(face);
    QSize size;
    if (m_tone) {
        const int icon = m_icon.isEmpty() ? 0 : iconPx + tonedIconGap;
        // With an icon and a label 40 pixels wide this gives 16 + 16 + 40 + 1 = 73. paintToned
        // then leaves the label 73 - 24 - 8 + 1 = 42, so it is not elided at its hinted size.
        size = {2 * tonedPadX + icon + metrics.horizontalAdvance(m_text) + 1,
                2 * tonedPadY + std::max(metrics.height(), m_icon.isEmpty() ? 0 : iconPx)};
    } else {
        const int iconWidth = m_icon.isEmpty() ? 0 : iconPx + 3;
        // The least width of 20 holds for very short labels: one of 5 pixels needs only 19.
        size = QSize(std::max(2 * padX + iconWidth + metrics.horizontalAdvance(m_text), 20),
                     metrics.height() + 4);
    }
    m_hint = {face, size};
    return size;
}

void TintChip::paintEvent(QPaintEvent*) {
    if (m_tone) return paintToned();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = QRectF(rect());
    // A radius of half the height makes the ends half circles.
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    const QColor fill = this->fill();
    p.fillPath(path, fill);
    // A state colour can be too pale for small text on its own tint; darken (or lighten) it to read.
    const QColor ink = contrast::readableOn(this->ink(), fill);
    int x = padX;
    if (!m_icon.isEmpty()) {
        p.drawPixmap(QRect(x, (height() - iconPx) / 2, iconPx, iconPx),
                     ui::iconPixmap(m_icon, ink, iconPx, devicePixelRatioF()));
        x += iconPx + 3;
    }
    p.setFont(m_font);
    p.setPen(ink);
    const QRect text(x, 0, width() - x - padX, height());
    // Without an icon the label is centred in the whole chip, otherwise in the room to the right
    // of the icon.
    p.drawText(m_icon.isEmpty() ? rect() : text, Qt::AlignCenter, m_text);
}

void TintChip::paintToned() {
    // The label and icon take the tone's text shade, which reads on the tint over any card.
    const QColor ink = contrast::textTone(KeltoThemeX::tokens(), this->ink());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill());
    const QRectF box(rect());
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    int x = tonedPadX;
    if (!m_icon.isEmpty()) {
        p.drawPixmap(x, (height() - iconPx) / 2, ui::iconPixmap(m_icon, ink, iconPx, devicePixelRatioF()));
        x += iconPx + tonedIconGap;
    }
    p.setPen(ink);
    const QRect text(x, 0, width() - x - tonedPadX + 1, height());
    // A layout may give less than the hint; the label then ends in an ellipsis instead of being
    // cut off.
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(m_text, Qt::ElideRight, text.width()));
}
