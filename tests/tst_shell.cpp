/*
 * Tests the application's shell through real key presses, clicks and resizes in an offscreen
 * window, with HTTP replies, notifications and sound faked. Before a test runs, the platform fakes
 * are registered, the services booted and a fresh AppState made; the test then fills the state and
 * builds a ShellWindow on it. Input goes to widgets found by object name, and results are read
 * back from the widgets, the state, the notice host and the requests the fake service recorded.
 * Effects that arrive on a later turn of the event loop are awaited with QTRY macros or settle().
 * cleanup() deletes leftover dialogs and stops the services.
 */
#include "models/KeyCombination.h"
#include "screens/Router.h"
#include "screens/computer/ComputerScreen.h"
#include "screens/integrations/IntegrationsScreen.h"
#include "screens/network/NetworkScreen.h"
#include "screens/shell/Shell.h"
#include "screens/topbar/ChatSearch.h"
#include "screens/work/WorkScreen.h"
#include "services/UpdateInstaller.h"
#include "settings/SettingsWindow.h"
#include "settings/blocks/SRow.h"
#include "settings/sections/KeyboardSection.h"
#include "settings/sections/SettingsSections.h"
#include "state/Catalogue.h"
#include "support/FakeLinkOpener.h"
#include "support/FakeNotificationService.h"
#include "support/FakeSoundPlayer.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/Dialogs.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"
#include "ui/PageFrame.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A window like the root view's with the shell as its home page.
struct ShellWindow : PageWindow {
    // The same object as the base's home page, typed as Shell. The stack is its Qt parent, so this
    // pointer must not be used once the window is gone or the shell has been deleted.
    Shell* shell;

    // The base runs the factory, and so sets home, before the shell member is initialised. The
    // static_cast holds because that factory returns nothing but a Shell. The height is fixed at
    // 700 because the layout under test depends on the width.
    ShellWindow(AppState* state, int width)
        : PageWindow({width, 700}, [state](QStackedWidget* stack) { return new Shell(*state, stack); })
        , shell(static_cast<Shell*>(home)) {}
};

// Passing std::nullopt as the title makes an untitled chat, which the search tests need beside the
// titled ones.
Thread makeThread(const QString& id, const std::optional<QString>& title) {
    Thread t;
    t.id = id;
    t.title = title;
    return t;
}

// Builds one catalogue entry whose title is simply its id. The keys go in as the default
// combination, so an entry under "keyboard" in the settings can still disable or replace them.
Json shortcut(const char* id, const char* keys) {
    return Json{{"id", id}, {"default_keys", keys}, {"title", id}, {"group", "app"}};
}

// Lets a popped page or closed dialog really disappear. processEvents() alone does not run
// deleteLater() deletions posted at this loop level, so they are sent explicitly first; without
// that, stack counts would still include pages already left.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

// Each slot uses the state and the fake service that the test bed provides. Slots ending in _data
// fill the table for the slot of the same name, which then runs once per row.
class TstShell : public TestCase, public StateTestBed {
    Q_OBJECT

    std::unique_ptr<FakeNotificationService> notifier;
    // Lets the alarm tests see whether the sound is playing and how often it was stopped. Like the
    // notifier it is registered by raw pointer, so the member has to keep it alive while the
    // services run.
    std::unique_ptr<FakeSoundPlayer> player;

    // Starts the services from nothing with a chosen notification permission. The permission is
    // set before start() so that booting already finds it, and makeState() comes only after the
    // boot callback has fired. Calling it again in a running test needs a stop() first, as in
    // alarmNotice().
    void bootWith(bool permissionDecided) {
        notifier = std::make_unique<FakeNotificationService>();
        notifier->permission = {true, permissionDecided, false};
        player = std::make_unique<FakeSoundPlayer>();
        QVERIFY(start(
            {{PlatformNames::notifications, notifier.get()}, {PlatformNames::audioPlayer, player.get()}}));
        bool booted = false;
        // The callback may come on a later turn of the event loop, so the QTRY_VERIFY below keeps
        // the loop turning until it has set the flag.
        BrowserServices::boot(nullptr, [&] { booted = true; });
        QTRY_VERIFY(booted);
        makeState();
    }

