/*
 * Registers gallery entries for the approval card and the input request card, before and after the
 * user has answered. The approval entries share one sample, which each builder receives as a fresh
 * value and alters before it is wrapped in an assistant message and given to the card. The cards
 * use the gallery's shared state; nothing is routed or waited for.
 */
#include "Gallery.h"

#include "models/ChatMessage.h"
#include "screens/cards/ApprovalCard.h"
#include "screens/cards/InputRequestCard.h"
#include "state/AppState.h"

namespace {

// An e-mail the agent wants to send and a contact it wants to add, with a standing scope on offer.
Approval emailApproval() {
    // Returned by value, so an entry can change its copy without affecting the others.
    Approval approval;
    approval.runId = QStringLiteral("run-1");
    approval.allowedDecisions = {QStringLiteral("approve"), QStringLiteral("edit"), QStringLiteral("reject")};
    ActionRequest send;
    send.name = QStringLiteral("gmail_SEND_EMAIL");
    // Covers several argument types: text, a list and a null draft_id.
    send.args = json::parse(std::string_view(R"({"to": "priya.nair@example.com", "subject": "Trip to Goa",
        "body": "Hi Priya, the hotel is booked for the 12th to the 15th. Flights land at 10:40.",
        "cc": ["arjun@example.com"], "draft_id": null})"));
    send.target = QStringLiteral("priya.nair@example.com");
    send.description = QStringLiteral("e-mails to Priya");
    send.scopes = {GrantScope{QStringLiteral("always"), QStringLiteral("Always")},
                   GrantScope{QStringLiteral("today"), QStringLiteral("For today")}};
    ActionRequest add;
    add.name = QStringLiteral("crm_CREATE_CONTACT");
    // Fills field_1 to field_10, a long argument list next to the short one of the e-mail.
    for (int i = 1; i <= 10; ++i)
        add.args["field_" + std::to_string(i)] = "value " + std::to_string(i);
    // The order matters: the tainted entry drops the last action and relies on that being the
    // contact.
    approval.actions = {send, add};
    return approval;
}

// The message is marked as no longer streaming, so the card sees a finished answer.
QWidget* approvalCard(Approval approval) {
    ChatMessagePtr message = ChatMessage::assistant();
    message->streaming = false;
    message->approval = std::move(approval);
    return new ApprovalCard(gallery::state(), message, true);
}

} // namespace

namespace gallery {

void registerRequestCards() {
    add(
        QStringLiteral("cards/approval-undecided"), [] { return approvalCard(emailApproval()); },
        QSize(560, 0));
    // "today" is the id of one of the scopes offered on the e-mail, so the card can match the
    // grant to its label.
    add(
        QStringLiteral("cards/approval-decided"),
        [] {
            Approval approval = emailApproval();
            approval.decision = QStringLiteral("approved");
            approval.grant = QStringLiteral("today");
            return approvalCard(approval);
        },
        QSize(560, 0));
    // Removing the last action leaves only the e-mail, so the taint mark is shown on a single
    // request.
    add(
        QStringLiteral("cards/approval-tainted"),
        [] {
            Approval approval = emailApproval();
            approval.tainted = true;
            approval.actions.removeLast();
            return approvalCard(approval);
        },
        QSize(560, 0));
    add(
        QStringLiteral("cards/input-request"),
        [] {
            return new InputRequestCard(
                state(), QStringLiteral("task-1"), QStringLiteral("Flat hunt in Pune"),
                QStringLiteral("Should I include places above ₹35,000 a month?"), false);
        },
        QSize(560, 0));
    // Passes true as the last argument where the entry above passes false, which is what makes it
    // the answered case.
    add(
        QStringLiteral("cards/input-request-answered"),
        [] {
            return new InputRequestCard(state(), QStringLiteral("task-2"),
                                        QStringLiteral("Flat hunt in Pune"),
                                        QStringLiteral("Which area do you prefer?"), true);
        },
        QSize(560, 0));
}

} // namespace gallery
