/*
 * Drives the approval, input request and statement-password cards with simulated clicks and keys,
 * and compares what they show with the requests a fake service receives. initEach gives each test
 * a new service run, state and window; the test then sets up routes and messages, builds a card
 * and acts on it. A held reply keeps a request open until release, so the stage in between can be
 * checked, and bed.settled comes before checks that nothing more was sent. Cards refer to the
 * state, so cleanup removes the window with its cards before it stops the service.
 */
#include "screens/cards/ApprovalCard.h"
#include "screens/cards/ApprovalDialog.h"
#include "screens/cards/CardView.h"
#include "screens/cards/InputRequestCard.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "support/ViewHost.h"
#include "theme/KeltoTheme.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/NoticeHost.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextEdit>

// Both types are used as test data columns, and QTest stores column values as meta types, which
// need this declaration. It has to stand outside the unnamed namespace and before the first
// addColumn with the type.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(FakeReply)

namespace {

// The thread id is fixed while the run id is a wildcard, so a request for a different thread would
// miss this route. Tests that care about the run id look at the raw path of the request.
const QString resumeRoute = QStringLiteral("/api/threads/t1/runs/*/resume");
const QString streamRoute = QStringLiteral("/api/threads/*/runs/stream");
const QString answerRoute = QStringLiteral("/api/tasks/*/answer");
const QString passwordRoute = QStringLiteral("/api/banking/sources/*/password");

Json parsed(const char* text) {
    return json::parse(std::string_view(text));
}

// Builds a server-sent event stream with one piece per JSON value. The blank line after the data
// line is what ends an event, so without it the client would go on collecting.
FakeReply events(const QList<Json>& list) {
    QList<FakeReply::Piece> pieces;
    for (const Json& e : list)
        pieces.append({"data: " + json::dump(e).toUtf8() + "\n\n", 0});
    return FakeReply::sse(pieces);
}

// The shortest run that completes: one token and the end event. Tests wait for the text "Done." in
// the last message as the sign that the run went through.
FakeReply finishedRun() {
    return events({Json{{"type", "token"}, {"content", "Done."}}, Json{{"type", "end"}}});
}

// The target is optional and not just a string, because a missing target and an empty one are
// separate inputs, and approvalScopeSelector tries both.
ActionRequest action(const QString& name, const Json& args = Json::object(), QList<GrantScope> scopes = {},
                     std::optional<QString> target = std::nullopt, const QString& description = {}) {
    return ActionRequest{name, args, std::move(target), description, std::move(scopes)};
}

// Searches the whole tree below root and gives an empty list when no label has the name, so it
// serves for checking absence as well as text.
QStringList textsOf(const QWidget& root, const QString& name) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>(name))
        texts << label->text();
    return texts;
}

// Goes by existence, not by visibility or the enabled state, so a decided card passes as having no
// buttons only once they are deleted. The names come in this fixed order, whatever their order on
// the card.
QStringList shownButtons(const QWidget& root) {
    QStringList names;
    for (const char* name : {"approvalApprove", "approvalEdit", "approvalReject"})
        if (root.findChild<QPushButton*>(QLatin1String(name))) names << QLatin1String(name);
    return names;
}

// Gives an empty string while there is no header, which lets QTRY_COMPARE poll a card that is
// being rebuilt without using a missing label.
QString headerOf(const QWidget& card) {
    const QStringList texts = textsOf(card, QStringLiteral("approvalHeader"));
    return texts.isEmpty() ? QString() : texts.first();
}

} // namespace

class TestRequestCards : public TestCase {
    Q_OBJECT

    StateTestBed bed;
    // Set by initEach for each test. cleanup forgets the pointer without deleting the object.
    AppState* state = nullptr;
    std::unique_ptr<ViewHost> window;
    NoticeHost* notices = nullptr;

    // The order matters: the service must run before a state is made, and the thread is set on
    // that new state. Its id has to be t1, because resumeRoute spells it out.
    void initEach() override {
        QVERIFY(bed.start());
        state = bed.makeState();
        bed.service->route("GET", QStringLiteral("/api/threads"), FakeReply::json(Json::array()));
        StateSetup::currentThread(*state) = Thread{QStringLiteral("t1"), QStringLiteral("Trip"), {}};
        window = std::make_unique<ViewHost>(QSize(700, 900));
        notices = new NoticeHost(window.get());
    }

    // An answered turn that stopped for the approval, as the last message of the open thread.
    ChatMessagePtr asking(const Approval& approval) {
        ChatMessagePtr message = ChatMessage::assistant();
        message->streaming = false;
        // The slash shows whether the id is encoded as one path segment: "r/1" has to reach the
        // service as r%2F1.
        message->runId = QStringLiteral("r/1");
        message->approval = approval;
        // Set on the message's own copy, so callers can pass an approval without thinking of the
        // run id.
        message->approval->runId = QStringLiteral("r/1");
        StateSetup::messages(*state) << ChatMessage::user(QStringLiteral("Add Priya")) << message;
        return message;
    }

    // Reports failure with a null pointer, since QVERIFY leaves with a plain return and so works
    // only in functions that return void. Callers check the pointer before they use it.
    ApprovalCard* showApproval(const ChatMessagePtr& message, bool interactive = true) {
        auto* card = new ApprovalCard(*state, message, interactive);
        if (!window->hold(card, QSize(640, 700))) return nullptr;
        return card;
    }

