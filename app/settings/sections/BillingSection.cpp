/*
 * Shows the user's plan, with a button that opens the upgrade dialog. A small value struct copies
 * what the page needs out of AppState, and the view compares each new copy with the last one it
 * drew, so a profile change that alters none of those fields touches no widget. Texts and
 * visibility are set in refresh(), colours and the key icon in restyle(), and the constructor runs
 * both once the widgets exist.
 */
#include "SettingsSections.h"

#include "settings/UpgradeDialog.h"
#include "settings/blocks/SButton.h"
#include "settings/blocks/SHeader.h"
#include "settings/blocks/SRow.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

struct BillingViewState {
    QString planName;
    std::optional<QString> tagline;
    QString tier;

    // Starts from the free plan's texts and replaces them with what the profile holds. A plan
    // without a tagline clears the default one, so the free plan's line does not appear under
    // another plan's name. The tier is read separately, because a profile may have one without the
    // other.
    static BillingViewState read(const AppState& state) {
        BillingViewState out{QStringLiteral("Free"), QStringLiteral("Intelligence for everyday tasks"),
                             QStringLiteral("free")};
        if (!state.me()) return out;
        if (const auto& plan = state.me()->plan) {
            out.planName = plan->name.value_or(QStringLiteral("Free"));
            out.tagline = plan->tagline;
        }
        if (state.me()->tier) out.tier = *state.me()->tier;
        return out;
    }
    bool operator==(const BillingViewState&) const = default;
};

class BillingView : public SectionView {
public:
    explicit BillingView(AppState& state)
        : SectionView(state, AppState::Change::profile) {
        setObjectName(QStringLiteral("billingSection"));
        column()->addWidget(new SHeader(QStringLiteral("Billing"), std::nullopt, this));
        // Inside the constructor the parameter hides the accessor of the same name, hence
        // this->state().
        m_button = new SButton(QStringLiteral("Upgrade"), [this] { showUpgradeDialog(this, this->state()); });
        m_button->setObjectName(QStringLiteral("billingPlanButton"));
        m_plan = new SRow({.title = QString(), .trailing = m_button, .divider = true}, this);
        m_plan->setObjectName(QStringLiteral("billingPlan"));
        column()->addWidget(m_plan);
        m_key = new ui::PlainLabel;
        m_key->setFixedSize(24, 24);
        m_byok = new SRow(
            {.title = QStringLiteral("Your own model key"),
             .subtitle = QStringLiteral("You pay your provider directly; Morvik AI applies no turn limit."),
             .trailing = m_key,
             .divider = true},
            this);
        m_byok->setObjectName(QStringLiteral("billingByok"));
        column()->addWidget(m_byok);
        column()->addSpacing(12);
        m_footnote = new ui::PlainLabel(
            QStringLiteral("Invoices and payment methods appear here once payments open."), this);
        m_footnote->setObjectName(QStringLiteral("billingFootnote"));
        m_footnote->setFont(ui::textFont(13));
        m_footnote->setWordWrap(true);
        column()->addWidget(m_footnote);
        ui::followTheme(this, [this] { restyle(); });
        restyle();
        refresh();
    }

protected:
    void refresh() override {
        const BillingViewState now = BillingViewState::read(state());
        // m_shown is empty until the first call, so the constructor's refresh() always draws.
        if (m_shown && *m_shown == now) return;
        m_shown = now;
        m_plan->setTitle(QStringLiteral("Morvik AI ") + now.planName);
        m_plan->setSubtitle(now.tagline);
        m_button->setLabel(now.tier == QLatin1String("free") ? QStringLiteral("Upgrade")
                                                             : QStringLiteral("Manage"));
        // Tier "byok" gives "Manage" and shows this row; tier "free" gives "Upgrade" and hides it.
        m_byok->setVisible(now.tier == QLatin1String("byok"));
    }

private:
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(m_footnote, t.textMuted);
        // The colour is baked into the pixmap, so a theme change needs a new one.
        m_key->setPixmap(ui::iconPixmap(QStringLiteral("vpn_key"), t.textSecondary, 22, devicePixelRatioF()));
    }

    SButton* m_button;
    SRow* m_plan;
    SRow* m_byok;
    QLabel* m_key;
    QLabel* m_footnote;
    std::optional<BillingViewState> m_shown;
};

} // namespace

SettingsSection billingSection() {
    return {QStringLiteral("billing"), QStringLiteral("Billing"), QStringLiteral("credit_card"),
            QStringLiteral("plan upgrade plus pro free price payment"),
            [](AppState& state) -> QWidget* { return new BillingView(state); }};
}
