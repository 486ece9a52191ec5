/*
 * Draws the small widgets the account pages share, in the colours of the current theme. The circle
 * and the chevron value read the tokens in paintEvent(), whereas the text button stores its
 * colours and so has to run restyle() after a theme change.
 */
#include "SecurityKit.h"

#include "settings/blocks/TextFields.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/FocusMarks.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace seckit {

QLineEdit* hiddenField(const QString& name, QWidget* parent) {
    return settings::secretField(name, QString(), parent);
}

// --- LetterCircle -----------------------------------------------------------------------------

LetterCircle::LetterCircle(int radius, const QString& letter, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_letter(letter) {
    setFixedSize(2 * radius, 2 * radius);
    setAccessibleName(letter);
    ui::followTheme(this);
}

void LetterCircle::setLetter(const QString& letter) {
    m_letter = letter;
    // Screen readers get the accessible name, so it has to change with the drawn letter.
    setAccessibleName(letter);
    update();
}

void LetterCircle::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(t.surfaceAlt);
    p.drawEllipse(rect());
    p.setPen(t.text);
    // The letter grows with the circle: a radius of 20 gives a font size of 16.
    p.setFont(ui::textFont(m_radius * 0.8, QFont::DemiBold));
    p.drawText(rect(), Qt::AlignCenter, m_letter);
}

// --- ValueChevron -----------------------------------------------------------------------------

ValueChevron::ValueChevron(const QString& value, QWidget* parent)
    : QAbstractButton(parent) {
    setText(value);
    setFont(ui::textFont(15));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    ui::setFocusShape(this, QMargins(), 6);
    setAccessibleName(value);
    ui::followTheme(this);
}

QSize ValueChevron::sizeHint() const {
    const QFontMetrics fm(font());
    // Text width plus 28: a text of 50 gives 78. When painting, the chevron starts at 78 - 22 = 56
    // and the text may use 52, so both fit. Change these numbers and those in paintEvent()
    // together.
    return {fm.horizontalAdvance(text()) + 4 + 20 + 4, std::max(fm.height(), 20) + 8};
}

void ValueChevron::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    const int chevronLeft = width() - 20 - 2;
    p.setPen(t.text);
    p.drawText(QRect(0, 0, chevronLeft - 4, height()), Qt::AlignRight | Qt::AlignVCenter, text());
    p.drawPixmap(chevronLeft, (height() - 20) / 2,
                 ui::iconPixmap(QStringLiteral("chevron_right"), t.textMuted, 20, devicePixelRatioF()));
}

// --- TextButton -------------------------------------------------------------------------------

TextButton::TextButton(const QString& name, const QString& label, bool danger, QWidget* parent,
                       const QString& icon)
    : QPushButton(label, parent)
    , m_danger(danger)
    , m_icon(icon) {
    setObjectName(name);
    setFlat(true);
    // In a dialog Qt makes push buttons auto-default, and Enter could then press this one, such as
    // "Log out all".
    setAutoDefault(false);
    setFont(ui::textFont(14, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    ui::followTheme(this, [this] { restyle(); });
    restyle();
}

void TextButton::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    const QColor ink = m_danger ? t.danger : t.text;
    ui::setTextColor(this, ink);
    // The icon is rendered in the label's colour, so it is made anew with it; without an icon name
    // none is set.
    if (!m_icon.isEmpty()) setIcon(ui::icon(m_icon, ink, 18));
}

} // namespace seckit
