/*
 * Checks how the root widget turns session and settings state into a visible home page and theme.
 * Most tests build the root directly and push RootViewState values into refresh(), then read back
 * the navigator, the notices or the theme tokens. The last two go through startApp() instead, one
 * of them with stored preferences and tokens that must reach the root through the event loop. The
 * active theme is static state shared by the whole process, so it is reset around the tests.
 */
#include "main/KeltoApp.h"
#include "platform/PlatformRegistry.h"
#include "platform/SystemBrightness.h"
#include "state/AppState.h"
#include "support/FakePreferenceStore.h"
#include "support/FakeSecureStore.h"
#include "support/FakeService.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/Notices.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

class TstRootView : public TestCase {
    Q_OBJECT

    void initEach() override {
        // Theme assertions read static state, so a dark theme left by one test would otherwise be
        // the starting point of the next.
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
    }

private Q_SLOTS:
    void homePageFollowsSession() {
        KeltoApp root;
        QCOMPARE(root.homePage()->objectName(), QStringLiteral("signInPage"));

        // The first state after start has no token yet: the sign-in page stays.
        root.refresh(RootViewState{});
        QWidget* signIn = root.homePage();
        QCOMPARE(signIn->objectName(), QStringLiteral("signInPage"));
        // An equal state must keep the same widget, not just the same kind of page; the pointer
        // comparison would catch a rebuild, which would lose anything typed into the form.
        root.refresh(RootViewState{});
        QCOMPARE(root.homePage(), signIn);

        // A restored or completed sign-in swaps in the shell without any navigation.
        RootViewState state;
        state.signedIn = true;
        root.refresh(state);
        QCOMPARE(root.homePage()->objectName(), QStringLiteral("shellPage"));
        // A count of 1 shows that the shell replaced the sign-in page instead of being stacked
        // above it.
        QCOMPARE(root.navigator()->count(), 1);
        QCOMPARE(root.navigator()->currentWidget(), root.homePage());

        // A page pushed over the shell stays on top when a sign-out swaps the home page.
        auto* pushed = new QLabel(QStringLiteral("page"));
        // The stacked widget takes ownership of the label, so it needs no delete here.
        root.navigator()->addWidget(pushed);
        root.navigator()->setCurrentWidget(pushed);
        state.signedIn = false;
        root.refresh(state);
        QCOMPARE(root.homePage()->objectName(), QStringLiteral("signInPage"));
        // The home page keeps index 0 even when it is swapped beneath another page.
        QCOMPARE(root.navigator()->widget(0), root.homePage());
        QCOMPARE(root.navigator()->currentWidget(), pushed);
    }

    void noticesOfAnyPageShowOverTheRoot() {
        KeltoApp root;
        root.resize(900, 600);
        auto* pushed = new QLabel(QStringLiteral("page"));
        root.navigator()->addWidget(pushed);
        // The toast is raised from a nested page, yet its host has to be a child of the root, so
        // that it covers whichever page is current.
        ui::toast(pushed, QStringLiteral("Copied"));
        NoticeHost* host = NoticeHost::find(pushed);
        QVERIFY(host);
        QCOMPARE(host->parentWidget(), &root);
        QCOMPARE(host->shownText(), QStringLiteral("Copied"));
    }

    void themeFollowsSettings_data() {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<QString>("accent");
        QTest::addColumn<QString>("contrast");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("accentHex");
        QTest::addColumn<bool>("highContrast");
        // Read once so that the expected values of the system rows match the machine running the
        // test: green gives #34d399 on a dark system and #059669 on a light one.
        const bool system = SystemBrightness::isDark();
        QTest::newRow("dark") << "dark"
                              << "blue"
                              << "" << true << "#60a5fa" << false;
        QTest::newRow("light") << "light"
                               << "blue"
                               << "" << false << "#2563eb" << false;
        QTest::newRow("system") << "system"
                                << "green"
                                << "" << system << (system ? "#34d399" : "#059669") << false;
        QTest::newRow("anything else is system") << "sepia"
                                                 << "green"
                                                 << "" << system << (system ? "#34d399" : "#059669") << false;
        // An unrecognised accent resolves to the default one: "gold" yields #6d28d9, the same
        // value the "default" accent has in the light row below.
        QTest::newRow("unknown accent") << "light"
                                        << "gold"
                                        << "" << false << "#6d28d9" << false;
        QTest::newRow("high contrast light") << "light"
                                             << "default"
                                             << "high" << false << "#6d28d9" << true;
        QTest::newRow("high contrast dark") << "dark"
                                            << "default"
                                            << "high" << true << "#a78bfa" << true;
        // "normal" leaves contrast off just as the empty string does, while "high" turns it on.
        QTest::newRow("other contrast") << "dark"
                                        << "default"
                                        << "normal" << true << "#a78bfa" << false;
    }
    void themeFollowsSettings() {
        QFETCH(QString, appearance);
        QFETCH(QString, accent);
        QFETCH(QString, contrast);
        QFETCH(bool, dark);
        QFETCH(QString, accentHex);
        QFETCH(bool, highContrast);
        KeltoApp root;
        root.refresh({false, appearance, accent, contrast});
        QCOMPARE(KeltoThemeX::brightness() == Brightness::Dark, dark);
        QCOMPARE(KeltoThemeX::tokens().accent.name(), accentHex);
        // High contrast is detected by its effect: the text colour differs from the base tokens of
        // the same brightness.
        const QColor base = KeltoTokens::base(KeltoThemeX::brightness()).text;
        QCOMPARE(KeltoThemeX::tokens().text != base, highContrast);
        // Both themes are kept up to date; the appearance only picks one.
        QCOMPARE(root.lightTheme().tokens.accent, accentColor(accent, Brightness::Light));
        // Checked for every row, so a "light" row also proves that the dark theme received the
        // accent and contrast.
        QCOMPARE(root.darkTheme().tokens.accent, accentColor(accent, Brightness::Dark));
        QCOMPARE(root.darkTheme().tokens.text != KeltoTokens::base(Brightness::Dark).text, highContrast);
    }

