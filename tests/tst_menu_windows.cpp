#include "models/ChatMessage.h"
#include "models/ConnectorInfo.h"
#include "models/IntegrationCatalogue.h"
#include "models/SentinelFlag.h"
#include "screens/cards/Choices.h"
#include "screens/conversation/ReasoningBlock.h"
#include "screens/conversation/SentinelNotice.h"
#include "screens/dashboards/ItemsSection.h"
#include "screens/dashboards/ReorderSection.h"
#include "screens/integrations/AppTile.h"
#include "screens/shell/Shell.h"
#include "screens/sidebar/ConnectorRow.h"
#include "settings/SettingsWindow.h"
#include "settings/blocks/SRow.h"
#include "settings/sections/SettingsSections.h"
#include "support/HostileRoutes.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/Settle.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/FocusMarks.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A window holding `view` above a plain button, so Tab has somewhere to come from.
struct FrameWindow {
    QWidget window;
    explicit FrameWindow(QWidget* view, QSize size) {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new QPushButton(QStringLiteral("Before"), &window));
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

QWidget* tapRow(AppState&) {
    return new SRow({.title = QStringLiteral("Help and feedback"), .tap = [] {}});
}

QWidget* runningOut(AppState&) {
    const Json payload = Json::parse(
        R"({"items": [{"name": "Atta", "days_left": 4, "every_days": 14}], "order_prompt": "A list"})");
    return new ReorderSection(payload, {});
}

QWidget* boughtAgain(AppState&) {
    return new ItemsSection(Json::parse(R"({"items": [{"name": "Atta", "times": 4, "spent": "₹400"}]})"), {});
}

QWidget* guardNotice(AppState&) {
    return new SentinelNotice({SentinelFlag::fromJson(Json::parse(R"({"tool": "web_fetch"})"))});
}

QWidget* reasoning(AppState&) {
    ChatMessagePtr message = ChatMessage::assistant();
    message->reasoning = QStringLiteral("Comparing the two plans");
    message->setText(QStringLiteral("The second plan is cheaper."));
    return new ReasoningBlock(message);
}

QWidget* connector(AppState& state) {
    return new ConnectorRow(
        state, ConnectorInfo::fromJson(Json::parse(R"({"id": "acme", "name": "Acme", "auth": "token"})")));
}

QWidget* shortcuts(AppState& state) {
    StateSetup::settings(state) =
        Json{{"keyboard", {{"shortcuts", {{"zoom", {{"enabled", true}, {"keys", "Meta+="}}}}}}}};
    return findSettingsSection(QStringLiteral("keyboard"))->build(state);
}

QWidget* choices(AppState& state) {
    return new Choices(state, Json::parse(R"({"question": "Which one?", "options": ["Yes", "No"]})"), true);
}

using Make = QWidget* (*)(AppState&);

// A stop as a failure names it: its class, name and accessible name, and the nearest named widget
// around it.
QString placeOf(const QWidget* widget) {
    QString place =
        QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') + widget->objectName();
    if (!widget->accessibleName().isEmpty())
        place += QLatin1String(" \"") + widget->accessibleName() + QLatin1Char('"');
    for (const QWidget* around = widget->parentWidget(); around; around = around->parentWidget())
        if (!around->objectName().isEmpty() && !around->objectName().startsWith(QLatin1String("qt_")))
            return place + QLatin1String(" in ") + around->objectName();
    return place;
}

// The shown widget named `name` in `window` (the rail and the left panel both hold a "newChat").
QWidget* shownChild(QWidget& window, const QString& name) {
    for (QWidget* child : window.findChildren<QWidget*>(name))
        if (child->isVisible()) return child;
    return nullptr;
}

// Moves the pointer to `local` in `widget`: the events a moving pointer sends, and the place the
// system reports for it.
void pointTo(QWidget* widget, QPoint local) {
    QCursor::setPos(widget->mapToGlobal(local));
    QTest::mouseMove(widget->window()->windowHandle(), widget->mapTo(widget->window(), local));
}

// Brings `w` to the front with the pointer away from everything and returns its shown child
// `control`, its look at rest in `rest`; nullptr when the window or the control doesn't show.
QWidget* atRest(FrameWindow& w, const QString& control, QImage* rest) {
    QApplication::setActiveWindow(&w.window);
    if (!QTest::qWaitForWindowActive(&w.window)) return nullptr;
    QWidget* target = shownChild(w.window, control);
    if (!target) return nullptr;
    pointTo(&w.window, QPoint(w.window.width() - 2, w.window.height() - 2));
    if (!drainEvents()) return nullptr;
    *rest = target->grab().toImage();
    return target;
}

// Presses Tab where the focus is (on `window` while nothing has it), at most `steps` times, until
// `target` has the focus.
void tabTo(QWidget* window, QWidget* target, int steps) {
    for (int i = 0; i < steps && QApplication::focusWidget() != target; ++i) {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from ? from : window, Qt::Key_Tab);
    }
}

