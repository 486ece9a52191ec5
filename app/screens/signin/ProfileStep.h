#pragma once

#include "StepView.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;

// A new account's name, date of birth and optional invite code.
class ProfileStep : public StepView {
    Q_OBJECT
public:
    explicit ProfileStep(AuthFlow* flow, QWidget* parent = nullptr);

    static const QStringList& monthNames();

protected:
    void refreshStep() override;

private:
    // A drop-down of (number, label) items showing `value`, or no choice.
    QComboBox* pick(const QString& objectName, const QString& label);
    void fill(QComboBox* picker, const QList<std::pair<int, QString>>& items, std::optional<int> value);
    void openDobDialog();

    QLineEdit* m_firstName;
    QLineEdit* m_lastName;
    QComboBox* m_day;
    QComboBox* m_month;
    QComboBox* m_year;
    QLineEdit* m_invite;
    QAction* m_inviteMark;
    QLabel* m_inviteMessage;
};