    void shownThemeChangeFadesOverTwoHundredMs() {
        // A window without a layout, so theme changes do not resize it.
        QWidget window;
        window.resize(400, 300);
        auto* root = new KeltoApp(&window);
        root->setGeometry(0, 0, 400, 300);
        // Applied before the window is shown, so this first theme is in place without a fade.
        root->refresh({false, QStringLiteral("light"), QStringLiteral("default"), {}});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!root->themeChanging());

        QElapsedTimer clock;
        // Started before the refresh so that the measured time covers the whole fade.
        clock.start();
        root->refresh({false, QStringLiteral("dark"), QStringLiteral("default"), {}});
        // The new tokens are in force at once; the old look fades out above them.
        QCOMPARE(KeltoThemeX::brightness(), Brightness::Dark);
        QVERIFY(root->themeChanging());
        QTRY_VERIFY_WITH_TIMEOUT(!root->themeChanging(), 2000);
        // The 20 ms allowance absorbs timer imprecision; with a themeChangeMs of 200, anything
        // from 180 ms passes.
        QVERIFY(clock.elapsed() >= KeltoApp::themeChangeMs - 20);

        // The same settings again change nothing, so nothing fades.
        root->refresh({false, QStringLiteral("dark"), QStringLiteral("default"), {}});
        QVERIFY(!root->themeChanging());
    }

    void homePageFollowsTheStoredSession_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("page");
        QTest::newRow("stored session") << "u1"
                                        << "shellPage";
        QTest::newRow("old address-like user id signs out") << "me@example.com"
                                                            << "signInPage";
    }
    void homePageFollowsTheStoredSession() {
        QFETCH(QString, userId);
        QFETCH(QString, page);
        qputenv("MORVIK_TEST_MODE", "1");
        FakeService service;
        QVERIFY(service.listen());
        StateTestBed::routeRefreshLoads(service);
        // A sign-out request gets a 404 here, so reaching the sign-in page cannot depend on the
        // server accepting it.
        service.route("POST", QStringLiteral("/api/auth/logout"),
                      FakeReply::json(Json{{"detail", "Not Found"}}, 404));
        FakePreferenceStore prefs;
        prefs.setText(QStringLiteral("kelto.baseUrl"), service.baseUrl());
        prefs.setText(QStringLiteral("kelto.userId"), userId);
        prefs.setText(QStringLiteral("kelto.theme"), QStringLiteral("dark"));
        FakeSecureStore secure;
        secure.entries.insert(QStringLiteral("kelto.token"), QStringLiteral("a1"));
        secure.entries.insert(QStringLiteral("kelto.refresh"), QStringLiteral("r1"));
        // Both stores are registered before startApp() so that the stored session is there when
        // the app loads it.
        PlatformRegistry::instance().add(QString::fromLatin1(PlatformNames::preferences), &prefs);
        PlatformRegistry::instance().add(QString::fromLatin1(PlatformNames::secureStore), &secure);

        // Declared after the fakes, so it and the root inside it are destroyed before them.
        QWidget container;
        startApp(&container);
        auto* root = container.findChild<KeltoApp*>();
        QVERIFY(root && root->state());
        // The first frame has no session yet; the stored one arrives by itself.
        QCOMPARE(root->homePage()->objectName(), QStringLiteral("signInPage"));
        QTRY_COMPARE(root->homePage()->objectName(), page);
        // In the sign-out row the page already matches at the start, so the wait above ends at
        // once. The stored dark theme replacing the light one from initEach() shows that the
        // preferences were loaded, and the page is then compared again.
        QTRY_COMPARE(KeltoThemeX::brightness(), Brightness::Dark);
        QCOMPARE(root->homePage()->objectName(), page);
        PlatformRegistry::instance().clear();
    }

    void startAppFillsContainerWithRootView() {
        QWidget container;
        startApp(&container);
        // Searching direct children only proves that the root sits in the container itself, not
        // inside a wrapper widget.
        const auto roots = container.findChildren<KeltoApp*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(roots.size(), 1);
        QVERIFY(container.layout());
        QCOMPARE(container.layout()->indexOf(roots.first()), 0);
        QCOMPARE(roots.first()->homePage()->objectName(), QStringLiteral("signInPage"));
        // A default-constructed QLocale reports the process default.
        QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
    }
};

// Supplies a main() with the application object that widgets need.
QTEST_MAIN(TstRootView)
#include "tst_root_view.moc"
