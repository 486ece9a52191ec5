/*
 * Builds one tappable row from a copied summary: icon, label, optional badge and chevron. Colours
 * are handed over as functions of the theme tokens, and a tap goes through the opener with the
 * summary's category.
 */
#include "DashboardRow.h"

#include "screens/Opener.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/Themed.h"
#include "ui/TintChip.h"

#include <QHBoxLayout>
#include <QLabel>

DashboardRow::DashboardRow(Opener& opener, const DashboardSummary& summary, QWidget* parent)
    : TapRow(parent)
    , m_summary(summary) {
    setObjectName(QStringLiteral("dashboardRow"));
    const bool data = m_summary.hasData;
    // Mixes 8% accent into the panel colour; without data the row sets no fill of its own.
    if (data) setFill([](const KeltoTokens& k) { return KeltoTokens::blendOver(k.accent, 0.08, k.panel); });
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(8, 6, 8, 6);
    line->setSpacing(8);
    auto* icon = new ui::PlainLabel(this);
    ui::themedIcon(icon, QStringLiteral("analytics"),
                   ui::ink(data ? &KeltoTokens::accent : &KeltoTokens::textMuted), 18);
    line->addWidget(icon);
    auto* label = new ui::PlainLabel(QStringLiteral("Dashboard"), this);
    label->setFont(ui::textFont(13, QFont::DemiBold));
    ui::themedTextColor(label, ui::ink(data ? &KeltoTokens::accent : &KeltoTokens::textSecondary));
    line->addWidget(label, 1);
    if (data && m_summary.actions > 0) {
        // A single high action turns the whole badge to danger: 5 actions with 1 high show "5" on
        // danger, 5 with none high show it on accent.
        const ui::Tone fill = ui::ink(m_summary.high > 0 ? &KeltoTokens::danger : &KeltoTokens::accent);
        auto* badge = new TintChip(
            QString::number(m_summary.actions),
            [fill](const KeltoTokens& k) { return contrast::inkOn(fill(k)); }, fill, this, {}, QFont::Bold);
        badge->setObjectName(QStringLiteral("dashboardBadge"));
        line->addWidget(badge);
    }
    auto* chevron = new ui::PlainLabel(this);
    ui::themedIcon(chevron, QStringLiteral("chevron_right"), ui::ink(&KeltoTokens::textMuted), 18);
    line->addWidget(chevron);
    // The category is captured by value, but the opener by reference, so it must outlive this row.
    const QString category = m_summary.category;
    connect(this, &TapRow::tapped, this,
            [this, &opener, category] { opener.goTo(this, Route::Dashboard, category); });
}
