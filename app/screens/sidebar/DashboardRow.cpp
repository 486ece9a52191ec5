#include "DashboardRow.h"

#include "screens/Opener.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/TintChip.h"

#include <QHBoxLayout>
#include <QLabel>

DashboardRow::DashboardRow(Opener& opener, const DashboardSummary& summary, QWidget* parent)
    : TapRow(parent)
    , m_summary(summary) {
    setObjectName(QStringLiteral("dashboardRow"));
    const KeltoTokens& t = KeltoThemeX::tokens();
    const bool data = m_summary.hasData;
    if (data) setFill([](const KeltoTokens& k) { return KeltoTokens::blendOver(k.accent, 0.08, k.panel); });
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(8, 6, 8, 6);
    line->setSpacing(8);
    auto* icon = new ui::PlainLabel(this);
    icon->setPixmap(
        ui::iconPixmap(QStringLiteral("analytics"), data ? t.accent : t.textMuted, 18, devicePixelRatioF()));
    line->addWidget(icon);
    auto* label = new ui::PlainLabel(QStringLiteral("Dashboard"), this);
    label->setFont(ui::textFont(13, QFont::DemiBold));
    ui::setTextColor(label, data ? t.accent : t.textSecondary);
    line->addWidget(label, 1);
    if (data && m_summary.actions > 0) {
        const QColor fill = m_summary.high > 0 ? t.danger : t.accent;
        auto* badge = new TintChip(QString::number(m_summary.actions), contrast::inkOn(fill), fill, this, {},
                                   QFont::Bold);
        badge->setObjectName(QStringLiteral("dashboardBadge"));
        line->addWidget(badge);
    }
    auto* chevron = new ui::PlainLabel(this);
    chevron->setPixmap(ui::iconPixmap(QStringLiteral("chevron_right"), t.textMuted, 18, devicePixelRatioF()));
    line->addWidget(chevron);
    const QString category = m_summary.category;
    connect(this, &TapRow::tapped, this,
            [this, &opener, category] { opener.goTo(this, Route::Dashboard, category); });
}
