/*
 * Tests the apps page from the parsing of the catalogue reply through layout, search, filters and
 * tiles to connecting and disconnecting. A fake service answers the requests and a fake link
 * opener records the addresses it is given. Tests that show the page route their replies first,
 * build an IntegrationsWindow, wait for ready() and then act through the widgets. They read the
 * result from the widgets, the request log, the opener and the state. Replacing a route in
 * mid-test changes the answer to the next request, and a held reply keeps the page waiting until
 * release().
 */
#include "models/IntegrationCatalogue.h"
#include "screens/integrations/AppGrid.h"
#include "screens/integrations/AppTile.h"
#include "screens/integrations/IntegrationsScreen.h"
#include "support/FakeLinkOpener.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/BrandLogo.h"
#include "ui/MoreLine.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"
#include "ui/SegmentedControl.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// A window like the root view's: the page stack with a home page, the screen pushed over it, and
// the notice host.
struct IntegrationsWindow : PageWindow {
    // Null once the page is deleted; tests wait for that after requestBack(), and find() and
    // ready() check it.
    QPointer<IntegrationsScreen> screen;

    // The defaults open the page with no search, the "all" segment and no category. A width of
    // 1000 lies in the two-column range, where the "requestApp" button is visible.
    IntegrationsWindow(AppState* state, int width = 1000, const QString& search = {},
                       const QString& segment = QStringLiteral("all"), const QString& category = {})
        : PageWindow({width, 760}) {
        screen = push(new IntegrationsScreen(*state, search, segment, category));
    }
    // Gives null both for a closed page and for a name that is not there, so a null result alone
    // does not tell which.
    template <typename T> T* find(const char* name) const {
        return screen ? screen->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    AppGrid* grid() const { return find<AppGrid>("appGrid"); }
    // Tests wait on this directly after clicking refresh, so loading() must turn true within the
    // click itself. If it turned true later, the wait would end at once on the old content.
    bool ready() const { return screen && !screen->loading(); }
    // Takes the slug as the catalogue spells it, "GitHub" and not "github".
    AppTile* tile(const QString& slug) const { return grid() ? grid()->tile(slug) : nullptr; }
};

// Null accounts leave the key out altogether, so app(slug, name, true) is a connected app whose
// reply lists no accounts.
Json app(const char* slug, const char* name, bool connected = false, const Json& accounts = nullptr) {
    Json out = {{"slug", slug}, {"name", name}, {"auth", {"oauth2"}}, {"connected", connected}};
    if (!accounts.is_null()) out["accounts"] = accounts;
    return out;
}

// The connected slugs are separate from the items and may name apps that are not among them. Left
// empty, the "Connected" pill shows no number.
Json page(const Json& items, const Json& connected = Json::array()) {
    return Json{{"enabled", true},
                {"items", items},
                {"total", items.size()},
                {"categories", {"Communication", "Finance"}},
                {"connected", connected}};
}

// The middle account has an empty label, so its menu entry has to fall back to the id "a2".
const Json githubAccounts = Json::parse(R"([{"id": "a1", "label": "Work"}, {"id": "a2", "label": ""},
                                             {"id": "a3", "label": "Home"}])");

// Reads the actions without opening the menu, so the entries must exist before it is first shown.
QStringList menuTexts(AppTile* tile) {
    QStringList out;
    auto* menu = tile->findChild<QMenu*>(QStringLiteral("tileMenu"));
    for (QAction* action : menu->actions())
        out << action->text();
    return out;
}

// Triggers the action directly, with no popup or mouse involved. QFAIL records the failure but
// returns just from this helper, so the calling test runs on.
void pickEntry(AppTile* tile, const QString& text) {
    auto* menu = tile->findChild<QMenu*>(QStringLiteral("tileMenu"));
    for (QAction* action : menu->actions())
        if (action->text() == text) return action->trigger();
    QFAIL(qPrintable(QStringLiteral("no entry ") + text));
}

} // namespace

class TstIntegrationsScreen : public TestCase, public StateTestBed {
    Q_OBJECT

    FakeLinkOpener* opener = nullptr;

    // Makes a fresh opener for each test, so its list of opened addresses starts empty.
    void initEach() override {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        opener = new FakeLinkOpener;
        // The opener is handed over as a plain pointer, but the test keeps ownership and deletes
        // it in cleanup().
        QVERIFY(start({{PlatformNames::linkOpener, opener}}));
        makeState();
    }
    void routeCatalogue(const Json& reply, int status = 200) {
        service->route("GET", QStringLiteral("/api/integrations"), FakeReply::json(reply, status));
    }
    // Counts the list path alone; the connect, status and disconnect calls go to longer paths and
    // do not add to it.
    int catalogueLoads() const { return service->count("GET", QStringLiteral("/api/integrations")); }

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    // stop() comes first, while the opener that start() was given still exists; only then is it
    // deleted.
    void cleanup() {
        stop();
        delete opener;
        opener = nullptr;
    }

    // --- Reading the catalogue ----------------------------------------------------------------

