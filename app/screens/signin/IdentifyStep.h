#pragma once

#include "StepView.h"

class QLabel;
class QLineEdit;

// The first step: the e-mail address (or, where offered, the mobile number) to sign in with.
class IdentifyStep : public StepView {
    Q_OBJECT
public:
    explicit IdentifyStep(AuthFlow* flow, QWidget* parent = nullptr);

protected:
    void refreshStep() override;

private:
    QLineEdit* m_field;
    QLabel* m_note;
};