// Where `now` differs from `rest`, both pictures of one control: the frame's top edge is the first
// changed row down the middle, its left edge the first changed column across the middle. A frame
// (not a filled box) leaves the inside just below its top edge as it was; one that follows a
// rounded shape leaves the corner where its edges meet as it was, where a square one covers it.
bool roundedFrameDrawn(const QImage& rest, const QImage& now, QString* why) {
    const int midX = now.width() / 2;
    const int midY = now.height() / 2;
    int top = -1;
    for (int y = 0; y < midY && top < 0; ++y)
        if (now.pixel(midX, y) != rest.pixel(midX, y)) top = y;
    int left = -1;
    for (int x = 0; x < midX && left < 0; ++x)
        if (now.pixel(x, midY) != rest.pixel(x, midY)) left = x;
    if (top < 0 || left < 0) {
        *why = QStringLiteral("no frame: top edge at %1, left edge at %2").arg(top).arg(left);
        return false;
    }
    if (now.pixel(midX, top + 4) != rest.pixel(midX, top + 4)) {
        *why = QStringLiteral("a filled box, not a frame, below row %1").arg(top);
        return false;
    }
    if (now.pixel(left, top) != rest.pixel(left, top)) {
        *why = QStringLiteral("square corner at (%1, %2)").arg(left).arg(top);
        return false;
    }
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Make)

// Menus and the keyboard over whole windows: a window that closes with a menu open, the marks of
// the focus, and Tab through the shell and the settings.
class TstMenuWindows : public TestCase, public StateTestBed {
    Q_OBJECT

protected:
    void initEach() override {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        QVERIFY(start());
        service->setStrict(false);
        makeState();
        StateSetup::featuresHidden(*state) = QStringList{};
        StateSetup::dashboardsLoaded(*state) = true;
        StateSetup::dashboards(*state) = {DashboardSummary::fromJson(
            Json{{"category", "money"}, {"title", "Money"}, {"has_data", true}, {"headline", "All paid"}})};
    }

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
        allowFontFallbackNotes();
        ui::followFocusMarks();
        // A steady caret: a text field's mark does not blink away between two pictures.
        QApplication::setCursorFlashTime(0);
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

    // Every control that opens a menu or acts on a click, and how its menu closes.
    static void clickedControls() {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("close");
        const QSize wide(1200, 700);
        const QSize section(760, 1400);
        QTest::newRow("dashboards, Escape") << Make(shell) << "dashboardsMenu" << wide << "escape";
        QTest::newRow("location pill, Escape") << Make(shell) << "locationPill" << wide << "escape";
        QTest::newRow("model picker, a pick") << Make(shell) << "mindPicker" << wide << "pick";
        QTest::newRow("new chat") << Make(shell) << "newChat" << wide << "";
        QTest::newRow("integration tile's Active, a pick")
            << Make(connectedTile) << "connectedButton" << QSize(400, 200) << "pick";
        QTest::newRow("integration tile's Active, Escape")
            << Make(connectedTile) << "connectedButton" << QSize(400, 200) << "escape";
        QTest::newRow("appearance, Escape")
            << Make(generalSection) << "generalAppearance" << section << "escape";
        QTest::newRow("accent color, a pick") << Make(generalSection) << "generalAccent" << section << "pick";
        QTest::newRow("language, Escape") << Make(generalSection) << "generalLanguage" << section << "escape";
    }

