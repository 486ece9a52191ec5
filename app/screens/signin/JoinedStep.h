#pragma once

#include "StepView.h"

// The account is on the waiting list.
class JoinedStep : public StepView {
    Q_OBJECT
public:
    explicit JoinedStep(AuthFlow* flow, QWidget* parent = nullptr);

    static QString thanksText(const AuthFlow& flow);
};
