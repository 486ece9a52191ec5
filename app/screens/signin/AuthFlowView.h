#pragma once

#include "state/AuthFlow.h"

#include <QPointer>
#include <QWidget>

class Confetti;
class QScrollArea;
class QVBoxLayout;
class QToolButton;
class StepView;

// The frame of the sign-in flow: the current step's view, centred and scrollable, cross-fading
// into the next one; the back arrow; the confetti over the joined step.
class AuthFlowView : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeMs = 220;

    // Starts the flow when it first shows.
    explicit AuthFlowView(AuthFlow* flow, QWidget* parent = nullptr);

    // The view of a step, for the frame and for the gallery.
    static StepView* makeStep(AuthFlow* flow, AuthFlow::Step step, QWidget* parent = nullptr);
    // The widest a step's column may grow.
    static int maxWidth(AuthFlow::Step step);

    AuthFlow* flow() const { return m_flow; }
    StepView* stepView() const { return m_view; }
    AuthFlow::Step shownStep() const { return m_shown; }
    bool fading() const { return m_fade != nullptr; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showStep(AuthFlow::Step step, bool animate);

    AuthFlow* m_flow;
    QScrollArea* m_scroll;
    QWidget* m_page;
    QVBoxLayout* m_column;
    QToolButton* m_back;
    StepView* m_view = nullptr;
    AuthFlow::Step m_shown = AuthFlow::Step::identify;
    QPointer<QWidget> m_fade;
    QPointer<Confetti> m_confetti;
};
