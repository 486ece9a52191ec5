#pragma once

#include "api/ApiResult.h"
#include "models/Campaign.h"
#include "state/Loader.h"
#include "state/NetworkCalls.h"
#include "ui/KeyedRows.h"
#include "ui/PageFrame.h"

#include <functional>
#include <memory>
#include <optional>

class AppState;
class EnrollmentListView;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
namespace ui {
class MoreLine;
}

// The full page of one outreach campaign: its goal, figures and steps, the actions its status
// allows (preview, add people, launch or resume, pause, cancel), the last preview and the people
// with where each stands. Every action reloads the campaign; while one runs every action button
// is off. A failed first load shows its text and "Try again".
// Children: "campaignBusy", "campaignFailed" (with "campaignError" and "campaignRetry"),
// "campaignContent" (with "campaignGoal", "campaignFigures", "campaignStep"s, the buttons
// "previewMessages", "addPeople", "launchCampaign", "pauseCampaign", "cancelCampaign",
// "campaignPreviews" with "previewCard"s, and "campaignPeople"); dialogs "addPeopleDialog"
// (with "addPeopleQuestion", "addPeopleCancel", "addPeopleAdd") and "launchDialog".
class CampaignScreen : public PageFrame {
    Q_OBJECT
public:
    CampaignScreen(AppState& state, const QString& id, QWidget* parent = nullptr);

    const QString& id() const { return m_id; }
    const std::optional<Campaign>& campaign() const { return m_loader->record(); }
    const LoadStatus& status() const { return m_loader->status(); }
    bool busy() const { return m_busy; }
    const std::optional<QList<CampaignPreview>>& previews() const { return m_previews; }
    EnrollmentListView* people() const { return m_people; }

    // Fetches the campaign; the one shown stays until the new one arrives.
    void load();

private:
    using Noted = std::function<void(ApiResult<std::optional<QString>>)>;
    // Runs one change: the request gives the service's note; the notice shows it or `success`,
    // then the campaign reloads. A failure shows its text. Buttons are off meanwhile.
    void run(std::function<void(Noted)> request, const QString& success);
    void preview();
    void addPeople();
    void launch();
    void steer(network::CampaignMove move, const QString& success);
    void setBusy(bool busy);
    void say(const QString& text);
    void present();
    void presentSteps();
    void presentPreviews();
    void restyle();

    AppState& m_state;
    QString m_id;
    Loader<Campaign>* m_loader;
    bool m_busy = false;
    std::optional<QList<CampaignPreview>> m_previews;
    QList<CampaignStep> m_shownSteps;
    std::optional<QList<CampaignPreview>> m_shownPreviews;
    QWidget* m_ring;
    QWidget* m_failed;
    QLabel* m_error;
    QPushButton* m_retry;
    QScrollArea* m_scroll;
    QLabel* m_goal;
    QLabel* m_figures;
    QWidget* m_steps;
    std::unique_ptr<KeyedRows> m_stepRows;
    ui::MoreLine* m_moreSteps;
    ui::MoreLine* m_morePreviews;
    ui::MoreLine* m_morePeople;
    QWidget* m_buttons;
    QPushButton* m_preview;
    QPushButton* m_add;
    QPushButton* m_launch;
    QPushButton* m_pause;
    QPushButton* m_cancel;
    QWidget* m_previewBox;
    std::unique_ptr<KeyedRows> m_previewRows;
    QLabel* m_previewHeading;
    QLabel* m_peopleHeading;
    QLabel* m_noPeople;
    EnrollmentListView* m_people;
};