    // A click that opens a control's menu leaves, once the menu closes, neither a focus frame nor
    // the box of a pointer that has gone elsewhere while the menu held the mouse.
    void clickLeavesNoMark_data() { clickedControls(); }
    void clickLeavesNoMark() {
        QFETCH(Make, make);
        QFETCH(QString, control);
        QFETCH(QSize, size);
        QFETCH(QString, close);
        FrameWindow w(make(*state), size);
        QApplication::setActiveWindow(&w.window);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QWidget* target = shownChild(w.window, control);
        QVERIFY(target);
        const QPoint away(w.window.width() - 2, w.window.height() - 2);
        pointTo(&w.window, away);
        QVERIFY(drainEvents());
        const QImage rest = target->grab().toImage();

        // The pointer comes onto the control and presses it; while the menu holds the mouse, the
        // pointer moves on to an entry or away, and the menu closes.
        const QPoint centre(target->width() / 2, target->height() / 2);
        pointTo(target, centre);
        QTRY_VERIFY(target->underMouse());
        bool closed = close.isEmpty();
        QTimer closer;
        closer.setInterval(5);
        connect(&closer, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (closed || !menu) return;
            closed = true;
            if (close == QLatin1String("escape")) {
                // The menu holds the mouse: the pointer moves on and the control hears nothing of
                // it, as on a desktop where the menu grabbed the pointer.
                QCursor::setPos(w.window.mapToGlobal(away));
                QTest::keyClick(menu, Qt::Key_Escape);
                return;
            }
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions())
                if (action->isEnabled() && (!chosen || action->isChecked())) chosen = action;
            QVERIFY(chosen);
            const QPoint entry = menu->actionGeometry(chosen).center();
            pointTo(menu, entry);
            QTest::mouseClick(menu, Qt::LeftButton, {}, entry);
        });
        closer.start();
        // The press alone: its release goes to the menu, where the pointer is by then.
        QTest::mousePress(target, Qt::LeftButton, {}, centre);
        QTRY_VERIFY(closed && !QApplication::activePopupWidget());
        closer.stop();
        if (close.isEmpty()) {
            // Without a menu nothing holds the mouse: the pointer leaves as it always does.
            QTest::mouseRelease(target, Qt::LeftButton, {}, centre);
            pointTo(&w.window, away);
        }
        QVERIFY(!ui::keyboardFocus(target));
        QVERIFY(!ui::focusRing(target));
        QTRY_COMPARE(target->grab().toImage(), rest);
    }

    // Tab onto the same controls shows the keyboard's ring along the control's shape; a click in
    // the window ends it.
    void tabShowsARoundedFrame_data() { clickedControls(); }
    void tabShowsARoundedFrame() {
        QFETCH(Make, make);
        QFETCH(QString, control);
        QFETCH(QSize, size);
        FrameWindow w(make(*state), size);
        QImage rest;
        QWidget* target = atRest(w, control, &rest);
        QVERIFY(target);
        tabTo(&w.window, target, 200);
        QCOMPARE(QApplication::focusWidget(), target);
        QVERIFY(ui::keyboardFocus(target));
        QVERIFY(ui::focusRing(target));
        QString why;
        QTRY_VERIFY2(roundedFrameDrawn(rest, target->grab().toImage(), &why), qPrintable(why));

        QTest::mouseClick(&w.window, Qt::LeftButton, {}, QPoint(w.window.width() - 2, w.window.height() - 2));
        QVERIFY(!ui::focusRing(target));
        QTRY_COMPARE(target->grab().toImage(), rest);
    }

    // A window beside the shell (the settings window over it) shows the marks of Tab as well,
    // though the shell checks every key of the application for its shortcuts.
    void tabMarksAWindowBesideTheShell() {
        FrameWindow main(shell(*state), QSize(1200, 700));
        FrameWindow beside(generalSection(*state), QSize(760, 1400));
        QApplication::setActiveWindow(&beside.window);
        QVERIFY(QTest::qWaitForWindowActive(&beside.window));
        QWidget* target = shownChild(beside.window, QStringLiteral("generalAppearance"));
        QVERIFY(target);
        tabTo(&beside.window, target, 50);
        QCOMPARE(QApplication::focusWidget(), target);
        QVERIFY(ui::keyboardFocus(target));
        QVERIFY(ui::focusRing(target));
    }

    // Controls that draw their own look for the focus, or take the kit's ring.
    static void ownLooks() {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QSize>("size");
        QTest::newRow("settings row") << Make(tapRow) << "sRow" << QSize(500, 120);
        QTest::newRow("shopping list button") << Make(runningOut) << "reorder-list" << QSize(520, 400);
        QTest::newRow("bought-again row") << Make(boughtAgain) << "item-row" << QSize(520, 300);
        QTest::newRow("guard notice") << Make(guardNotice) << "sentinelNotice" << QSize(600, 120);
        QTest::newRow("reasoning header") << Make(reasoning) << "reasoningHeader" << QSize(600, 300);
        QTest::newRow("connector's Connect") << Make(connector) << "connectorState" << QSize(400, 120);
        QTest::newRow("shortcut chip") << Make(shortcuts) << "shortcutChip" << QSize(760, 900);
        QTest::newRow("choice") << Make(choices) << "choiceButton" << QSize(500, 200);
    }

    // Tab onto the control marks it; a click on it ends the mark, though the focus stays there,
    // and the control looks as it did before it had the focus.
    void ownLookForTheKeyboardOnly_data() { ownLooks(); }
    void ownLookForTheKeyboardOnly() {
        QFETCH(Make, make);
        QFETCH(QString, control);
        QFETCH(QSize, size);
        FrameWindow w(make(*state), size);
        QImage rest;
        QWidget* target = atRest(w, control, &rest);
        QVERIFY(target);
        tabTo(&w.window, target, 50);
        QCOMPARE(QApplication::focusWidget(), target);
        QVERIFY(ui::keyboardFocus(target));
        QTRY_VERIFY(target->grab().toImage() != rest);

        // Pressed, and let go beside it, so that nothing is tapped.
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(target->width() / 2, target->height() / 2));
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(-8, -8));
        QCOMPARE(QApplication::focusWidget(), target);
        QVERIFY(!ui::keyboardFocus(target));
        QTRY_COMPARE(target->grab().toImage(), rest);
    }

    // Tab goes round the whole settings window, a section shown with the demo's answers: each stop
    // looks otherwise with the focus than without it.
    void tabMarksEveryStopOfTheSettings_data() {
        QTest::addColumn<QString>("section");
        for (const SettingsSection& section : settingsSections())
            QTest::newRow(qPrintable(section.id)) << section.id;
    }
    void tabMarksEveryStopOfTheSettings() {
        QFETCH(QString, section);
        const QByteArray routes = hostile::demoRoutes();
        QVERIFY(!routes.isEmpty());
        QVERIFY(service->loadRoutes(routes));
        PageWindow host(QSize(1000, 700));
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        showSettings(host.home, *state, section);
        auto* settings = qobject_cast<SettingsWindow*>(QApplication::activeModalWidget());
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowActive(settings));
        // The section's own loads go out once the first answers are in.
        QVERIFY(settleAnswers(*service, *state->api()));
        QVERIFY(settleAnswers(*service, *state->api()));
        pointTo(settings, QPoint(settings->width() / 2, 4));
        QVERIFY(drainEvents());

        QStringList unmarked;
        QWidget* first = nullptr;
        int stops = 0;
        for (; stops < 300; ++stops) {
            QWidget* from = QApplication::focusWidget();
            QTest::keyClick(from ? from : settings, Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            QVERIFY(now);
            QVERIFY2(now != from, qPrintable(QStringLiteral("Tab stays on ") + placeOf(now)));
            QCOMPARE(now->window(), static_cast<QWidget*>(settings));
            if (now == first) break;
            if (!first) first = now;
            // The stop without the focus, nothing else moved: no list scrolled, no other stop lit.
            const bool keyboard = ui::keyboardFocus(now);
            const QImage marked = now->grab().toImage();
            now->clearFocus();
            if (!keyboard || now->grab().toImage() == marked) unmarked << placeOf(now);
            now->setFocus(Qt::TabFocusReason);
        }
        QVERIFY2(stops < 300, "Tab never came round");
        QVERIFY2(unmarked.isEmpty(),
                 qPrintable(QLatin1String("no mark on\n") + unmarked.join(QLatin1Char('\n'))));
    }

    // From the window's start, Tab reaches the top bar, the left panel and the composer, and
    // shows where it is: the first control it reaches in each looks otherwise than without the
    // focus.
    void tabReachesEveryPartOfTheShell() {
        FrameWindow w(shell(*state), QSize(1200, 700));
        QApplication::setActiveWindow(&w.window);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QStringList reached;
        QList<std::pair<QPointer<QWidget>, QImage>> marked;
        for (int i = 0; i < 200 && reached.size() < 3; ++i) {
            QWidget* from = QApplication::focusWidget();
            QTest::keyClick(from ? from : &w.window, Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            QVERIFY(now);
            for (const char* part : {"topBar", "leftPanel", "composer"}) {
                QWidget* owner = w.window.findChild<QWidget*>(QLatin1String(part));
                QVERIFY2(owner, part);
                if (!owner->isAncestorOf(now) || reached.contains(QLatin1String(part))) continue;
                reached << QLatin1String(part);
                QVERIFY2(ui::keyboardFocus(now), part);
                marked.append({now, now->grab().toImage()});
            }
        }
        reached.sort();
        QCOMPARE(reached, QStringList({"composer", "leftPanel", "topBar"}));
        // On, so the last one reached lets the focus go too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        for (const auto& [control, withFocus] : std::as_const(marked)) {
            QVERIFY(control);
            QVERIFY2(!control->hasFocus(), qPrintable(control->objectName()));
            QVERIFY2(control->grab().toImage() != withFocus, qPrintable(control->objectName()));
        }
    }
};

QTEST_MAIN(TstMenuWindows)
#include "tst_menu_windows.moc"
