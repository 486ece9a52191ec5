/*
 * Asks for a six-digit code, for either the sent code or the second factor. The flag picks the
 * flow action, verify or mfa, and both the full boxes and the Confirm button run that same action.
 * Only the sent-code variant has a changing subtitle and a notice, which refreshStep() rewrites
 * from the flow's state.
 */
#include "CodeStep.h"

#include "CodeBoxes.h"
#include "state/AuthFlow.h"
#include "theme/KeltoThemeX.h"
#include "ui/PlainLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
const QString resendHref = QStringLiteral("resend");
}

CodeStep::CodeStep(AuthFlow* flow, bool secondFactor, QWidget* parent)
    : StepView(flow, parent)
    , m_secondFactor(secondFactor) {
    setObjectName(secondFactor ? QStringLiteral("mfaStep") : QStringLiteral("codeStep"));
    if (secondFactor) {
        m_subtitle = addHead(QStringLiteral("Two-step verification"),
                             QStringLiteral("Enter the 6-digit code from your authenticator app."));
    } else {
        m_subtitle = addHead(QStringLiteral("Enter your code"), QString());
        m_subtitle->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // The countdown is checked here as well as in the text. The resend passes on the same
        // codeForLogin() flag that chooses the subtitle's opening words.
        connect(m_subtitle, &QLabel::linkActivated, this, [this](const QString& href) {
            // Inert while a request runs.
            if (href == resendHref && !this->flow()->busy() && this->flow()->resendIn() < 1)
                this->flow()->sendCode(this->flow()->codeForLogin());
        });
    }
    const auto action = secondFactor ? &AuthFlow::mfa : &AuthFlow::verify;
    m_boxes = new CodeBoxes(
        flow, [flow, action] { (flow->*action)(); }, this);
    column()->addWidget(m_boxes);
    if (!secondFactor) {
        m_notice = new ui::PlainLabel(this);
        m_notice->setObjectName(QStringLiteral("notice"));
        m_notice->setTextFormat(Qt::PlainText);
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setWordWrap(true);
        column()->addWidget(m_notice);
    }
    addError();
    // The last lambda holds only when the flow has all six digits, the same length at which the
    // boxes confirm by themselves.
    addPrimary(
        QStringLiteral("Confirm"), QStringLiteral("Checking…"), [flow, action] { (flow->*action)(); },
        [flow] { return flow->codeText().size() == CodeBoxes::length; });
    refresh();
}

QString CodeStep::sentCodeText(const AuthFlow& flow) {
    // The label reads this as markup, so the sentence with the masked address is escaped as a
    // whole, and the link or the coloured span is added after it. A channel other than "whatsapp"
    // reads as email.
    QString text =
        escaped((flow.codeForLogin() ? QStringLiteral("To log in") : QStringLiteral("To confirm it's you")) +
                QStringLiteral(", enter the 6-digit code we sent ") +
                (flow.channel() == QLatin1String("whatsapp") ? QStringLiteral("on WhatsApp")
                                                             : QStringLiteral("by email")) +
                QStringLiteral(" to ") + flow.masked() + QStringLiteral(". "));
    // With 30 seconds left the text ends in "Resend in 30s"; at 0 it becomes the link.
    if (flow.resendIn() < 1) {
        text += link(resendHref, QStringLiteral("Resend code"), 15, true);
    } else {
        text += QStringLiteral("<span style=\"color: %1\">%2</span>")
                    .arg(KeltoThemeX::tokens().textMuted.name(),
                         escaped(QStringLiteral("Resend in %1s").arg(flow.resendIn())));
    }
    return text;
}

void CodeStep::refreshStep() {
    // The second-factor step has a fixed subtitle and no notice: m_notice is null there.
    if (m_secondFactor) return;
    m_subtitle->setText(sentCodeText(*flow()));
    // An error takes the place of the notice, so the two are not shown together.
    const bool noticeShown = flow()->notice().has_value() && !flow()->errorText().has_value();
    m_notice->setVisible(noticeShown);
    m_notice->setText(flow()->notice().value_or(QString()));
}
