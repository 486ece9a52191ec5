#pragma once

#include "models/CampaignSummary.h"
#include "state/Loader.h"

#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class QPushButton;
class RowListView;
namespace ui {
class MoreLine;
}

// The user's outreach campaigns: "New campaign" (the editor), "Plan with the agent" (hands a
// prompt to the agent), a ring until the first list, then a row per campaign or the empty text.
// It loads once when made and again with F5; a failed load changes nothing. A row opens its
// campaign's page, when there is one; when that page closes the list and the overview reload.
// Past the first campaigns of a long list, a line under it counts the rest.
// Children: "newCampaign", "planCampaign", "campaignsBusy", "campaignList", "campaignsMore".
class CampaignsTab : public QWidget {
    Q_OBJECT
public:
    using Ask = std::function<void(const QString& prompt)>;
    // The full page of one campaign, or none.
    using CampaignPage = std::function<QWidget*(const QString& id)>;

    static const QString planPrompt;
    static const QString emptyText;

    CampaignsTab(AppState& state, Ask ask, std::function<void()> reloadOverview, CampaignPage page,
                 QWidget* parent = nullptr);

    void load();
    const std::optional<CampaignSummaries>& campaigns() const { return m_loader->record(); }
    RowListView* list() const { return m_list; }
    // Opens the campaign's page over the screen.
    void open(const QString& id);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void present();
    void newCampaign();
    void restyle();

    AppState& m_state;
    Ask m_ask;
    std::function<void()> m_reloadOverview;
    CampaignPage m_page;
    Loader<CampaignSummaries>* m_loader;
    QPushButton* m_new;
    QPushButton* m_plan;
    QWidget* m_busy;
    RowListView* m_list;
    ui::MoreLine* m_more;
};
