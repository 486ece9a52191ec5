/*
 * Tells the visitor why no account can be made and offers a restart with another one. The flow's
 * gate is read once, at construction, and a value other than "invite" gets the general closed
 * text.
 */
#include "ClosedStep.h"

#include "state/AuthFlow.h"

ClosedStep::ClosedStep(AuthFlow* flow, QWidget* parent)
    : StepView(flow, parent) {
    setObjectName(QStringLiteral("closedStep"));
    if (flow->gate() == QLatin1String("invite")) {
        addHead(flow->productName() + QStringLiteral(" is invite-only for now"),
                QStringLiteral("If someone invited you, sign in with the email or number they invited."));
    } else {
        addHead(QStringLiteral("Sign-ups are closed right now"),
                QStringLiteral("We're not taking new accounts at the moment. Please check back soon."));
    }
    addPrimary(QStringLiteral("Use a different account"), QString(), [flow] { flow->restart(); });
    refresh();
}
