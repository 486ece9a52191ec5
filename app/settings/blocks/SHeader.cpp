/*
 * Stacks a wrapping title and subtitle in a column and paints a one-pixel divider into the bottom
 * margin which that column leaves free. The two gap constants tie both halves together: the
 * constructor reserves the space and paintEvent finds the line from them. Text colours come from
 * the theme tokens through restyle, which is also handed to followTheme.
 */
#include "SHeader.h"

#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Space under the text, then the divider, then space under the divider.
constexpr int gapAbove = 12;
constexpr int gapBelow = 8;
} // namespace

SHeader::SHeader(const QString& title, const std::optional<QString>& subtitle, QWidget* parent)
    : QWidget(parent)
    , m_title(new ui::PlainLabel(title, this))
    , m_subtitle(new ui::PlainLabel(this)) {
    setObjectName(QStringLiteral("sHeader"));
    m_title->setObjectName(QStringLiteral("sHeaderTitle"));
    m_title->setFont(ui::textFont(22, QFont::DemiBold));
    m_title->setWordWrap(true);
    m_subtitle->setObjectName(QStringLiteral("sHeaderSubtitle"));
    m_subtitle->setFont(ui::textFont(14));
    m_subtitle->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    // 12 + 1 + 8 = 21 pixels stay free of text, the 1 being the divider's own.
    column->setContentsMargins(0, 0, 0, gapAbove + 1 + gapBelow);
    column->setSpacing(4);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    setSubtitle(subtitle);
    ui::followTheme(this, &SHeader::restyle);
    restyle();
}

void SHeader::setTitle(const QString& title) {
    m_title->setText(title);
}

void SHeader::setSubtitle(const std::optional<QString>& subtitle) {
    // No value hides the label, so the column gives it no room; an empty string leaves it visible.
    m_subtitle->setText(subtitle.value_or(QString()));
    m_subtitle->setVisible(subtitle.has_value());
}

QString SHeader::title() const {
    return m_title->text();
}

void SHeader::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::setTextColor(m_title, t.text);
    ui::setTextColor(m_subtitle, t.textSecondary);
    update();
}

void SHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // At height 60 the line is at y = 51, with 8 pixels below it.
    p.fillRect(QRect(0, height() - gapBelow - 1, width(), 1), KeltoThemeX::tokens().border);
}
