/*
 * Shows the campaign record held by one loader as a list of rows, and leads on from there to a
 * campaign's page, the editor or the agent. Every fetch goes through load(); when the loader
 * reports a change and is ready, present() rebuilds the rows from its record. Fetches start at
 * construction, on the refresh key, when a campaign's page closes and when the editor reports a
 * new campaign; the last two also call the overview callback if one was given. Callbacks handed to
 * the navigator and the editor hold the tab through a QPointer, as it may be gone when they run.
 */
#include "CampaignsTab.h"

#include "CampaignEditor.h"
#include "state/AppState.h"
#include "state/NetworkCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Fonts.h"
#include "ui/MoreLine.h"
#include "ui/Navigator.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Enter opens the current campaign: the chevron is a sign, not a choice.
class CampaignList : public RowListView {
public:
    using RowListView::RowListView;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool activate =
            event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
        // Without a current row the key falls through to the base class. The signal carries the
        // row's key, which openRow in the tab turns into a campaign id.
        if (activate && currentIndex().isValid()) {
            Q_EMIT rowActivated(rowModel()->rowAt(currentIndex().row()).key);
            return;
        }
        RowListView::keyPressEvent(event);
    }
};

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    made->setCursor(Qt::PointingHandCursor);
    // In a QDialog an auto-default button would answer Enter; this keeps Enter from pressing it.
    made->setAutoDefault(false);
    made->setFont(ui::textFont(14, QFont::Medium));
    made->setMinimumHeight(38);
    made->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return made;
}

} // namespace

const QString CampaignsTab::planPrompt =
    QStringLiteral("Help me plan an outreach campaign in my network: ask me the goal, suggest who to include "
                   "and draft the steps.");
const QString CampaignsTab::emptyText = QStringLiteral(
    "No campaigns yet. A campaign is a goal and a few steps; I write every message for its reader.");

