/*
 * Tests the connector rows, the flow that connects an app, the menu of a connected one and the
 * connect card, with real widgets against a fake service and a fake link opener. A test registers
 * the service's answers first, then shows a view or calls connectFlow(), acts on it by mouse or
 * keyboard, and compares dialogs, logged requests, opened addresses and notices with plain
 * strings. The helpers at the top produce those strings, so the wording and order in the tables
 * must match their formats. Setup builds a fresh service, state, opener and host for the tests,
 * and cleanup takes them down in a fixed order. The larger tests are table-driven: a _data
 * function fills the rows and its namesake runs once per row.
 */
#include "platform/PlatformRegistry.h"
#include "screens/cards/ConnectFlow.h"
#include "screens/conversation/ConnectCardView.h"
#include "screens/sidebar/CategoryTile.h"
#include "screens/sidebar/ConnectorRow.h"
#include "screens/sidebar/LeftPanel.h"
#include "support/FakeLinkOpener.h"
#include "support/OffscreenWindows.h"
#include "support/RouterOf.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "support/ViewHost.h"
#include "theme/KeltoThemeX.h"
#include "ui/ConnectDialog.h"
#include "ui/TintChip.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

namespace {

ConnectorInfo connectorFrom(const QByteArray& text) {
    return ConnectorInfo::fromJson(json::parse(text));
}

// Searches the top-level windows because the tests hold no pointer to a dialog the flow creates. A
// dialog that is hidden but not yet deleted counts as gone, so callers can poll this for both
// opening and closing.
ConnectDialog* shownDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<ConnectDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// The menu is looked up as a child of the row. A menu that was never created and one that has been
// closed both give null, which lets tests wait for closing with the same call.
QMenu* shownMenu(QWidget* row) {
    auto* menu = row->findChild<QMenu*>(QStringLiteral("connectorMenu"));
    return menu && menu->isVisible() ? menu : nullptr;
}

// "title | body | button, button" of a dialog.
QString describe(const ConnectDialog* dialog) {
    QStringList buttons;
    // Button texts come in object-tree order, not by screen position, so the expected strings list
    // them in that order.
    for (auto* b : dialog->findChildren<QPushButton*>())
        buttons << b->text();
    return dialog->findChild<QLabel*>(QStringLiteral("connectDialogTitle"))->text() + QStringLiteral(" | ") +
           dialog->findChild<QLabel*>(QStringLiteral("connectDialogBody"))->text() + QStringLiteral(" | ") +
           buttons.join(QStringLiteral(", "));
}

// "METHOD path?query body" of each request, the body only when there is one.
QStringList describe(const QList<FakeRequest>& requests) {
    QStringList out;
    for (const FakeRequest& r : requests) {
        // Path and query are compared raw, so percent-encoding stays visible: an account id of
        // "ca:2 x" has to show up as ca%3A2%20x.
        QString line = QString::fromLatin1(r.method) + QLatin1Char(' ') + QString::fromUtf8(r.rawPath);
        if (!r.rawQuery.isEmpty()) line += QLatin1Char('?') + QString::fromUtf8(r.rawQuery);
        // The body is parsed and written out again, so expected strings depend on its JSON content
        // and not on the spacing that was sent.
        if (!r.body.isEmpty()) line += QLatin1Char(' ') + QString::fromStdString(r.json().dump());
        out << line;
    }
    return out;
}

// Keeps the first argument of each recorded emission, in order; for AppState::notices that is the
// notice text.
QStringList texts(const QSignalSpy& spy) {
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out << args.first().toString();
    return out;
}

// The default answer to a catalogue load: one category with no connectors. It gives the reload
// that follows a connect or disconnect a valid reply.
const QByteArray catalogue = R"({"categories":[{"id":"work","title":"Work","connectors":[]}]})";

} // namespace

class TstConnectorRows : public TestCase {
    Q_OBJECT

    StateTestBed bed;
    // Obtained from bed.makeState() before a test; this class never deletes it.
    AppState* state = nullptr;
    // Created in initEach() and deleted in cleanup(). Its `opened` list records the addresses
    // handed to it, so no browser is needed.
    FakeLinkOpener* opener = nullptr;
    // Holds the view under test. It is reset before the bed stops, because the views in it were
    // built on *state.
    std::unique_ptr<ViewHost> host;

    // The order matters: the opener has to exist before bed.start() registers it as the platform's
    // link opener, and the state can only be made once the bed runs.
    void initEach() override {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        opener = new FakeLinkOpener;
        QVERIFY(bed.start({{PlatformNames::linkOpener, opener}}));
        state = bed.makeState();
        // A short watch interval lets watchSeesTheNewAccount() go through two status polls
        // quickly, and makes its closing 120 ms pause long enough to notice further ones.
        StateSetup::durations(*state).connectionWatch = 20;
        StateSetup::durations(*state).connectionWatchTicks = 1000;
        // Registered for every test; those that need connectors in the catalogue register the same
        // path again with their own answer.
        bed.service->route("GET", QStringLiteral("/api/connectors"), FakeReply::json(json::parse(catalogue)));
        host = std::make_unique<ViewHost>(QSize(400, 200));
    }

