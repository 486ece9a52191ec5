/*
 * Takes the email address or mobile number that starts the sign-in. Typing goes straight into the
 * flow, and Enter and the Continue button both call continueSignIn(), which gets no text from
 * here. refreshStep() fits the field and the note to whether WhatsApp is offered.
 */
#include "IdentifyStep.h"

#include "state/AuthFlow.h"
#include "ui/PlainLabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

IdentifyStep::IdentifyStep(AuthFlow* flow, QWidget* parent)
    : StepView(flow, parent) {
    setObjectName(QStringLiteral("identifyStep"));
    addHead(QStringLiteral("Log in or create an account"),
            QStringLiteral("India ka apna AI — that gets it done for you."));
    m_field = makeField(QStringLiteral("identifierField"), QString());
    m_field->setText(flow->identifierText());
    m_field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    // textEdited fires for the user's edits only, so the setText() above is not written back to
    // the flow.
    connect(m_field, &QLineEdit::textEdited, flow, &AuthFlow::setIdentifierText);
    connect(m_field, &QLineEdit::returnPressed, flow, &AuthFlow::continueSignIn);
    column()->addWidget(m_field);
    m_note = new ui::PlainLabel(
        QStringLiteral(
            "Using your mobile number, you get your code and may get messages from us on WhatsApp."),
        this);
    m_note->setObjectName(QStringLiteral("whatsAppNote"));
    m_note->setProperty("muted", true);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    column()->addWidget(m_note);
    addError();
    addPrimary(QStringLiteral("Continue"), QStringLiteral("Checking…"), [flow] { flow->continueSignIn(); });
    addTerms(QStringLiteral("By continuing, you agree to our"));
    // Waits for the event loop, when the constructor is done; the field as context cancels the
    // call if it is destroyed first.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::OtherFocusReason); });
    refresh();
}

void IdentifyStep::refreshStep() {
    const bool whatsApp = flow()->whatsAppOffered();
    m_field->setPlaceholderText(whatsApp ? QStringLiteral("Mobile number or email address")
                                         : QStringLiteral("Email address"));
    // The email-only hint is dropped when a mobile number is accepted too.
    m_field->setInputMethodHints(whatsApp ? Qt::ImhNoAutoUppercase
                                          : Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_note->setVisible(whatsApp);
}