    // The theme is applied before there is a state or a widget, so everything a test builds starts
    // with the same light look. The permission counts as decided here; tests that need it open
    // boot again.
    void initEach() override {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        bootWith(true);
    }

private Q_SLOTS:
    void initTestCase() { allowOffscreenWindowLimits(); }
    // Qt Test calls this after every test function and data row, failed ones included. That is why
    // the installer override is cleared here as well: a failed check leaves its test early and
    // would skip the reset at the end. Dialogs still open go before stop(), since they were built
    // on the state.
    void cleanup() {
        UpdateInstaller::overrideSetup(std::nullopt);
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* w : windows)
            if (qobject_cast<QDialog*>(w)) delete w;
        stop();
    }

    // The first two rows pin the boundary: 960 pixels is the smallest wide width, and 959 is
    // already narrow.
    void layoutFollowsWindowWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("960 is wide") << 960 << true;
        QTest::newRow("959 is narrow") << 959 << false;
        QTest::newRow("large") << 1600 << true;
        QTest::newRow("small") << 400 << false;
    }
    void layoutFollowsWindowWidth() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        ShellWindow w(state.get(), width);
        QCOMPARE(w.shell->isWide(), wide);
        QCOMPARE(w.find("menuButton")->isVisible(), !wide);
        QCOMPARE(w.find("leftPanel")->isVisible(), wide);
        QVERIFY(!w.find("rail")->isVisible());
        // The width is compared only in the wide layout, because the narrow one keeps the panel
        // hidden until the drawer opens.
        if (wide) QCOMPARE(w.find("leftPanel")->width(), Shell::panelWidth);
        QVERIFY(w.find("chatView")->isVisible());
        QVERIFY(w.find("topBar")->isVisible());
    }

    // Folding the panel is a choice that must outlast a spell in the narrow layout. The window
    // goes from 1200 to 800 and back: the rail disappears while narrow, the drawer shows the full
    // panel all the same, and the rail returns at 1200 because the fold was remembered.
    void foldingSurvivesTheDrawer() {
        ShellWindow w(state.get(), 1200);
        QTest::mouseClick(w.find<QToolButton>("closeSidebar"), Qt::LeftButton);
        QVERIFY(w.shell->collapsed());
        QVERIFY(w.find("rail")->isVisible());
        QCOMPARE(w.find("rail")->width(), Shell::railWidth);
        QVERIFY(!w.find("leftPanel")->isVisible());

        // Narrow: the full panel in the drawer, without "Close sidebar", opened by the menu button.
        w.window.resize(800, 700);
        QVERIFY(!w.shell->isWide());
        QVERIFY(!w.find("rail")->isVisible());
        QVERIFY(!w.shell->drawerOpen());
        QTest::mouseClick(w.find<QToolButton>("menuButton"), Qt::LeftButton);
        QVERIFY(w.shell->drawerOpen());
        QVERIFY(w.find("leftPanel")->isVisible());
        QCOMPARE(w.find("leftPanel")->width(), Shell::drawerWidth);
        QVERIFY(!w.find("closeSidebar")->isVisible());
        // Without a position mouseClick aims at the middle of the widget. The point given lies
        // near the right edge of the 800 pixel wide window, so the click is on the scrim well away
        // from the left.
        QTest::mouseClick(w.find("drawerScrim"), Qt::LeftButton, {}, QPoint(700, 300));
        QVERIFY(!w.shell->drawerOpen());

        // Wide again: the rail returns, and "Open sidebar" unfolds the panel.
        w.window.resize(1200, 700);
        QVERIFY(w.find("rail")->isVisible());
        QTest::mouseClick(w.find<QToolButton>("openSidebar"), Qt::LeftButton);
        QVERIFY(w.find("leftPanel")->isVisible());
        QVERIFY(w.find("closeSidebar")->isVisible());
        QVERIFY(!w.find("rail")->isVisible());
    }

    // The narrow layout's drawer darkens the page behind it with the dialogs' veil, which lets
    // the page show through, rather than covering it with an opaque colour. (What it paints is in
    // the gallery's shell/narrow-drawer picture: drawing it here would lay out the hidden menus.)
    void drawerVeilsThePage() {
        ShellWindow w(state.get(), 800);
        QTest::mouseClick(w.find<QToolButton>("menuButton"), Qt::LeftButton);
        QVERIFY(w.shell->drawerOpen());
        QWidget* scrim = w.find("drawerScrim");
        QVERIFY(scrim->isVisible());
        // The scrim has to cover the whole shell, so that no strip of the page stays bright or
        // clickable beside the drawer.
        QCOMPARE(scrim->geometry(), w.shell->rect());
        // Either setting would break the veil: autoFillBackground paints a solid background first,
        // and WA_OpaquePaintEvent tells Qt that the widget covers all its pixels, so what lies
        // behind need not be painted. An alpha below 255 then lets the page show through.
        QVERIFY(!scrim->autoFillBackground() && !scrim->testAttribute(Qt::WA_OpaquePaintEvent));
        QVERIFY(ui::veilColor().alpha() < 255);
    }

    void bannerLineFollowsState() {
        service->route("POST", QStringLiteral("/api/auth/logout"), FakeReply::json(Json::object()));
        ShellWindow w(state.get(), 1200);
        QVERIFY(!w.find("bannerLine")->isVisible());
        // This writes straight into the state through a reference, which notifies nobody. The
        // changed signal therefore has to be emitted by hand on the next line.
        StateSetup::banner(*state) = QStringLiteral("Service unavailable");
        Q_EMIT state->changed(AppState::everything);
        // The page refreshes once on the next turn, however many changes came in this one.
        QVERIFY(!w.find("bannerLine")->isVisible());
        // The check above must run before any event is processed, or it could no longer tell a
        // delayed refresh from an immediate one. This is the first line that turns the event loop
        // and lets the refresh happen.
        QTRY_VERIFY(w.find("bannerLine")->isVisible());
        QCOMPARE(w.find<QLabel>("bannerText")->text(), QStringLiteral("Service unavailable"));
        QTest::mouseClick(w.find<QPushButton>("bannerDismiss"), Qt::LeftButton);
        QTRY_VERIFY(!w.find("bannerLine")->isVisible());
    }

    // An optional offer shows the strip above the top bar until "Later"; a build without an
    // update key cannot check an archive, so "Update now" hands its address to the browser.
    void optionalUpdateOffersTheBanner_data() {
        QTest::addColumn<QString>("choice");
        QTest::newRow("later") << "updateLater";
        QTest::newRow("update now without a key") << "updateInstall";
    }
    // Runs the offer up to one of two ends. "Later" hides the strip and opens nothing, while
    // "Update now" without a key opens the address, reports an error and leaves the strip in
    // place.
    void optionalUpdateOffersTheBanner() {
        QFETCH(QString, choice);
        const QString url = QStringLiteral("https://cdn.example/morvik-2.0-linux.zip");
        service->route("GET", QStringLiteral("/api/public/app-update"),
                       FakeReply::json(Json{{"update", true},
                                            {"url", url.toStdString()},
                                            {"version", "2.0"},
                                            {"build", 99},
                                            {"notes", "Faster start \u2728"},
                                            {"required", false}}));
        FakeLinkOpener opener;
        PlatformRegistry::instance().add(QString::fromLatin1(PlatformNames::linkOpener), &opener);
        QTemporaryDir base;
        const QString installed = base.filePath(QStringLiteral("morvik"));
        // Lays out a small installation inside the temporary folder: a bin directory and an empty
        // marker file. The executable path set below points into it, so the installer never works
        // on the folder the test itself runs from.
        QVERIFY(QDir().mkpath(installed + QStringLiteral("/bin")));
        QFile marker(installed + QStringLiteral("/.morvik-install"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        // Starts from the real values of this process and replaces what matters here. Clearing the
        // key selects the path without verification, the temporary root keeps files inside the
        // test's folder, and the exit hook turns an attempt to end the program into a failure.
        UpdateInstaller::Setup setup = UpdateInstaller::Setup::forThisProcess();
        setup.executable = installed + QStringLiteral("/bin/morvik");
        setup.publicKey.clear();
        setup.tempRoot = base.path();
        setup.exit = [](int) { QFAIL("the program must not end"); };
        UpdateInstaller::overrideSetup(setup);

        ShellWindow w(state.get(), 1100);
        QWidget* banner = w.find("updateBanner");
        QVERIFY(!banner->isVisible());
        bool checked = false;
        // The answer arrives asynchronously, so the test waits first for the check to finish and
        // then for the banner, which follows the state on a later refresh.
        state->checkForUpdate([&] { checked = true; });
        QTRY_VERIFY(checked);
        QTRY_VERIFY(banner->isVisible());
        QCOMPARE(w.find<QLabel>("updateBannerTitle")->text(), QStringLiteral("Morvik AI 2.0 is ready."));
        const QWidget* topBar = w.find("topBar");
        // Both positions are mapped to window coordinates, because y values of widgets with
        // different parents cannot be compared directly. The banner's lower edge may touch the top
        // bar but not overlap it.
        QVERIFY(banner->mapTo(&w.window, QPoint(0, banner->height())).y() <=
                topBar->mapTo(&w.window, QPoint(0, 0)).y());
        QCOMPARE(banner->width(), w.window.width());

        // Counted just before the click, so that the comparison at the end shows that "Update now"
        // sent the service nothing more, not even a request for the archive.
        const int sent = service->requests().size();
        // The data column holds the object name of the button itself, so the row decides which of
        // the two is clicked.
        QTest::mouseClick(w.find<QPushButton>(qPrintable(choice)), Qt::LeftButton);
        if (choice == QLatin1String("updateLater")) {
            QTRY_VERIFY(!banner->isVisible());
            QVERIFY(opener.opened.isEmpty());
        } else {
            QTRY_COMPARE(opener.opened, QStringList{url});
            // The error reaches the state first and the label afterwards, so each is awaited on
            // its own. The banner stays visible to show the text.
            QTRY_COMPARE(state->installError(), std::optional(UpdateInstaller::cannotReplaceText));
            QTRY_COMPARE(w.find<QLabel>("updateBannerError")->text(), UpdateInstaller::cannotReplaceText);
            QVERIFY(banner->isVisible());
            QCOMPARE(service->requests().size(), sent);
        }
        UpdateInstaller::overrideSetup(std::nullopt);
    }

    // Notices and toasts share one queue in the order they were emitted, whatever their kind.
    // "one" shows at once and leaves two waiting; it is still there after 3999 ms and gives way at
    // 4000. "two" is a toast with its own width, 380 instead of 360, and has made room for "three"
    // 2000 ms later.
    void noticesShowOneAfterAnother() {
        ShellWindow w(state.get(), 1200);
        Q_EMIT state->notices(QStringLiteral("one"));
        Q_EMIT state->toasts(AppToast{QStringLiteral("two")});
        Q_EMIT state->notices(QStringLiteral("three"));
        QCOMPARE(w.host->shownText(), QStringLiteral("one"));
        QCOMPARE(w.host->width(), 360);
        QCOMPARE(w.host->waiting(), 2);
        w.pass(3999);
        QCOMPARE(w.host->shownText(), QStringLiteral("one"));
        w.pass(1);
        QCOMPARE(w.host->shownText(), QStringLiteral("two"));
        QCOMPARE(w.host->width(), 380);
        w.pass(2000);
        QCOMPARE(w.host->shownText(), QStringLiteral("three"));
    }

    // The state outlives the shell here, so signals emitted afterwards must find no receiver.
    // Deleting the shell also takes it out of the stack, hence the count of 0. The host pointer is
    // fetched first and belongs to the window, which stays alive.
    void streamsOfARemovedShellDoNothing() {
        auto w = std::make_unique<ShellWindow>(state.get(), 1200);
        NoticeHost* host = w->host;
        delete w->shell;
        Q_EMIT state->notices(QStringLiteral("late"));
        Q_EMIT state->navRequests(NavRequest{QStringLiteral("work"), std::nullopt});
        QCOMPARE(host->shownText(), QString());
        QCOMPARE(w->stack->count(), 0);
        QCOMPARE(state->screen(), QStringLiteral("chat"));
    }

    // Two independent rules meet in these rows. The tip depends only on the permission being open.
    // The action is "Done" whenever there is a reminder id, otherwise "Enable alerts" while the
    // permission is open, and otherwise none. An empty body also drops the dash after the title.
    void alarmNotice_data() {
        QTest::addColumn<bool>("decided"); // the notification permission
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("reminderId"); // empty: none in the data
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("action");
        const QString tip =
            QStringLiteral("\nTip: turn on desktop alerts so reminders reach you when this tab is hidden.");
        QTest::newRow("reminder, permission open: tip and Done")
            << false << "Bring passport"
            << "r1" << QStringLiteral("⏰ Flight — Bring passport") + tip << "Done";
        QTest::newRow("no reminder, permission open: Enable alerts")
            << false << "Bring passport"
            << "" << QStringLiteral("⏰ Flight — Bring passport") + tip << "Enable alerts";
        QTest::newRow("reminder, granted") << true << ""
                                           << "r1" << QStringLiteral("⏰ Flight") << "Done";
        QTest::newRow("nothing to do") << true << "Bring passport"
                                       << "" << QStringLiteral("⏰ Flight — Bring passport") << "";
    }
    void alarmNotice() {
        QFETCH(bool, decided);
        QFETCH(QString, body);
        QFETCH(QString, reminderId);
        QFETCH(QString, text);
        QFETCH(QString, action);
        // initEach() has already booted with the permission decided. The services are stopped and
        // started again so that the row's own value is in place from the start, with a new
        // notifier and a new player.
        stop();
        bootWith(decided);
        ShellWindow w(state.get(), 1200);
        AppNotification n;
        n.id = QStringLiteral("n1");
        n.title = QStringLiteral("Flight");
        n.body = body;
        // The data field is left unset when the column is empty, so the notice sees an alarm
        // without any reminder rather than one with an empty id.
        if (!reminderId.isEmpty()) n.data = Json{{"reminder_id", reminderId.toStdString()}};
        // The sound must be ringing before the notice appears; otherwise there would be nothing
        // for its end to stop.
        QVERIFY(state->services()->ring(QByteArray(64, 'x')));
        // Stops are compared with this count and not with zero, so a stop made while starting up
        // or ringing does not pass for one caused by the notice.
        const int stopsBefore = player->stops;
        Q_EMIT state->alarmRings(n);
        QCOMPARE(w.host->shownText(), text);
        QCOMPARE(w.host->width(), 420);
        auto* button = w.find<QPushButton>("noticeAction");
        QCOMPARE(button->isVisible(), !action.isEmpty());
        if (!action.isEmpty()) QCOMPARE(button->text(), action);
        w.pass(20000);
        // Without an action it goes after 20 seconds; with one it stays however long it waits.
        QCOMPARE(w.host->shownText().isEmpty(), action.isEmpty());
        // The sound follows the notice. In the "nothing to do" row the action is empty, so after
        // 20000 ms the text is gone and the stop count has grown; in a "Done" row both sides are
        // false, as the alarm is still ringing.
        QCOMPARE(player->stops > stopsBefore, action.isEmpty());
    }

    // An alarm with an action blocks the queue until it is answered: after ten simulated minutes
    // it still shows and rings, with the toast waiting behind it. The click stops the sound and
    // brings up the toast at once, while the acknowledgement reaches the service later and exactly
    // once. The blank in the id checks that it survives the trip through the URL.
    void alarmDoneHoldsBackNoticesAndAcknowledges() {
        service->route("POST", QStringLiteral("/api/reminders/r 1/ack"), FakeReply::json(Json::object()));
        service->route("GET", QStringLiteral("/api/*"), FakeReply::json(Json::array()));
        ShellWindow w(state.get(), 1200);
        AppNotification n;
        n.title = QStringLiteral("Call Sam");
        n.data = Json{{"reminder_id", "r 1"}};
        QVERIFY(state->services()->ring(QByteArray(64, 'x')));
        QVERIFY(player->playing);
        Q_EMIT state->alarmRings(n);
        Q_EMIT state->toasts(AppToast{QStringLiteral("behind")});
        w.pass(10 * 60 * 1000);
        QCOMPARE(w.host->shownText(), QStringLiteral("⏰ Call Sam"));
        QVERIFY(player->playing);

        QTest::mouseClick(w.find<QPushButton>("noticeAction"), Qt::LeftButton);
        QVERIFY(!player->playing);
        QCOMPARE(w.host->shownText(), QStringLiteral("behind"));
        QTRY_COMPARE(service->count("POST", QStringLiteral("/api/reminders/r 1/ack")), 1);
    }

    // Each row gives a target and an id as a navigation request would carry them, then the page
    // and tab expected. A tab may be named, in any letter case and with blanks around it, or
    // numbered; numbers are held within the tabs, so 9 gives 4 and -3 gives 0. A name that is not
    // known gives tab 0.
    void goToTable_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("id"); // "-": none
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("tab");
        QTest::newRow("work by name") << "work"
                                      << "goals"
                                      << "workScreen" << 1;
        QTest::newRow("work in capitals, blanks") << "work"
                                                  << " NOTIFICATIONS "
                                                  << "workScreen" << 4;
        QTest::newRow("work above 4") << "work"
                                      << "9"
                                      << "workScreen" << 4;
        QTest::newRow("work negative") << "work"
                                       << "-3"
                                       << "workScreen" << 0;
        QTest::newRow("work unknown tab") << "work"
                                          << "someday"
                                          << "workScreen" << 0;
        QTest::newRow("network trips") << "network"
                                       << "trips"
                                       << "networkScreen" << 4;
        QTest::newRow("network without id") << "network"
                                            << "-"
                                            << "networkScreen" << 0;
        QTest::newRow("computer files") << "computer"
                                        << "files"
                                        << "computerScreen" << 1;
        QTest::newRow("computer other") << "computer"
                                        << "screen"
                                        << "computerScreen" << 0;
        QTest::newRow("activity") << "activity"
                                  << "-"
                                  << "activityScreen" << 0;
        // An unknown target falls back to the work page on its first tab, yet the state still
        // reports the name that was asked for, "moon".
        QTest::newRow("unknown target") << "moon"
                                        << "x"
                                        << "workScreen" << 0;
        // The -1 stands for a page without tabs. The tab is compared only if the page turns out to
        // be a TabbedPage, so the value is not used here.
        QTest::newRow("integrations without id") << "integrations"
                                                 << "-"
                                                 << "integrationsScreen" << -1;
        QTest::newRow("dashboard") << "dashboard"
                                   << "travel/eu"
                                   << "dashboardScreen" << -1;
    }
    void goToTable() {
        QFETCH(QString, target);
        QFETCH(QString, id);
        QFETCH(QString, page);
        QFETCH(int, tab);
        service->route("GET", QStringLiteral("/api/*"), FakeReply::json(Json::object()));
        service->route("GET", QStringLiteral("/api/network/*"), FakeReply::json(Json::object()));
        service->route("GET", QStringLiteral("/api/computer/*"), FakeReply::json(Json::object()));
        // The dashboard is answered with 404 on purpose: the row checks which page opens and what
        // was requested, not the content, so the page must stay up even when loading fails.
        service->route("GET", QStringLiteral("/api/dashboards/*"),
                       FakeReply::json(Json{{"detail", "Not Found"}}, 404));
        ShellWindow w(state.get(), 1200);
        const std::optional<QString> given =
            id == QLatin1String("-") ? std::nullopt : std::optional<QString>(id);
        bool done = false;
        // The page is pushed before goTo() returns, so the stack can be examined straight away.
        // The callback is for the page's closing, not its opening, which is why it must not have
        // run by the end of the checks.
        goTo(w.shell, *state, target, given, [&] { done = true; });
        QCOMPARE(w.stack->count(), 2);
        QWidget* top = w.stack->currentWidget();
        QCOMPARE(top->objectName(), page);
        QCOMPARE(state->screen(), target);
        if (auto* tabbed = qobject_cast<TabbedPage*>(top)) QCOMPARE(tabbed->currentTab(), tab);
        if (auto* integrations = qobject_cast<IntegrationsScreen*>(top)) {
            QCOMPARE(integrations->segment(), QStringLiteral("all"));
            QTRY_COMPARE(service->count("GET", QStringLiteral("/api/integrations")), 1);
            const FakeRequest request =
                service->requestsTo("GET", QStringLiteral("/api/integrations")).first();
            QCOMPARE(request.queryValue(QStringLiteral("limit")), QStringLiteral("120"));
        }
        if (target == QLatin1String("dashboard")) {
            QCOMPARE(state->screenDashboard(), given);
            // The id is one path segment.
            QTRY_COMPARE(service->count("GET", QStringLiteral("/api/dashboards/*")), 1);
            // The raw path is compared because a decoded one would hide the difference: the slash
            // in "travel/eu" has to travel as %2F, or the service would see two segments.
            QCOMPARE(service->requestsTo("GET", QStringLiteral("/api/dashboards/*")).first().rawPath,
                     QByteArray("/api/dashboards/travel%2Feu"));
        }
        QVERIFY(!done);

        // The page's back button pops it; the screen is "chat" again.
        QTest::mouseClick(top->findChild<QToolButton*>(), Qt::LeftButton);
        QVERIFY(done);
        QCOMPARE(state->screen(), QStringLiteral("chat"));
        // The callback and the screen name change with the click itself, but the page leaves the
        // stack only when its deferred deletion runs.
        settle();
        QCOMPARE(w.stack->count(), 1);
        QCOMPARE(w.stack->currentWidget(), w.shell);
    }

    void navigationClosesWhatIsOpenFirst() {
        service->route("GET", QStringLiteral("/api/*"), FakeReply::json(Json::object()));
        service->route("GET", QStringLiteral("/api/network/*"), FakeReply::json(Json::object()));
        ShellWindow w(state.get(), 1200);
        goTo(w.shell, *state, QStringLiteral("activity"));
        // A QPointer, because navigation may delete the dialog as well as close it, and a plain
        // pointer would then dangle.
        QPointer<QDialog> dialog = new QDialog(&w.window);
        dialog->open();

        // A request from the service replaces the page and closes the dialog.
        Q_EMIT state->navRequests(NavRequest{QStringLiteral("network"), QStringLiteral("people")});
        QVERIFY(!dialog->isVisible());
        settle();
        // Two means the shell and one page. Had the request stacked the network page on top of the
        // activity page, there would be three.
        QCOMPARE(w.stack->count(), 2);
        QCOMPARE(w.stack->currentWidget()->objectName(), QStringLiteral("networkScreen"));
        QCOMPARE(state->screen(), QStringLiteral("network"));

        // "dashboard" without an id behaves as "dashboards": back to the shell.
        goTo(w.shell, *state, QStringLiteral("dashboard"));
        settle();
        QCOMPARE(w.stack->count(), 1);
        QCOMPARE(state->screen(), QStringLiteral("chat"));
    }

    // Settings open as a modal window and not as a page in the stack, and goTo() returns while
    // that window is still open, so it can be picked up as the active modal widget. Closing it
    // runs the callback and sets the screen name to "chat", not back to "work".
    void settingsOpenOverWhatIsShown() {
        service->route("GET", QStringLiteral("/api/*"), FakeReply::json(Json::object()));
        ShellWindow w(state.get(), 1200);
        goTo(w.shell, *state, QStringLiteral("work"));
        bool closed = false;
        goTo(w.shell, *state, QStringLiteral("settings"), QStringLiteral("voice"), [&] { closed = true; });
        auto* settings = qobject_cast<SettingsWindow*>(QApplication::activeModalWidget());
        QVERIFY(settings);
        QCOMPARE(settings->section(), QStringLiteral("voice"));
        QCOMPARE(state->screen(), QStringLiteral("settings"));
        QCOMPARE(state->screenSettingsSection(), QStringLiteral("voice"));
        QCOMPARE(w.stack->count(), 2); // the work page stays below
        settings->reject();
        QVERIFY(closed);
        QCOMPARE(state->screen(), QStringLiteral("chat"));
    }

    void keyBindings() {
        // The catalogue and settings are written before the window exists, since the shell builds
        // its bindings from them and no change is signalled here. Of the six entries three are
        // left: "dictation" is switched off below, "send" belongs to the composer, and "broken"
        // consists of modifiers only.
        StateSetup::catalogue(*state) =
            Json{{"shortcuts", Json::array({shortcut("attach", "Meta+U"), shortcut("dictation", "Meta+D"),
                                            shortcut("send", "Meta+Enter"), shortcut("new_chat", "Meta+N"),
                                            shortcut("broken", "Meta+Shift"), shortcut("twin", "Meta+U")})}};
        StateSetup::settings(*state) =
            Json{{"keyboard", {{"shortcuts", {{"dictation", {{"enabled", false}}}}}}}};
        ShellWindow w(state.get(), 1200);
        QStringList ids;
        for (const ShellBinding& b : w.shell->bindings())
            ids << b.id;
        QCOMPARE(ids, QStringList({"attach", "new_chat", "twin"}));

        QSignalSpy published(state.get(), &AppState::composerCommands);
        QWidget* inside = w.find("chatArea");
        inside->setFocus();
        // Two ids on the same keys both run, in table order; a held key runs them again.
        QTest::keyClick(inside, Qt::Key_U, Qt::ControlModifier);
        QTest::sendKeyEvent(QTest::Press, inside, Qt::Key_U, QString(), Qt::ControlModifier);
        // The last argument marks the event as an auto-repeat, which keyClick cannot produce. With
        // the two presses before it that makes three, and "attach" and "twin" both run on each,
        // hence six published commands.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_U, Qt::ControlModifier, QString(), true);
        QApplication::sendEvent(inside, &repeat);
        QCOMPARE(published.size(), 6);
        QCOMPARE(published.at(0).at(0).toString(), QStringLiteral("attach"));
        QCOMPARE(published.at(1).at(0).toString(), QStringLiteral("twin"));
        // Disabled, composer-bound and unparsable entries bind nothing.
        published.clear();
        QTest::keyClick(inside, Qt::Key_D, Qt::ControlModifier);
        QTest::keyClick(inside, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(published.size(), 0);
        // Exactly the bound modifiers.
        QTest::keyClick(inside, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(published.size(), 0);

        // Not on a page pushed over the shell.
        service->route("GET", QStringLiteral("/api/*"), FakeReply::json(Json::object()));
        goTo(w.shell, *state, QStringLiteral("activity"));
        QTest::keyClick(w.stack->currentWidget(), Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(published.size(), 0);
    }

    // A combination recorded in the shortcuts dialog binds the shell once the service stored it.
    void rebindingMovesTheShellBinding() {
        StateSetup::catalogue(*state) =
            Json{{"shortcuts", Json::array({shortcut("shortcuts", "Meta+/"), shortcut("attach", "Meta+U")})}};
        // This is what the service answers, and the reply is what the state takes over. It names
        // the same keys the test records, so both views agree.
        const Json stored{
            {"keyboard", {{"shortcuts", {{"attach", {{"enabled", true}, {"keys", "Meta+J"}}}}}}}};
        service->enqueue("PATCH", QStringLiteral("/api/settings"),
                         FakeReply::json(Json{{"settings", stored}}));
        ShellWindow w(state.get(), 1200);
        QSignalSpy published(state.get(), &AppState::composerCommands);
        QWidget* inside = w.find("chatArea");
        inside->setFocus();
        QTest::keyClick(inside, Qt::Key_Slash, Qt::ControlModifier);
        auto* dialog = w.find<QDialog>("shortcutsDialog");
        QVERIFY(dialog);
        dialog->findChild<QWidget*>(QStringLiteral("shortcut_attach"))
            ->findChild<QAbstractButton*>(QStringLiteral("shortcutChip"))
            ->click();
        QWidget* area = dialog->findChild<QWidget*>(QStringLiteral("captureArea"));
        QVERIFY(area);
        QTest::keyClick(area, Qt::Key_J, Qt::ControlModifier);
        dialog->findChild<QAbstractButton*>(QStringLiteral("captureSave"))->click();
        QTRY_COMPARE(catalogue::shortcuts(*state)["attach"]["keys"], Json("Meta+J"));
        // The dialog is closed and deleted before the keys are tried, so they go to the shell and
        // not to a dialog lying over it.
        dialog->reject();
        settle();
        // The bindings are rebuilt after the settings change, so they are awaited. The last one is
        // "attach" because bindings keep the table's order and "shortcuts" comes first.
        QTRY_VERIFY(!w.shell->bindings().isEmpty() &&
                    w.shell->bindings().last().keys == *parseShortcut("Meta+J"));
        QTest::keyClick(inside, Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(published.size(), 0);
        QTest::keyClick(inside, Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(published.size(), 1);
        QCOMPARE(published.at(0).at(0).toString(), QStringLiteral("attach"));
    }

    // Every default shortcut: the combination the shortcuts dialog shows (and, for reading aloud,
    // the Voice settings) is the one whose key press runs it.
    void hintsNameTheKeysThatWork_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("keys");
        // In these combinations "Meta" is pressed as Qt's Control modifier and "Control" as Qt's
        // Meta modifier. "Control+Meta+ArrowUp" thus needs both, and a hint that confused the two
        // would name keys that do nothing.
        QTest::newRow("read aloud, Control is the Meta key") << "voice"
                                                             << "Control+Shift+V";
        QTest::newRow("thinking, Meta is Ctrl") << "thinking"
                                                << "Meta+Alt+T";
        QTest::newRow("attach") << "attach"
                                << "Meta+U";
        QTest::newRow("dictation") << "dictation"
                                   << "Shift+Meta+D";
        QTest::newRow("a symbol key") << "stop"
                                      << "Meta+.";
        QTest::newRow("a named key, both modifiers") << "edit_last"
                                                     << "Control+Meta+ArrowUp";
    }
    void hintsNameTheKeysThatWork() {
        QFETCH(QString, id);
        QFETCH(QString, keys);
        // All six defaults are installed for every row, not just the one under test. If a hint
        // named another entry's keys, the press would run that other id and the checks at the end
        // would notice.
        Json defaults = Json::array();
        for (const auto& [name, combination] :
             {std::pair{"voice", "Control+Shift+V"}, std::pair{"thinking", "Meta+Alt+T"},
              std::pair{"attach", "Meta+U"}, std::pair{"dictation", "Shift+Meta+D"},
              std::pair{"stop", "Meta+."}, std::pair{"edit_last", "Control+Meta+ArrowUp"}})
            defaults.push_back(shortcut(name, combination));
        StateSetup::catalogue(*state) = Json{{"shortcuts", defaults}};
        ShellWindow w(state.get(), 1200);

        // Declared after the window and so destroyed before it. In the opposite order the window
        // would delete its child dialog first and the unique_ptr would delete it again.
        std::unique_ptr<QDialog> dialog(makeShortcutsDialog(*state, &w.window));
        const QString hint = dialog->findChild<QWidget*>(QStringLiteral("shortcut_") + id)
                                 ->findChild<QAbstractButton*>(QStringLiteral("shortcutChip"))
                                 ->text();
        QCOMPARE(hint, shortcutInForce(catalogue::shortcuts(*state), id).value_or(QString()));
        if (id == QLatin1String("voice")) {
            auto* voice = findSettingsSection(QStringLiteral("voice"))->build(*state);
            // The section is built without a parent, so the test has to own it.
            std::unique_ptr<QWidget> owner(voice);
            const QString line = voice->findChild<SRow*>(QStringLiteral("voiceAutoReadRow"))
                                     ->findChild<QLabel*>(QStringLiteral("sRowSubtitle"))
                                     ->text();
            QCOMPARE(line, QStringLiteral("Toggle any time with the keyboard shortcut (") + hint +
                               QStringLiteral(" by default)."));
        }

        // The press the hint names.
        const QKeySequence named = QKeySequence::fromString(hint, QKeySequence::NativeText);
        QCOMPARE(named.count(), 1);
        const QKeyCombination press = named[0];
        QSignalSpy published(state.get(), &AppState::composerCommands);
        // Read before the press, because the notice names the new value: if reading aloud was off,
        // "Read-aloud on" is expected.
        const bool readAloud = state->autoRead();
        w.shell->setFocus();
        QTest::keyClick(w.shell, press.key(), press.keyboardModifiers());
        if (id == QLatin1String("voice"))
            QCOMPARE(w.host->shownText(),
                     readAloud ? QStringLiteral("Read-aloud off") : QStringLiteral("Read-aloud on"));
        else if (id == QLatin1String("thinking"))
            QCOMPARE(state->mind(), QStringLiteral("deep"));
        else
            QCOMPARE(published.size(), 1);
        // For the two toggles nothing is published, so there is nothing to compare; any other id
        // must have published itself.
        if (!published.isEmpty()) QCOMPARE(published.first().first().toString(), id);
    }

    // The toggles act wherever the user is in the application; the bindings that open or edit
    // what the shell shows stay with it, and a control that records keys keeps them.
    void togglesActInEveryWindow_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("acts");
        QTest::newRow("read aloud, settings window") << "voice"
                                                     << "settings" << true;
        QTest::newRow("thinking, settings window") << "thinking"
                                                   << "settings" << true;
        QTest::newRow("thinking, page over the shell") << "thinking"
                                                       << "page" << true;
        QTest::newRow("composer command, settings window") << "attach"
                                                           << "settings" << false;
        QTest::newRow("thinking, key recorder") << "thinking"
                                                << "recorder" << false;
    }
    // Sends the same Ctrl+Alt+K to one of three places: a page over the shell, the settings
    // window, or the recorder inside the shortcuts dialog. The catalogue holds only the row's id,
    // so whatever happens can come from that entry alone.
    void togglesActInEveryWindow() {
        QFETCH(QString, id);
        QFETCH(QString, where);
        QFETCH(bool, acts);
        service->route("GET", QStringLiteral("/api/*"), FakeReply::json(Json::object()));
        service->route("PATCH", QStringLiteral("/api/settings"),
                       FakeReply::json(Json{{"settings", Json::object()}}));
        StateSetup::catalogue(*state) =
            Json{{"shortcuts", Json::array({shortcut(qPrintable(id), "Meta+Alt+K")})}};
        ShellWindow w(state.get(), 1200);
        QSignalSpy published(state.get(), &AppState::composerCommands);
        std::unique_ptr<QDialog> shortcuts;
        QWidget* target = nullptr;
        if (where == QLatin1String("page")) {
            goTo(w.shell, *state, QStringLiteral("activity"));
            settle();
            target = w.stack->currentWidget();
        } else {
            goTo(w.shell, *state, QStringLiteral("settings"), QStringLiteral("voice"));
            target = qobject_cast<SettingsWindow*>(QApplication::activeModalWidget());
            QVERIFY(target);
            if (where == QLatin1String("recorder")) {
                // The dialog is opened on top of the settings window, and clicking the chip brings
                // up the area that records keys. That area, not the dialog, must receive the
                // press.
                shortcuts.reset(makeShortcutsDialog(*state, target));
                shortcuts->show();
                shortcuts->findChild<QWidget*>(QStringLiteral("shortcut_") + id)
                    ->findChild<QAbstractButton*>(QStringLiteral("shortcutChip"))
                    ->click();
                target = shortcuts->findChild<QWidget*>(QStringLiteral("captureArea"));
                QVERIFY(target);
            }
        }
        // Opening the windows could already have saved settings, so the voice toggle is recognised
        // by an increase over this count.
        const int patches = service->requestsTo("PATCH", QStringLiteral("/api/settings")).size();
        QTest::keyClick(target, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        settle();
        // Each kind of shortcut leaves a different trace: reading aloud stores a setting, thinking
        // changes the mind value, and the others publish a composer command.
        const auto acted = [&] {
            if (id == QLatin1String("voice"))
                return service->requestsTo("PATCH", QStringLiteral("/api/settings")).size() > patches;
            if (id == QLatin1String("thinking")) return state->mind() == QLatin1String("deep");
            return !published.isEmpty();
        };
        // Only an expected effect is waited for. Its absence is checked once, after settle() has
        // run the pending events, since waiting for something not to happen would end at the first
        // look.
        if (acts)
            QTRY_VERIFY(acted());
        else
            QVERIFY(!acted());
        // Shows that the recorder really got the press as a full combination: Ctrl+Alt+K brings
        // its modifiers along, so the text has no reason to ask for one.
        if (where == QLatin1String("recorder"))
            QVERIFY(!target->findChild<QLabel*>(QStringLiteral("captureText"))
                         ->text()
                         .contains(QLatin1String("modifier")));
        // The shortcuts dialog goes before the settings window it was opened on. Otherwise the
        // window could delete it as its child, and the unique_ptr would then delete it a second
        // time.
        shortcuts.reset();
        if (auto* settings = qobject_cast<SettingsWindow*>(QApplication::activeModalWidget()))
            settings->reject();
        settle();
    }

    // Toggling twice must not queue the messages. The second press comes 1000 ms after the first
    // and its text shows at once, unlike ordinary notices, which wait their turn.
    void thinkingAndVoiceKeysSnack() {
        StateSetup::catalogue(*state) = Json{{"shortcuts", Json::array({shortcut("thinking", "Meta+T")})}};
        ShellWindow w(state.get(), 1200);
        w.shell->setFocus();
        QTest::keyClick(w.shell, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(state->mind(), QStringLiteral("deep"));
        QCOMPARE(w.host->shownText(), QStringLiteral("Thinking on (Deep)"));
        QCOMPARE(w.host->width(), 260);
        w.pass(1000);
        QTest::keyClick(w.shell, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(w.host->shownText(), QStringLiteral("Thinking off (Auto)"));
    }

    // Seven chats are searched. An empty query returns the first six, so "Books" is left out.
    // "TRIP" finds chats 1 and 3 in list order. Chat 2 has no title, yet "titl" finds it by the
    // name shown for untitled chats.
    void chatSearchResults_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("empty query: first six") << "" << QStringList{"1", "2", "3", "4", "5", "6"};
        QTest::newRow("other letter case") << "TRIP" << QStringList{"1", "3"};
        QTest::newRow("untitled by a part") << "titl" << QStringList{"2"};
        QTest::newRow("no match") << "zebra" << QStringList{};
    }
    void chatSearchResults() {
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        QList<Thread> threads{makeThread("1", "Trip to Goa"), makeThread("2", std::nullopt),
                              makeThread("3", "Old trip"),    makeThread("4", "Taxes"),
                              makeThread("5", "Recipes"),     makeThread("6", "Garden"),
                              makeThread("7", "Books")};
        QStringList got;
        // The leading :: is needed because this slot has the same name as the free function and
        // would hide it; chatSearchGeometry() below does the same.
        for (const Thread& t : ::chatSearchResults(threads, query))
            got << t.id;
        QCOMPARE(got, ids);
    }

    void chatSearchGeometry() {
        // At 1200 pixels the box has its full width of 560 and is centred: (1200 - 560) / 2 = 320.
        // A 400 pixel window is narrower than that, so the box takes the whole width from x = 0.
        // The top stays at 100 and the height is passed through.
        QCOMPARE(::chatSearchGeometry(QSize(1200, 800), 300), QRect(320, 100, 560, 300));
        QCOMPARE(::chatSearchGeometry(QSize(400, 800), 300), QRect(0, 100, 400, 300));
    }

    void chatSearchOpensTheFirstOnEnter() {
        service->route("GET", QStringLiteral("/api/threads/*/history"), FakeReply::json(Json::array()));
        // The offscreen platform cannot raise a popup or give it the keyboard.
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
        for (int i = 1; i <= 8; ++i)
            StateSetup::threads(*state).append(
                makeThread(QStringLiteral("t%1").arg(i), QStringLiteral("Plan %1").arg(i)));
        // The ninth chat lies outside the six shown for an empty query, so finding it proves that
        // the search covers the whole list. The slash in its id checks the escaping in the history
        // request.
        StateSetup::threads(*state).append(makeThread(QStringLiteral("t/7"), QStringLiteral("Holiday")));
        ShellWindow w(state.get(), 1200);
        bool done = false;
        showChatSearch(w.shell, *state, [&] { done = true; });
        auto* dialog = qobject_cast<ChatSearchDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("chatSearchField"));
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("chatResults"));
        QCOMPARE(field->placeholderText(), QStringLiteral("Search chats"));
        // Focus arrives only after the dialog has been shown and events have run, so it is awaited
        // before any typing.
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(list->count(), 6);
        QCOMPARE(list->item(5)->text(), QStringLiteral("Plan 6"));

        // With no match, Enter has no first result to open and must leave the dialog as it is.
        QTest::keyClicks(field, QStringLiteral("zz"));
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("chatNoResults"))->isVisible());
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(dialog->isVisible());

        field->clear();
        QTest::keyClicks(field, QStringLiteral("HOLI"));
        QCOMPARE(list->count(), 1);
        // Enter in the field opens the first result without selecting it in the list. The chat
        // becomes current and its history is requested with the id as one path segment, t%2F7.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(done);
        QCOMPARE(state->currentThread()->id, QStringLiteral("t/7"));
        QCOMPARE(service->requestsTo("GET", QStringLiteral("/api/threads/*/history")).first().rawPath,
                 QByteArray("/api/threads/t%2F7/history"));
    }
};

QTEST_MAIN(TstShell)
#include "tst_shell.moc"