CampaignsTab::CampaignsTab(AppState& state, Ask ask, std::function<void()> reloadOverview, CampaignPage page,
                           QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_ask(std::move(ask))
    , m_reloadOverview(std::move(reloadOverview))
    , m_page(std::move(page))
    , m_loader(new Loader<CampaignSummaries>(
          [this](QObject* context, Loader<CampaignSummaries>::Done done) {
              // The loader decides when to fetch, this says how; `done` hands the result back to
              // the loader.
              network::loadCampaigns(m_state, context, std::move(done));
          },
          this)) {
    setObjectName(QStringLiteral("campaignsTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(10);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 0);
    buttons->setSpacing(10);
    m_new = button(QStringLiteral("newCampaign"), QStringLiteral("New campaign"), this);
    m_plan = button(QStringLiteral("planCampaign"), QStringLiteral("Plan with the agent"), this);
    buttons->addWidget(m_new, 1);
    buttons->addWidget(m_plan, 1);
    column->addLayout(buttons);
    connect(m_new, &QPushButton::clicked, this, &CampaignsTab::newCampaign);
    connect(m_plan, &QPushButton::clicked, this, [this] {
        // Without an ask callback the click does nothing.
        if (m_ask) m_ask(planPrompt);
    });

    m_busy = new QWidget(this);
    m_busy->setObjectName(QStringLiteral("campaignsBusy"));
    auto* ringBox = new QHBoxLayout(m_busy);
    ringBox->setContentsMargins(0, 32, 0, 32);
    ringBox->addWidget(new BusyRing(28, m_busy), 0, Qt::AlignCenter);
    column->addWidget(m_busy);

    m_list = new CampaignList(new RowListModel(this), this);
    m_list->setObjectName(QStringLiteral("campaignList"));
    m_list->setEmptyText(emptyText);
    column->addWidget(m_list, 1);
    m_more = new ui::MoreLine(QStringLiteral("campaignsMore"), QStringLiteral("campaign"),
                              QStringLiteral("campaigns"), this);
    column->addWidget(m_more);
    // With stretch 0 against the list's 1, this takes the spare height only while the list is
    // hidden, and so keeps the buttons and the ring at the top.
    column->addStretch(0);
    // Looks the key up again at the time of the click, so a row that has since gone opens nothing.
    const auto openRow = [this](const QString& key) {
        if (const ui::ListRow* row = m_list->rowModel()->find(key)) open(row->ref);
    };
    connect(m_list, &RowListView::rowActivated, this, openRow);
    // The chevron is the only control on a row, so its name and position are ignored and it opens
    // the row.
    connect(m_list, &RowListView::controlUsed, this,
            [openRow](const QString& key, const QString&, const QPoint&) { openRow(key); });

    ui::followTheme(this, &CampaignsTab::restyle);
    restyle();
    // A failed load leaves the list (or the ring) as it is.
    connect(m_loader, &LoaderBase::changed, this, [this] {
        if (m_loader->status().ready()) present();
    });
    // Called before the first fetch so that the ring shows and the list is hidden while there is
    // no record.
    present();
    load();
}

void CampaignsTab::load() {
    m_loader->reload();
}

void CampaignsTab::open(const QString& id) {
    // The id is empty for a campaign that came without one; its row is listed but doesn't open.
    if (id.isEmpty() || !m_page) return;
    QWidget* page = m_page(id);
    if (!page) return;
    // The callback runs when the page closes, because the campaign may have been changed there.
    Navigator::push(this, page, [tab = QPointer<CampaignsTab>(this)] {
        if (!tab) return;
        tab->load();
        if (tab->m_reloadOverview) tab->m_reloadOverview();
    });
}

void CampaignsTab::keyPressEvent(QKeyEvent* event) {
    // The desktop's refresh key in place of pulling the list down.
    if (event->matches(QKeySequence::Refresh)) {
        load();
        return;
    }
    // The base class ignores the event, which lets it travel on to the parent widget.
    QWidget::keyPressEvent(event);
}

void CampaignsTab::present() {
    const std::optional<CampaignSummaries>& record = m_loader->record();
    m_busy->setVisible(!record);
    m_list->setVisible(record.has_value());
    // Set before the early return, so that the line gets 0 while there is no record.
    m_more->setMore(record ? record->more : 0);
    if (!record) return;
    const QList<CampaignSummary>& campaigns = record->campaigns;
    // Campaigns without an id would share one empty key, so they get their position instead: the
    // third in the list becomes "#2".
    const auto key = [](const CampaignSummary& campaign, int i) {
        return campaign.id.isEmpty() ? QStringLiteral("#") + QString::number(i) : campaign.id;
    };
    m_list->rowModel()->setItems(campaigns, key, [key](const CampaignSummary& campaign, int i) {
        ui::ListRow row;
        row.key = key(campaign, i);
        // Keeps the real id, even when empty, as the key may be a made-up one.
        row.ref = campaign.id;
        row.title = campaign.name;
        row.titleWeight = QFont::DemiBold;
        row.subtitle = campaign.line();
        row.controls = {{QStringLiteral("open"), ui::RowControl::Kind::icon, QStringLiteral("Open"),
                         ui::Ink::muted, QStringLiteral("chevron_right")}};
        return row;
    });
}

void CampaignsTab::newCampaign() {
    showCampaignEditor(this, m_state, [tab = QPointer<CampaignsTab>(this)](std::optional<bool> created) {
        // Holds for both an empty optional and false, so only a campaign that was really created
        // causes a reload.
        if (!tab || created != true) return;
        tab->load();
        if (tab->m_reloadOverview) tab->m_reloadOverview();
    });
}

// The colours are handed to the buttons as values, so this must run again at each theme change,
// and only after both buttons exist.
void CampaignsTab::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::fillButton(m_new, t.accent, t.bg, QStringLiteral("add"));
    ui::outlineButton(m_plan, t.accent, t.border, QStringLiteral("auto_awesome"));
}
