/*
 * Drives the top bar, its pickers, the location dialog and the rail in test windows, and checks
 * both what they show and what they send to a scripted service. A test prepares the application
 * state either by writing into it through StateSetup or by scripting replies and letting the state
 * load them. It then puts a view into a Window, finds children by object name, clicks them, and
 * compares labels, visibility and request bodies. Replies have to be scripted before the action
 * that asks for them. Effects that arrive through the event loop are awaited with the QTRY macros,
 * while plain checks cover what must hold at once.
 */
#include "screens/shell/Shell.h"
#include "screens/topbar/LanguagePicker.h"
#include "screens/topbar/LocationGate.h"
#include "screens/topbar/LocationPill.h"
#include "screens/topbar/MenuButton.h"
#include "screens/topbar/Rail.h"
#include "screens/topbar/TopBar.h"
#include "settings/SettingsWindow.h"
#include "support/FakeLocationService.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/RouterOf.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"
#include "ui/SidebarIcon.h"
#include "ui/TabbedPage.h"
#include "ui/UserAvatar.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A window like the root view's with one view as its home page.
struct Window : PageWindow {
    explicit Window(int width = 1200)
        : PageWindow({width, 700}) {}
    // Returns the view with its concrete type, so a test can create it, make it the home page and
    // keep a usable pointer in one expression.
    template <class T> T* hold(T* view) { return setHome(view); }
    // The names of the top bar's children that show, in the bar's order.
    QStringList shownControls() const {
        // The order of the result comes from the list below, not from the layout, so a comparison
        // proves which controls show, not where they stand. A name that find() does not know is
        // skipped just like a hidden control.
        QStringList out;
        for (const char* name :
             {"menuButton", "topBarTitle", "locationPill", "languagePicker", "mindPicker", "ideasButton",
              "networkButton", "computerButton", "dashboardsMenu", "shareButton", "tasksButton",
              "notificationsButton", "activityButton", "settingsButton"})
            if (QWidget* w = find(name); w && w->isVisible()) out << QString::fromLatin1(name);
        return out;
    }
};

// The title is optional because a thread without a title and one with an empty title are separate
// cases in the tests.
Thread makeThread(const QString& id, const std::optional<QString>& title) {
    Thread t;
    t.id = id;
    t.title = title;
    return t;
}

// Clicks `button`, waits for its menu and clicks the entry `entry` in it. The menu's entries, in
// order and with their marks, land in `seen` ("*" before a marked one).
void chooseFromMenu(QToolButton* button, const QString& entry, QStringList* seen = nullptr) {
    // The callback is queued before the click, because an open menu can run its own event loop and
    // keep mouseClick from returning until it closes. The zero timer then fires inside that loop.
    // Queued after the click, it might never get its turn.
    bool chosen = false;
    QTimer::singleShot(0, button, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A failed check in here leaves just the lambda. `chosen` then stays false, so the wait at
        // the end of the helper fails as well.
        QVERIFY(menu);
        QAction* target = nullptr;
        for (QAction* a : menu->actions()) {
            if (seen) *seen << (a->isChecked() ? QStringLiteral("*") : QString()) + a->text();
            // Each test that picks from a menu through this helper thereby also checks the height
            // of its entries.
            QCOMPARE(menu->actionGeometry(a).height(), MenuButton::entryHeight);
            if (a->text() == entry) target = a;
        }
        // An entry that is not there does not fail here: the menu is closed so that the click can
        // finish, and `chosen` still becomes true. The caller notices from `seen` or from the
        // effect that does not come.
        if (target)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(target).center());
        else
            menu->close();
        chosen = true;
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // The lambda captures locals by reference, so the helper must not return before it has run.
    QTRY_VERIFY(chosen);
}

// Wraps settings in the shape that the settings endpoint answers with, for GET and PATCH alike;
// the catalogue stays empty.
Json settingsAnswer(const Json& settings) {
    return Json{{"settings", settings}, {"catalogue", Json::object()}};
}

} // namespace

// The fixture for all the tests here. `state` and `service` come from the base classes; the fake
// location service is owned here, and tests switch its `fix` to decide whether a position is
// shared.
class TstTopBar : public TestCase, public StateTestBed {
    Q_OBJECT

    std::unique_ptr<FakeLocationService> location;

    // The order matters: the fake location service must exist before start() registers it, and the
    // state is made only after the browser services have reported that they are up.
    void initEach() override {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        location = std::make_unique<FakeLocationService>();
        // start() gets a raw pointer; ownership stays with the `location` member.
        QVERIFY(start({{PlatformNames::location, location.get()}}));
        bool booted = false;
        BrowserServices::boot(nullptr, [&] { booted = true; });
        // Booting reports through a callback. If it does not come in time, this returns early and
        // makeState() is not reached.
        QTRY_VERIFY(booted);
        makeState();
    }