    // Returns null when the host cannot show the row. QVERIFY returns without a value and so
    // cannot be used here, which is why each caller checks the pointer itself.
    ConnectorRow* showRow(const ConnectorInfo& connector) {
        auto* row = new ConnectorRow(*state, connector);
        if (!host->hold(row, QSize(300, 36))) return nullptr;
        return row;
    }

    // Tables name a colour instead of storing it because Qt Test runs the _data function before
    // the per-test setup, when this test's theme has not been applied yet.
    QColor token(const QString& name) const {
        const KeltoTokens& t = KeltoThemeX::tokens();
        if (name == QLatin1String("accent")) return t.accent;
        if (name == QLatin1String("textMuted")) return t.textMuted;
        if (name == QLatin1String("warning")) return t.warning;
        if (name == QLatin1String("success")) return t.success;
        // An unknown name gives an invalid colour, so a misspelt token in a table does not
        // silently match one of the four theme colours.
        return {};
    }

private Q_SLOTS:
    // Runs once, before the first test and its data, so the offscreen allowances are in place
    // before any window or popup is shown.
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    // Runs after failed tests too. Dialogs go first, so that one left open cannot be found by
    // shownDialog() in the next test; then the views, then the bed with its state.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w)) delete w;
        host.reset();
        bed.stop();
        // Deleted last, after the bed that was given the pointer has stopped. initEach() assigns a
        // new one for the next test.
        delete opener;
    }

    // --- The state control ---------------------------------------------------------------------

    void stateControl_data() {
        // The rows fix an order of precedence: built in and coming soon win over the connected
        // flag, connected wins over awaiting approval, and whatever is left offers the Connect
        // button.
        QTest::addColumn<QByteArray>("connector");
        QTest::addColumn<QString>("text");    // the chip's or the button's text
        QTest::addColumn<QString>("ink");     // the chip's colour token; empty for the button
        QTest::addColumn<QString>("tooltip"); // empty: none
        QTest::addColumn<QString>("tap");     // what a tap leads to: nothing, dialog, request, menu
        QTest::newRow("built in, whatever its connected flag says")
            << QByteArray(R"({"id":"memory","name":"Memory","status":"builtin","connected":true})")
            << "Built in"
            << "accent"
            << ""
            << "nothing";
        QTest::newRow("coming soon, even when connected")
            << QByteArray(R"({"id":"fit","name":"Fit","status":"coming_soon","connected":true})")
            << "Coming soon"
            << "textMuted"
            << ""
            << "nothing";
        QTest::newRow("awaiting approval")
            << QByteArray(R"({"id":"acme","name":"Acme","status":"awaiting_approval"})")
            << "Awaiting approval"
            << "warning"
            << ""
            << "dialog";
        QTest::newRow("connected wins over awaiting approval")
            << QByteArray(R"({"id":"acme","name":"Acme","status":"awaiting_approval","connected":true})")
            << "Connected"
            << "success"
            << "Connected"
            << "menu";
        // Rows whose tap is "request" must use the id github, since stateControl() compares with
        // the fixed path /api/connectors/github/connect.
        QTest::newRow("available") << QByteArray(R"({"id":"github","name":"GitHub"})") << "Connect"
                                   << ""
                                   << ""
                                   << "request";
        QTest::newRow("an unknown status connects too")
            << QByteArray(R"({"id":"github","name":"GitHub","status":"beta"})") << "Connect"
            << ""
            << ""
            << "request";
        // Zero accounts and one account both read "Connected"; the rows below show that a number
        // appears only when there are several.
        QTest::newRow("connected without accounts")
            << QByteArray(R"({"id":"github","name":"GitHub","connected":true})") << "Connected"
            << "success"
            << "Connected"
            << "menu";
        QTest::newRow("one account")
            << QByteArray(R"({"id":"github","name":"GitHub","connected":true,"accounts":[{"id":"a1"}]})")
            << "Connected"
            << "success"
            << "Connected"
            << "menu";
        // Three account entries give "3 accounts" on the chip and the longer "3 accounts
        // connected" in the tooltip, so the two texts are separate columns.
        QTest::newRow("several accounts")
            << QByteArray(R"({"id":"composio:gmail","name":"Gmail","auth":"composio",
                "connected":true,"accounts":[{"id":"a1"},{"id":"a2"},{"id":"a3"}]})")
            << "3 accounts"
            << "success"
            << "3 accounts connected"
            << "menu";
    }
    void stateControl() {
        // Checks the look of the row first, then taps its state control whatever it is. Each
        // possible outcome is compared both ways, so a tap that should open a menu also fails if
        // it opens a dialog or sends a request.
        QFETCH(QByteArray, connector);
        QFETCH(QString, text);
        QFETCH(QString, ink);
        QFETCH(QString, tooltip);
        QFETCH(QString, tap);
        // The empty object carries no authorize_url, so the flow started by a Connect tap ends
        // without a dialog and the dialog check below holds for those rows.
        bed.service->route("POST", QStringLiteral("/api/connectors/*/connect"),
                           FakeReply::json(Json::object()));
        const ConnectorInfo info = connectorFrom(connector);
        ConnectorRow* row = showRow(info);
        QVERIFY(row);
        QCOMPARE(row->findChild<QWidget*>(QStringLiteral("connectorName"))->accessibleName(), info.name);
        QWidget* control = row->findChild<QWidget*>(QStringLiteral("connectorState"));
        QVERIFY(control);
        // Button and chip share the object name connectorState, so the cast is what proves which
        // of the two the row chose.
        if (ink.isEmpty()) {
            auto* button = qobject_cast<QPushButton*>(control);
            QVERIFY(button);
            QCOMPARE(button->text(), text);
            QCOMPARE(button->height(), 28);
        } else {
            auto* chip = qobject_cast<TintChip*>(control);
            QVERIFY(chip);
            QCOMPARE(chip->text(), text);
            QCOMPARE(chip->ink(), token(ink));
        }
        QCOMPARE(control->toolTip(), tooltip);
        // A coming-soon row is dimmed in its logo and name; its state label keeps full contrast.
        for (const char* part : {"connectorLogo", "connectorName"}) {
            const QWidget* shown = row->findChild<QWidget*>(QLatin1String(part));
            // A part without an effect counts as fully opaque, so a normal row may either have no
            // effect or have one at 1.0. A coming-soon row needs exactly 0.6 on both parts.
            auto* dim = qobject_cast<QGraphicsOpacityEffect*>(shown->graphicsEffect());
            QCOMPARE(dim ? dim->opacity() : 1.0, info.comingSoon() ? 0.6 : 1.0);
        }
        // An effect on the row would dim everything inside it, the state label included, so the
        // dimming has to sit on the logo and the name alone.
        QVERIFY(!row->graphicsEffect());
        QVERIFY(!control->graphicsEffect());

        QTest::mouseClick(control, Qt::LeftButton);
        // Lets work started by the tap finish first; without this, the checks for "no dialog" and
        // "no menu" could pass merely by running too early.
        QVERIFY(bed.settled());
        QCOMPARE(shownDialog() != nullptr, tap == QLatin1String("dialog"));
        QCOMPARE(shownMenu(row) != nullptr, tap == QLatin1String("menu"));
        // The request may take longer than the wait on a busy machine.
        QTRY_COMPARE(describe(bed.service->requests()).mid(0, 1),
                     tap == QLatin1String("request")
                         ? QStringList{QStringLiteral("POST /api/connectors/github/connect")}
                         : QStringList());
    }

    void accountsMenu_data() {
        // `choice` is the index of the item to click in `items`. An item's value is its action
        // data: "add", "off", or "off:" followed by an account id.
        QTest::addColumn<QByteArray>("connector");
        QTest::addColumn<QStringList>("items"); // "label = value"
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("requests");
        // With no slug given, the part of the id after "composio:" becomes the path segment, here
        // gmail. The removal is followed by a catalogue reload.
        QTest::newRow("integration app without accounts")
            << QByteArray(R"({"id":"composio:gmail","name":"Gmail","auth":"composio","connected":true})")
            << QStringList{"Add another account = add", "Disconnect = off"} << 1
            << QStringList{"DELETE /api/integrations/gmail", "GET /api/connectors"};
        // Only the POST is listed, because the status polls that may follow it are cut off by the
        // comparison in accountsMenu().
        QTest::newRow("adding an account signs in again")
            << QByteArray(R"({"id":"composio:gmail","name":"Gmail","auth":"composio","connected":true,
                              "slug":"gmail","accounts":[{"id":"a1","label":"me@home"}]})")
            << QStringList{"Add another account = add", "Disconnect me@home = off"} << 0
            << QStringList{"POST /api/integrations/gmail/connect"};
        QTest::newRow("one account by its label")
            << QByteArray(
                   R"({"id":"github","name":"GitHub","connected":true,"accounts":[{"id":"a1","label":"octo"}]})")
            << QStringList{"Disconnect octo = off"} << 0
            << QStringList{"DELETE /api/connectors/github", "GET /api/connectors"};
        // A lone account without a label is not shown by its id: the item is plain "Disconnect",
        // and the request names no account.
        QTest::newRow("one account without a label")
            << QByteArray(R"({"id":"github","name":"GitHub","connected":true,"accounts":[{"id":"a1"}]})")
            << QStringList{"Disconnect = off"} << 0
            << QStringList{"DELETE /api/connectors/github", "GET /api/connectors"};
        // With several accounts, each gets its own item and its id goes into the query; an account
        // without a label is shown by its id. The second id contains a colon itself, so "off:ca:2
        // x" must be split at the first colon only, giving "ca:2 x", sent as ca%3A2%20x.
        QTest::newRow("several accounts, one at a time, the id whole")
            << QByteArray(R"({"id":"composio:gmail","name":"Gmail","auth":"composio","connected":true,
                              "accounts":[{"id":"a1","label":"work"},{"id":"ca:2 x"}]})")
            << QStringList{"Add another account = add", "Disconnect work = off:a1",
                           "Disconnect ca:2 x = off:ca:2 x"}
            << 2
            << QStringList{"DELETE /api/integrations/gmail?account_id=ca%3A2%20x", "GET /api/connectors"};
    }
    void accountsMenu() {
        // Opens the menu by tapping the chip, compares all items with their values, then clicks
        // one and compares the requests it causes.
        QFETCH(QByteArray, connector);
        QFETCH(QStringList, items);
        QFETCH(int, choice);
        QFETCH(QStringList, requests);
        bed.service->route("DELETE", QStringLiteral("/api/connectors/*"), FakeReply::json(Json::object()));
        bed.service->route("DELETE", QStringLiteral("/api/integrations/*"), FakeReply::json(Json::object()));
        bed.service->route("POST", QStringLiteral("/api/integrations/*/connect"),
                           FakeReply::json({{"redirect_url", "https://signin.example/start"}}));
        // Adding an account starts status polling after the sign-in address is opened. Answering
        // "not connected" keeps that watch from completing during the test.
        bed.service->route("GET", QStringLiteral("/api/integrations/*/status"),
                           FakeReply::json({{"connected", false}}));
        ConnectorRow* row = showRow(connectorFrom(connector));
        QVERIFY(row);
        QTest::mouseClick(row->findChild<QWidget*>(QStringLiteral("connectorState")), Qt::LeftButton);
        QMenu* menu = shownMenu(row);
        QVERIFY(menu);
        QStringList shown;
        for (QAction* action : menu->actions())
            shown << action->text() + QStringLiteral(" = ") + action->data().toString();
        QCOMPARE(shown, items);

        // Clicks the item's position inside the menu instead of triggering the action, so the
        // choice takes the same path as a user's click.
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(menu->actions().at(choice)).center());
        // Waits for as many requests as the row lists. The comparison then looks at that many from
        // the start of the log, so later polls do not matter.
        QVERIFY(bed.service->waitForRequest(int(requests.size())));
        QCOMPARE(describe(bed.service->requests()).mid(0, requests.size()), requests);
    }

    void closingTheMenuDoesNothing() {
        // Dismissing the menu with Escape must not count as choosing an item: once things have
        // settled, the request log has to be empty.
        ConnectorRow* row = showRow(connectorFrom(R"({"id":"github","name":"GitHub","connected":true})"));
        QVERIFY(row);
        QTest::mouseClick(row->findChild<QWidget*>(QStringLiteral("connectorState")), Qt::LeftButton);
        QMenu* menu = shownMenu(row);
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!shownMenu(row));
        QVERIFY(bed.settled());
        QVERIFY(bed.service->requests().isEmpty());
    }

    // --- The connect flow ----------------------------------------------------------------------

    // Runs the flow for `connector` with the service answering `routes` (FakeService::loadRoutes);
    // each step presses a dialog's button by name, "name:text" typing the text into the field
    // first. Compares the dialogs, requests, opened addresses and notices with the expected ones.
    void connectPaths_data() {
        // `requests` is matched against the start of the log, except that an empty list demands an
        // empty log. `dialogs`, `opened` and `notices` must match completely.
        QTest::addColumn<QByteArray>("connector");
        QTest::addColumn<QByteArray>("routes");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("notices");
        // The slug differs from the id on purpose: requests must go to notion-docs, which shows
        // that an explicit slug wins over the one taken from the id.
        const QByteArray notion =
            R"({"id":"composio:notion","name":"Notion","auth":"composio","slug":"notion-docs"})";
        // The status stays "not connected", so the watch never reports success and the only notice
        // is the one asking to finish signing in.
        const QByteArray signIn =
            R"([{"method":"POST","path":"/api/integrations/ANY/connect","body":{"redirect_url":"https:\/\/signin.example/n"}},
                {"method":"GET","path":"/api/integrations/ANY/status","body":{"connected":false}}])";
        QTest::newRow("integration sign-in")
            << notion << signIn << QStringList() << QStringList()
            << QStringList{"POST /api/integrations/notion-docs/connect",
                           "GET /api/integrations/notion-docs/status"}
            << QStringList{"https://signin.example/n"}
            << QStringList{"Finish signing in to Notion in the new tab \u2014 I will notice when it is done"};
        // The counterpart without a slug: "composio:gmail" loses its prefix and gives gmail in
        // both paths.
        QTest::newRow("integration slug from the id")
            << QByteArray(R"({"id":"composio:gmail","name":"Gmail","auth":"composio"})") << signIn
            << QStringList() << QStringList()
            << QStringList{"POST /api/integrations/gmail/connect", "GET /api/integrations/gmail/status"}
            << QStringList{"https://signin.example/n"}
            << QStringList{"Finish signing in to Gmail in the new tab \u2014 I will notice when it is done"};
        QTest::newRow("integration refuses")
            << notion << QByteArray(R"([{"method":"POST","path":"/api/integrations/ANY/connect","status":500,
                                         "body":{"detail":"down"}}])")
            << QStringList() << QStringList() << QStringList{"POST /api/integrations/notion-docs/connect"}
            << QStringList() << QStringList{"Could not start the Notion connection"};
        // A successful reply without redirect_url is treated like a refusal: same notice, nothing
        // opened and no status poll.
        QTest::newRow("integration answers without an address")
            << notion << QByteArray(R"([{"method":"POST","path":"/api/integrations/ANY/connect","body":{}}])")
            << QStringList() << QStringList() << QStringList{"POST /api/integrations/notion-docs/connect"}
            << QStringList() << QStringList{"Could not start the Notion connection"};
        // An address with a scheme other than a web page's is never handed to the opener, and the
        // flow reports that the connection could not start.
        QTest::newRow("integration address that is not a web page")
            << notion
            << QByteArray(
                   R"([{"method":"POST","path":"/api/integrations/ANY/connect","body":{"redirect_url":"javascript:x"}}])")
            << QStringList() << QStringList() << QStringList{"POST /api/integrations/notion-docs/connect"}
            << QStringList() << QStringList{"Could not start the Notion connection"};

        const QByteArray acme =
            R"({"id":"acme","name":"Acme","auth":"token","description":"Paste the token from the Acme settings."})";
        // A success reply without authorize_url, shared by rows that need no page opened and by
        // those that should send nothing at all.
        const QByteArray connectOk =
            R"([{"method":"POST","path":"/api/connectors/ANY/connect","body":{"ok":true}}])";
        // Written in the format of describe(): title, then the connector's description as the
        // body, then the buttons.
        const QString tokenDialog =
            QStringLiteral("Connect Acme | Paste the token from the Acme settings. | Cancel, Connect");
        // Two spaces are typed on each side of the token and the body holds just "tok-1", so the
        // input is trimmed before sending. The reload follows the accepted token.
        QTest::newRow("token") << acme << connectOk << QStringList{"tokenConnect:  tok-1  "}
                               << QStringList{tokenDialog}
                               << QStringList{"POST /api/connectors/acme/connect {\"token\":\"tok-1\"}",
                                              "GET /api/connectors"}
                               << QStringList() << QStringList();
        // "enter" is not a button name: connectPaths() turns it into a Return key press in the
        // field, which must act like Connect.
        QTest::newRow("token entered with Enter")
            << acme << connectOk << QStringList{"enter:tok-2"} << QStringList{tokenDialog}
            << QStringList{"POST /api/connectors/acme/connect {\"token\":\"tok-2\"}", "GET /api/connectors"}
            << QStringList() << QStringList();
        // Three spaces trim to nothing. The dialog still closes and the flow ends, with no request
        // and no notice.
        QTest::newRow("blank token sends nothing")
            << acme << connectOk << QStringList{"tokenConnect:   "} << QStringList{tokenDialog}
            << QStringList() << QStringList() << QStringList();
        QTest::newRow("token cancelled")
            << acme << connectOk << QStringList{"tokenCancel:tok-1"} << QStringList{tokenDialog}
            << QStringList() << QStringList() << QStringList();

        const QByteArray github = R"({"id":"github","name":"GitHub","notes":"Use your work account."})";
        // The connector's notes follow the fixed sentence after a blank line. Done is the only
        // button, so there is a single way forward.
        const QString finishDialog = QStringLiteral(
            "Finish in the new tab | Sign in to GitHub there. When it says Connected, come back "
            "and tap Done.\n\nUse your work account. | Done");
        // The catalogue is loaded twice: once after the service has answered, while the dialog is
        // open, and again after Done, when the user may have finished signing in.
        QTest::newRow("authorization page")
            << github << QByteArray(R"([{"method":"POST","path":"/api/connectors/ANY/connect",
                                         "body":{"authorize_url":"https:\/\/github.example/auth?x=1"}}])")
            << QStringList{"finishDone"} << QStringList{finishDialog}
            << QStringList{"POST /api/connectors/github/connect", "GET /api/connectors",
                           "GET /api/connectors"}
            << QStringList{"https://github.example/auth?x=1"} << QStringList();
        // Without notes, the blank line is left out as well. The row also shows that a plain http
        // address is accepted.
        QTest::newRow("authorization page without notes")
            << QByteArray(R"({"id":"github","name":"GitHub"})")
            << QByteArray(R"([{"method":"POST","path":"/api/connectors/ANY/connect",
                               "body":{"authorize_url":"http:\/\/github.example/auth"}}])")
            << QStringList{"finishDone"}
            << QStringList{"Finish in the new tab | Sign in to GitHub there. When it says Connected, come "
                           "back and tap Done. | Done"}
            << QStringList{"POST /api/connectors/github/connect", "GET /api/connectors",
                           "GET /api/connectors"}
            << QStringList{"http://github.example/auth"} << QStringList();
        // With no page to visit, the app goes straight to the catalogue reload and no finish
        // dialog appears.
        QTest::newRow("no authorization address")
            << github << connectOk << QStringList() << QStringList()
            << QStringList{"POST /api/connectors/github/connect", "GET /api/connectors"} << QStringList()
            << QStringList();
        // The service did accept the request, so the catalogue is still reloaded, but the address
        // is not opened and a notice says so. Compare the next row, where a failed request leads
        // to no reload.
        QTest::newRow("authorization address that is not a web page")
            << github << QByteArray(R"([{"method":"POST","path":"/api/connectors/ANY/connect",
                                         "body":{"authorize_url":"mailto:me@example.com"}}])")
            << QStringList() << QStringList()
            << QStringList{"POST /api/connectors/github/connect", "GET /api/connectors"} << QStringList()
            << QStringList{"Could not start the GitHub connection"};
        QTest::newRow("authorization refused by the service")
            << github << QByteArray(R"([{"method":"POST","path":"/api/connectors/ANY/connect","status":500,
                                         "body":{"detail":"down"}}])")
            << QStringList() << QStringList() << QStringList{"POST /api/connectors/github/connect"}
            << QStringList() << QStringList();

        // Title and body only; the rows append the buttons, because Request access is not offered
        // for every connector. The notes come before the fixed text.
        const QString warning = QStringLiteral(
            "Acme is not open to us yet | Acme has not approved us.\n\nYou can ask them to "
            "whitelist Morvik AI, or try the sign-in anyway (it will be refused until they do).");
        const QByteArray awaiting = R"({"id":"acme","name":"Acme","status":"awaiting_approval",
            "notes":"Acme has not approved us.","request_url":"https:\/\/acme.example/ask"})";
        // Opening the request address ends the flow: nothing is sent to the service and no second
        // dialog follows.
        QTest::newRow("asking for access")
            << awaiting << connectOk << QStringList{"accessRequest"}
            << QStringList{warning + " | Close, Request access, Try anyway"} << QStringList()
            << QStringList{"https://acme.example/ask"} << QStringList();
        // After Try anyway the flow goes on as if there had been no warning. This connector has no
        // token auth, so it takes the authorization page, and its notes appear in both dialogs.
        QTest::newRow("trying anyway goes on with the app's own kind")
            << awaiting << QByteArray(R"([{"method":"POST","path":"/api/connectors/ANY/connect",
                               "body":{"authorize_url":"https:\/\/acme.example/auth"}}])")
            << QStringList{"accessTry", "finishDone"}
            << QStringList{warning + " | Close, Request access, Try anyway",
                           "Finish in the new tab | Sign in to Acme there. When it says Connected, come back "
                           "and tap Done.\n\nAcme has not approved us. | Done"}
            << QStringList{"POST /api/connectors/acme/connect", "GET /api/connectors", "GET /api/connectors"}
            << QStringList{"https://acme.example/auth"} << QStringList();
        QTest::newRow("closing the warning") << awaiting << connectOk << QStringList{"accessClose"}
                                             << QStringList{warning + " | Close, Request access, Try anyway"}
                                             << QStringList() << QStringList() << QStringList();
        // Three absent values at once: no notes leaves the body starting with its blank line, no
        // request_url removes the Request access button, and no description leaves the token
        // dialog's body empty. The token auth decides which dialog follows the warning.
        QTest::newRow("without a request address, empty notes in front")
            << QByteArray(R"({"id":"acme","name":"Acme","status":"awaiting_approval","auth":"token"})")
            << connectOk << QStringList{"accessTry", "tokenConnect:t"}
            << QStringList{"Acme is not open to us yet | \n\nYou can ask them to whitelist Morvik AI, or try "
                           "the sign-in anyway (it will be refused until they do). | Close, Try anyway",
                           "Connect Acme |  | Cancel, Connect"}
            << QStringList{"POST /api/connectors/acme/connect {\"token\":\"t\"}", "GET /api/connectors"}
            << QStringList() << QStringList();
        // The button appears because an address is present, whatever its scheme; pressing it
        // closes the warning but opens nothing and gives no notice.
        QTest::newRow("request address that is not a web page")
            << QByteArray(
                   R"({"id":"acme","name":"Acme","status":"awaiting_approval","notes":"n","request_url":"javascript:x"})")
            << connectOk << QStringList{"accessRequest"}
            << QStringList{"Acme is not open to us yet | n\n\nYou can ask them to whitelist Morvik AI, or "
                           "try "
                           "the sign-in anyway (it will be refused until they do). | Close, Request access, "
                           "Try anyway"}
            << QStringList() << QStringList() << QStringList();
    }
    void connectPaths() {
        QFETCH(QByteArray, connector);
        QFETCH(QByteArray, routes);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, dialogs);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, notices);
        QString error;
        // moc reads "//" and "/*" inside raw strings as comments, so the tables write the JSON
        // escape "\/" in addresses and ANY for the route's one-segment wildcard.
        QVERIFY2(bed.service->loadRoutes(routes.replace("/ANY/", "/*/"), &error), qPrintable(error));
        // A plain widget is enough to start the flow, which keeps these tests independent of the
        // row. It has to be shown, since a hidden view stops further dialogs.
        auto* view = new QWidget;
        QVERIFY(host->hold(view, QSize(300, 40)));
        // Connected before the flow starts, so that a notice sent right away is recorded too.
        QSignalSpy said(state, &AppState::notices);

        bool ended = false;
        // The callback is the sign that the flow is over; the checks after the loop wait for it on
        // every path, cancelled and failed ones included.
        connectFlow(view, *state, connectorFrom(connector), [&] { ended = true; });
        QStringList shown;
        for (const QString& step : steps) {
            ConnectDialog* dialog = nullptr;
            // The assignment sits inside the macro because the expression is evaluated again on
            // each try, leaving `dialog` set to the one finally found.
            QTRY_VERIFY((dialog = shownDialog()));
            shown << describe(dialog);
            // The part before the first colon is the button and everything after it is the text:
            // "tokenConnect:  tok-1  " gives "tokenConnect" and "  tok-1  ". A step without a
            // colon, such as "finishDone", is all button and types nothing.
            const QString button = step.section(QLatin1Char(':'), 0, 0);
            if (step.contains(QLatin1Char(':'))) {
                auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("connectDialogField"));
                QVERIFY(field);
                // The field takes a credential, so it must mask what is typed.
                QCOMPARE(field->echoMode(), QLineEdit::Password);
                QTest::keyClicks(field, step.section(QLatin1Char(':'), 1));
            }
            if (button == QLatin1String("enter")) {
                QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("connectDialogField")),
                                Qt::Key_Return);
            } else {
                auto* pressed = dialog->findChild<QPushButton*>(button);
                QVERIFY(pressed);
                QTest::mouseClick(pressed, Qt::LeftButton);
            }
            // Waits until this dialog is gone or replaced, otherwise the next step could find and
            // describe it a second time. The pointer is only compared, so it does not matter if
            // the dialog has been deleted.
            QTRY_VERIFY(shownDialog() != dialog);
        }
        QTRY_VERIFY(ended);
        QVERIFY(!shownDialog());
        QCOMPARE(shown, dialogs);
        // The end of the flow does not mean that its last request has arrived, for instance the
        // final reload, so the expected number is waited for separately.
        if (!requests.isEmpty()) QVERIFY(bed.service->waitForRequest(int(requests.size())));
        // Leaves the event loop a moment to deliver something unexpected, such as an extra notice,
        // before the final comparisons.
        QTest::qWait(10);
        QCOMPARE(describe(bed.service->requests()).mid(0, requests.size()), requests);
        // Needed on its own because mid(0, 0) is empty for any log, so the comparison above proves
        // nothing when no requests are expected.
        if (requests.isEmpty()) QVERIFY(bed.service->requests().isEmpty());
        QCOMPARE(opener->opened, opened);
        QCOMPARE(texts(said), notices);
    }

    // The flow shows no dialog once the view that started it is hidden.
    void noDialogAfterTheViewWent_data() {
        QTest::addColumn<QByteArray>("connector");
        QTest::addColumn<bool>("warned"); // hidden while the access warning is open, else during the request
        QTest::newRow("while the service answers")
            << QByteArray(R"({"id":"github","name":"GitHub"})") << false;
        QTest::newRow("while the access warning is open")
            << QByteArray(R"({"id":"acme","name":"Acme","status":"awaiting_approval"})") << true;
    }
    void noDialogAfterTheViewWent() {
        // Hides the starting view at one of two moments and lets the flow run to its end. The flow
        // must still report that it ended, but may not put up another dialog.
        QFETCH(QByteArray, connector);
        QFETCH(bool, warned);
        FakeReply reply = FakeReply::json({{"authorize_url", "https://auth.example/go"}});
        // A held reply stays back until release(), so the view can be hidden while the request is
        // certainly still unanswered.
        if (!warned) reply.held();
        bed.service->route("POST", QStringLiteral("/api/connectors/*/connect"), reply);
        auto* view = new QWidget;
        QVERIFY(host->hold(view, QSize(300, 40)));
        bool ended = false;
        connectFlow(view, *state, connectorFrom(connector), [&] { ended = true; });
        if (warned) {
            QTRY_VERIFY(shownDialog());
            view->hide();
            // The warning itself stays open when the view is hidden, so it can still be answered.
            // Try anyway then ends the flow before anything is sent or opened.
            QTest::mouseClick(shownDialog()->findChild<QPushButton*>(QStringLiteral("accessTry")),
                              Qt::LeftButton);
            QTRY_VERIFY(ended);
            QVERIFY(bed.settled());
            QVERIFY(bed.service->requests().isEmpty());
            QVERIFY(opener->opened.isEmpty());
        } else {
            QVERIFY(bed.service->waitForRequest());
            view->hide();
            bed.service->release();
            QTRY_VERIFY(ended);
            // Hiding the view suppresses only the dialog: the sign-in page is still opened once
            // the service answers.
            QCOMPARE(opener->opened, QStringList{"https://auth.example/go"});
        }
        QVERIFY(!shownDialog());
    }

    void watchSeesTheNewAccount() {
        // Before: the app has no account. The status says connected on the second poll.
        const QByteArray before = R"({"categories":[{"id":"mail","title":"Mail","connectors":[
            {"id":"composio:notion","name":"Notion","auth":"composio","slug":"notion"}]}]})";
        // Loaded into the state before the status answers are registered, so that the state knows
        // the app without an account when the watch begins.
        bed.service->route("GET", QStringLiteral("/api/connectors"), FakeReply::json(json::parse(before)));
        state->loadConnectors();
        QTRY_VERIFY(!state->categories().isEmpty());
        bed.service->route("POST", QStringLiteral("/api/integrations/notion/connect"),
                           FakeReply::json({{"redirect_url", "https://signin.example/g"}}));
        // The queued answer is used up by the first poll; the standing route below answers the
        // later ones. That gives "not connected" once, then "connected".
        bed.service->enqueue("GET", QStringLiteral("/api/integrations/notion/status"),
                             FakeReply::json({{"connected", false}}));
        bed.service->route("GET", QStringLiteral("/api/integrations/notion/status"),
                           FakeReply::json({{"connected", true}, {"active_count", 1}}));
        // A run streams, so the new connection is not announced into the conversation.
        auto live = ChatMessage::assistant();
        live->streaming = true;
        StateSetup::messages(*state) = {live};
        // Drops the initial catalogue load from the log, so the comparison below starts with the
        // POST.
        bed.service->clearLog();
        QSignalSpy said(state, &AppState::notices);

        ConnectorRow* row = showRow(state->categories().first().connectors.first());
        QVERIFY(row);
        QTest::mouseClick(row->findChild<QWidget*>(QStringLiteral("connectorState")), Qt::LeftButton);
        // Nothing in the test finishes the sign-in; the watch has to discover it by polling and
        // announce it.
        QTRY_VERIFY(texts(said).contains(QStringLiteral("Notion connected")));
        QVERIFY(state->watchedConnections().isEmpty());
        // The second poll sees the account and triggers the reload, so the catalogue request must
        // come after both status requests.
        QCOMPARE(describe(bed.service->requests()).mid(0, 4),
                 (QStringList{"POST /api/integrations/notion/connect", "GET /api/integrations/notion/status",
                              "GET /api/integrations/notion/status", "GET /api/connectors"}));
        QCOMPARE(opener->opened, QStringList{"https://signin.example/g"});
        QCOMPARE(
            texts(said),
            (QStringList{"Finish signing in to Notion in the new tab \u2014 I will notice when it is done",
                         "Notion connected"}));
        // The watch has stopped: no more polls.
        QTest::qWait(120);
        // Exactly the two polls from before the pause: finding the connection ends the watch.
        QCOMPARE(bed.service->count("GET", QStringLiteral("/api/integrations/notion/status")), 2);
    }

    // Connecting reloads the catalogue, and the open tile makes its rows again for the connected
    // app while the flow goes on.
    void finishDialogOutlivesThePanelRebuild() {
        const QByteArray mail = R"({"categories":[{"id":"mail","title":"Mail","connectors":[
            {"id":"github","name":"GitHub"}]}]})";
        bed.service->route("GET", QStringLiteral("/api/connectors"), FakeReply::json(json::parse(mail)));
        bed.service->route("POST", QStringLiteral("/api/connectors/github/connect"),
                           FakeReply::json({{"authorize_url", "https://github.example/auth"}}));
        state->loadConnectors();
        QTRY_VERIFY(!state->categories().isEmpty());
        // On the stack, with the panel as its child, so both are destroyed at the end of the
        // function, before cleanup() stops the bed.
        QWidget window;
        auto* panel = new LeftPanel(
            *state, routerOf(*state), [] {}, {}, &window);
        panel->resize(300, 900);
        window.resize(300, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Emits the tile's signal directly to open the category. The tile is looked up afresh
        // afterwards instead of being kept, because the panel may make it again.
        Q_EMIT panel->tile(QStringLiteral("mail"))->headerTapped();
        QTRY_VERIFY(panel->tile(QStringLiteral("mail")) && panel->tile(QStringLiteral("mail"))->spec().open);
        // The QPointer turns null when the row is deleted, which is how the test notices the
        // rebuild without touching a dead widget.
        QPointer<ConnectorRow> row = panel->tile(QStringLiteral("mail"))->findChild<ConnectorRow*>();
        QVERIFY(row);
        bed.service->clearLog();
        const QByteArray connected = R"({"categories":[{"id":"mail","title":"Mail","connectors":[
            {"id":"github","name":"GitHub","connected":true}]}]})";
        // Swapped in only after the first load: the next reload reports the app as connected, and
        // that change makes the tile rebuild its rows.
        bed.service->route("GET", QStringLiteral("/api/connectors"), FakeReply::json(json::parse(connected)));

        QTest::mouseClick(row->findChild<QPushButton*>(QStringLiteral("connectorState")), Qt::LeftButton);
        QTRY_VERIFY(shownDialog());
        QCOMPARE(shownDialog()->windowTitle(), QStringLiteral("Finish in the new tab"));
        // Waits until the row that started the flow no longer exists. The dialog must survive
        // this, or the click on Done below would have nothing to hit.
        QTRY_VERIFY(!row);
        QTest::mouseClick(shownDialog()->findChild<QPushButton*>(QStringLiteral("finishDone")),
                          Qt::LeftButton);
        // One reload after the service's answer and one after Done. The second shows that the flow
        // carried on although its row was gone.
        QTRY_COMPARE(bed.service->count("GET", QStringLiteral("/api/connectors")), 2);
        QCOMPARE(opener->opened, QStringList{"https://github.example/auth"});
    }

    void connectCardWithoutLinkRunsTheFlow() {
        CategoryInfo category;
        // Put straight into the state, without a catalogue request. The card is given only the id
        // "acme", so the name in the expected dialog title has to come from this entry.
        category.connectors = {connectorFrom(R"({"id":"acme","name":"Acme","auth":"token"})")};
        StateSetup::categories(*state) = {category};
        auto* card = new ConnectCardView(*state, {QStringLiteral("acme"), QString(), QString()});
        QVERIFY(host->hold(card, QSize(380, 80)));
        QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("connectButton")), Qt::LeftButton);
        QTRY_VERIFY(shownDialog());
        // The body is empty because the connector has no description. The dialog is left open here
        // and deleted in cleanup().
        QCOMPARE(describe(shownDialog()), QStringLiteral("Connect Acme |  | Cancel, Connect"));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstConnectorRows)
#include "tst_connector_rows.moc"
