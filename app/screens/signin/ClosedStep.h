#pragma once

#include "StepView.h"

// Sign-ups are closed, or open by invitation only.
class ClosedStep : public StepView {
    Q_OBJECT
public:
    explicit ClosedStep(AuthFlow* flow, QWidget* parent = nullptr);
};