    void readsLooseReplies_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("firstAccounts");
        QTest::addColumn<bool>("firstConnected");
        // The fraction is cut off, not rounded: 4812.9 reads as 4812. A connected app without an
        // account list counts as one account.
        QTest::newRow("total given") << R"({"items": [{"slug": "a", "connected": true}], "total": 4812.9})"
                                     << true << qint64(4812) << 1 << 1 << true;
        // The 7 is no object and is skipped, so the fallback total is 2, the items kept, and not
        // 3, the entries sent.
        QTest::newRow("no total: the item count")
            << R"({"items": [{"slug": "a"}, {"slug": "b"}, 7]})" << true << qint64(2) << 2 << 1 << false;
        QTest::newRow("total not a number: the item count")
            << R"({"items": [{"slug": "a", "accounts": "many"}], "total": "lots"})" << true << qint64(1) << 1
            << 1 << false;
        // The text "true" is not the flag true. Of the three accounts the two objects count and
        // the bare 3 does not.
        QTest::newRow("connected only when true")
            << R"({"items": [{"slug": "a", "connected": "true", "accounts": [{"id": 1}, {"id": 2}, 3]}]})"
            << true << qint64(1) << 1 << 2 << false;
        QTest::newRow("enabled false") << R"({"enabled": false})" << false << qint64(0) << 0 << 0 << false;
        // Only a real false turns the page off; the text "false" leaves it enabled. Items that are
        // no list read as an empty one.
        QTest::newRow("enabled not a flag")
            << R"({"enabled": "false", "items": "none"})" << true << qint64(0) << 0 << 0 << false;
    }
    void readsLooseReplies() {
        QFETCH(QString, reply);
        QFETCH(bool, enabled);
        const IntegrationCatalogue read = IntegrationCatalogue::fromJson(Json::parse(reply.toStdString()));
        QCOMPARE(read.enabled, enabled);
        QTEST(read.total, "total");
        // QTEST compares with the named column of the current row and needs the same type there,
        // hence the cast to int.
        QTEST(int(read.items.size()), "items");
        // Guards first(), which must not be called on an empty list. The rows without items
        // therefore leave their last two columns unchecked.
        if (!read.items.isEmpty()) {
            QTEST(read.items.first().accountCount, "firstAccounts");
            QTEST(read.items.first().connected, "firstConnected");
        }
    }

    void tipAndAuthLabels() {
        // The known auth names get a label, while "saml" passes through as it is. The tool count
        // is cut from 42.7 to 42.
        IntegrationApp a = IntegrationApp::fromJson(Json::parse(
            R"({"slug": "x", "description": "Mail <b>and</b> calendar", "auth": ["oauth2", "api_key", "bearer_token",
                "basic", "no_auth", "oauth1", "saml"], "tools_count": 42.7})"));
        QCOMPARE(AppTile::tipText(a),
                 QStringLiteral("Mail <b>and</b> calendar\nOAuth2 · API Key · Token · Basic · "
                                "No auth · OAuth1 · saml · 42 tools"));
        // An auth that is a text and not a list gives no labels. With no description or tool count
        // either, just the line break between the two parts is left.
        a = IntegrationApp::fromJson(Json::parse(R"({"slug": "x", "auth": "oauth2"})"));
        QCOMPARE(AppTile::tipText(a), QStringLiteral("\n"));
    }

    // --- Layout by the window's width ---------------------------------------------------------

    void layoutFollowsTheWindow_data() {
        // The rows sit on both sides of each limit: 819 and 820 for one or two columns, 1279 and
        // 1280 for two or three. The search field and the button change at the lower limit only.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("requestApp");
        QTest::newRow("819") << 819 << 1 << 180 << false;
        QTest::newRow("820") << 820 << 2 << 320 << true;
        QTest::newRow("1279") << 1279 << 2 << 320 << true;
        QTest::newRow("1280") << 1280 << 3 << 320 << true;
    }
    void layoutFollowsTheWindow() {
        QFETCH(int, width);
        // Four apps fill a row of up to three columns, so the second tile always exists for the
        // gap checks.
        routeCatalogue(page(Json::array(
            {app("gmail", "Gmail"), app("slack", "Slack"), app("notion", "Notion"), app("jira", "Jira")})));
        IntegrationsWindow w(state.get(), width);
        QTRY_VERIFY(w.ready());
        QTEST(w.grid()->columns(), "columns");
        QTEST(w.find<QLineEdit>("integrationSearch")->width(), "field");
        QTEST(w.find<QPushButton>("requestApp")->isVisible(), "requestApp");
        // Tiles of one row stand side by side, 16 apart, 84 high.
        AppTile* first = w.tile(QStringLiteral("gmail"));
        QCOMPARE(first->height(), AppTile::tileHeight);
        QFETCH(int, columns);
        AppTile* second = w.tile(QStringLiteral("slack"));
        if (columns > 1) {
            QCOMPARE(second->y(), first->y());
            // QRect::right() is x + width - 1, so one more is taken off to get the true gap. A
            // tile at x 0 that is 100 wide has right() 99; with the next at 116, 116 - 99 - 1
            // gives 16.
            QCOMPARE(second->x() - first->geometry().right() - 1, 16);
        } else {
            // With one column the second tile goes below the first. bottom() is one short in the
            // same way as right(), and the gap between rows is 14.
            QCOMPARE(second->y() - first->geometry().bottom() - 1, 14);
        }
    }

    void requestAppOpensTheCatalogue() {
        routeCatalogue(page(Json::array()));
        // Must be at least 820 wide, because the button is hidden in a narrower window.
        IntegrationsWindow w(state.get(), 1000);
        QTRY_VERIFY(w.ready());
        QTest::mouseClick(w.find<QPushButton>("requestApp"), Qt::LeftButton);
        QCOMPARE(opener->opened.size(), 1);
        QVERIFY(opener->opened.first().startsWith(QLatin1String("https://")));
    }

    // --- Loading ------------------------------------------------------------------------------

    void headerAndQuery() {
        // Sends no total, so the "(1)" checked below comes from the item count.
        routeCatalogue(
            Json{{"items", Json::array({app("gmail", "Gmail")})}, {"categories", {"Communication"}}});
        // The search is given with spaces around it to show that "mail" is sent trimmed, and
        // "Travel" is a category the reply does not list.
        IntegrationsWindow w(state.get(), 1000, QStringLiteral("  mail "), QStringLiteral("all"),
                             QStringLiteral("Travel"));
        // While loading the count is empty.
        QCOMPARE(w.find<QLabel>("appsTotal")->text(), QString());
        QCOMPARE(w.find<QLabel>("appsTitle")->text(), QStringLiteral("Apps"));
        QTRY_VERIFY(w.ready());
        QCOMPARE(w.find<QLabel>("appsTotal")->text(), QStringLiteral("(1)"));
        const FakeRequest request = service->requestsTo("GET", QStringLiteral("/api/integrations")).first();
        // Comparing the whole list fixes the order and proves that nothing else is sent, the
        // segment included.
        QCOMPARE(request.query,
                 (QList<QPair<QString, QString>>{{QStringLiteral("q"), QStringLiteral("mail")},
                                                 {QStringLiteral("category"), QStringLiteral("Travel")},
                                                 {QStringLiteral("limit"), QStringLiteral("120")}}));
        // A category not in the reply is still sent, while the menu shows "All categories".
        auto* menu = w.find<QComboBox>("categoryMenu");
        QCOMPARE(menu->currentText(), QStringLiteral("All categories"));
        // "All categories" and "Communication"; the unlisted "Travel" is not added to the menu.
        QCOMPARE(menu->count(), 2);
        // Choosing a category loads at once with it.
        menu->setCurrentIndex(1);
        QTRY_COMPARE(catalogueLoads(), 2);
        QCOMPARE(
            service->requestsTo("GET", QStringLiteral("/api/integrations")).last().queryValue("category"),
            QStringLiteral("Communication"));
        QTRY_VERIFY(w.ready());
        // The choice has to survive the reply that it caused.
        QCOMPARE(menu->currentText(), QStringLiteral("Communication"));
        QCOMPARE(w.screen->category(), QStringLiteral("Communication"));
    }

    void searchWaitsForTheLastKey() {
        routeCatalogue(page(Json::array()));
        IntegrationsWindow w(state.get());
        QTRY_VERIFY(w.ready());
        // Drops the opening load from the log, so the counts below begin at zero.
        service->clearLog();
        auto* field = w.find<QLineEdit>("integrationSearch");
        // The leading space is a key as well, yet the query sent is the trimmed "ab".
        QTest::keyClicks(field, QStringLiteral(" ab"));
        // Three keys, one pending load of 350 ms started by the last.
        QVERIFY(w.screen->searchTimer().isActive());
        QCOMPARE(w.screen->searchTimer().interval(), 350);
        QCOMPARE(catalogueLoads(), 0);
        QTRY_COMPARE(catalogueLoads(), 1);
        QCOMPARE(service->requests().last().queryValue("q"), QStringLiteral("ab"));
        // Longer than the 350 ms delay, so a second load left pending by an earlier key would have
        // shown up by now.
        QTest::qWait(500);
        QCOMPARE(catalogueLoads(), 1);

        // The clear button empties the field and loads at once.
        QTRY_VERIFY(w.ready());
        QAction* clear = w.screen->findChild<QAction*>(QStringLiteral("searchClear"));
        QVERIFY(clear->isVisible());
        clear->trigger();
        QCOMPARE(field->text(), QString());
        // The timer must be stopped, since emptying the field changes its text and a running timer
        // would add a load to the immediate one.
        QVERIFY(!w.screen->searchTimer().isActive());
        QTRY_COMPARE(catalogueLoads(), 2);
        QCOMPARE(service->requests().last().queryValue("q"), QString());
    }

    void closingCancelsThePendingSearch() {
        routeCatalogue(page(Json::array()));
        IntegrationsWindow w(state.get());
        QTRY_VERIFY(w.ready());
        service->clearLog();
        // One key starts the 350 ms delay, and the page is closed before it has run out.
        QTest::keyClicks(w.find<QLineEdit>("integrationSearch"), QStringLiteral("x"));
        w.screen->requestBack();
        QTRY_VERIFY(!w.screen);
        // Well past the 350 ms, so a search that outlived the page would have been sent.
        QTest::qWait(600);
        QCOMPARE(catalogueLoads(), 0);
    }

    void failedLoadKeepsThePage() {
        routeCatalogue(page(Json::array({app("gmail", "Gmail")})));
        IntegrationsWindow w(state.get());
        QTRY_VERIFY(w.ready());
        // Replaces the route after the first load, so the page already has content when the
        // refresh fails.
        routeCatalogue(Json{{"detail", "Service Unavailable"}}, 503);
        QTest::mouseClick(w.find<QToolButton>("refreshButton"), Qt::LeftButton);
        QTRY_VERIFY(w.ready());
        // The notice joins the status with the reply's "detail" text.
        QCOMPARE(w.host->shownText(), QStringLiteral("HTTP 503: Service Unavailable"));
        // A failed refresh clears nothing: the old tile and the old count both stay.
        QVERIFY(w.tile(QStringLiteral("gmail")));
        QCOMPARE(w.find<QLabel>("appsTotal")->text(), QStringLiteral("(1)"));
    }

    void notConfigured() {
        // Items come along on purpose: with "enabled" false the page shows the message and hides
        // the search field even so.
        routeCatalogue(Json{{"enabled", false}, {"items", Json::array({app("gmail", "Gmail")})}});
        IntegrationsWindow w(state.get());
        QTRY_VERIFY(w.ready());
        auto* text = w.find<QLabel>("notConfigured");
        QVERIFY(text->isVisible());
        QCOMPARE(text->text(),
                 QStringLiteral("Integrations are not configured on this server (COMPOSIO_API_KEY)."));
        QVERIFY(!w.find<QLineEdit>("integrationSearch")->isVisible());
    }

    void segmentsFilterWithoutLoading() {
        // Two items but three connected slugs, so the number on the pill and the number of tiles
        // under it differ.
        routeCatalogue(page(Json::array({app("gmail", "Gmail", true), app("slack", "Slack")}),
                            Json::array({"gmail", "drive", "calendar"})));
        IntegrationsWindow w(state.get());
        QTRY_VERIFY(w.ready());
        auto* segment = w.find<SegmentedControl>("segment");
        // The count is of the connected slugs, some of them beyond the page shown.
        QCOMPARE(segment->pill(1)->text(), QStringLiteral("Connected (3)"));
        QCOMPARE(w.grid()->apps().size(), 2);
        auto* total = w.find<QLabel>("appsTotal");
        QCOMPARE(total->text(), QStringLiteral("(2)"));
        QTest::mouseClick(segment->pill(1), Qt::LeftButton);
        QCOMPARE(w.screen->segment(), QStringLiteral("connected"));
        QCOMPARE(w.grid()->apps().size(), 1);
        // The count beside the title is of what the filter shows.
        QCOMPARE(total->text(), QStringLiteral("(1)"));
        // Switching the segment filters what is already loaded and sends no request.
        QCOMPARE(catalogueLoads(), 1);
        QTest::mouseClick(segment->pill(0), Qt::LeftButton);
        QCOMPARE(total->text(), QStringLiteral("(2)"));
        // Goes back to "connected" so that the refresh below runs with the filter on.
        QTest::mouseClick(segment->pill(1), Qt::LeftButton);

        // Nothing is connected now, so the pill loses its number and the filtered grid is empty
        // although one app was loaded.
        routeCatalogue(page(Json::array({app("slack", "Slack")})));
        QTest::mouseClick(w.find<QToolButton>("refreshButton"), Qt::LeftButton);
        QTRY_VERIFY(w.ready());
        QCOMPARE(segment->pill(1)->text(), QStringLiteral("Connected"));
        auto* empty = w.find<QLabel>("appsEmpty");
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("Nothing connected yet."));
        // Under "all" the one app shows again, so the message for an empty grid has to go.
        QTest::mouseClick(segment->pill(0), Qt::LeftButton);
        QVERIFY(!empty->isVisible());

        // The same label has a second text: under "all" an empty grid means that no app matched.
        routeCatalogue(page(Json::array()));
        QTest::mouseClick(w.find<QToolButton>("refreshButton"), Qt::LeftButton);
        QTRY_VERIFY(w.ready());
        QCOMPARE(empty->text(), QStringLiteral("No apps match."));
    }

    // --- Tiles --------------------------------------------------------------------------------

    void tileStates_data() {
        // An empty label stands for an app that is not connected; such rows expect the connect
        // button and their menu is not compared.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("actionsOff");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("menu");
        QTest::newRow("not connected") << R"({"slug": "slack", "name": "Slack"})"
                                       << "[]" << QString() << QStringList();
        QTest::newRow("one account")
            << R"({"slug": "slack", "name": "Slack", "connected": true, "accounts": [{"id": "x", "label": "Me"}]})"
            << "[]"
            << "Active" << QStringList{"Read only: turn actions off", "Add another account", "Disconnect"};
        // Accounts given as an object and not a list count as one account, so the entry is a plain
        // "Disconnect" with no name.
        QTest::newRow("accounts not a list: one")
            << R"({"slug": "slack", "name": "Slack", "connected": true, "accounts": {"id": "x"}})"
            << "[]"
            << "Active" << QStringList{"Read only: turn actions off", "Add another account", "Disconnect"};
        // With several accounts each gets its own entry, named by its label, or by its id where
        // the label is empty.
        QTest::newRow("three accounts, one label empty")
            << QString::fromStdString(app("GitHub", "GitHub", true, githubAccounts).dump()) << "[]"
            << "3 accounts"
            << QStringList{"Read only: turn actions off", "Add another account", "Disconnect Work",
                           "Disconnect a2", "Disconnect Home"};
        Json manyAccounts = Json::array();
        QStringList manyMenu{"Read only: turn actions off", "Add another account"};
        // Makes two accounts more than the menu lists. The menu stops at the limit, while the
        // tile's label still counts them all.
        for (int i = 1; i <= ui::shownEntries + 2; ++i) {
            manyAccounts.push_back({{"id", "a" + std::to_string(i)}});
            if (i <= ui::shownEntries) manyMenu << QStringLiteral("Disconnect a%1").arg(i);
        }
        QTest::newRow("more accounts than the menu lists")
            << QString::fromStdString(app("GitHub", "GitHub", true, manyAccounts).dump()) << "[]"
            << QStringLiteral("%1 accounts").arg(ui::shownEntries + 2) << manyMenu;
        // The stored list has "github" and the slug is "GitHub", so the match must ignore case.
        // The 4 in the list is no text and must do no harm. The first menu entry now offers the
        // way back.
        QTest::newRow("read only, compared in lower case")
            << R"({"slug": "GitHub", "name": "GitHub", "connected": true})"
            << R"(["github", 4])"
            << "Read only"
            << QStringList{"Allow actions (send, create, delete)", "Add another account", "Disconnect"};
    }
    void tileStates() {
        QFETCH(QString, item);
        QFETCH(QString, actionsOff);
        QFETCH(QString, label);
        // Stored before the window is built, so the tiles are made with the preference in place.
        StateSetup::settings(*state) =
            Json{{"plugins", {{"actions_off", Json::parse(actionsOff.toStdString())}}}};
        const Json reply = page(Json::array({Json::parse(item.toStdString())}));
        routeCatalogue(reply);
        IntegrationsWindow w(state.get());
        QTRY_VERIFY(w.ready());
        // Takes the slug from the reply itself, which keeps the spelling the row uses.
        AppTile* tile = w.tile(QString::fromStdString(reply["items"][0]["slug"].get<std::string>()));
        QVERIFY(tile);
        auto* connect = tile->findChild<QPushButton*>(QStringLiteral("connectButton"));
        auto* connected = tile->findChild<QToolButton*>(QStringLiteral("connectedButton"));
        // The connect and connected buttons exclude each other, and the label decides which one
        // shows.
        QCOMPARE(connect->isVisible(), label.isEmpty());
        QCOMPARE(connected->isVisible(), !label.isEmpty());
        QCOMPARE(tile->stateLabel(), label);
        if (!label.isEmpty()) {
            QCOMPARE(connected->text(), label);
            QCOMPARE(connected->toolTip(), QStringLiteral("Connected"));
            QTEST(menuTexts(tile), "menu");
        }
    }

    // The tile's tip goes when its "Connected" menu opens and stays away while the menu is open,
    // the mouse still over the tile.
    void tipKeepsOffTheOpenMenu() {
        routeCatalogue(page(Json::array({app("slack", "Slack", true)})));
        IntegrationsWindow w(state.get());
        QTRY_VERIFY(w.ready());
        AppTile* tile = w.tile(QStringLiteral("slack"));
        QVERIFY(tile);
        // The tip comes after a delay, so it is waited for rather than checked right after the
        // move.
        QTest::mouseMove(tile, QPoint(40, tile->height() / 2));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), AppTile::tipText(w.screen->catalogue().items.first()));

        auto* menu = tile->findChild<QMenu*>(QStringLiteral("tileMenu"));
        // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
        menu->popup(tile->mapToGlobal(QPoint(tile->width() - 20, tile->height())));
        QTRY_VERIFY(!QToolTip::isVisible());
        // The mouse has not left the tile, so the Enter event that would normally bring the tip
        // back is sent by hand.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(tile, &enter);
        // Twice the tip's delay, so a tip started by the Enter event would be on screen by now.
        QTest::qWait(AppTile::tipDelayMs * 2);
        QVERIFY(!QToolTip::isVisible());
        menu->close();
    }

    // The tip shows the service's description and auth labels as written: read as markup, a
    // picture in them would be loaded (a local file, or endless bytes) and tags would vanish.
    void tipShowsMarkupAsText() {
        Json item = app("mail", "Mail");
        item["description"] = R"(<b>Mail</b> & <i>calendar</i> <img src="file:///etc/hostname">)";
        // An auth name without a label of its own passes into the tip unchanged, so it can carry
        // markup just as the description can.
        item["auth"] = {"oauth2", "<img src=/dev/zero>"};
        routeCatalogue(page(Json::array({item})));
        IntegrationsWindow w(state.get());
        QTRY_VERIFY(w.ready());
        AppTile* tile = w.tile(QStringLiteral("mail"));
        QVERIFY(tile);
        QTest::mouseMove(tile, QPoint(40, tile->height() / 2));
        QTRY_VERIFY(QToolTip::isVisible());
        // The tooltip's own text is the form Qt will render. Rendering it here and taking the
        // plain text back must give tipText() exactly, tags and line break included.
        QTextDocument shown;
        shown.setHtml(QToolTip::text());
        QCOMPARE(shown.toPlainText(), AppTile::tipText(w.screen->catalogue().items.first()));
        // Read as a tag, the picture would not appear in the plain text at all.
        QVERIFY(shown.toPlainText().contains(QStringLiteral("<img src=/dev/zero>")));
    }

    void logosOnlyFromTheWebOrTheService_data() {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("fetched");
        QTest::newRow("under the base") << "/static/logos/slack.svg"
                                        << "/static/logos/slack.svg";
        QTest::newRow("web address") << "https://cdn.example.com/slack.png"
                                     << "https://cdn.example.com/slack.png";
        // An address with the file scheme is not used as such: it becomes a path under the
        // service's base, with a slash put before it.
        QTest::newRow("file address: a path under the base") << "file:///etc/passwd"
                                                             << "/file:///etc/passwd";
        QTest::newRow("another scheme: a path under the base") << "javascript:alert(1)"
                                                               << "/javascript:alert(1)";
        QTest::newRow("none") << "" << QString();
    }
    void logosOnlyFromTheWebOrTheService() {
        QFETCH(QString, logo);
        QFETCH(QString, fetched);
        // No route is set for the logo paths, so the service is not kept strict in this test.
        service->setStrict(false);
        routeCatalogue(
            page(Json::array({Json{{"slug", "slack"}, {"name", "Slack"}, {"logo", json::toStd(logo)}}})));
        IntegrationsWindow w(state.get());
        QTRY_VERIFY(w.ready());
        auto* shown = w.tile(QStringLiteral("slack"))->findChild<BrandLogo*>(QStringLiteral("appLogo"));
        QVERIFY(shown);
        // A logo that is an empty text has no address at all; that maps to the empty string of the
        // last row.
        const QString url = shown->url() ? shown->url()->toString() : QString();
        // A leading slash in the expected value marks a path under the service, so the base
        // address is added here; a full web address is compared as it stands.
        if (fetched.startsWith(QLatin1Char('/')))
            QCOMPARE(url, service->baseUrl() + fetched);
        else
            QCOMPARE(url, fetched);
    }

    void menuDrivesTheActions_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("rawPath");
        QTest::addColumn<QByteArray>("rawQuery");
        // The entry is named by the id because this account's label is empty, and the request
        // carries the same id.
        QTest::newRow("one account off")
            << "Disconnect a2" << QByteArray("DELETE") << QByteArray("/api/integrations/GitHub%20Tools")
            << QByteArray("account_id=a2");
        // The entry shows the label "Work", but the request must send the id "a1". The space in
        // the slug travels as %20.
        QTest::newRow("labelled account off")
            << "Disconnect Work" << QByteArray("DELETE") << QByteArray("/api/integrations/GitHub%20Tools")
            << QByteArray("account_id=a1");
        QTest::newRow("another account")
            << "Add another account" << QByteArray("POST")
            << QByteArray("/api/integrations/GitHub%20Tools/connect") << QByteArray();
    }
    void menuDrivesTheActions() {
        QFETCH(QString, entry);
        QFETCH(QByteArray, method);
        service->route("DELETE", QStringLiteral("/api/integrations/*"), FakeReply::json(Json::object()));
        // Answers with an error so that the connect ends there; this test is only about the
        // request that was sent.
        service->route("POST", QStringLiteral("/api/integrations/*/connect"),
                       FakeReply::json(Json{{"detail", "no"}}, 500));
        service->route("GET", QStringLiteral("/api/connectors"),
                       FakeReply::json(Json{{"categories", Json::array()}}));
        routeCatalogue(page(Json::array({app("GitHub Tools", "GitHub", true, githubAccounts)})));
        IntegrationsWindow w(state.get());
        QTRY_VERIFY(w.ready());
        // Makes the first logged request the one the menu entry sends.
        service->clearLog();
        pickEntry(w.tile(QStringLiteral("GitHub Tools")), entry);
        // The sum covers both path shapes, since a row uses just one of them. The star stands for
        // a single segment; if it also took in "/connect", the POST row would count 2.
        QTRY_VERIFY(service->count(method, QStringLiteral("/api/integrations/*")) +
                        service->count(method, QStringLiteral("/api/integrations/*/connect")) ==
                    1);
        const FakeRequest sent = service->requests().first();
        QCOMPARE(sent.method, method);
        QTEST(sent.rawPath, "rawPath");
        QTEST(sent.rawQuery, "rawQuery");
        QVERIFY(sent.body.isEmpty());
        // The DELETE is request 0, so index 1 must be the connectors.
        if (method == "DELETE") {
            // The connectors reload first, then the catalogue.
            QTRY_COMPARE(catalogueLoads(), 1);
            QCOMPARE(service->requests().at(1).path, QStringLiteral("/api/connectors"));
        }
        QTRY_VERIFY(!w.screen->busy());
    }

    void disconnectShowsTheRingUntilReloaded() {
        // Held, so that the tile can be looked at while the disconnect is still running.
        service->route("DELETE", QStringLiteral("/api/integrations/*"),
                       FakeReply::json(Json::object()).held());
        service->route("GET", QStringLiteral("/api/connectors"),
                       FakeReply::json(Json{{"categories", Json::array()}}));
        routeCatalogue(page(Json::array({app("slack", "Slack", true)})));
        IntegrationsWindow w(state.get());
        QTRY_VERIFY(w.ready());
        pickEntry(w.tile(QStringLiteral("slack")), QStringLiteral("Disconnect"));
        QTRY_COMPARE(service->heldCount(), 1);
        // busy() holds the slug being worked on, or nothing when idle, so the page has one such
        // action at a time.
        QCOMPARE(w.screen->busy(), std::optional<QString>(QStringLiteral("slack")));
        QVERIFY(
            w.tile(QStringLiteral("slack"))->findChild<QWidget*>(QStringLiteral("tileBusy"))->isVisible());
        QVERIFY(!w.tile(QStringLiteral("slack"))
                     ->findChild<QToolButton*>(QStringLiteral("connectedButton"))
                     ->isVisible());
        // Applies to the next DELETE. The held reply was made from the earlier route and is still
        // the success.
        service->route("DELETE", QStringLiteral("/api/integrations/*"),
                       FakeReply::json(Json{{"detail", "Upstream down"}}, 502));
        service->release();
        // The opening load and the one after the successful disconnect.
        QTRY_COMPARE(catalogueLoads(), 2);
        QTRY_VERIFY(!w.screen->busy());
        // A failed disconnect says why and reloads nothing.
        pickEntry(w.tile(QStringLiteral("slack")), QStringLiteral("Disconnect"));
        QTRY_COMPARE(w.host->shownText(), QStringLiteral("HTTP 502: Upstream down"));
        QTRY_VERIFY(!w.screen->busy());
        QCOMPARE(catalogueLoads(), 2);
    }

    void toggleStoresTheSortedLowerCaseList() {
        // Neither sorted nor in lower case, so the request has to bring both in order.
        StateSetup::settings(*state) = Json{{"plugins", {{"actions_off", {"zoom", "Asana"}}}}};
        // Echoes the patch back as the saved settings, so the state takes over just what the page
        // sent.
        service->respond("PATCH", QStringLiteral("/api/settings"), [](const FakeRequest& r) {
            return FakeReply::json(Json{{"settings", r.json()}});
        });
        routeCatalogue(page(Json::array({app("GitHub", "GitHub", true)})));
        IntegrationsWindow w(state.get());
        QTRY_VERIFY(w.ready());
        AppTile* tile = w.tile(QStringLiteral("GitHub"));
        pickEntry(tile, QStringLiteral("Read only: turn actions off"));
        QTRY_COMPARE(service->count("PATCH", QStringLiteral("/api/settings")), 1);
        // "GitHub" is added as "github", "Asana" is lowered too, and the result is sorted: asana,
        // github, zoom.
        QCOMPARE(service->requests().last().json(),
                 Json::parse(R"({"plugins": {"actions_off": ["asana", "github", "zoom"]}})"));
        // The tile follows the preference the save brought back.
        QTRY_COMPARE(tile->stateLabel(), QStringLiteral("Read only"));
        // Uses the same tile again: the change of preference updates it in place, with no new load
        // of the catalogue.
        pickEntry(tile, QStringLiteral("Allow actions (send, create, delete)"));
        QTRY_COMPARE(service->count("PATCH", QStringLiteral("/api/settings")), 2);
        // Turning the actions back on takes out "github" and leaves the other two in their
        // lowered, sorted form.
        QCOMPARE(service->requests().last().json(),
                 Json::parse(R"({"plugins": {"actions_off": ["asana", "zoom"]}})"));
        QTRY_COMPARE(tile->stateLabel(), QStringLiteral("Active"));
        QCOMPARE(catalogueLoads(), 1);
    }

    // --- Connecting ---------------------------------------------------------------------------

    void connect_data() {
        // An empty "opened" means that the opener must not be called; the test then ends after the
        // notice.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("notice");
        QTest::newRow("link") << R"({"redirect_url": "https://auth.example.com/x?state=1"})" << 200
                              << "https://auth.example.com/x?state=1"
                              << "Finish signing in to GitHub in the new tab — this page updates by itself.";
        QTest::newRow("no link") << R"({"status": "ok"})" << 200 << QString()
                                 << "Exception: No connection link returned";
        // A link that is a number is treated like a missing one.
        QTest::newRow("link not a text")
            << R"({"redirect_url": 7})" << 200 << QString() << "Exception: No connection link returned";
        // A link with another scheme is refused before it reaches the opener, and the notice says
        // so in its own words.
        QTest::newRow("not a web address")
            << "{\"redirect_url\": \"javascript:alert(1)\"}" << 200 << QString()
            << "Exception: The connection link is not a web address";
        QTest::newRow("file address") << "{\"redirect_url\": \"file:///etc/passwd\"}" << 200 << QString()
                                      << "Exception: The connection link is not a web address";
        QTest::newRow("service error")
            << R"({"detail": "Service Unavailable"})" << 503 << QString() << "HTTP 503: Service Unavailable";
    }
    void connect() {
        QFETCH(QString, reply);
        QFETCH(int, status);
        QFETCH(QString, opened);
        QFETCH(QString, notice);
        // Kept small so that the watch polls within the time the test waits.
        StateSetup::durations(*state).connectionWatch = 20;
        service->route("POST", QStringLiteral("/api/integrations/*/connect"),
                       FakeReply::json(Json::parse(reply.toStdString()), status));
        // Reports the app as connected at the first poll, which ends the watch.
        service->route("GET", QStringLiteral("/api/integrations/*/status"),
                       FakeReply::json(Json{{"connected", true}, {"active_count", 1}}));
        service->route("GET", QStringLiteral("/api/connectors"),
                       FakeReply::json(Json{{"categories", Json::array()}}));
        // Gives the threads calls an answer as well; the test checks nothing about them.
        service->routeFallback("GET", QStringLiteral("/api/threads"), FakeReply::json(Json::array()));
        service->routeFallback("POST", QStringLiteral("/api/threads"),
                               FakeReply::json(Json{{"detail", "no"}}, 500));
        // The slash in the slug must travel as %2F in both the connect and the status path.
        routeCatalogue(page(Json::array({app("git/hub", "GitHub")})));
        IntegrationsWindow w(state.get());
        QTRY_VERIFY(w.ready());
        QTest::mouseClick(
            w.tile(QStringLiteral("git/hub"))->findChild<QPushButton*>(QStringLiteral("connectButton")),
            Qt::LeftButton);
        // Needs no wait: the page must be busy by the time the click returns.
        QCOMPARE(w.screen->busy(), std::optional<QString>(QStringLiteral("git/hub")));
        QTRY_VERIFY(!w.screen->busy());
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/integrations/*/connect")).first().rawPath,
                 QByteArray("/api/integrations/git%2Fhub/connect"));
        QTRY_COMPARE(w.host->shownText(), notice);
        // Compares the whole list, so a link opened twice fails as well as one not opened.
        QCOMPARE(opener->opened, opened.isEmpty() ? QStringList() : QStringList{opened});
        if (opened.isEmpty()) {
            // Lets the outstanding work end before checking that no poll was made; without a link
            // there is nothing to watch.
            QVERIFY(settled());
            QCOMPARE(service->count("GET", QStringLiteral("/api/integrations/*/status")), 0);
            return;
        }
        // The watch polls the encoded slug; when it ends the catalogue loads again.
        QTRY_VERIFY(service->count("GET", QStringLiteral("/api/integrations/*/status")) >= 1);
        QCOMPARE(service->requestsTo("GET", QStringLiteral("/api/integrations/*/status")).first().rawPath,
                 QByteArray("/api/integrations/git%2Fhub/status"));
        // One load on opening and one when the watch has ended.
        QTRY_COMPARE(catalogueLoads(), 2);
    }

    void watchEndAfterClosingLoadsNothing() {
        // Longer than in connect(), so that the page can be closed before the first poll.
        StateSetup::durations(*state).connectionWatch = 300;
        service->route("POST", QStringLiteral("/api/integrations/*/connect"),
                       FakeReply::json(Json{{"redirect_url", "https://auth.example.com/"}}));
        service->route("GET", QStringLiteral("/api/integrations/*/status"),
                       FakeReply::json(Json{{"connected", true}, {"active_count", 1}}));
        service->route("GET", QStringLiteral("/api/connectors"),
                       FakeReply::json(Json{{"categories", Json::array()}}));
        service->routeFallback("POST", QStringLiteral("/api/threads"),
                               FakeReply::json(Json{{"detail", "no"}}, 500));
        service->routeFallback("GET", QStringLiteral("/api/threads"), FakeReply::json(Json::array()));
        routeCatalogue(page(Json::array({app("slack", "Slack")})));
        IntegrationsWindow w(state.get());
        QTRY_VERIFY(w.ready());
        QTest::mouseClick(
            w.tile(QStringLiteral("slack"))->findChild<QPushButton*>(QStringLiteral("connectButton")),
            Qt::LeftButton);
        // The page stops being busy once the link is out; the watch goes on without it.
        QTRY_VERIFY(!w.screen->busy());
        w.screen->requestBack();
        QTRY_VERIFY(!w.screen);
        // The connectors load shows that the watch came to its end although the page was gone.
        QTRY_VERIFY(service->count("GET", QStringLiteral("/api/connectors")) >= 1);
        QTRY_VERIFY(StateSetup::watchedConnections(*state).isEmpty());
        // Just the opening load. Checked after the watch list is empty, as an earlier check could
        // miss a late reload.
        QCOMPARE(catalogueLoads(), 1);
    }
};

// Qt Test's main() for this class; the moc file after it holds the meta-object through which the
// slots are found.
QTEST_MAIN(TstIntegrationsScreen)
#include "tst_integrations_screen.moc"
