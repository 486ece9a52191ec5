#pragma once

#include "models/LearningRecord.h"
#include "state/Loader.h"
#include "ui/KeyedRows.h"
#include "ui/PageFrame.h"

#include <functional>
#include <memory>
#include <optional>

class AppState;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
namespace ui {
class MoreLine;
}

// What the agent learned from finished conversations: proposals to review and publish or
// dismiss, the published skills to read, edit and remove, and what it noticed. "Learn now" starts
// a learning pass at once. The page loads when it opens, from its refresh button and after every
// change made from it except a skill edit.
class LearningScreen : public PageFrame {
    Q_OBJECT
public:
    explicit LearningScreen(AppState& state, QWidget* parent = nullptr);

    // None until the first load ended.
    const std::optional<LearningRecord>& record() const { return m_loader->record(); }
    bool running() const { return m_running; }

private:
    void load(std::function<void()> then = {});
    void present();
    void restyle();
    void run();
    // Each dialog opens with `text` in its field: the proposal's or skill's, or what was typed
    // before a save that failed.
    void publish(const LearningProposal& proposal, const QString& text);
    void dismiss(const LearningProposal& proposal);
    void view(const QString& name);
    void edit(const QString& name, const QString& text);
    void remove(const QString& name);
    // The page is built once; each part is then brought up to date in place.
    void buildContent(QVBoxLayout* column);
    void addIntro(QVBoxLayout* column);
    void addProposals(QVBoxLayout* column);
    void addPublished(QVBoxLayout* column);
    void addInsights(QVBoxLayout* column);
    void showLastPass(const LearningRecord& record);
    void showProposals(const LearningRecord& record);
    void showPublished(const LearningRecord& record);
    void showInsights(const LearningRecord& record);
    QWidget* proposalCard(const LearningProposal& proposal);
    QWidget* skillRow(const QString& name);

    AppState& m_state;
    Loader<LearningRecord>* m_loader;
    std::optional<LearningRecord> m_shown;
    bool m_running = false;
    QPushButton* m_learn;
    QStackedWidget* m_pages;
    QScrollArea* m_scroll;
    std::unique_ptr<KeyedRows> m_lastPass;
    std::unique_ptr<KeyedRows> m_proposals;
    std::unique_ptr<KeyedRows> m_skills;
    QWidget* m_insightsBox = nullptr;
    std::unique_ptr<KeyedRows> m_insights;
    ui::MoreLine* m_moreProposals = nullptr;
    ui::MoreLine* m_moreSkills = nullptr;
    ui::MoreLine* m_moreInsights = nullptr;
};
