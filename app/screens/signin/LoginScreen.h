#pragma once

#include <QWidget>

class AppState;
class AuthFlow;
class AuthFlowView;

// The page shown while no session is held: the sign-in flow on the page background.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(AppState& state, QWidget* parent = nullptr);

    AuthFlow* flow() const { return m_flow; }
    AuthFlowView* flowView() const { return m_view; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AuthFlow* m_flow;
    AuthFlowView* m_view;
};
