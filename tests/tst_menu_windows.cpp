#include "models/IntegrationCatalogue.h"
#include "screens/integrations/AppTile.h"
#include "screens/shell/Shell.h"
#include "settings/sections/SettingsSections.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A window holding `view` above a plain button, so Tab has somewhere to come from.
struct FrameWindow {
    QWidget window;
    explicit FrameWindow(QWidget* view, QSize size) {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(view);
        column->addStretch();
        window.resize(size);
        window.show();
    }
};

QWidget* generalSection(AppState& state) {
    return findSettingsSection(QStringLiteral("general"))->build(state);
}

QWidget* connectedTile(AppState&) {
    auto* tile = new AppTile;
    IntegrationApp app = IntegrationApp::fromJson(
        Json::parse(R"({"slug": "gmail", "name": "Gmail", "connected": true, "auth": ["oauth2"]})"));
    tile->present(app, std::nullopt, false, false);
    tile->setFixedWidth(320);
    return tile;
}

QWidget* shell(AppState& state) {
    return new Shell(state);
}

using Make = QWidget* (*)(AppState&);

} // namespace

Q_DECLARE_METATYPE(Make)

// Menus and the keyboard over whole windows: a window that closes with a menu open, and Tab
// through the shell.
class TstMenuWindows : public TestCase, public StateTestBed {
    Q_OBJECT

protected:
    void initEach() override {
        QVERIFY(start());
        service->setStrict(false);
        makeState();
        StateSetup::dashboardsLoaded(*state) = true;
        StateSetup::dashboards(*state) = {DashboardSummary::fromJson(
            Json{{"category", "money"}, {"title", "Money"}, {"has_data", true}, {"headline", "All paid"}})};
    }

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    void cleanup() {
        closeDialogsAndMenus();
        stop();
    }

    // The menu buttons and drop-downs.
    static void controls() {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QSize>("size");
        const QSize wide(1200, 700);
        const QSize section(760, 1400);
        QTest::newRow("dashboards") << Make(shell) << "dashboardsMenu" << wide;
        QTest::newRow("integration tile's Active")
            << Make(connectedTile) << "connectedButton" << QSize(400, 200);
        QTest::newRow("appearance") << Make(generalSection) << "generalAppearance" << section;
        QTest::newRow("accent color") << Make(generalSection) << "generalAccent" << section;
        QTest::newRow("language") << Make(generalSection) << "generalLanguage" << section;
    }

    // A window that goes while a control's menu is open takes the menu with it.
    void windowClosedWithItsMenuOpen_data() { controls(); }
    void windowClosedWithItsMenuOpen() {
        QFETCH(Make, make);
        QFETCH(QString, control);
        QFETCH(QSize, size);
        auto w = std::make_unique<FrameWindow>(make(*state), size);
        QApplication::setActiveWindow(&w->window);
        auto* target = w->window.findChild<QWidget*>(control);
        QVERIFY(target);
        // The window goes from the event loop while the menu shows (a tool button's menu runs its
        // own loop inside the press).
        QPointer<QWidget> popup;
        QTimer closer;
        closer.setInterval(5);
        connect(&closer, &QTimer::timeout, this, [&] {
            if (!w || !QApplication::activePopupWidget()) return;
            popup = QApplication::activePopupWidget();
            w.reset();
        });
        closer.start();
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(target->width() / 2, target->height() / 2));
        QTRY_VERIFY(!w);
        closer.stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QVERIFY(!popup);
        QVERIFY(!QApplication::activePopupWidget());
    }

    // From the window's start, Tab reaches the top bar, the left panel and the composer.
    void tabReachesEveryPartOfTheShell() {
        FrameWindow w(shell(*state), QSize(1200, 700));
        QApplication::setActiveWindow(&w.window);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QStringList reached;
        for (int i = 0; i < 200; ++i) {
            QWidget* from = QApplication::focusWidget();
            QTest::keyClick(from ? from : &w.window, Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            QVERIFY(now);
            for (const char* part : {"topBar", "leftPanel", "composer"}) {
                QWidget* owner = w.window.findChild<QWidget*>(QLatin1String(part));
                QVERIFY2(owner, part);
                if (owner->isAncestorOf(now) && !reached.contains(QLatin1String(part)))
                    reached << QLatin1String(part);
            }
            if (reached.size() == 3) break;
        }
        reached.sort();
        QCOMPARE(reached, QStringList({"composer", "leftPanel", "topBar"}));
    }
};

QTEST_MAIN(TstMenuWindows)
#include "tst_menu_windows.moc"