    // Loads the given settings through the service, as a signed-in start would.
    void loadSettings(const Json& settings) {
        // The reply is queued before loadPrefs() asks for it. Waiting for the callback lets the
        // caller rely on the loaded settings as soon as this returns. Each call queues its own
        // reply, so a test can load different settings one after another.
        service->enqueue("GET", QStringLiteral("/api/settings"), FakeReply::json(settingsAnswer(settings)));
        bool done = false;
        state->loadPrefs([&] { done = true; });
        QTRY_VERIFY(done);
    }

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        // The offscreen platform cannot raise a menu or give it the keyboard and mouse; that says
        // nothing about the views.
        static QtMessageHandler previous = nullptr;
        // The earlier handler is kept in a static because a message handler is a plain function
        // pointer, so the lambda cannot capture anything. Everything but warnings with this one
        // prefix is passed on to it.
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support")))
                    return;
                if (previous) previous(type, context, text);
            });
    }
    void cleanup() {
        // Dialogs are windows of their own, and a leftover one could be what activeModalWidget()
        // finds in the next test. They are deleted before stop() runs.
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* w : windows)
            if (qobject_cast<QDialog*>(w)) delete w;
        stop();
    }

    // --- Top bar -----------------------------------------------------------------------------

    void gatedControls_data() {
        QTest::addColumn<QString>("known"); // "none", "cache" or "profile"
        // Holds feature keys, while `shown` holds object names. The two do not always match:
        // "model" hides mindPicker and "location" hides locationPill.
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<bool>("threadOpen");
        QTest::addColumn<QStringList>("shown");
        // Has no "menuButton", since gatedControls builds the bar with `true` as its third
        // argument. With `false`, as in profileLoadKeepsHiddenFeaturesHidden, that button shows
        // too.
        const QStringList all = {"topBarTitle",   "locationPill",  "languagePicker",      "mindPicker",
                                 "ideasButton",   "networkButton", "computerButton",      "dashboardsMenu",
                                 "shareButton",   "tasksButton",   "notificationsButton", "activityButton",
                                 "settingsButton"};
        // Works on a copy and keeps the order of `all`, which the comparison with shownControls()
        // relies on.
        const auto without = [&](QStringList names) {
            QStringList out = all;
            for (const QString& n : names)
                out.removeAll(n);
            return out;
        };
        // Not knowing the list differs from knowing an empty one: with neither a cached list nor a
        // profile the gated controls stay hidden, share included, although a thread is open.
        QTest::newRow("nothing known: only the ungated")
            << "none" << QStringList{} << true << QStringList{"topBarTitle", "settingsButton"};
        QTest::newRow("cached list") << "cache" << QStringList{"ideas", "activity"} << true
                                     << without({"ideasButton", "activityButton"});
        QTest::newRow("profile list") << "profile" << QStringList{"location", "model", "share"} << true
                                      << without({"locationPill", "mindPicker", "shareButton"});
        // Nothing is hidden by the profile here, so the open thread alone decides about the share
        // button.
        QTest::newRow("no open thread: no share")
            << "profile" << QStringList{} << false << without({"shareButton"});
    }
    void gatedControls() {
        QFETCH(QString, known);
        QFETCH(QStringList, hidden);
        QFETCH(bool, threadOpen);
        QFETCH(QStringList, shown);
        // The profile takes the hidden keys as the JSON field the service would send, the cache as
        // a string list. Both are built from the same column.
        Json list = Json::array();
        for (const QString& key : hidden)
            list.push_back(key.toStdString());
        // A row fills at most one of the two sources. With "none" neither is written, so the bar
        // sees a state that knows nothing yet.
        if (known == QLatin1String("cache")) StateSetup::featuresHidden(*state) = hidden;
        if (known == QLatin1String("profile"))
            StateSetup::me(*state) = Profile::fromJson(Json{{"features_hidden", list}});
        if (threadOpen)
            StateSetup::currentThread(*state) = makeThread(QStringLiteral("t1"), QStringLiteral("Goa"));
        Window w;
        w.hold(new TopBar(*state, routerOf(*state), true, nullptr));
        QCOMPARE(w.shownControls(), shown);
        QCOMPARE(w.find<QLabel>("topBarTitle")->text(),
                 threadOpen ? QStringLiteral("Goa") : QStringLiteral("New chat"));
    }

    void profileLoadKeepsHiddenFeaturesHidden() {
        service->route("GET", QStringLiteral("/api/me"),
                       FakeReply::json({{"display_name", "Asha"}, {"features_hidden", {"network"}}}));
        Window w(800);
        w.hold(new TopBar(*state, routerOf(*state), false, nullptr));
        // Before the profile has arrived just the ungated controls show, so a feature that turns
        // out to be hidden does not flash up first.
        QCOMPARE(w.shownControls(), QStringList({"menuButton", "topBarTitle", "settingsButton"}));
        state->loadMe();
        // This wait must come first. The network button is hidden before the load too, so checking
        // it earlier would prove nothing; once the ideas button shows, the list has been applied.
        QTRY_VERIFY(w.find("ideasButton")->isVisible());
        QVERIFY(!w.find("networkButton")->isVisible());
        QVERIFY(w.find("tasksButton")->isVisible());
        // The list is kept on the device for the next start.
        QCOMPARE(state->featuresHidden(), QStringList{"network"});
    }

    void badgesCountAndVanish() {
        // An empty list means that nothing is hidden. Without it the ideas and notifications
        // buttons would stay hidden, and a badge inside a hidden button cannot be visible.
        StateSetup::featuresHidden(*state) = QStringList{};
        // Two of the three ideas have the status "new", so the badge must count 2, not 3.
        service->enqueue("GET", QStringLiteral("/api/ideas"),
                         FakeReply::json({{{"id", "i1"}, {"status", "new"}},
                                          {{"id", "i2"}, {"status", "done"}},
                                          {{"id", "i3"}, {"status", "new"}}}));
        // Unread means without "read_at": n1 and n2 count, n3 does not, which gives 2 again.
        service->enqueue(
            "GET", QStringLiteral("/api/notifications"),
            FakeReply::json(
                {{{"id", "n1"}, {"kind", "info"}, {"title", "a"}},
                 {{"id", "n2"}, {"kind", "info"}, {"title", "b"}},
                 {{"id", "n3"}, {"kind", "info"}, {"title", "c"}, {"read_at", "2026-01-02T10:00:00Z"}}}));
        Window w;
        w.hold(new TopBar(*state, routerOf(*state), true, nullptr));
        auto* ideasBadge = w.find("ideasBadge");
        auto* unreadBadge = w.find("notificationsBadge");
        // Nothing has been loaded yet, so there is no count and neither badge may show.
        QVERIFY(!ideasBadge->isVisible());
        QVERIFY(!unreadBadge->isVisible());

        state->loadIdeas();
        state->loadNotifications();
        QTRY_VERIFY(ideasBadge->isVisible());
        QTRY_VERIFY(unreadBadge->isVisible());
        // The count is read from the accessible name, so this also checks that a screen reader is
        // given the number.
        QCOMPARE(ideasBadge->accessibleName(), QStringLiteral("2"));
        QCOMPARE(unreadBadge->accessibleName(), QStringLiteral("2"));
        // Over the top-right corner of its button: where badgeRect puts it.
        const QSize button = ideasBadge->parentWidget()->size();
        // For a button 40 wide and one digit, badgeRect gives x 25 and width 14, covering pixels
        // 25 to 38. QRect::center() rounds down to 31, which is 40 - 8 - 1.
        QCOMPARE(ideasBadge->geometry().center().x(), button.width() - 8 - 1);
        // Vertically the same badge covers 1 to 14, whose centre is rounded down to 7, so one
        // pixel of tolerance around 8 is allowed.
        QVERIFY(qAbs(ideasBadge->geometry().center().y() - 8) <= 1);

        // None new, all read: no badges.
        service->enqueue("GET", QStringLiteral("/api/ideas"),
                         FakeReply::json({{{"id", "i2"}, {"status", "done"}}}));
        service->enqueue(
            "GET", QStringLiteral("/api/notifications"),
            FakeReply::json(
                {{{"id", "n3"}, {"kind", "info"}, {"title", "c"}, {"read_at", "2026-01-02T10:00:00Z"}}}));
        // The second load takes the replies queued just above. The badges must react to new data
        // while the bar stays up, not just when it is built.
        state->loadIdeas();
        state->loadNotifications();
        QTRY_VERIFY(!ideasBadge->isVisible());
        QTRY_VERIFY(!unreadBadge->isVisible());
    }

    void badgeRect_data() {
        QTest::addColumn<QSize>("text");
        QTest::addColumn<QRect>("rect");
        // Beside the 22-pixel icon in the middle (9 to 31), not over it.
        QTest::newRow("one digit: a circle") << QSize(6, 12) << QRect(25, 1, 14, 14);
        // Both rows add 8 to the text's width and 2 to its height. The circle is centred on x 32,
        // 8 from the right edge. At 26 wide the same centre would give 19 to 45, outside the
        // 40-pixel button, so the badge moves left to end at 40.
        QTest::newRow("three digits: wider, kept inside") << QSize(18, 12) << QRect(14, 1, 26, 14);
    }
    void badgeRect() {
        QFETCH(QSize, text);
        QFETCH(QRect, rect);
        QCOMPARE(TopBar::badgeRect(QSize(40, 40), text), rect);
    }

    void controlActions_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("page"); // the object name of what opens
        QTest::addColumn<int>("tab");      // -1: not a tabbed page
        QTest::addColumn<QString>("screen");
        QTest::newRow("tasks") << "tasksButton"
                               << "workScreen" << 0 << "work";
        // Opens the same page as the tasks button, so the tab index is what tells the two apart.
        QTest::newRow("notifications") << "notificationsButton"
                                       << "workScreen" << 4 << "work";
        QTest::newRow("activity") << "activityButton"
                                  << "activityScreen" << 0 << "activity";
        QTest::newRow("network") << "networkButton"
                                 << "networkScreen" << 0 << "network";
        // Pushed directly: the visible screen is not recorded.
        QTest::newRow("computer") << "computerButton"
                                  << "computerScreen" << 0 << "chat";
        QTest::newRow("ideas") << "ideasButton"
                               << "ideasScreen" << -1 << "chat";
        // Opens as a modal window rather than as a page on the stack, so the test looks for it
        // elsewhere.
        QTest::newRow("settings") << "settingsButton"
                                  << "settingsWindow" << -1 << "settings";
    }
    void controlActions() {
        QFETCH(QString, control);
        QFETCH(QString, page);
        QFETCH(int, tab);
        QFETCH(QString, screen);
        // Broad answers for whatever an opened page asks for: an array in general, an object for
        // paths under network.
        service->route("GET", QStringLiteral("/api/*"), FakeReply::json(Json::array()));
        service->route("GET", QStringLiteral("/api/network/*"), FakeReply::json(Json::object()));
        StateSetup::featuresHidden(*state) = QStringList{};
        Window w;
        w.hold(new TopBar(*state, routerOf(*state), true, nullptr));
        // Looked up as a QToolButton, so a control that became another kind of widget would not be
        // found.
        QTest::mouseClick(w.window.findChild<QToolButton*>(control), Qt::LeftButton);
        QWidget* opened = page == QLatin1String("settingsWindow") ? QApplication::activeModalWidget()
                                                                  : w.stack->currentWidget();
        QVERIFY(opened);
        QCOMPARE(opened->objectName(), page);
        // Rows with -1 skip this, because the cast gives null for a page that is not a TabbedPage.
        if (tab >= 0) QCOMPARE(qobject_cast<TabbedPage*>(opened)->currentTab(), tab);
        QCOMPARE(state->screen(), screen);
    }

    void shareAsksForTheOpenThread() {
        StateSetup::featuresHidden(*state) = QStringList{};
        // The id contains a space to show that it is passed on unchanged. The missing title shows
        // that an open thread can still read "New chat" and be shared.
        StateSetup::currentThread(*state) = makeThread(QStringLiteral("t 9"), std::nullopt);
        Window w;
        auto* bar = w.hold(new TopBar(*state, routerOf(*state), true, nullptr));
        QCOMPARE(w.find<QLabel>("topBarTitle")->text(), QStringLiteral("New chat"));
        // The spy has to be connected before the click, or it would miss the signal.
        QSignalSpy asked(bar, &TopBar::shareRequested);
        QTest::mouseClick(w.find<QToolButton>("shareButton"), Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first().toString(), QStringLiteral("t 9"));
    }

    void longTitleIsCut() {
        // 200 wide letters cannot fit into a window of 400 pixels, so the title has to be cut.
        StateSetup::currentThread(*state) = makeThread(QStringLiteral("t1"), QString(200, QLatin1Char('w')));
        Window w(400);
        w.hold(new TopBar(*state, routerOf(*state), false, nullptr));
        auto* title = w.find<QLabel>("topBarTitle");
        QVERIFY(title->text().endsWith(QStringLiteral("…")));
        // Measured with the label's own font, so the check holds whichever font the platform
        // picks. The cut text, ellipsis included, must fit.
        QVERIFY(title->fontMetrics().horizontalAdvance(title->text()) <= title->width());
        // Assistive technology still gets the whole title, not the cut one.
        QCOMPARE(title->accessibleName(), QString(200, QLatin1Char('w')));
    }

    void titleText_data() {
        QTest::addColumn<bool>("open");
        // The marker is needed because an empty string is a case of its own, tested below.
        QTest::addColumn<QString>("title"); // "-": none
        QTest::addColumn<QString>("shown");
        QTest::newRow("no open thread") << false << "-"
                                        << "New chat";
        QTest::newRow("no title") << true << "-"
                                  << "New chat";
        QTest::newRow("empty title") << true << ""
                                     << "New chat";
        // A title of nothing but spaces counts as no title.
        QTest::newRow("blank title") << true << "   "
                                     << "New chat";
        // The tree lies outside the BMP and takes two UTF-16 units; it must come through whole.
        QTest::newRow("a title") << true << "Trip to Goa \U0001F334"
                                 << "Trip to Goa \U0001F334";
    }
    void titleText() {
        QFETCH(bool, open);
        QFETCH(QString, title);
        QFETCH(QString, shown);
        // Without an open thread the state is left as it is, and the title column is not used.
        if (open)
            StateSetup::currentThread(*state) = makeThread(
                QStringLiteral("t1"), title == QLatin1String("-") ? std::nullopt : std::optional(title));
        // TopBarState is read straight from the state, so no window is needed.
        QCOMPARE(TopBarState::read(*state).title, shown);
    }

    // Beside the docked panel every control is on and there is little room: the title keeps its
    // room and the pickers give up their labels, the language first; with room to spare they
    // keep them.
    void titleKeepsItsRoom_data() {
        // The bars come out 659, 723, 799 and 1299 pixels wide. Only the last has room for all the
        // labels.
        QTest::addColumn<int>("width"); // the bar's: the window's less the panel and its divider
        QTest::addColumn<bool>("roomy");
        QTest::newRow("960 window") << 960 - 301 << false;
        QTest::newRow("1024 window") << 1024 - 301 << false;
        QTest::newRow("1100 window") << 1100 - 301 << false;
        QTest::newRow("1600 window") << 1600 - 301 << true;
    }
    void titleKeepsItsRoom() {
        QFETCH(int, width);
        QFETCH(bool, roomy);
        StateSetup::featuresHidden(*state) = QStringList{};
        // An enabled location with a city makes the pill show "Gurugram", so it has a real label
        // that takes up room.
        StateSetup::settings(*state) =
            Json{{"data_controls", {{"location", {{"enabled", true}, {"city", "Gurugram, Haryana"}}}}}};
        const QString title = QStringLiteral("Planning the family trip to Goa in January with the kids");
        StateSetup::currentThread(*state) = makeThread(QStringLiteral("t1"), title);
        Window w(width);
        w.hold(new TopBar(*state, routerOf(*state), true, nullptr));
        auto* label = w.find<QLabel>("topBarTitle");
        // The wait gives the layout time to settle. On failure the message shows the width that
        // was reached.
        QTRY_VERIFY2(label->width() >= TopBar::titleRoom, qPrintable(QString::number(label->width())));
        // Room alone is not enough: more than 10 characters must be left, so the title cannot
        // shrink to little more than an ellipsis.
        QVERIFY(label->text().size() > 10);
        // Labels go in a fixed order: a picker is compact only when the one before it is.
        QList<bool> compact;
        // The names stand in the order in which the labels are given up, and the indexes into
        // `compact` below rely on it: 0 language, 1 mind, 2 location.
        for (const char* name : {"languagePicker", "mindPicker", "locationPill"}) {
            auto* picker = w.find<MenuButton>(name);
            QVERIFY(picker->isVisible());
            compact << picker->compact();
            // Each picker has a child label named after it, such as "mindPickerLabel", which must
            // be hidden exactly when the picker is compact.
            QCOMPARE(w.find<QLabel>(qPrintable(QString::fromLatin1(name) + "Label"))->isVisible(),
                     !picker->compact());
        }
        // Reads as "if the second is compact, so is the first". Compact, full, full passes; full,
        // compact, full does not.
        QVERIFY(compact[0] || !compact[1]);
        QVERIFY(compact[1] || !compact[2]);
        // The first picker is compact in each narrow row. How far the other two follow is left
        // open, as it depends on the width.
        QCOMPARE(compact[0], !roomy);
        if (roomy) QVERIFY(label->text() == title);
        // The settings button must still end inside the bar: right() is the button's last pixel
        // column, hence less than the width and not equal to it.
        QVERIFY(w.find("settingsButton")->geometry().right() < width);
    }

    // --- Pickers -----------------------------------------------------------------------------

    void optionsOfTable_data() {
        QTest::addColumn<QByteArray>("profile");  // empty: no profile
        QTest::addColumn<QByteArray>("cached");   // empty: no cached list
        QTest::addColumn<QStringList>("options"); // "code=label"
        // What the options are when neither the profile nor the cache gives a list.
        const QStringList fallback{"en=English", QStringLiteral("hi=हिन्दी"), "hinglish=Hinglish"};
        // Both sources have a list here, and the profile's wins outright: English from the cache
        // is not added.
        QTest::newRow("profile list")
            << QByteArray(R"({"languages":[{"code":"ta","label":"Tamil"}]})")
            << QByteArray(R"([{"code":"en","label":"English"}])") << QStringList{"ta=Tamil"};
        // The profile is there but has no "languages", so the cached list is used. It also shows
        // that "name" stands in for a missing label.
        QTest::newRow("cached list: name without label")
            << QByteArray(R"({"display_name":"A"})") << QByteArray(R"([{"code":"mr","name":"Marathi"}])")
            << QStringList{"mr=Marathi"};
        // The first entry has both and takes the label; the second has a null name and falls back
        // to its code; the third has a number as its code, which is turned into the text "7".
        QTest::newRow("label, else name, else code")
            << QByteArray()
            << QByteArray(R"([{"code":"a","label":"L","name":"N"},{"code":"b","name":null},{"code":7}])")
            << QStringList{"a=L", "b=b", "7=7"};
        // An empty list counts as not knowing the languages, unlike a list whose entries are all
        // unusable, which gives no options.
        QTest::newRow("empty list: fallback")
            << QByteArray(R"({"languages":[]})") << QByteArray() << fallback;
        QTest::newRow("nothing known: fallback") << QByteArray() << QByteArray() << fallback;
        // The "x" delimiter of the raw strings is needed because "English (UK)" ends in a
        // parenthesis followed by a quote, which would close a plain raw string too early.
        QTest::newRow("duplicate code keeps its place, takes the later label")
            << QByteArray(R"x({"languages":[{"code":"en","label":"English"},{"code":"fr","label":"French"},)x"
                          R"x({"code":"en","label":"English (UK)"}]})x")
            << QByteArray() << QStringList{"en=English (UK)", "fr=French"};
        // Entries of other types are skipped one by one, and the usable one among them survives.
        QTest::newRow("entries that are not maps")
            << QByteArray(R"({"languages":["en",3,null,[1],{"code":"de","label":"German"}]})") << QByteArray()
            << QStringList{"de=German"};
        // The list is not empty, so there is no fallback, yet none of its entries can be used. The
        // result is no options at all.
        QTest::newRow("plain texts only: no options")
            << QByteArray(R"({"languages":["en","hi"]})") << QByteArray() << QStringList{};
        // A missing code and a null code are both left out, even with a label; "it" has a code but
        // no label and shows the code.
        QTest::newRow("a map without a code is left out")
            << QByteArray(R"({"languages":[{"label":"Nowhere"},{"code":null,"label":"Null"},{"code":"it"}]})")
            << QByteArray() << QStringList{"it=it"};
    }
    void optionsOfTable() {
        QFETCH(QByteArray, profile);
        QFETCH(QByteArray, cached);
        QFETCH(QStringList, options);
        if (!profile.isEmpty()) StateSetup::me(*state) = Profile::fromJson(json::parse(profile));
        if (!cached.isEmpty()) StateSetup::languages(*state) = json::parse(cached);
        QStringList got;
        // The order of the options is compared as well, which the row with the duplicate code
        // depends on.
        for (const auto& [code, label] : optionsOf(*state))
            got << code + QLatin1Char('=') + label;
        QCOMPARE(got, options);
    }

    void languageChoiceIsSaved_data() {
        // The status that the service answers the save with.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("label");
        QTest::newRow("saved") << 200 << "Replies will be in Tamil from now on"
                               << "Tamil";
        QTest::newRow("failed: the old label stays") << 500 << "Could not save the language"
                                                     << "English";
    }
    void languageChoiceIsSaved() {
        QFETCH(int, status);
        QFETCH(QString, notice);
        QFETCH(QString, label);
        // Tamil is not among the fallback languages, so the profile has to offer it before it can
        // be chosen.
        StateSetup::me(*state) = Profile::fromJson(json::parse(std::string_view(
            R"({"languages":[{"code":"en","label":"English"},{"code":"ta","label":"Tamil"}]})")));
        loadSettings({{"general", {{"language", "en"}}}});
        // The successful answer carries the new language. The failed one carries no settings, so
        // the state has nothing to replace the old language with.
        service->route("PATCH", QStringLiteral("/api/settings"),
                       status == 200 ? FakeReply::json(settingsAnswer({{"general", {{"language", "ta"}}}}))
                                     : FakeReply::json({{"detail", "down"}}, status));
        Window w;
        auto* picker = w.hold(new LanguagePicker(*state));
        QCOMPARE(picker->toolTip(), QStringLiteral("Reply language"));
        QCOMPARE(picker->label(), QStringLiteral("English"));
        QStringList seen;
        chooseFromMenu(picker, QStringLiteral("Tamil"), &seen);
        // The star marks the language in force when the menu opened; the click on Tamil came after
        // the entries were noted.
        QCOMPARE(seen, QStringList({"*English", "Tamil"}));
        QTRY_COMPARE(w.host->shownText(), notice);
        // The width belongs to the notice: this one is 300 wide, the longer one in
        // pillTellsWhenNotShared is 420.
        QCOMPARE(w.host->width(), 300);
        // The request holds just the changed setting, not all the settings.
        QCOMPARE(service->requestsTo("PATCH", QStringLiteral("/api/settings")).first().json(),
                 Json({{"general", {{"language", "ta"}}}}));
        // By now the notice has shown, so the service has answered. In the failing row this proves
        // that English stands after the answer, not merely before it.
        QTRY_COMPARE(picker->label(), label);
        // The menu marks what the service holds, not what was clicked.
        QStringList marked;
        for (QAction* a : picker->menu()->actions())
            if (a->isChecked()) marked << a->text();
        QCOMPARE(marked, QStringList{label});
        // The notice goes by itself: after pass(2000) no text may be left.
        w.pass(2000);
        QCOMPARE(w.host->shownText(), QString());
    }

    void languageOutsideTheOptions_data() {
        QTest::addColumn<QByteArray>("cached");
        QTest::addColumn<QStringList>("entries");
        // French is saved but not on offer, so the picker shows the generic "Language" and marks
        // none of the entries.
        QTest::newRow("not among the fallback")
            << QByteArray() << QStringList{"English", QStringLiteral("हिन्दी"), "Hinglish"};
        // "fr" is in the list, but as plain text, which does not count as an option. The menu is
        // empty rather than filled with the fallback.
        QTest::newRow("plain texts: no options") << QByteArray(R"(["fr","en"])") << QStringList{};
    }
    void languageOutsideTheOptions() {
        QFETCH(QByteArray, cached);
        QFETCH(QStringList, entries);
        if (!cached.isEmpty()) StateSetup::languages(*state) = json::parse(cached);
        loadSettings({{"general", {{"language", "fr"}}}});
        Window w;
        auto* picker = w.hold(new LanguagePicker(*state));
        QCOMPARE(picker->label(), QStringLiteral("Language"));
        QStringList seen;
        // Reads the entries without opening the menu, so the row that expects none needs no popup.
        // The star has the same meaning as in chooseFromMenu.
        for (QAction* a : picker->menu()->actions())
            seen << (a->isChecked() ? QStringLiteral("*") : QString()) + a->text();
        QCOMPARE(seen, entries);
    }

    void mindPicker_data() {
        QTest::addColumn<QString>("mind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("smart") << "smart"
                               << "Smart" << QStringList{"Auto", "Fast", "*Smart", "Deep"};
        // With no mind set the label reads "Auto", but the "Auto" entry is not marked; the same
        // goes for an unexpected value.
        QTest::newRow("empty") << ""
                               << "Auto" << QStringList{"Auto", "Fast", "Smart", "Deep"};
        QTest::newRow("unexpected") << "genius"
                                    << "Auto" << QStringList{"Auto", "Fast", "Smart", "Deep"};
    }
    void mindPicker() {
        QFETCH(QString, mind);
        QFETCH(QString, label);
        QFETCH(QStringList, entries);
        StateSetup::featuresHidden(*state) = QStringList{};
        StateSetup::mind(*state) = mind;
        Window w;
        w.hold(new TopBar(*state, routerOf(*state), true, nullptr));
        auto* picker = w.find<MenuButton>("mindPicker");
        QCOMPARE(picker->toolTip(), QStringLiteral("Model"));
        QCOMPARE(picker->label(), label);
        QStringList seen;
        chooseFromMenu(picker, QStringLiteral("Fast"), &seen);
        QCOMPARE(seen, entries);
        // The state changes within the click, so it is compared at once. It holds the lower-case
        // key, while the label shows "Fast" and may follow a little later.
        QCOMPARE(state->mind(), QStringLiteral("fast"));
        QTRY_COMPARE(picker->label(), QStringLiteral("Fast"));
    }

    // --- Location pill -----------------------------------------------------------------------

    void pillTexts_data() {
        QTest::addColumn<QByteArray>("stored"); // "data_controls.location"; empty: none
        QTest::addColumn<bool>("locating");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("none stored") << QByteArray() << false << "Set location"
                                     << "Set your current location";
        // The label is the part before the first comma, trimmed. The tooltip keeps the stored text
        // as it is, which is why two spaces follow the colon.
        QTest::newRow("city with a comma")
            << QByteArray(R"({"enabled":true,"city":" Gurugram , Haryana, IN"})") << false << "Gurugram"
            << "Location:  Gurugram , Haryana, IN";
        QTest::newRow("enabled without a city")
            << QByteArray(R"({"enabled":true,"lat":1,"lon":2,"city":null})") << false << "Located"
            << "Location: set";
        // Nothing stands before the comma, so the label falls back to "Located" instead of moving
        // on to "Haryana".
        QTest::newRow("only the first comma counts")
            << QByteArray(R"({"enabled":true,"city":", Haryana"})") << false << "Located"
            << "Location: , Haryana";
        // The text "true" is not the boolean, so the location counts as not set even though a city
        // is stored.
        QTest::newRow("enabled must be true")
            << QByteArray(R"({"enabled":"true","city":"Pune"})") << false << "Set location"
            << "Set your current location";
        // A running lookup changes the label alone; the tooltip keeps telling which city is
        // stored.
        QTest::newRow("locating") << QByteArray(R"({"enabled":true,"city":"Pune"})") << true << "Locating…"
                                  << "Location: Pune";
    }
    void pillTexts() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, locating);
        QFETCH(QString, label);
        QFETCH(QString, tooltip);
        if (!stored.isEmpty())
            StateSetup::settings(*state) = Json{{"data_controls", {{"location", json::parse(stored)}}}};
        StateSetup::locating(*state) = locating;
        const LocationPillState read = LocationPillState::read(*state);
        QCOMPARE(read.label(), label);
        QCOMPARE(read.tooltip(), tooltip);
    }

    void pillFollowsALookup() {
        service->route("GET", QStringLiteral("/api/map/reverse"), FakeReply::json({{"city", "Pune, MH"}}));
        FakeReply saved = FakeReply::json(
            settingsAnswer({{"data_controls", {{"location", {{"enabled", true}, {"city", "Pune, MH"}}}}}}));
        // Holding the save back keeps the lookup unfinished, so the test can look at "Locating…"
        // before the answer replaces it.
        saved.hold = true;
        service->route("PATCH", QStringLiteral("/api/settings"), saved);
        Window w;
        auto* pill = w.hold(new LocationPill(*state));
        QCOMPARE(pill->label(), QStringLiteral("Set location"));
        QVERIFY(!pill->spinning());
        QStringList seen;
        chooseFromMenu(pill, QStringLiteral("Use my current location"), &seen);
        QCOMPARE(seen, QStringList{"Use my current location"});
        QTRY_COMPARE(pill->label(), QStringLiteral("Locating…"));
        QVERIFY(pill->spinning());
        // The first request is the reverse lookup, the second the save. The held answer is
        // released once the save has been asked for.
        QVERIFY(service->waitForRequest(2));
        service->release();
        QTRY_COMPARE(pill->label(), QStringLiteral("Pune"));
        QVERIFY(!pill->spinning());
        // The label is cut to "Pune" while the tooltip gives the whole city from the saved
        // settings.
        QCOMPARE(pill->toolTip(), QStringLiteral("Location: Pune, MH"));
        QCOMPARE(w.host->shownText(), QString());

        // Turned off: saved without a notice; the pill asks again.
        service->route(
            "PATCH", QStringLiteral("/api/settings"),
            FakeReply::json(settingsAnswer({{"data_controls", {{"location", {{"enabled", false}}}}}})));
        // chooseFromMenu appends to the list, so the entries of the first menu have to go first.
        seen.clear();
        chooseFromMenu(pill, QStringLiteral("Turn off location"), &seen);
        // With a location stored the first entry is worded differently and a second one for
        // turning it off appears.
        QCOMPARE(seen, QStringList({"Update location", "Turn off location"}));
        QTRY_COMPARE(pill->label(), QStringLiteral("Set location"));
        // last(), because the lookup above has already sent one PATCH. Turning off also clears the
        // position and the city with explicit nulls rather than just the flag.
        QCOMPARE(
            service->requestsTo("PATCH", QStringLiteral("/api/settings")).last().json(),
            Json::parse(
                R"({"data_controls":{"location":{"enabled":false,"lat":null,"lon":null,"city":null}}})"));
        QCOMPARE(w.host->shownText(), QString());
    }

    void pillTellsWhenNotShared() {
        // The fake now reports that no position was shared.
        location->fix = false;
        Window w;
        auto* pill = w.hold(new LocationPill(*state));
        chooseFromMenu(pill, QStringLiteral("Use my current location"));
        QTRY_COMPARE(w.host->shownText(),
                     QStringLiteral("Location was not shared. Allow it in the address bar and try again."));
        QCOMPARE(w.host->width(), 420);
        // Without a position there is nothing to save, so a location stored earlier is not
        // overwritten.
        QCOMPARE(service->count("PATCH", QStringLiteral("/api/settings")), 0);
        QTRY_COMPARE(pill->label(), QStringLiteral("Set location"));
    }

    // --- Location gate -----------------------------------------------------------------------

    void gateCannotBeDismissed() {
        // Settings that were loaded but hold no location are what makes needsLocation() true.
        loadSettings(Json::object());
        QVERIFY(state->needsLocation());
        Window w;
        auto* page = w.hold(new QWidget);
        bool done = false;
        // The callback stands for "the location is settled", so it must not run while the dialog
        // is still waiting.
        showLocationGate(page, *state, [&] { done = true; });
        auto* gate = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(gate);
        QCOMPARE(gate->objectName(), QStringLiteral("locationGate"));
        QVERIFY(gate->width() <= 420);

        // Each common way out is tried in turn: Escape on the dialog, Escape from the text field,
        // a click beside it, close() and a navigation request. The checks at the end fail if any
        // of them had got through.
        QTest::keyClick(gate, Qt::Key_Escape);
        QTest::keyClick(gate->findChild<QLineEdit*>(QStringLiteral("gateCity")), Qt::Key_Escape);
        QTest::mouseClick(&w.window, Qt::LeftButton, {}, QPoint(5, 5));
        gate->close();
        Navigator::popToFirst(page); // what a navigation request does to dialogs
        QVERIFY(gate->isVisible());
        QVERIFY(!done);
    }

    void gateTakesACity_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("status"); // of the save; 0: nothing is sent
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << "" << 0 << "Type your city or town.";
        QTest::newRow("blanks") << "    " << 0 << "Type your city or town.";
        // Spaces do not count: "  a " is one character after trimming and too short, while " NY "
        // in the next row has two and is sent.
        QTest::newRow("one character after trimming") << "  a " << 0 << "Type your city or town.";
        QTest::newRow("two letters are sent") << " NY " << 200 << "";
        QTest::newRow("save fails") << "Gurugram, Haryana" << 500 << "Could not save that. Try again.";
    }
    void gateTakesACity() {
        QFETCH(QString, typed);
        QFETCH(int, status);
        QFETCH(QString, error);
        loadSettings(Json::object());
        // Must be in place before Return is pressed. Rows with status 0 also get the failing
        // answer, but they send no request that could receive it.
        service->route("PATCH", QStringLiteral("/api/settings"),
                       status == 200 ? FakeReply::json(settingsAnswer(
                                           {{"data_controls", {{"location", {{"enabled", true}}}}}}))
                                     : FakeReply::json({{"detail", "down"}}, 500));
        Window w;
        auto* page = w.hold(new QWidget);
        bool done = false;
        showLocationGate(page, *state, [&] { done = true; });
        // A QPointer turns null when the dialog is deleted, which is how the success case sees
        // that it is gone.
        QPointer<QDialog> gate = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(gate);
        auto* city = gate->findChild<QLineEdit*>(QStringLiteral("gateCity"));
        QCOMPARE(city->placeholderText(), QStringLiteral("e.g. Gurugram, Haryana"));
        QTest::keyClicks(city, typed);
        QTest::keyClick(city, Qt::Key_Return);
        // Input that is too short is refused within the key press, so the error is checked without
        // waiting.
        if (status == 0) {
            QCOMPARE(gate->findChild<QLabel*>(QStringLiteral("gateError"))->text(), error);
            QVERIFY(gate->findChild<QLabel*>(QStringLiteral("gateError"))->isVisible());
            // The error colour is the theme's danger colour adjusted by contrast::textTone, not
            // the raw token.
            QCOMPARE(
                gate->findChild<QLabel*>(QStringLiteral("gateError"))->palette().color(QPalette::WindowText),
                contrast::textTone(KeltoThemeX::tokens(), KeltoThemeX::tokens().danger));
            QCOMPARE(gate->findChild<QPushButton*>(QStringLiteral("gateSaveCity"))
                         ->palette()
                         .color(QPalette::ButtonText),
                     KeltoThemeX::tokens().accent);
            QCOMPARE(service->count("PATCH", QStringLiteral("/api/settings")), 0);
            return;
        }
        QTRY_COMPARE(service->count("PATCH", QStringLiteral("/api/settings")), 1);
        // A typed city comes without a position, so the latitude and longitude are sent as nulls
        // and no older position can stay beside the new city. The city goes out trimmed: " NY "
        // becomes "NY".
        const Json sent = service->requestsTo("PATCH", QStringLiteral("/api/settings")).first().json();
        QCOMPARE(sent, Json({{"data_controls",
                              {{"location",
                                {{"enabled", true},
                                 {"lat", nullptr},
                                 {"lon", nullptr},
                                 {"city", typed.trimmed().toStdString()}}}}}}));
        if (status == 200) {
            QTRY_VERIFY(done);
            QVERIFY(!gate);
            return;
        }
        // After a failed save the dialog stays open with its field and button enabled again, so
        // the user can retry, and the callback has not run.
        auto* shownError = gate->findChild<QLabel*>(QStringLiteral("gateError"));
        QTRY_COMPARE(shownError->text(), error);
        QVERIFY(gate->isVisible());
        QVERIFY(city->isEnabled());
        QVERIFY(gate->findChild<QPushButton*>(QStringLiteral("gateSaveCity"))->isEnabled());
        QVERIFY(!done);
    }

    void gateUsesTheDevice_data() {
        QTest::addColumn<bool>("fix");
        QTest::newRow("position shared") << true;
        QTest::newRow("no position") << false;
    }
    void gateUsesTheDevice() {
        QFETCH(bool, fix);
        location->fix = fix;
        loadSettings(Json::object());
        // Used by the row with a position: the lookup turns the position into a city and then
        // saves it.
        service->route("GET", QStringLiteral("/api/map/reverse"), FakeReply::json({{"city", "Pune"}}));
        service->route(
            "PATCH", QStringLiteral("/api/settings"),
            FakeReply::json(settingsAnswer({{"data_controls", {{"location", {{"enabled", true}}}}}})));
        Window w;
        auto* page = w.hold(new QWidget);
        bool done = false;
        showLocationGate(page, *state, [&] { done = true; });
        QPointer<QDialog> gate = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* device = gate->findChild<QPushButton*>(QStringLiteral("gateUseDevice"));
        QTest::mouseClick(device, Qt::LeftButton);
        // These checks come straight after the click, before the event loop can deliver an answer.
        // While its own lookup runs, the dialog locks the city field too, so the two ways cannot
        // be used at once.
        QVERIFY(!device->isEnabled());
        QVERIFY(gate->findChild<QWidget*>(QStringLiteral("gateUseDeviceRing"))->isVisible());
        QVERIFY(!gate->findChild<QLineEdit*>(QStringLiteral("gateCity"))->isEnabled());
        if (fix) {
            QTRY_VERIFY(done);
            QVERIFY(!gate);
            return;
        }
        // The button becoming enabled again is the sign that the lookup has ended; the error and
        // the other controls are checked after that.
        QTRY_VERIFY(device->isEnabled());
        QCOMPARE(
            gate->findChild<QLabel*>(QStringLiteral("gateError"))->text(),
            QStringLiteral("The browser did not share your location. Allow it in the address bar and try "
                           "again, or type your city below."));
        // The button's ordinary mark is back in the place of the progress ring.
        QVERIFY(gate->findChild<QWidget*>(QStringLiteral("gateUseDeviceMark"))->isVisible());
        QVERIFY(gate->findChild<QLineEdit*>(QStringLiteral("gateCity"))->isEnabled());
        QVERIFY(!done);
    }

    void gateWaitsForALookupOfThePill() {
        loadSettings(Json::object());
        FakeReply held = FakeReply::json({{"city", "Pune"}});
        // Keeps the lookup running for as long as the test needs to look at the dialog.
        held.hold = true;
        service->route("GET", QStringLiteral("/api/map/reverse"), held);
        Window w;
        auto* page = w.hold(new QWidget);
        state->useCurrentLocation(); // as the pill starts it
        showLocationGate(page, *state);
        auto* gate = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* device = gate->findChild<QPushButton*>(QStringLiteral("gateUseDevice"));
        // The dialog shows a lookup that it did not start itself: its device button is busy as
        // well.
        QTRY_VERIFY(!device->isEnabled());
        QVERIFY(gate->findChild<QWidget*>(QStringLiteral("gateUseDeviceRing"))->isVisible());
        // Unlike in a lookup started from the dialog, typing a city stays possible here.
        QVERIFY(gate->findChild<QLineEdit*>(QStringLiteral("gateCity"))->isEnabled());
        QVERIFY(gate->findChild<QPushButton*>(QStringLiteral("gateSaveCity"))->isEnabled());
        // The first request was the GET from loadSettings, the second is the held reverse lookup.
        QVERIFY(service->waitForRequest(2));
        // Set up before the release, because the lookup goes on to save the city as soon as it has
        // one. The save fails, so a location is still needed and the dialog must stay.
        service->route("PATCH", QStringLiteral("/api/settings"), FakeReply::json({{"detail", "down"}}, 500));
        service->release();
        QTRY_VERIFY(device->isEnabled());
        QVERIFY(gate->isVisible());
    }

    void shellOffersTheGateOnce_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("no access token") << false;
    }
    void shellOffersTheGateOnce() {
        QFETCH(bool, signedIn);
        // Done before the shell is built, so the shell starts out without a token.
        if (!signedIn) state->api()->clearTokens();
        service->route("PATCH", QStringLiteral("/api/settings"),
                       FakeReply::json(settingsAnswer(
                           {{"data_controls", {{"location", {{"enabled", true}, {"city", "Goa"}}}}}})));
        Window w;
        auto* shell = w.hold(new Shell(*state, nullptr));
        // settled() comes before the check that there is no dialog; otherwise a dialog that was
        // merely late would go unnoticed.
        QVERIFY(settled());
        QVERIFY(!QApplication::activeModalWidget()); // the settings are not loaded yet
        // A location that is turned off still counts as needed, so a signed-in user gets the
        // dialog now.
        loadSettings({{"data_controls", {{"location", {{"enabled", false}}}}}});
        if (!signedIn) {
            QVERIFY(settled());
            QVERIFY(!QApplication::activeModalWidget());
            return;
        }
        QTRY_VERIFY(QApplication::activeModalWidget());
        QPointer<QDialog> gate = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QCOMPARE(gate->objectName(), QStringLiteral("locationGate"));
        // Saves with the button, whereas gateTakesACity uses the Return key.
        QTest::keyClicks(gate->findChild<QLineEdit*>(QStringLiteral("gateCity")), QStringLiteral("Goa"));
        QTest::mouseClick(gate->findChild<QPushButton*>(QStringLiteral("gateSaveCity")), Qt::LeftButton);
        QTRY_VERIFY(!gate);

        // Turned off later: the same shell does not ask again.
        loadSettings({{"data_controls", {{"location", {{"enabled", false}}}}}});
        // The condition holds again, so what keeps the dialog away is that this shell has already
        // asked once.
        QVERIFY(state->needsLocation());
        QVERIFY(settled());
        QVERIFY(!QApplication::activeModalWidget());
        Q_UNUSED(shell);
    }

    void gateGoesWithItsShell() {
        Window w;
        QPointer<Shell> shell = w.hold(new Shell(*state, nullptr));
        loadSettings(Json::object());
        QTRY_VERIFY(QApplication::activeModalWidget());
        QPointer<QWidget> gate = QApplication::activeModalWidget();
        // Signing out drops the shell: the user is not left behind a dialog that cannot close.
        delete shell.data();
        // No waiting here: the dialog must be gone together with the shell, not at some later turn
        // of the event loop.
        QVERIFY(!gate);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // --- Rail ---------------------------------------------------------------------------------

    void railInitial_data() {
        QTest::addColumn<QByteArray>("profile"); // empty: none
        QTest::addColumn<QString>("email");      // "-": none
        QTest::addColumn<QString>("userId");     // "-": none
        QTest::addColumn<QString>("initial");
        // The rows walk down the order of sources: display name, e-mail, user id, then the letter
        // "U". The first that is not missing or empty gives its first character, in upper case.
        QTest::newRow("display name") << QByteArray(R"({"display_name":"asha"})") << "zed@x.in"
                                      << "u1"
                                      << "A";
        QTest::newRow("empty display name: e-mail") << QByteArray(R"({"display_name":""})") << "zed@x.in"
                                                    << "u1"
                                                    << "Z";
        QTest::newRow("no e-mail: user id") << QByteArray() << "-"
                                            << "kiran"
                                            << "K";
        QTest::newRow("nothing: U") << QByteArray(R"({"display_name":null})") << "-"
                                    << "-"
                                    << "U";
        // The emoji is a pair of UTF-16 units. Taking just the first unit would leave half a
        // character.
        QTest::newRow("a character outside the BMP stays whole")
            << QByteArray(R"({"display_name":"😀 Joy"})") << "-"
            << "-" << QStringLiteral("😀");
    }
    void railInitial() {
        QFETCH(QByteArray, profile);
        QFETCH(QString, email);
        QFETCH(QString, userId);
        QFETCH(QString, initial);
        if (!profile.isEmpty()) StateSetup::me(*state) = Profile::fromJson(json::parse(profile));
        StateSetup::email(*state) =
            email == QLatin1String("-") ? std::nullopt : std::optional<QString>(email);
        StateSetup::userId(*state) =
            userId == QLatin1String("-") ? std::nullopt : std::optional<QString>(userId);
        QCOMPARE(Rail::initialOf(*state), initial);
    }

    void railActions() {
        service->route("POST", QStringLiteral("/api/auth/*"), FakeReply::json(Json::object()));
        StateSetup::me(*state) = Profile::fromJson(Json{{"display_name", "Asha"}});
        StateSetup::currentThread(*state) = makeThread(QStringLiteral("t1"), QStringLiteral("Old"));
        bool expanded = false;
        Window w;
        // The height matters: the expected anchor of the account menu below is worked out from
        // 800.
        w.window.resize(1200, 800);
        auto* rail = w.hold(new Rail(*state, [&] { expanded = true; }));
        QCOMPARE(rail->width(), 56);
        QCOMPARE(w.find<UserAvatar>("userAvatar")->letter(), QStringLiteral("A"));

        QTest::mouseClick(w.find<QToolButton>("openSidebar"), Qt::LeftButton);
        QVERIFY(expanded);
        QTest::mouseClick(w.find<QToolButton>("newChat"), Qt::LeftButton);
        // The new chat button leaves no thread open, although "Old" was open before.
        QVERIFY(!state->currentThread());
        QSignalSpy asked(rail, &Rail::accountMenuRequested);
        QTest::mouseClick(w.find<QToolButton>("railAccount"), Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
        const QRect anchor = asked.first().first().toRect();
        // A QRect made from two points includes both corners and would be 313 by 421 here. Taking
        // one off the right and the bottom gives 312 by 420, starting at 8, 360.
        QCOMPARE(anchor, QRect(QPoint(8, 800 - 440), QPoint(320, 800 - 20)).adjusted(0, 0, -1, -1));

        // The avatar follows the profile.
        StateSetup::me(*state) = Profile::fromJson(Json{{"display_name", "Bela"}});
        Q_EMIT state->changed(AppState::Change::profile);
        QTRY_COMPARE(w.find<UserAvatar>("userAvatar")->letter(), QStringLiteral("B"));
    }

    void sidebarGlyph() {
        // At size 20 the frame runs from 2.4 to 17.6 across and from 3.6 to 16.4 down, so it is
        // centred both ways. The divider stands at x 8 and spans exactly the frame's height.
        const SidebarIcon::Glyph g = SidebarIcon::glyph(20);
        QCOMPARE(g.frame, QRectF(2.4, 3.6, 15.2, 12.8));
        QCOMPARE(g.radius, 3.2);
        QCOMPARE(g.divider, QLineF(8, 3.6, 8, 16.4));
        QCOMPARE(g.stroke, 1.7);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstTopBar)
#include "tst_topbar.moc"
