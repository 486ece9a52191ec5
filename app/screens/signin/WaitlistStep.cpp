/*
 * Offers a place on the waiting list through the flow's joinWaitlist(), or the way back through
 * backToProfile() for someone with an invite code.
 */
#include "WaitlistStep.h"

#include "state/AuthFlow.h"

#include <QPushButton>

WaitlistStep::WaitlistStep(AuthFlow* flow, QWidget* parent)
    : StepView(flow, parent) {
    setObjectName(QStringLiteral("waitlistStep"));
    const QString name = flow->productName();
    addHead(QStringLiteral("Join the waitlist for ") + name,
            name +
                QStringLiteral(" is opening up in small groups. Join the waitlist and we'll let you know the "
                               "moment it's available to you."));
    addError();
    addPrimary(QStringLiteral("Join waitlist"), QStringLiteral("Joining…"), [flow] { flow->joinWaitlist(); });
    addTextButton(QStringLiteral("inviteCodeButton"), QStringLiteral("Have an invite code?"),
                  [flow] { flow->backToProfile(); });
    // Runs last, so the error line and the main button exist when the flow is read.
    refresh();
}
