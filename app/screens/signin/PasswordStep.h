#pragma once

#include "StepView.h"

class QAction;
class QLineEdit;

// The password of an account that has one; a code may be asked for instead.
class PasswordStep : public StepView {
    Q_OBJECT
public:
    explicit PasswordStep(AuthFlow* flow, QWidget* parent = nullptr);

protected:
    void refreshStep() override;

private:
    QLineEdit* m_field;
    QAction* m_eye;
    QPushButton* m_forgotten;
};
