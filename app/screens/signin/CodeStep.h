#pragma once

#include "StepView.h"

class CodeBoxes;
class QLabel;

// A six-digit code: the one the service sent (`code` step) or the one of an authenticator app
// (`mfa` step). Six digits confirm it without a click.
class CodeStep : public StepView {
    Q_OBJECT
public:
    CodeStep(AuthFlow* flow, bool secondFactor, QWidget* parent = nullptr);

    // The running text under the title of the sent-code step, with its resend link or countdown.
    static QString sentCodeText(const AuthFlow& flow);

protected:
    void refreshStep() override;

private:
    bool m_secondFactor;
    QLabel* m_subtitle;
    QLabel* m_notice = nullptr;
    CodeBoxes* m_boxes;
};
