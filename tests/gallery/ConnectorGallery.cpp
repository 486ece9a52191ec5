/*
 * Builds the pictures of the connector rows in the side panel and of the dialogs that lead through
 * a connection. The rows are made from small JSON texts, parsed into ConnectorInfo and shown over
 * the gallery's shared state. The dialogs are only put together from a title, a text and their
 * actions and then returned; none is run, so no answer is awaited.
 */
#include "Gallery.h"

#include "screens/sidebar/ConnectorRow.h"
#include "state/AppState.h"
#include "ui/ConnectDialog.h"

#include <QVBoxLayout>

namespace {

// One row per state of the control, as an open tile lists them.
QWidget* rows() {
    // The first three differ by status: built in, coming soon, awaiting approval. The fourth has
    // no status and is not connected. The last two are connected, one with a single labelled
    // account, the other with two accounts without labels and a name too long for a narrow row.
    static const char* const connectors[] = {
        R"({"id":"memory","name":"Memory","status":"builtin"})",
        R"({"id":"fit","name":"Fit","status":"coming_soon"})",
        R"({"id":"acme","name":"Acme CRM","status":"awaiting_approval"})",
        R"({"id":"github","name":"GitHub"})",
        R"({"id":"composio:notion","name":"Notion","auth":"composio","connected":true,
            "accounts":[{"id":"a1","label":"asha@work"}]})",
        R"({"id":"composio:gmail","name":"Gmail for a long-named workspace account","auth":"composio",
            "connected":true,"accounts":[{"id":"a1"},{"id":"a2"}]})",
    };
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(18, 6, 0, 6);
    layout->setSpacing(1);
    for (const char* text : connectors)
        layout->addWidget(
            new ConnectorRow(gallery::state(), ConnectorInfo::fromJson(json::parse(std::string_view(text)))));
    // The stretch takes up spare height, so the rows keep their own height and stay at the top.
    layout->addStretch();
    return column;
}

} // namespace

namespace gallery {

// The dialogs are created without a parent, so each stands alone and belongs to whoever calls its
// builder.
void registerConnectorRows() {
    add(QStringLiteral("leftpanel/connector-rows"), rows, QSize(280, 0));
    add(QStringLiteral("leftpanel/connect-access-warning"), [] {
        auto* dialog =
            new ConnectDialog(nullptr, QStringLiteral("Acme CRM is not open to us yet"),
                              QStringLiteral("Acme CRM lists the apps its admins approved.\n\nYou can "
                                             "ask them to whitelist Morvik AI, or try the sign-in "
                                             "anyway (it will be refused until they do)."));
        // The third argument is what the choice stands for: closing carries no value, while the
        // other two carry "request" and "try" and can be told apart from it.
        dialog->addAction(QStringLiteral("accessClose"), QStringLiteral("Close"), std::nullopt,
                          ConnectDialog::Look::plain);
        dialog->addAction(QStringLiteral("accessRequest"), QStringLiteral("Request access"),
                          QStringLiteral("request"), ConnectDialog::Look::plain);
        dialog->addAction(QStringLiteral("accessTry"), QStringLiteral("Try anyway"), QStringLiteral("try"),
                          ConnectDialog::Look::tonal);
        return dialog;
    });
    add(QStringLiteral("leftpanel/connect-token"), [] {
        auto* dialog = new ConnectDialog(nullptr, QStringLiteral("Connect Acme CRM"),
                                         QStringLiteral("Paste the API token from Settings → Developers."));
        // The only dialog here with an input; cancelling again carries no value, so it differs
        // from connecting with an empty field.
        dialog->addField(QStringLiteral("Connection token"));
        dialog->addAction(QStringLiteral("tokenCancel"), QStringLiteral("Cancel"), std::nullopt,
                          ConnectDialog::Look::plain);
        dialog->addAction(QStringLiteral("tokenConnect"), QStringLiteral("Connect"),
                          QStringLiteral("connect"), ConnectDialog::Look::filled);
        return dialog;
    });
    add(QStringLiteral("leftpanel/connect-finish"), [] {
        auto* dialog =
            new ConnectDialog(nullptr, QStringLiteral("Finish in the new tab"),
                              QStringLiteral("Sign in to GitHub there. When it says Connected, come "
                                             "back and tap Done."));
        // A single action with a value of its own, as this step offers nothing to decline.
        dialog->addAction(QStringLiteral("finishDone"), QStringLiteral("Done"), QStringLiteral("done"),
                          ConnectDialog::Look::filled);
        return dialog;
    });
}

} // namespace gallery
