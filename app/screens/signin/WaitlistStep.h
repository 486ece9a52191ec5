#pragma once

#include "StepView.h"

// Sign-ups open in small groups: the new account may join the waiting list.
class WaitlistStep : public StepView {
    Q_OBJECT
public:
    explicit WaitlistStep(AuthFlow* flow, QWidget* parent = nullptr);
};
