/*
 * Shows a group's title and optional subtitle as two wrapping labels in a column. The constructor
 * fills and lays them out, then restyle colours them from the theme tokens and is handed to
 * followTheme for later changes. Nothing is painted by the widget itself, so restyle only has to
 * recolour the labels.
 */
#include "SSubHeader.h"

#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QLabel>
#include <QVBoxLayout>

SSubHeader::SSubHeader(const QString& title, const std::optional<QString>& subtitle, QWidget* parent)
    : QWidget(parent)
    , m_title(new ui::PlainLabel(title, this))
    , m_subtitle(new ui::PlainLabel(this)) {
    setObjectName(QStringLiteral("sSubHeader"));
    m_title->setObjectName(QStringLiteral("sSubHeaderTitle"));
    m_title->setFont(ui::textFont(17, QFont::DemiBold));
    m_title->setWordWrap(true);
    m_subtitle->setObjectName(QStringLiteral("sSubHeaderSubtitle"));
    m_subtitle->setFont(ui::textFont(13.5));
    m_subtitle->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    // The larger space above (22 against 6) ties the heading to the group below it.
    column->setContentsMargins(0, 22, 0, 6);
    column->setSpacing(3);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    setSubtitle(subtitle);
    ui::followTheme(this, &SSubHeader::restyle);
    restyle();
}

void SSubHeader::setTitle(const QString& title) {
    m_title->setText(title);
}

void SSubHeader::setSubtitle(const std::optional<QString>& subtitle) {
    m_subtitle->setText(subtitle.value_or(QString()));
    // A hidden label takes no room in the column, nor the 3 pixels of spacing.
    m_subtitle->setVisible(subtitle.has_value());
}

void SSubHeader::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::setTextColor(m_title, t.text);
    ui::setTextColor(m_subtitle, t.textSecondary);
}