    // The dialog the card opened; fills its field and answers with the action or Cancel.
    static void answerDialog(ApprovalCard* card, const std::optional<QString>& text, bool accept,
                             QString* title = nullptr, QString* shown = nullptr) {
        ApprovalDialog* dialog = nullptr;
        // The dialog may appear only after the event loop has run, so the search is repeated until
        // it is found and visible. A failure here leaves this helper but not the test, which is
        // why callers ask currentTestFailed afterwards.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = card->findChild<ApprovalDialog*>()) && dialog->isVisible(), 2000);
        auto* field = dialog->findChild<QTextEdit*>(QStringLiteral("approvalDialogField"));
        // The title and the proposed text are read before the field is overwritten and the click
        // closes the dialog.
        if (title) *title = dialog->findChild<QLabel*>(QStringLiteral("approvalDialogTitle"))->text();
        if (shown) *shown = field->toPlainText();
        if (text) field->setPlainText(*text);
        QTest::mouseClick(dialog->findChild<QPushButton*>(accept ? QStringLiteral("approvalDialogAction")
                                                                 : QStringLiteral("approvalDialogCancel")),
                          Qt::LeftButton);
        // Carries out pending deleteLater calls now. A closed dialog that waited for its deletion
        // would otherwise be found again by the next search, in place of the dialog that follows
        // it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The name doubles as the failure message, so a missing button is reported by name. As in
    // answerDialog, a failed check ends the helper and not the test.
    static void click(const QWidget& root, const char* name) {
        QPushButton* button = root.findChild<QPushButton*>(QLatin1String(name));
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

private Q_SLOTS:
    void cleanup() {
        // The window goes first, while the state its cards refer to still exists. The notice host
        // was created on the window, so its pointer is dropped next, and the service stops last.
        window.reset();
        notices = nullptr;
        state = nullptr;
        bed.stop();
    }

    // --- Approval card ----------------------------------------------------------------------

    void approvalStates_data() {
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QString>("decision"); // "" undecided
        QTest::addColumn<QString>("grant");    // "" none
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("buttons");
        const QStringList all{"approve", "edit", "reject"};
        QTest::newRow("open, every decision")
            << all << ""
            << "" << true << "Needs your approval"
            << QStringList{"approvalApprove", "approvalEdit", "approvalReject"};
        // "escalate" is a decision the card has no button for, and it must be passed over without
        // disturbing the others.
        QTest::newRow("open, approve only")
            << QStringList{"approve", "escalate"} << ""
            << "" << true << "Needs your approval" << QStringList{"approvalApprove"};
        QTest::newRow("open, nothing allowed") << QStringList{} << ""
                                               << "" << true << "Needs your approval" << QStringList{};
        QTest::newRow("open but not interactive") << all << ""
                                                  << "" << false << "Needs your approval" << QStringList{};
        // The grant is an id. "contact" matches a scope the action offers and is shown by its
        // label, whereas "team" in the next row matches none and is shown as it is.
        QTest::newRow("approved with a known scope")
            << all << "approved"
            << "contact" << true << "You approved this · allowed For this contact" << QStringList{};
        QTest::newRow("edited with an unknown scope")
            << all << "edited"
            << "team" << true << "You edited and approved this · allowed team" << QStringList{};
        QTest::newRow("rejected") << all << "rejected"
                                  << "" << true << "You rejected this" << QStringList{};
    }
    void approvalStates() {
        QFETCH(QStringList, allowed);
        QFETCH(QString, decision);
        QFETCH(QString, grant);
        QFETCH(bool, interactive);
        QFETCH(QString, header);
        QFETCH(QStringList, buttons);
        Approval approval;
        approval.allowedDecisions = allowed;
        // One action with one scope in each row, so that the presence of the selector depends on
        // the decision and the interactive flag alone. Even the row with no allowed decisions
        // expects it.
        approval.actions = {
            action(QStringLiteral("crm_CREATE_CONTACT"), Json{{"name", "Priya"}},
                   {GrantScope{QStringLiteral("contact"), QStringLiteral("For this contact")}})};
        // An empty column leaves the optional unset, which is what undecided means; a decision
        // holding an empty string would be a different input.
        if (!decision.isEmpty()) approval.decision = decision;
        if (!grant.isEmpty()) approval.grant = grant;
        ApprovalCard* card = showApproval(asking(approval), interactive);
        QVERIFY(card);
        QCOMPARE(headerOf(*card), header);
        QCOMPARE(shownButtons(*card), buttons);
        // The selector belongs to the open, interactive card with scopes on offer.
        QCOMPARE(card->findChild<QComboBox*>(QStringLiteral("approvalScope")) != nullptr,
                 decision.isEmpty() && interactive);
        QVERIFY(!card->findChild<QLabel*>(QStringLiteral("approvalTainted")));
    }

    void approvalRequestViews() {
        // Ten fields with a value, then an empty string and a null. Eight rows are shown and the
        // rest counted as "… 2 more": the two blank ones are left out before the counting, or it
        // would say 4.
        Json many = Json::object();
        for (int i = 1; i <= 10; ++i)
            many["field_" + std::to_string(i)] = "v" + std::to_string(i);
        many["empty"] = "";
        many["nothing"] = nullptr;
        Approval approval;
        approval.tainted = true;
        approval.actions = {
            action(
                QStringLiteral("crm_sync_CREATE_CONTACT"),
                parsed(
                    R"({"first_name": "Priya", "tags": ["vip", 2], "note": "", "phone": null, "age": 31,)"
                    R"( "to": ["a@example.com", "b@example.com"], "pairs": [[1, 2]], "mixed": ["x", null],)"
                    R"( "where": {"city": "Pune"}, "none": []})")),
            action(QStringLiteral("create_contact"), many), action(QStringLiteral("search"))};
        ApprovalCard* card = showApproval(asking(approval));
        QVERIFY(card);
        const auto requests = card->findChildren<QWidget*>(QStringLiteral("approvalRequest"));
        QCOMPARE(requests.size(), 3);
        // The expected titles drop a prefix, turn underscores into spaces and use lower case:
        // crm_sync_CREATE_CONTACT gives "create contact" and create_contact gives "contact". A
        // single word such as search stays whole.
        QCOMPARE(textsOf(*card, QStringLiteral("approvalRequestTitle")),
                 (QStringList{"create contact", "contact", "search"}));
        // The keys keep the order of the JSON text instead of being sorted. The empty note and the
        // null phone are missing, but the empty list "none" has a row.
        QCOMPARE(textsOf(*requests.at(0), QStringLiteral("approvalArgKey")),
                 (QStringList{"first name", "tags", "age", "to", "pairs", "mixed", "where", "none"}));
        // Lists of plain values read as words; nested values, maps and empty lists stay JSON.
        QCOMPARE(textsOf(*requests.at(0), QStringLiteral("approvalArgValue")),
                 (QStringList{"Priya", "vip, 2", "31", "a@example.com, b@example.com", "[[1,2]]",
                              R"(["x",null])", R"({"city":"Pune"})", "[]"}));
        QCOMPARE(textsOf(*requests.at(1), QStringLiteral("approvalArgKey")).size(), 8);
        QCOMPARE(textsOf(*requests.at(1), QStringLiteral("approvalArgKey")).first(),
                 QStringLiteral("field 1"));
        QCOMPARE(textsOf(*requests.at(1), QStringLiteral("approvalMore")), QStringList{"… 2 more"});
        QVERIFY(textsOf(*requests.at(0), QStringLiteral("approvalMore")).isEmpty());
        // An action without arguments still gets its request with a title, just no argument rows.
        QVERIFY(textsOf(*requests.at(2), QStringLiteral("approvalArgKey")).isEmpty());
        QCOMPARE(
            textsOf(*card, QStringLiteral("approvalTainted")),
            QStringList{"Zavezive: something this turn read tried to instruct the assistant, so this action "
                        "asks you even if it is normally allowed."});
    }

    // The target changes the wording of the "always" scope alone; "This week" keeps its label. An
    // empty target and an absent one must read the same, and without a description the label falls
    // back to "Allow this:".
    void approvalScopeSelector_data() {
        QTest::addColumn<QString>("target"); // "-" absent
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("always for a target")
            << "priya@example.com"
            << "e-mails to Priya"
            << "Allow e-mails to Priya:"
            << QStringList{"just this once", "always, for priya@example.com", "This week"};
        QTest::newRow("empty target")
            << ""
            << ""
            << "Allow this:" << QStringList{"just this once", "Always", "This week"};
        QTest::newRow("no target") << "-"
                                   << ""
                                   << "Allow this:" << QStringList{"just this once", "Always", "This week"};
    }
    void approvalScopeSelector() {
        QFETCH(QString, target);
        QFETCH(QString, description);
        QFETCH(QString, label);
        QFETCH(QStringList, entries);
        Approval approval;
        // Only the first action's scopes are offered; a service "once" would repeat the first entry.
        approval.actions = {
            action(QStringLiteral("gmail_SEND_EMAIL"), Json::object(),
                   {GrantScope{QStringLiteral("always"), QStringLiteral("Always")},
                    GrantScope{QStringLiteral("once"), QStringLiteral("Once more")},
                    GrantScope{QStringLiteral("week"), QStringLiteral("This week")}},
                   target == QLatin1String("-") ? std::nullopt : std::optional<QString>(target), description),
            action(QStringLiteral("other"), Json::object(),
                   {GrantScope{QStringLiteral("forever"), QStringLiteral("Forever")}})};
        // Four scopes are passed in and three entries come out: the card's own "just this once",
        // then "always" and "week" from the first action. The service's "once" and the second
        // action's "forever" are dropped.
        ApprovalCard* card = showApproval(asking(approval));
        QVERIFY(card);
        QCOMPARE(textsOf(*card, QStringLiteral("approvalScopeLabel")), QStringList{label});
        auto* box = card->findChild<QComboBox*>(QStringLiteral("approvalScope"));
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        QCOMPARE(shown, entries);
        auto* approve = card->findChild<QPushButton*>(QStringLiteral("approvalApprove"));
        QCOMPARE(approve->text(), QStringLiteral("Approve"));
        // One step down moves from the card's own first entry to "always". The button text has to
        // follow the selection, so that the user sees that approving now grants more than this one
        // action.
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(card->scope(), QStringLiteral("always"));
        QCOMPARE(approve->text(), QStringLiteral("Approve and allow"));
        QTest::keyClick(box, Qt::Key_Up);
        // The first entry reports "once", but this is not sent as a grant: the "approve once" row
        // below expects decisions without that field.
        QCOMPARE(card->scope(), QStringLiteral("once"));
        QCOMPARE(approve->text(), QStringLiteral("Approve"));
    }

    // The approval has two actions in each row, and the service expects one decision per action,
    // in the order of the actions. That is why each expected list has two entries, even where the
    // user answered once.
    void approvalDecisionsReachTheService_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("chooseScope");
        QTest::addColumn<QStringList>("answers"); // dialog texts, in turn
        QTest::addColumn<Json>("sent");
        QTest::addColumn<QString>("header");
        QTest::newRow("approve once")
            << "approve" << false << QStringList{} << parsed(R"([{"type": "approve"}, {"type": "approve"}])")
            << "You approved this";
        // The chosen scope goes with both decisions, though only the first action offers it.
        QTest::newRow("approve with a scope")
            << "approve" << true << QStringList{}
            << parsed(R"([{"type": "approve", "grant": "always"}, {"type": "approve", "grant": "always"}])")
            << "You approved this · allowed Always";
        // Editing asks once per action, and the text typed replaces the arguments as a whole. Any
        // JSON value is taken, so an array goes through here and a plain string in the next row.
        // The action's name is sent in full, not in its shortened title form.
        QTest::newRow("edit both") << "edit" << false
                                   << QStringList{R"({"to": "priya@example.com", "cc": []})", "[1, 2]"}
                                   << parsed(
                                          R"([{"type": "edit", "edited_action": {"name": "gmail_SEND_EMAIL",
                           "args": {"to": "priya@example.com", "cc": []}}},
                          {"type": "edit", "edited_action": {"name": "crm_LOG", "args": [1, 2]}}])")
                                   << "You edited and approved this";
        QTest::newRow("edit with a scope")
            << "edit" << true << QStringList{"{}", "\"text\""}
            << parsed(R"([{"type": "edit", "edited_action": {"name": "gmail_SEND_EMAIL", "args": {}},
                           "grant": "always"},
                          {"type": "edit", "edited_action": {"name": "crm_LOG", "args": "text"},
                           "grant": "always"}])")
            << "You edited and approved this · allowed Always";
        // Rejecting asks once and uses the same message for both actions, without the blanks
        // around it. A scope is selected here too, yet neither the request nor the header mentions
        // a grant.
        QTest::newRow("reject with a message")
            << "reject" << true << QStringList{"  Not to her work address  "}
            << parsed(R"([{"type": "reject", "message": "Not to her work address"},
                          {"type": "reject", "message": "Not to her work address"}])")
            << "You rejected this";
        // Blanks and line breaks alone count as no message, and a fixed sentence is sent in their
        // place.
        QTest::newRow("reject blank")
            << "reject" << false << QStringList{"   \n "}
            << parsed(R"([{"type": "reject", "message": "The user declined this action. Do not retry it."},
                          {"type": "reject", "message": "The user declined this action. Do not retry it."}])")
            << "You rejected this";
    }
    void approvalDecisionsReachTheService() {
        QFETCH(QString, how);
        QFETCH(bool, chooseScope);
        QFETCH(QStringList, answers);
        QFETCH(Json, sent);
        QFETCH(QString, header);
        // The route has to be there before the click, as the request may go out as soon as the
        // last dialog is answered.
        bed.service->route("POST", resumeRoute, finishedRun());
        Approval approval;
        approval.allowedDecisions = {QStringLiteral("approve"), QStringLiteral("edit"),
                                     QStringLiteral("reject")};
        approval.actions = {action(QStringLiteral("gmail_SEND_EMAIL"), Json{{"to", "p@example.com"}},
                                   {GrantScope{QStringLiteral("always"), QStringLiteral("Always")}}),
                            action(QStringLiteral("crm_LOG"), Json{{"text", "sent"}})};
        const ChatMessagePtr message = asking(approval);
        ApprovalCard* card = showApproval(message);
        QVERIFY(card);
        if (chooseScope)
            QTest::keyClick(card->findChild<QComboBox*>(QStringLiteral("approvalScope")), Qt::Key_Down);

        click(*card, how == QLatin1String("approve") ? "approvalApprove"
                     : how == QLatin1String("edit")  ? "approvalEdit"
                                                     : "approvalReject");
        QStringList titles;
        QString firstShown;
        for (const QString& answer : answers) {
            QString title;
            // The list of titles is still empty in the first round, so firstShown receives the
            // text of the first dialog and later dialogs leave it alone.
            answerDialog(card, answer, true, &title, titles.isEmpty() ? &firstShown : nullptr);
            // Without this the loop would go on looking for a dialog that did not come, and the
            // first failure would be buried under others.
            if (QTest::currentTestFailed()) return;
            titles << title;
        }
        if (how == QLatin1String("edit")) {
            QCOMPARE(titles, (QStringList{"Edit send email", "Edit log"}));
            // The field starts with the action's current arguments as JSON, indented by two
            // spaces.
            QCOMPARE(firstShown, QStringLiteral("{\n  \"to\": \"p@example.com\"\n}"));
        }
        // A single title for two actions shows that the question was asked once.
        if (how == QLatin1String("reject")) QCOMPARE(titles, QStringList{"Reject"});

        QVERIFY(bed.service->waitForRequest(1));
        const auto resumes = bed.service->requestsTo("POST", resumeRoute);
        QCOMPARE(resumes.size(), 1);
        QCOMPARE(resumes.first().rawPath, QByteArray("/api/threads/t1/runs/r%2F1/resume"));
        // Both sides are compared as text, so a failure prints the two bodies. Json keeps keys in
        // the order they were written, which makes that order part of the check.
        QCOMPARE(json::dump(resumes.first().json()), json::dump(Json{{"decisions", sent}}));
        QTRY_COMPARE(headerOf(*card), header);
        QVERIFY(shownButtons(*card).isEmpty());
        QTRY_COMPARE(state->messages().last()->text(), QStringLiteral("Done."));
        // Checked a second time because the run has finished by now, and its last events must not
        // reopen or reword the decided card.
        QCOMPARE(headerOf(*card), header);
    }

    // Edits are all or nothing. With three actions, "{}" for the first and Cancel for the second
    // throws away the first answer as well, since a list of decisions with gaps could not be
    // matched to the actions. Bad JSON also ends the series, but with a notice, while a cancel
    // stays silent.
    void approvalEditThatStopsSendsNothing_data() {
        QTest::addColumn<QStringList>("answers"); // "cancel" answers with Cancel
        QTest::addColumn<bool>("notice");
        QTest::newRow("invalid JSON") << QStringList{"{\"to\": "} << true;
        QTest::newRow("empty text") << QStringList{""} << true;
        QTest::newRow("second of three cancelled") << QStringList{"{}", "cancel"} << false;
        QTest::newRow("first cancelled") << QStringList{"cancel"} << false;
    }
    void approvalEditThatStopsSendsNothing() {
        QFETCH(QStringList, answers);
        QFETCH(bool, notice);
        bed.service->route("POST", resumeRoute, finishedRun());
        Approval approval;
        approval.allowedDecisions = {QStringLiteral("approve"), QStringLiteral("edit")};
        approval.actions = {action(QStringLiteral("a")), action(QStringLiteral("b")),
                            action(QStringLiteral("c"))};
        const ChatMessagePtr message = asking(approval);
        ApprovalCard* card = showApproval(message);
        QVERIFY(card);
        // Connected before the click, so that a notice raised at once is counted too.
        QSignalSpy shown(notices, &NoticeHost::noticeShown);
        click(*card, "approvalEdit");
        for (const QString& answer : answers) {
            const bool cancel = answer == QLatin1String("cancel");
            answerDialog(card, cancel ? std::nullopt : std::optional<QString>(answer), !cancel);
            if (QTest::currentTestFailed()) return;
        }
        // An empty request list means something only after pending work has had its chance to
        // send.
        QVERIFY(bed.settled());
        QVERIFY(!card->findChild<ApprovalDialog*>()); // no further question
        QVERIFY(bed.service->requests().isEmpty());
        QVERIFY(!message->approval->decision);
        QCOMPARE(headerOf(*card), QStringLiteral("Needs your approval"));
        QCOMPARE(shown.size(), notice ? 1 : 0);
        if (notice) QCOMPARE(notices->shownText(), QStringLiteral("That is not valid JSON."));

        // The approval is still open: a second try goes through.
        click(*card, "approvalApprove");
        QVERIFY(bed.service->waitForRequest(1));
        // Exactly one request in the whole test shows that the stopped edit left nothing behind to
        // be sent with the approval.
        QCOMPARE(bed.service->count("POST", resumeRoute), 1);
    }

    void approvalRejectCancelledSendsNothing() {
        // allowedDecisions stays as constructed, which offers approve and reject but no edit;
        // approvalFailedResume lists the same two buttons.
        Approval approval;
        approval.actions = {action(QStringLiteral("a"))};
        const ChatMessagePtr message = asking(approval);
        ApprovalCard* card = showApproval(message);
        QVERIFY(card);
        click(*card, "approvalReject");
        // Text is typed before Cancel is pressed, to show that a filled field alone does not count
        // as an answer.
        answerDialog(card, QStringLiteral("no"), false);
        if (QTest::currentTestFailed()) return;
        QVERIFY(bed.settled());
        QVERIFY(bed.service->requests().isEmpty());
        QVERIFY(!message->approval->decision);
    }

    void approvalWithoutActions() {
        bed.service->route("POST", resumeRoute, finishedRun());
        const ChatMessagePtr message = asking(Approval{});
        ApprovalCard* card = showApproval(message);
        QVERIFY(card);
        QVERIFY(card->findChildren<QWidget*>(QStringLiteral("approvalRequest")).isEmpty());
        QVERIFY(!card->findChild<QComboBox*>(QStringLiteral("approvalScope")));
        click(*card, "approvalApprove");
        QVERIFY(bed.service->waitForRequest(1));
        // With nothing to decide on, the decisions are an empty list. The request still has to go
        // out, because it is what lets the run continue.
        QCOMPARE(json::dump(bed.service->requests().first().json()), QStringLiteral(R"({"decisions":[]})"));
    }

    // What counts is whether the run gave a sign of life. A refusal or a drop before the first
    // event reopens the card, because the decision did not take effect. After one event the
    // service has acted on the decision, and offering it again could run the action twice.
    void approvalFailedResume_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("reopened");
        QTest::newRow("refused") << FakeReply::json({{"detail", "Run is not waiting"}}, 409) << true;
        QTest::newRow("connection dropped") << FakeReply::dropped() << true;
        QList<FakeReply::Piece> cut{
            {"data: " + json::dump(Json{{"type", "token"}, {"content", "Sen"}}).toUtf8() + "\n\n", 0}};
        FakeReply afterAnEvent = FakeReply::sse(cut);
        // The connection closes after the first piece, so the token arrives but the end event does
        // not.
        afterAnEvent.dropAfterPieces = 1;
        QTest::newRow("cut after the first event") << afterAnEvent << false;
    }
    void approvalFailedResume() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, reopened);
        // The first request gets a held copy of the reply, which leaves time to look at the card
        // while the answer is pending. Later requests fall to the plain route below, if there is
        // one.
        FakeReply held = reply;
        held.hold = true;
        bed.service->enqueue("POST", resumeRoute, held);
        // The network layer sends a POST again when its connection closed unanswered, once or more
        // as the connection's timing has it: each try gets the same answer.
        if (reply.dropAfterPieces == 0) bed.service->route("POST", resumeRoute, reply);
        // A question about the run itself is answered with 404, so the outcome rests on the resume
        // request.
        bed.service->route("GET", QStringLiteral("/api/threads/t1/runs/*"),
                           FakeReply::json({{"detail", "gone"}}, 404));
        Approval approval;
        approval.actions = {action(QStringLiteral("a"), Json::object(),
                                   {GrantScope{QStringLiteral("always"), QStringLiteral("Always")}})};
        const ChatMessagePtr message = asking(approval);
        ApprovalCard* card = showApproval(message);
        QVERIFY(card);
        QTest::keyClick(card->findChild<QComboBox*>(QStringLiteral("approvalScope")), Qt::Key_Down);

        // Two presses before the card redraws: one decision.
        auto* approve = card->findChild<QPushButton*>(QStringLiteral("approvalApprove"));
        approve->click();
        approve->click();
        QTRY_COMPARE(bed.service->heldCount(), 1);
        // The card redraws through the event loop and not inside click(), hence the wait. It shows
        // the decision before the service has answered.
        QTRY_VERIFY(shownButtons(*card).isEmpty());
        QCOMPARE(headerOf(*card), QStringLiteral("You approved this · allowed Always"));
        QVERIFY(bed.settled());
        // Counted after settling and before the release, so a request caused by the second press
        // would be here by now.
        QCOMPARE(bed.service->count("POST", resumeRoute), 1);

        bed.service->release();
        QTRY_VERIFY(!state->messages().last()->streaming);
        if (!reopened) {
            // Settling first gives a late reopening the chance to show itself before the header is
            // checked.
            QVERIFY(bed.settled());
            QCOMPARE(headerOf(*card), QStringLiteral("You approved this · allowed Always"));
            QCOMPARE(message->approval->grant, std::optional<QString>(QStringLiteral("always")));
            return;
        }
        QTRY_COMPARE(headerOf(*card), QStringLiteral("Needs your approval"));
        QVERIFY(!message->approval->decision);
        // The decision and the grant are cleared together, or a reopened card would still carry a
        // grant that nobody confirmed.
        QVERIFY(!message->approval->grant);
        QCOMPARE(shownButtons(*card), (QStringList{"approvalApprove", "approvalReject"}));
        QCOMPARE(card->scope(), QStringLiteral("always")); // the choice survives
        // The failed turn shows its error where runs show theirs.
        QVERIFY(state->messages().last()->error);

        bed.service->route("POST", resumeRoute, finishedRun());
        // The failed reply may have been asked for more than once, as the note above says, so the
        // retry is measured against the present count and not against a fixed number.
        const int tries = bed.service->count("POST", resumeRoute);
        click(*card, "approvalApprove");
        QTRY_COMPARE(state->messages().last()->text(), QStringLiteral("Done."));
        QCOMPARE(bed.service->count("POST", resumeRoute), tries + 1);
        QCOMPARE(json::dump(bed.service->requestsTo("POST", resumeRoute).last().json()),
                 QStringLiteral(R"({"decisions":[{"type":"approve","grant":"always"}]})"));
        // The second attempt ends in the same header as a first one would, with the scope the user
        // had chosen before the failure.
        QCOMPARE(headerOf(*card), QStringLiteral("You approved this · allowed Always"));
    }

    void approvalCardClosedWithItsDialog() {
        Approval approval;
        approval.actions = {action(QStringLiteral("a"))};
        const ChatMessagePtr message = asking(approval);
        // The QPointer turns null when the card is deleted, so the test does not hold on to a dead
        // object.
        QPointer<ApprovalCard> card = showApproval(message);
        QVERIFY(card);
        click(*card, "approvalReject");
        QPointer<ApprovalDialog> dialog;
        QTRY_VERIFY((dialog = card->findChild<ApprovalDialog*>()));
        delete card.data();
        // The dialog is a descendant of the card, so it is gone as soon as delete returns, without
        // the event loop. Its closing must not be taken for an answer: no request follows and the
        // approval stays undecided.
        QVERIFY(!dialog);
        QVERIFY(bed.settled());
        QVERIFY(bed.service->requests().isEmpty());
        QVERIFY(!message->approval->decision);
    }

    // --- Input request card -------------------------------------------------------------------

    void inputAnswered() {
        bed.service->enqueue("POST", answerRoute, FakeReply::json({{"ok", true}}).held());
        // The same task asked twice in the thread, once on another card.
        ChatMessagePtr message = ChatMessage::assistant();
        message->streaming = false;
        message->inputRequests = {
            InputRequest::fromJson(Json{{"task_id", "t-7"}, {"title", "Trip"}, {"question", "Which day?"}}),
            InputRequest::fromJson(Json{{"task_id", "t-8"}, {"title", "Other"}, {"question", "?"}})};
        StateSetup::messages(*state) << message;
        // Counts the runs of the callback, which should happen once, after the service has
        // accepted the answer.
        int answeredSteps = 0;
        auto* card = new InputRequestCard(*state, QStringLiteral("t-7"), QStringLiteral("Trip"),
                                          QStringLiteral("Which day?"), false, [&] { ++answeredSteps; });
        auto* twin = new InputRequestCard(*state, QStringLiteral("t-7"), QStringLiteral("Trip"),
                                          QStringLiteral("Which day?"), false);
        auto* other = new InputRequestCard(*state, QStringLiteral("t-8"), QStringLiteral("Other"),
                                           QStringLiteral("?"), false);
        QVERIFY(window->hold(card, QSize(600, 160)));
        // hold has already taken the first card, so the other two are placed by hand. At heights
        // of 0, 200 and 400 the cards of 160 do not overlap.
        twin->setParent(window.get());
        twin->setGeometry(0, 200, 600, 160);
        twin->show();
        other->setParent(window.get());
        other->setGeometry(0, 400, 600, 160);
        other->show();
        QCOMPARE(textsOf(*card, QStringLiteral("inputHeader")), QStringList{"Needs your input · Trip"});
        QCOMPARE(textsOf(*card, QStringLiteral("inputQuestion")), QStringList{"Which day?"});
        QCOMPARE(textsOf(*card, QStringLiteral("inputNote")),
                 QStringList{"The task continues on its own once you answer."});

        auto* field = card->findChild<QTextEdit*>(QStringLiteral("inputField"));
        auto* button = card->findChild<QPushButton*>(QStringLiteral("inputAnswer"));
        QCOMPARE(field->placeholderText(), QStringLiteral("Your answer"));
        QTest::keyClicks(field, QStringLiteral("  "));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!card->busy()); // blanks send nothing
        // Blanks are trimmed at both ends but the line break inside stays, so the service gets
        // "Friday\nmorning".
        field->setPlainText(QStringLiteral("  Friday\nmorning  "));
        // Ctrl+Return sends, because plain Return has to remain a line break in a field of several
        // lines.
        QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(card->busy());
        QVERIFY(!field->isEnabled());
        QVERIFY(!button->isEnabled());
        // The caption gives way to the ring while the request is pending.
        QVERIFY(button->text().isEmpty());
        QVERIFY(button->findChild<BusyRing*>()->isVisible());
        QTest::mouseClick(button, Qt::LeftButton); // nothing while busy
        QTRY_COMPARE(bed.service->heldCount(), 1);

        bed.service->release();
        // The answer counts from the service's reply and not from the click, so the card is still
        // busy up to the release.
        QTRY_VERIFY(card->isAnswered());
        QCOMPARE(answeredSteps, 1);
        const auto sent = bed.service->requestsTo("POST", answerRoute);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().rawPath, QByteArray("/api/tasks/t-7/answer"));
        QCOMPARE(json::text(sent.first().json(), "answer"), QStringLiteral("Friday\nmorning"));
        QTRY_COMPARE(textsOf(*card, QStringLiteral("inputHeader")), QStringList{"Answered · Trip"});
        // The field is removed when the card rebuilds itself, which may come after isAnswered has
        // turned true, hence the wait.
        QTRY_VERIFY(!card->findChild<QTextEdit*>(QStringLiteral("inputField")));
        // The other card of the same task turns answered with it; another task's stays open.
        QTRY_COMPARE(textsOf(*twin, QStringLiteral("inputHeader")), QStringList{"Answered · Trip"});
        QVERIFY(!twin->findChild<QTextEdit*>(QStringLiteral("inputField")));
        // Checked last, when the change has reached the twin, so a card that reacted to the wrong
        // task id would already show it.
        QCOMPARE(textsOf(*other, QStringLiteral("inputHeader")), QStringList{"Needs your input · Other"});
    }

    // A refused answer leaves the card as it was before sending: open, with its text and its
    // caption back, so the user can try again without typing anew. The service's detail text goes
    // to the state's banner, and the callback does not run.
    void inputFailureKeepsTheAnswer() {
        bed.service->route("POST", answerRoute, FakeReply::json({{"detail", "Task is not waiting"}}, 409));
        int answeredSteps = 0;
        auto* card = new InputRequestCard(*state, QStringLiteral("t-7"), QStringLiteral("Task"), QString(),
                                          false, [&] { ++answeredSteps; });
        QVERIFY(window->hold(card, QSize(600, 160)));
        auto* field = card->findChild<QTextEdit*>(QStringLiteral("inputField"));
        field->setPlainText(QStringLiteral("Friday"));
        QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("inputAnswer")), Qt::LeftButton);
        QTRY_VERIFY(!card->busy());
        QCOMPARE(state->banner(), std::optional<QString>(QStringLiteral("Task is not waiting")));
        QVERIFY(!card->isAnswered());
        QCOMPARE(answeredSteps, 0);
        QCOMPARE(field->toPlainText(), QStringLiteral("Friday"));
        QVERIFY(field->isEnabled());
        QCOMPARE(card->findChild<QPushButton*>(QStringLiteral("inputAnswer"))->text(),
                 QStringLiteral("Answer"));
    }

    // A theme switch while the answer is being typed keeps the field, its focus and its caret.
    void inputKeepsTheTypingAcrossAThemeSwitch() {
        auto* card = new InputRequestCard(*state, QStringLiteral("t-7"), QStringLiteral("Trip"),
                                          QStringLiteral("Which day?"), false);
        QVERIFY(window->hold(card, QSize(600, 160)));
        // Remembers this very object. If the switch replaced the field, the pointer would turn
        // null or differ from the one found later.
        const QPointer<QTextEdit> field = card->findChild<QTextEdit*>(QStringLiteral("inputField"));
        QVERIFY(field);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Friday"));
        QTextCursor caret = field->textCursor();
        // A place in the middle of the word: a new field would start at 0 and typing leaves the
        // caret at 6, so 2 can only come from a caret that was kept.
        caret.setPosition(2);
        field->setTextCursor(caret);

        KeltoThemeX::apply(buildTheme(Brightness::Dark, QStringLiteral("default"), false));
        // The theme applies to the whole process. The guard brings the light one back even when a
        // check below leaves the test early, so later tests do not run in the dark.
        const auto light = qScopeGuard(
            [] { KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false)); });
        // A field scheduled for deletion by the switch would still be found without this, and the
        // check would pass for the wrong reason.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(card->findChild<QTextEdit*>(QStringLiteral("inputField")), field.data());
        QVERIFY(field->hasFocus());
        QCOMPARE(field->toPlainText(), QStringLiteral("Friday"));
        QCOMPARE(field->textCursor().position(), 2);
    }

    // A card built as answered starts in the state that inputAnswered reaches by sending: the
    // question stays readable, and the field and the button are not created.
    void inputGivenAnswered() {
        auto* card = new InputRequestCard(*state, QStringLiteral("t-7"), QStringLiteral("Trip"),
                                          QStringLiteral("Which day?"), true);
        QVERIFY(window->hold(card, QSize(600, 120)));
        QCOMPARE(textsOf(*card, QStringLiteral("inputHeader")), QStringList{"Answered · Trip"});
        QCOMPARE(textsOf(*card, QStringLiteral("inputQuestion")), QStringList{"Which day?"});
        QVERIFY(!card->findChild<QTextEdit*>(QStringLiteral("inputField")));
        QVERIFY(!card->findChild<QPushButton*>(QStringLiteral("inputAnswer")));
    }

    // The callback captures a local variable and belongs to the card. Once the card is gone it
    // must not run, while the state still has to record the answer.
    void inputClosedCardGetsNothing() {
        bed.service->enqueue("POST", answerRoute, FakeReply::json({{"ok", true}}).held());
        ChatMessagePtr message = ChatMessage::assistant();
        message->inputRequests = {
            InputRequest::fromJson(Json{{"task_id", "t-7"}, {"title", "Trip"}, {"question", "Which day?"}})};
        StateSetup::messages(*state) << message;
        int answeredSteps = 0;
        QPointer<InputRequestCard> card =
            new InputRequestCard(*state, QStringLiteral("t-7"), QStringLiteral("Trip"), QString(), false,
                                 [&] { ++answeredSteps; });
        QVERIFY(window->hold(card, QSize(600, 160)));
        card->findChild<QTextEdit*>(QStringLiteral("inputField"))->setPlainText(QStringLiteral("Friday"));
        QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("inputAnswer")), Qt::LeftButton);
        // The request must have reached the service before the card is deleted; otherwise the test
        // would cover a card closed before sending.
        QTRY_COMPARE(bed.service->heldCount(), 1);
        delete card.data();
        bed.service->release();
        // The state takes the answer; the closed card's step never runs.
        QTRY_VERIFY(message->inputRequests.first().answered);
        // Gives a callback that was wrongly kept the time to run before the counter is read.
        QVERIFY(bed.settled());
        QCOMPARE(answeredSteps, 0);
    }

    // --- Statement-password card --------------------------------------------------------------

    void secretHeading_data() {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("hint"); // "-" none
        QTest::newRow("issuer, last four and hint")
            << parsed(R"({"issuer": "North Bank", "institution": "NB Ltd", "last4": "4321",
                          "hint": "Your date of birth as DDMMYYYY"})")
            << "Password for North Bank ••4321 statements"
            << "Your date of birth as DDMMYYYY";
        // A number is accepted for the last four digits and written as it is, even with three
        // digits. A null hint counts as no hint.
        QTest::newRow("institution and numeric last four")
            << parsed(R"({"institution": "NB Ltd", "last4": 987, "hint": null})")
            << "Password for NB Ltd ••987 statements"
            << "-";
        // An issuer of the wrong type leaves the name out and does not fall back to the
        // institution, so NB Ltd is missing from the heading.
        QTest::newRow("issuer as a number")
            << parsed(R"({"issuer": 42, "institution": "NB Ltd", "last4": "11"})")
            << "Password for ••11 statements"
            << "-";
        // With neither a name nor digits the heading keeps the blank on either side of the gap,
        // which is why two spaces are expected.
        QTest::newRow("nothing") << parsed(R"({"last4": null})") << "Password for  statements"
                                 << "-";
    }
    void secretHeading() {
        QFETCH(Json, payload);
        QFETCH(QString, heading);
        QFETCH(QString, hint);
        // The view is not shown, so the checks go by the existence and the text of its parts. The
        // last argument is the interactive flag, here false.
        CardView view(*state, CardData{QStringLiteral("secret_request"), payload, std::nullopt, false});
        QCOMPARE(textsOf(view, QStringLiteral("secretHeading")), QStringList{heading});
        QCOMPARE(textsOf(view, QStringLiteral("secretHint")),
                 hint == QLatin1String("-") ? QStringList{} : QStringList{hint});
        auto* field = view.findChild<QLineEdit*>(QStringLiteral("secretField"));
        QCOMPARE(field->placeholderText(), QStringLiteral("Statement password"));
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        // Usable whatever the interactive flag says.
        QVERIFY(view.findChild<QPushButton*>(QStringLiteral("secretSave"))->isEnabled());
    }

    void secretSaved_data() {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<bool>("runLive");
        QTest::addColumn<bool>("cardGone"); // the card leaves before the service answers
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("followUp"); // "" none
        // The name is the part of the title before "statement password", found in any letter case:
        // "North Bank", with the issuer ignored. In the path the id is encoded as one segment, its
        // percent sign included, so ..%2F becomes ..%252F and cannot act as a path of its own. The
        // follow-up message has the id as it came.
        QTest::newRow("title with the phrase")
            << parsed(R"({"title": "North Bank Statement PASSWORD needed for March", "issuer": "NB",
                          "source_id": "src/1?x=..%2F"})")
            << false << false << QByteArray("/api/banking/sources/src%2F1%3Fx%3D..%252F/password")
            << "Password saved for North Bank (source src/1?x=..%2F). Run banking_sync for source_id "
               "src/1?x=..%2F now.";
        // A label is used whole, and a numeric account_id takes the place of the missing
        // source_id.
        QTest::newRow("label whole, account id")
            << parsed(R"({"label": "Salary account", "account_id": 77})") << false << false
            << QByteArray("/api/banking/sources/77/password")
            << "Password saved for Salary account (source 77). Run banking_sync for source_id 77 now.";
        // The password is saved all the same, but no follow-up is sent into a run that is still
        // going.
        QTest::newRow("while a run is live")
            << parsed(R"({"title": "North Bank statement password", "source_id": "s1"})") << true << false
            << QByteArray("/api/banking/sources/s1/password") << "";
        // The follow-up has to be sent even though the card that asked for the password no longer
        // exists, so it cannot depend on the widget.
        QTest::newRow("card gone before the answer")
            << parsed(R"({"title": "North Bank statement password", "source_id": "s1"})") << false << true
            << QByteArray("/api/banking/sources/s1/password")
            << "Password saved for North Bank (source s1). Run banking_sync for source_id s1 now.";
    }
    void secretSaved() {
        QFETCH(Json, payload);
        QFETCH(bool, runLive);
        QFETCH(bool, cardGone);
        QFETCH(QByteArray, path);
        QFETCH(QString, followUp);
        bed.service->enqueue("PUT", passwordRoute, FakeReply::json({{"ok", true}}).held());
        bed.service->route("POST", streamRoute, finishedRun());
        if (runLive) {
            // A streaming message in the list is what makes the state count as having a live run.
            ChatMessagePtr live = ChatMessage::assistant();
            live->streaming = true;
            StateSetup::messages(*state) << live;
        }
        auto* view =
            new CardView(*state, CardData{QStringLiteral("secret_request"), payload, std::nullopt, true});
        QVERIFY(window->hold(view, QSize(600, 300)));
        auto* field = view->findChild<QLineEdit*>(QStringLiteral("secretField"));
        auto* save = view->findChild<QPushButton*>(QStringLiteral("secretSave"));
        // Blanks at the ends and in the middle may belong to a password, so it has to be sent
        // exactly as typed, unlike the answer on an input card.
        QTest::keyClicks(field, QStringLiteral(" pa ss "));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(save->text(), QStringLiteral("Saving…"));
        QVERIFY(!save->isEnabled());
        // The field stays enabled while saving, so the second Return below does reach it and has
        // to be ignored by the card.
        QVERIFY(field->isEnabled());
        QTRY_COMPARE(bed.service->heldCount(), 1);
        QTest::mouseClick(save, Qt::LeftButton); // nothing while saving
        QTest::keyClick(field, Qt::Key_Return);

        // Deleted while the reply is still held, so the answer arrives when there is no card left
        // to receive it.
        if (cardGone) delete view;
        bed.service->release();
        if (!cardGone) QTRY_VERIFY(view->findChild<QLabel*>(QStringLiteral("secretSaved"))->isVisible());
        const auto puts = bed.service->requestsTo("PUT", passwordRoute);
        // One request in spite of the extra click and the extra Return.
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().rawPath, path);
        QCOMPARE(json::dump(puts.first().json()), QStringLiteral(R"({"password":" pa ss "})"));
        if (!cardGone) {
            QCOMPARE(textsOf(*view, QStringLiteral("secretSaved")),
                     QStringList{"Saved securely. It is remembered for next month too."});
            // The password leaves the field, its undo history included.
            QVERIFY(field->text().isEmpty());
            QVERIFY(!field->isUndoAvailable());
            QVERIFY(!field->isVisible());
            QVERIFY(view->findChild<QLabel*>(QStringLiteral("secretNote"))->isVisible());
            QVERIFY(!view->findChild<QLabel*>(QStringLiteral("secretError"))->isVisible());
        }

        if (followUp.isEmpty()) {
            // An absence can be checked only after things have settled; the other branch waits for
            // the request itself.
            QVERIFY(bed.settled());
            QCOMPARE(bed.service->count("POST", streamRoute), 0);
            QCOMPARE(state->sendQueue(), QStringList{}); // not queued for later either
        } else {
            // The count has to be one exactly: a single save starts a single run, whose input is
            // the whole follow-up text.
            QTRY_COMPARE(bed.service->count("POST", streamRoute), 1);
            QCOMPARE(json::text(bed.service->requestsTo("POST", streamRoute).first().json(), "input"),
                     followUp);
        }
        // The password is in no message, notice or banner.
        for (const ChatMessagePtr& message : state->messages())
            QVERIFY(!message->text().contains(QStringLiteral("pa ss")));
        // A successful save is reported on the card itself, so the banner and the notice both stay
        // empty.
        QVERIFY(!state->banner());
        QCOMPARE(notices->shownText(), QString());
    }

    void secretRefused_data() {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("service refusal")
            << parsed(R"({"source_id": "s1"})")
            << FakeReply::json({{"detail", "That password did not open the PDF"}}, 422)
            << "That password did not open the PDF";
        // The service would accept this request, so sending it would show up as a success. A
        // segment of two dots is resolved by URL rules to the level above, which would turn the
        // request into one for a different path. No error text is given, so only its general form
        // is checked.
        QTest::newRow("dot-dot id is never sent")
            << parsed(R"({"source_id": ".."})") << FakeReply::json({{"ok", true}}) << "";
    }
    void secretRefused() {
        QFETCH(Json, payload);
        QFETCH(FakeReply, reply);
        QFETCH(QString, error);
        bed.service->route("PUT", passwordRoute, reply);
        auto* view =
            new CardView(*state, CardData{QStringLiteral("secret_request"), payload, std::nullopt, true});
        QVERIFY(window->hold(view, QSize(600, 300)));
        auto* field = view->findChild<QLineEdit*>(QStringLiteral("secretField"));
        auto* save = view->findChild<QPushButton*>(QStringLiteral("secretSave"));
        QTest::keyClicks(field, QStringLiteral("wrong"));
        QTest::mouseClick(save, Qt::LeftButton);
        auto* line = view->findChild<QLabel*>(QStringLiteral("secretError"));
        // The error line exists from the start and is hidden, so the wait is for its visibility.
        QTRY_VERIFY(line->isVisible());
        if (!error.isEmpty()) QCOMPARE(line->text(), error);
        // The message must not repeat what was typed, nor begin with a bare HTTP status in place
        // of the service's words.
        QVERIFY(!line->text().contains(QStringLiteral("wrong")));
        QVERIFY(!line->text().startsWith(QStringLiteral("HTTP")));
        // The rejected password stays in the field for correction, still masked, and the button is
        // ready for another try.
        QCOMPARE(field->text(), QStringLiteral("wrong"));
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QCOMPARE(save->text(), QStringLiteral("Save"));
        QVERIFY(save->isEnabled());
        QVERIFY(!view->findChild<QLabel*>(QStringLiteral("secretSaved"))->isVisible());
        if (error.isEmpty()) QCOMPARE(bed.service->count("PUT", passwordRoute), 0);
        // A refused password must not start a sync run.
        QCOMPARE(bed.service->count("POST", streamRoute), 0);
    }

    void secretNothingToSave_data() {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QString>("typed");
        // Without source_id or account_id there is no path to send to, so the typed password stays
        // where it is. The next row is the reverse: a source, but nothing typed.
        QTest::newRow("no source") << parsed(R"({"issuer": "NB"})") << "secret";
        QTest::newRow("empty field") << parsed(R"({"source_id": "s1"})") << "";
    }
    void secretNothingToSave() {
        QFETCH(Json, payload);
        QFETCH(QString, typed);
        auto* view =
            new CardView(*state, CardData{QStringLiteral("secret_request"), payload, std::nullopt, true});
        QVERIFY(window->hold(view, QSize(600, 300)));
        QTest::keyClicks(view->findChild<QLineEdit*>(QStringLiteral("secretField")), typed);
        QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("secretSave")), Qt::LeftButton);
        // Both rows have to end without a request and without a message. The button must not be
        // left at "Saving…", since no reply would come to reset it.
        QVERIFY(bed.settled());
        QVERIFY(bed.service->requests().isEmpty());
        QCOMPARE(view->findChild<QPushButton*>(QStringLiteral("secretSave"))->text(), QStringLiteral("Save"));
        QVERIFY(!view->findChild<QLabel*>(QStringLiteral("secretError"))->isVisible());
    }

    void secretEyeShowsAndHides() {
        CardView view(*state, CardData{QStringLiteral("secret_request"), parsed(R"({"source_id": "s1"})"),
                                       std::nullopt, true});
        auto* field = view.findChild<QLineEdit*>(QStringLiteral("secretField"));
        // The eye is an action owned by the line edit, so it is looked for below the field and not
        // below the view.
        auto* eye = field->findChild<QAction*>(QStringLiteral("secretEye"));
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        eye->trigger();
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
        // The same action switches both ways, and the field starts out masked.
        eye->trigger();
        QCOMPARE(field->echoMode(), QLineEdit::Password);
    }
};

// The macro supplies main() for this test program. The class with its Q_OBJECT is declared in a
// source file, so the generated moc file is included below it, where the class is known.
QTEST_MAIN(TestRequestCards)
#include "tst_request_cards.moc"
