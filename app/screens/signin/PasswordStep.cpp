/*
 * Builds the password step and ties it to the flow: typed text goes out through setPasswordText(),
 * while Enter and the main button both call login(). The eye action just asks the flow to toggle;
 * refreshStep() then reads the flow's answer and sets echo mode, icon and tooltip to match.
 */
#include "PasswordStep.h"

#include "state/AuthFlow.h"
#include "theme/KeltoThemeX.h"
#include "ui/Icons.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

PasswordStep::PasswordStep(AuthFlow* flow, QWidget* parent)
    : StepView(flow, parent) {
    setObjectName(QStringLiteral("passwordStep"));
    addHead(QStringLiteral("Enter your password"),
            QStringLiteral("To log in, enter the password for ") + flow->masked() + QStringLiteral("."));
    m_field = makeField(QStringLiteral("passwordField"), QStringLiteral("Password"));
    // The password goes to the flow as typed; it is never trimmed, shown unless asked, or kept
    // after this step.
    m_field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    connect(m_field, &QLineEdit::textEdited, flow, &AuthFlow::setPasswordText);
    connect(m_field, &QLineEdit::returnPressed, flow, &AuthFlow::login);
    m_eye = m_field->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_eye->setObjectName(QStringLiteral("showPasswordAction"));
    connect(m_eye, &QAction::triggered, flow, &AuthFlow::toggleShowPassword);
    column()->addWidget(m_field);
    addError();
    addPrimary(QStringLiteral("Log in"), QStringLiteral("Logging in…"), [flow] { flow->login(); });
    m_forgotten = addTextButton(QStringLiteral("forgottenPasswordButton"),
                                QStringLiteral("Forgotten password? Get a code instead"),
                                [flow] { flow->sendCode(true); });
    // Waits for the event loop, as the step is not on screen while its constructor runs. With
    // m_field as context, the call is dropped if the field is deleted first.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::OtherFocusReason); });
    // Comes last because it reaches refreshStep(), which uses m_field, m_eye and m_forgotten.
    refresh();
}

void PasswordStep::refreshStep() {
    const bool shown = flow()->showPassword();
    m_field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    // The icon tells what a click will do, not the present state.
    m_eye->setIcon(ui::icon(shown ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                            KeltoThemeX::tokens().textSecondary, 20));
    m_eye->setToolTip(shown ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
    m_forgotten->setEnabled(!flow()->busy());
}
