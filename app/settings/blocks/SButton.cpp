/*
 * Draws a pill-shaped button and runs its press operation when clicked. Whether there is an
 * operation decides the enabled state, and the colour functions look at that state before the
 * style. sizeHint and paintEvent work from the same padding and icon constants, so the room asked
 * for matches what is drawn.
 */
#include "SButton.h"

#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/FocusMarks.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QPainter>

namespace {
constexpr int padX = 18;
constexpr int padY = 10;
constexpr int iconPx = 18;
constexpr int iconGap = 6;
} // namespace

SButton::SButton(const QString& label, std::function<void()> press, Style style, QWidget* parent)
    : QAbstractButton(parent)
    , m_style(std::move(style)) {
    setObjectName(QStringLiteral("sButton"));
    setFont(ui::textFont(14, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui::setFocusShape(this, QMargins(), ui::pillRadius);
    setLabel(label);
    setPress(std::move(press));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The operation may delete this button (a section refresh): keep a copy.
        if (const auto press = m_press) press();
    });
    // No restyle function is needed, because the colours are read from the theme at each paint.
    ui::followTheme(this);
}

void SButton::setPress(std::function<void()> press) {
    m_press = std::move(press);
    setEnabled(bool(m_press));
}

void SButton::setLabel(const QString& label) {
    setText(label);
    setAccessibleName(label);
    // The size policy is fixed and sizeHint depends on the text, so a layout must be told to ask
    // again.
    updateGeometry();
    update();
}

QColor SButton::fillColor() const {
    const KeltoTokens& t = KeltoThemeX::tokens();
    // Disabled, filled or not, it takes the one disabled look.
    if (!isEnabled()) return ui::disabledFill(t.bg);
    if (!m_style.filled) return Qt::transparent;
    return m_style.danger ? t.danger : t.text;
}

QColor SButton::inkColor() const {
    const KeltoTokens& t = KeltoThemeX::tokens();
    if (!isEnabled()) return ui::disabledInk();
    if (m_style.filled) return m_style.danger ? contrast::inkOn(t.danger) : t.bg;
    return m_style.danger ? t.danger : t.text;
}

QSize SButton::sizeHint() const {
    const QFontMetrics fm(font());
    int w = 2 * padX + fm.horizontalAdvance(text());
    if (!m_style.icon.isEmpty()) w += iconPx + iconGap;
    // With an icon and a label 50 wide, the width is 36 + 50 + 24 = 110. A font 17 high gives way
    // to the icon's 18, making the height 38.
    return {w, 2 * padY + qMax(fm.height(), iconPx)};
}

void SButton::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = box.height() / 2;
    // A disabled outlined button comes here too and is drawn filled, without a border.
    if (m_style.filled || !isEnabled()) {
        p.setPen(Qt::NoPen);
        QColor fill = fillColor();
        if (isDown()) fill = KeltoTokens::blendOver(t.bg, 0.15, fill);
        p.setBrush(fill);
    } else {
        p.setPen(QPen(m_style.danger ? t.danger : t.border, 1));
        p.setBrush(isDown() || underMouse() ? t.surfaceAlt : QColor(Qt::transparent));
    }
    p.drawRoundedRect(box, r, r);
    const QColor ink = inkColor();
    const QFontMetrics fm(font());
    // The icon and label stay together in the middle, also when a layout widens the button.
    const int content = fm.horizontalAdvance(text()) + (m_style.icon.isEmpty() ? 0 : iconPx + iconGap);
    // At 110 wide with 74 of content this gives 18, the padding itself; widened to 200 it gives
    // 63. In a button that is too narrow the padding holds and the label is elided instead.
    int x = qMax(padX, (width() - content) / 2);
    if (!m_style.icon.isEmpty()) {
        p.drawPixmap(QPoint(x, (height() - iconPx) / 2),
                     ui::iconPixmap(m_style.icon, ink, iconPx, devicePixelRatioF()));
        x += iconPx + iconGap;
    }
    p.setPen(ink);
    QFont face = font();
    if (m_style.filled) face.setWeight(ui::weightOn(ink, face.weight()));
    p.setFont(face);
    // The extra 1 is slack, so a label that fits exactly is not elided: at the natural width of
    // 110 above, 51 is allowed for a text of 50.
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(text(), Qt::ElideRight, width() - x - padX + 1));
}
