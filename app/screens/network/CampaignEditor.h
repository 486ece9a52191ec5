#pragma once

#include "models/CampaignSummary.h"

#include <QDialog>
#include <functional>
#include <optional>

class AppState;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The "New campaign" dialog: name, goal, who in plain words, up to five steps (a brief and its
// delay in days) and how messages go out. "Create" creates the campaign, then, when "Who" is not
// blank, adds the people it describes; it is off while its requests run. A failure shows in the
// dialog with everything as typed; when only the people step failed, the next "Create" repeats
// that step for the campaign already made.
// Children: "campaignName", "campaignGoal", "campaignWho", per step "stepBrief" and "stepDelay"
// (with their captions "stepBriefLabel" and "stepDelayLabel"), "addFollowUp", "campaignMode",
// "campaignError", "campaignCancel", "campaignCreate".
class CampaignEditor : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxSteps = 5;
    static constexpr int contentWidth = 520;
    // The dialog's result for "Cancel"; Accepted means created, Rejected closed otherwise.
    static constexpr int Cancelled = 2;

    CampaignEditor(AppState& state, QWidget* parent = nullptr);

    CampaignDraft draft() const;
    int stepCount() const { return int(m_steps.size()); }
    void addStep(const QString& delay);
    // The id of the campaign made by an earlier "Create" whose people step failed; else empty.
    const QString& createdId() const { return m_createdId; }
    bool running() const { return m_running; }

    // The label of a step's brief and of its delay.
    static QString briefLabel(int step);
    static QString delayLabel(int step);

    // Closed otherwise: no value, unless a campaign was made already.
    void reject() override;

private:
    struct StepFields {
        QPlainTextEdit* brief;
        QLineEdit* delay;
    };
    // The dialog's parts, top to bottom.
    QLabel* buildTitle();
    QScrollArea* buildForm();
    void buildAboutFields(QVBoxLayout* column, QWidget* content);
    void buildSteps(QVBoxLayout* column, QWidget* content);
    void buildMode(QVBoxLayout* column, QWidget* content);
    QLabel* buildError();
    QHBoxLayout* buildButtons();

    void create();
    void addPeople();
    void fail(const QString& text);
    void setRunning(bool running);
    void restyle();

    AppState& m_state;
    QString m_createdId;
    bool m_running = false;
    bool m_focusParked = false; // focus moved to Cancel while Create was off
    QLineEdit* m_name;
    QPlainTextEdit* m_goal;
    QLineEdit* m_who;
    QVBoxLayout* m_stepRows;
    QList<StepFields> m_steps;
    QPushButton* m_addStep;
    QComboBox* m_mode;
    QLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_create;
};

// Opens the editor over the window of `view`. `done` gets true when a campaign was created, false
// for "Cancel" and none when the dialog was closed otherwise; it runs only while `view` lives.
CampaignEditor* showCampaignEditor(QWidget* view, AppState& state,
                                   std::function<void(std::optional<bool>)> done);
