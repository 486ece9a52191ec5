/*
 * Runs the steps that connect a connector, from an optional access warning through one of three
 * sign-in ways to a single final callback. connectFlow fills a shared Flow and picks the first
 * step; each step that waits on a dialog or a reply captures the pointer, which keeps the flow
 * alive until then. The widget and the app state may go away during a wait, so later steps test
 * them again before use. A path finishes by calling end, or by dropping the last pointer.
 */
#include "ConnectFlow.h"

#include "models/ConnectorInfo.h"
#include "state/AppState.h"
#include "state/ConnectorCalls.h"
#include "ui/ConnectDialog.h"
#include "ui/Dialogs.h"

#include <QPointer>
#include <QUrl>
#include <memory>
#include <utility>

namespace {

const QString composioPrefix = QStringLiteral("composio:");

// One running flow, shared by the steps that wait. `done` runs at the end, or when the last
// step lets go of the flow without ending it (a dialog whose window went away).
struct Flow {
    QPointer<QWidget> view;
    QPointer<AppState> state;
    ConnectorInfo connector;
    std::function<void()> done;

    ~Flow() { end(); }
    // The exchange empties `done` before running it, so a second end, the destructor's included,
    // finds nothing to call and the callback runs at most once. It runs even when the view is
    // gone, so it must not rely on that widget.
    void end() {
        if (auto finish = std::exchange(done, {})) finish();
    }
    bool shown() const { return view && view->isVisible(); }
    void notice(const QString& text) const {
        if (state) Q_EMIT state->notices(text);
    }
    void couldNotStart() const {
        notice(QStringLiteral("Could not start the ") + connector.name + QStringLiteral(" connection"));
    }
};
using FlowPtr = std::shared_ptr<Flow>;

// Opens a web address in the browser; any other scheme is refused.
bool openWeb(AppState& state, const QString& url) {
    // An address without a scheme yields an empty one and is refused too. A true result is
    // whatever openUrl reports, so callers can tell a failed opening from a started one.
    const QString scheme = QUrl(url).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    return state.openUrl(url);
}

QString integrationSlug(const ConnectorInfo& connector) {
    if (!connector.slug.isEmpty()) return connector.slug;
    QString slug = connector.id;
    // Without a slug of its own, the connector's id serves with the prefix cut out:
    // "composio:mail" becomes "mail", and an id lacking the prefix stays whole.
    const qsizetype at = slug.indexOf(composioPrefix);
    if (at >= 0) slug.remove(at, composioPrefix.size());
    return slug;
}

QWidget* dialogParent(const FlowPtr& flow) {
    return flow->view ? flow->view->window() : nullptr;
}

// Shows `dialog` and hands its answer to `then` once it has closed in any way.
void ask(ConnectDialog* dialog, const FlowPtr& flow,
         std::function<void(const FlowPtr&, const ConnectDialog&)> then) {
    // The stored callback holds a reference to the flow. If it is destroyed without being called,
    // that reference goes with it and the Flow destructor still runs `done`.
    ui::openDialog(dialog, [dialog, flow, then = std::move(then)](int) { then(flow, *dialog); });
}

// Needs a live state on entry, as do the other two ways of connecting; the callers check it or
// have just set it.
void signInWithIntegration(const FlowPtr& flow) {
    const QString slug = integrationSlug(flow->connector);
    connectors::startIntegration(*flow->state, slug, [flow, slug](std::optional<QString> url) {
        if (!flow->state) return flow->end();
        // Saying "finish in the new tab" and watching would report a tab that never opened as progress.
        if (!url || !openWeb(*flow->state, *url)) {
            flow->couldNotStart();
            return flow->end();
        }
        const QString name = flow->connector.name;
        flow->notice(QStringLiteral("Finish signing in to ") + name +
                     QStringLiteral(" in the new tab \u2014 I will notice when it is done"));
        // Watching is handed to the state, so the flow ends here at once and `done` does not wait
        // for the sign-in to complete.
        flow->state->watchConnection(slug, name);
        flow->end();
    });
}

void connectWithToken(const FlowPtr& flow) {
    auto* dialog = new ConnectDialog(dialogParent(flow), QStringLiteral("Connect ") + flow->connector.name,
                                     flow->connector.description);
    dialog->addField(QStringLiteral("Connection token"));
    dialog->addAction(QStringLiteral("tokenCancel"), QStringLiteral("Cancel"), std::nullopt,
                      ConnectDialog::Look::plain);
    dialog->addAction(QStringLiteral("tokenConnect"), QStringLiteral("Connect"), QStringLiteral("connect"),
                      ConnectDialog::Look::filled);
    ask(dialog, flow, [](const FlowPtr& flow, const ConnectDialog& answered) {
        const QString token = answered.fieldText().trimmed();
        // Cancel, a dismissed dialog and a token of nothing but spaces all end the flow without a
        // request.
        if (!answered.answer() || token.isEmpty() || !flow->state) return flow->end();
        // The reply is ignored: `done` runs after a failed attempt just as after a successful one.
        connectors::connect(*flow->state, flow->connector.id, token,
                            [flow](std::optional<Json>) { flow->end(); });
    });
}

void finishOnAuthorizationPage(const FlowPtr& flow) {
    // No token is passed; the reply is expected to carry the page to open. A missing reply or an
    // address that is not a string ends the flow without a notice, unlike a page that fails to
    // open.
    connectors::connect(*flow->state, flow->connector.id, std::nullopt, [flow](std::optional<Json> reply) {
        const Json* address = reply ? json::find(*reply, "authorize_url") : nullptr;
        if (!flow->state || !address || !address->is_string()) return flow->end();
        if (!openWeb(*flow->state, json::anyText(*address))) {
            flow->couldNotStart();
            return flow->end();
        }
        // The page is already open by now; with the view hidden or gone, the flow ends without the
        // dialog and without reloading the connectors.
        if (!flow->shown()) return flow->end();
        const ConnectorInfo& c = flow->connector;
        QString body = QStringLiteral("Sign in to ") + c.name +
                       QStringLiteral(" there. When it says Connected, come back and tap Done.");
        if (!c.notes.isEmpty()) body += QStringLiteral("\n\n") + c.notes;
        auto* dialog = new ConnectDialog(dialogParent(flow), QStringLiteral("Finish in the new tab"), body);
        dialog->addAction(QStringLiteral("finishDone"), QStringLiteral("Done"), QStringLiteral("done"),
                          ConnectDialog::Look::filled);
        // The answer is not looked at, so closing the dialog in any way reloads the connectors,
        // and `done` waits for that load.
        ask(dialog, flow, [](const FlowPtr& flow, const ConnectDialog&) {
            if (!flow->state) return flow->end();
            flow->state->loadConnectors([flow] { flow->end(); });
        });
    });
}

void connectByKind(const FlowPtr& flow) {
    const QString& auth = flow->connector.auth;
    if (auth == QLatin1String("composio")) return signInWithIntegration(flow);
    if (auth == QLatin1String("token")) return connectWithToken(flow);
    // Any kind other than the two above, an empty one included, takes this way.
    finishOnAuthorizationPage(flow);
}

void warnAboutAccess(const FlowPtr& flow) {
    const ConnectorInfo& c = flow->connector;
    auto* dialog = new ConnectDialog(
        dialogParent(flow), c.name + QStringLiteral(" is not open to us yet"),
        c.notes + QStringLiteral("\n\nYou can ask them to whitelist Morvik AI, or try the sign-in anyway (it "
                                 "will be refused until they do)."));
    dialog->addAction(QStringLiteral("accessClose"), QStringLiteral("Close"), std::nullopt,
                      ConnectDialog::Look::plain);
    if (!c.requestUrl.isEmpty())
        dialog->addAction(QStringLiteral("accessRequest"), QStringLiteral("Request access"),
                          QStringLiteral("request"), ConnectDialog::Look::plain);
    dialog->addAction(QStringLiteral("accessTry"), QStringLiteral("Try anyway"), QStringLiteral("try"),
                      ConnectDialog::Look::tonal);
    ask(dialog, flow, [](const FlowPtr& flow, const ConnectDialog& answered) {
        const std::optional<QString> answer = answered.answer();
        if (!flow->state || !answer) return flow->end();
        if (*answer == QLatin1String("request")) {
            openWeb(*flow->state, flow->connector.requestUrl);
            return flow->end();
        }
        // Only "try" gets this far. The sign-in may raise another dialog, so it goes on only while
        // the view is still on screen.
        if (!flow->shown()) return flow->end();
        connectByKind(flow);
    });
}

} // namespace

void connectFlow(QWidget* context, AppState& state, const ConnectorInfo& connector,
                 std::function<void()> done) {
    // This local pointer is dropped on return, so from then on only the callbacks of the waiting
    // steps own the flow.
    auto flow = std::make_shared<Flow>();
    flow->view = context;
    flow->state = &state;
    flow->connector = connector;
    flow->done = std::move(done);
    if (connector.awaitingApproval()) return warnAboutAccess(flow);
    connectByKind(flow);
}
