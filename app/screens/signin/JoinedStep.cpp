/*
 * Builds the waiting-list confirmation once from the flow's first name and masked() text; the
 * button that does something restarts the flow.
 */
#include "JoinedStep.h"

#include "state/AuthFlow.h"

#include <QPushButton>

JoinedStep::JoinedStep(AuthFlow* flow, QWidget* parent)
    : StepView(flow, parent) {
    setObjectName(QStringLiteral("joinedStep"));
    addHead(QStringLiteral("You're on the waiting list"), thanksText(*flow));
    addError();
    // An empty action keeps the main button disabled, so it serves as a status.
    addPrimary(QStringLiteral("Joined!"), QString(), {});
    addTextButton(QStringLiteral("differentAccountButton"), QStringLiteral("Use a different account"),
                  [flow] { flow->restart(); });
    refresh();
}

QString JoinedStep::thanksText(const AuthFlow& flow) {
    // A name of only spaces counts as none, which gives "Thanks!" without a comma.
    const QString first = flow.firstName().trimmed();
    return QStringLiteral("Thanks") + (first.isEmpty() ? QString() : QStringLiteral(", ") + first) +
           QStringLiteral("! We're letting people in a few at a time. We'll message ") + flow.masked() +
           QStringLiteral(" as soon as it's your turn.");
}
