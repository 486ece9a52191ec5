/*
 * Drives the sidebar panel with clicks and key presses in a test window and compares the resulting
 * rows, tiles, dialogs, menus and requests with expected values. A test typically fills the
 * AppState through StateSetup, registers replies on the fake service, and only then builds a
 * PanelWindow, so the panel starts from known data. Changes made after that are announced with
 * state->changed, and the panel catches up on a later turn of the event loop, which is why many
 * checks poll. Smaller parts, such as ThreadList, TapRow, WorkList::when and AccountTexts, are
 * also tested without the panel. Time is pinned to one moment, which both the fixed clock and the
 * expected texts use.
 */
#include "screens/integrations/IntegrationsScreen.h"
#include "screens/sidebar/AccountMenu.h"
#include "screens/sidebar/CategoryTile.h"
#include "screens/sidebar/DashboardRow.h"
#include "screens/sidebar/LeftPanel.h"
#include "screens/sidebar/ShareDialog.h"
#include "screens/sidebar/ThreadList.h"
#include "screens/sidebar/WorkList.h"
#include "screens/work/WorkScreen.h"
#include "support/FixedClock.h"
#include "support/NoticeOnTop.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/PanelFixture.h"
#include "support/RouterOf.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/ConfirmDialog.h"
#include "ui/MoreLine.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"
#include "ui/RenameDialog.h"
#include "ui/SidebarIcon.h"
#include "ui/TapRow.h"
#include "ui/TintChip.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// A Monday afternoon in the middle of December. Section labels, "today" and "tomorrow" texts and
// weekday names in the expected values are all worked out from this moment, so moving it means
// reworking those rows.
const QDateTime now(QDate(2026, 12, 14), QTime(15, 0));

// A window like the root view's with the panel as its home page.
struct PanelWindow : PageWindow {
    // The same object as the base's home page, kept with its real type so that tests need no cast.
    // The base must be constructed first, because home is read in the initializer list.
    LeftPanel* panel;
    // Counts calls of the pick action handed to LeftPanel. The builder lambda merely stores this
    // in that callback, so the counter is not touched while the base is still being constructed.
    int picks = 0;

    explicit PanelWindow(AppState* state)
        : PageWindow({300, 900},
                     [this, state](QStackedWidget* stack) {
                         return new LeftPanel(
                             *state, routerOf(*state), [this] { ++picks; }, {}, stack);
                     })
        , panel(static_cast<LeftPanel*>(home)) {
        // The constructor waits for the window to be on screen, because later checks use
        // isVisible() and clicks at positions that need a finished layout.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Fetched from the panel on each call instead of being cached, so callers work with whatever
    // list the panel holds now.
    ThreadList* list() const { return panel->threadList(); }
    // Chat rows and section headers are not widgets of their own, so the click goes to the list at
    // the centre of the entry's rectangle. Indexes count headers too and shift when a section
    // folds or opens.
    void clickEntry(int index) const {
        QTest::mouseClick(list(), Qt::LeftButton, {}, list()->entryRect(index).center());
    }
    // Clicks the options area inside an entry's rectangle and then looks for the menu among the
    // list's children. The click returns with the menu already up, so no waiting is needed. The
    // result is null if no menu came, and callers that go on to check the menu verify it first.
    QMenu* openMenu(int index) const {
        QTest::mouseClick(list(), Qt::LeftButton, {},
                          ThreadList::optionsRect(list()->entryRect(index)).center());
        return list()->findChild<QMenu*>(QStringLiteral("threadMenu"));
    }
    // Ids of the tiles in order, "pin:" marking the pinned copies; open tiles end in "+".
    QStringList tiles() const {
        // Tiles made while the panel shows appear on the next turn; replaced ones go then.
        QCoreApplication::processEvents();
        // processEvents() on its own can leave objects passed to deleteLater() alive here, since
        // no event loop is running in the test. Flushing the deferred deletes makes sure replaced
        // tiles are gone, which lets longCataloguesShowTheirFirstTiles count CategoryTile children
        // exactly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // In the order of the list: tiles that stay are moved, not made again.
        QLayout* column = panel->findChild<QWidget*>(QStringLiteral("tileList"))->layout();
        QStringList out;
        // The column can hold labels and other items besides tiles. The cast gives null for those,
        // and also for layout items without a widget, so both are skipped.
        for (int i = 0; i < column->count(); ++i) {
            auto* tile = qobject_cast<CategoryTile*>(column->itemAt(i)->widget());
            // isVisibleTo(panel) asks whether the tile would show if the panel did, so the answer
            // depends on the tile and the widgets between the two, not on the state of the window.
            if (!tile || !tile->isVisibleTo(panel)) continue;
            // An open pinned copy of mail reads "pin:mail+", and the closed plain copy reads
            // "mail". Callers that pass a key back to panel->tile() have to strip the plus sign
            // first.
            out << tile->property("tileKey").toString() +
                       (tile->spec().open ? QStringLiteral("+") : QString());
        }
        return out;
    }
    // Toggles a tile and waits until the toggle shows. It works in both directions because it
    // waits for a change from the state before the click, not for "open".
    void tapHeader(const QString& key) const {
        CategoryTile* tile = panel->tile(key);
        QVERIFY(tile);
        // Read before the click, since the click may already change the spec.
        const bool wasOpen = tile->spec().open;
        QTest::mouseClick(tile->findChild<TapRow*>(QStringLiteral("tileHeader")), Qt::LeftButton);
        // The tile is looked up by key on every poll, so the wait does not depend on the earlier
        // pointer still being the tile in use.
        QTRY_VERIFY(panel->tile(key)->spec().open != wasOpen);
    }
};

// Dialogs are top-level widgets even when they have a parent, so they are searched for here and
// not under the window. Hidden ones that are not deleted yet are passed over, which lets tests use
// a null result to mean that a dialog is closed.
template <class T> T* shownDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// Flattens entries into short strings so that order, folding and counts can be compared in one go.
// A header gives its label and count, such as "13th Dec 2", a chat gives "- " and its id, and
// "Today" stands without a count. A folded section therefore shows up as a header with no "- "
// lines after it.
QStringList headerTexts(const QList<ThreadEntry>& entries) {
    QStringList out;
    for (const ThreadEntry& e : entries) {
        if (e.kind == ThreadEntry::Kind::header)
            out << e.label +
                       (e.label == QLatin1String("Today") ? QString() : QStringLiteral(" %1").arg(e.count));
        else
            out << QStringLiteral("- ") + e.thread.id;
    }
    return out;
}

} // namespace

// Each slot without the _data suffix is one test, and a slot of the same name with that suffix
// supplies its rows. Tests must not rely on each other, because the state is built anew for them
// and taken down again in cleanup().
class TstLeftPanel : public TestCase, public StateTestBed {
    Q_OBJECT

    std::unique_ptr<FixedClock> clock;

    // The theme and the fixed clock are in place before the state is made, so whatever reads
    // colours or the time from then on gets the test's values. The service has to be started
    // before makeState(), and a failed start leaves the state unmade.
    void initEach() override {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        clock = std::make_unique<FixedClock>(now);
        QVERIFY(start());
        makeState();
    }

private Q_SLOTS:
    // Qt Test calls this once, before the first test, whereas cleanup() below runs after every
    // test and every data row.
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    // This also runs after a failed check, which returns early from the test and may leave a
    // dialog open. Without closing it here, shownDialog() could find it in the next row. Windows
    // go first, then the service and state, and the clock last, the reverse of the order in
    // initEach().
    void cleanup() {
        closeDialogsAndMenus();
        stop();
        clock.reset();
    }

    // The rows pin four rules. Today and later days share the label "Today", other days get an
    // ordinal and a month name, the year is added when it is not the current one, and 11 to 13
    // take "th" although 21, 22 and 23 take "st", "nd" and "rd". All twelve months appear, because
    // June, July and Sept are not cut to three letters.
    void sectionLabels_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("label");
        // The hour is arbitrary, since the label depends on the calendar day alone.
        auto on = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(10, 0)); };
        QTest::newRow("earlier today") << QDateTime(QDate(2026, 12, 14), QTime(0, 0)) << "Today";
        QTest::newRow("next week is today too") << on(2026, 12, 21) << "Today";
        // Only about fifteen hours before now, yet no longer "Today": the day decides, not the
        // distance in hours.
        QTest::newRow("yesterday has no word of its own")
            << QDateTime(QDate(2026, 12, 13), QTime(23, 59)) << "13th Dec";
        QTest::newRow("1st") << on(2026, 12, 1) << "1st Dec";
        QTest::newRow("2nd") << on(2026, 11, 2) << "2nd Nov";
        QTest::newRow("3rd") << on(2026, 10, 3) << "3rd Oct";
        QTest::newRow("4th") << on(2026, 8, 4) << "4th Aug";
        QTest::newRow("11th") << on(2026, 5, 11) << "11th May";
        QTest::newRow("12th") << on(2026, 4, 12) << "12th Apr";
        QTest::newRow("13th") << on(2026, 2, 13) << "13th Feb";
        QTest::newRow("21st") << on(2026, 1, 21) << "21st Jan";
        QTest::newRow("22nd") << on(2026, 6, 22) << "22nd June";
        QTest::newRow("23rd") << on(2026, 7, 23) << "23rd July";
        QTest::newRow("31st") << on(2026, 3, 31) << "31st Mar";
        QTest::newRow("September") << on(2026, 9, 30) << "30th Sept";
        QTest::newRow("last year carries its year") << on(2025, 12, 14) << "14th Dec 2025";
        QTest::newRow("an older year") << on(2024, 3, 1) << "1st Mar 2024";
        QTest::newRow("no time counts as now") << QDateTime() << "Today";
    }
    // Checks both overloads against the same label, one given the moment and one that has to find
    // it out itself.
    void sectionLabels() {
        QFETCH(QDateTime, time);
        QFETCH(QString, label);
        QCOMPARE(threadSectionLabel(time, now), label);
        QCOMPARE(threadSectionLabel(time), label); // through the fixed clock
    }

    void sectionsFoldAndOpen() {
        // The chats are given out of order, and the expected list has them newest first. Counted
        // from 14 December, "old" falls on the 11th, "older" on the 12th, "y1" and "y2" on the
        // 13th, and "future" on the 16th, which belongs to "Today".
        StateSetup::threads(*state) = {panelfixture::thread("old", "Old", now.addDays(-3)),
                                       panelfixture::thread("a", "A", now.addSecs(-3600)),
                                       panelfixture::thread("future", "Future", now.addDays(2)),
                                       panelfixture::thread("y1", "Y1", now.addDays(-1)),
                                       panelfixture::thread("y2", "Y2", now.addDays(-1).addSecs(-60)),
                                       panelfixture::thread("older", "Older", now.addDays(-2))};
        // Index 1 of the list as given is "a". In the shown entries it stands at index 2, after
        // the "Today" header and "future".
        StateSetup::currentThread(*state) = state->threads()[1];
        PanelWindow w(state.get());
        // At first only "Today" is unfolded. The older sections show a header with the number of
        // chats they hold.
        QCOMPARE(headerTexts(w.list()->entries()),
                 QStringList({"Today", "- future", "- a", "13th Dec 2", "12th Dec 1", "11th Dec 1"}));
        QVERIFY(w.list()->entries()[2].selected);
        QVERIFY(!w.list()->entries()[1].selected);
        QVERIFY(!w.panel->findChild<QLabel*>(QStringLiteral("noConversations"))->isVisible());

        w.clickEntry(0); // "Today" does not fold
        // Opening "13th Dec" puts its two chats right below it, so "12th Dec" moves from index 4
        // to index 6. The checks below use the shifted index.
        w.clickEntry(3);
        QCOMPARE(headerTexts(w.list()->entries()), QStringList({"Today", "- future", "- a", "13th Dec 2",
                                                                "- y1", "- y2", "12th Dec 1", "11th Dec 1"}));
        QVERIFY(w.list()->entries()[3].open);
        QVERIFY(!w.list()->entries()[6].open);
        // The second click on the same header folds it again, which brings back the six entries
        // and empties the set of expanded labels.
        w.clickEntry(3);
        QCOMPARE(w.list()->entries().size(), 6);
        QCOMPARE(w.panel->expanded(), QSet<QString>());

        // The opened sections survive a reload; a chat row opens its chat and calls the pick action.
        w.clickEntry(4);
        // Removes "old", the only chat of "11th Dec", so its header goes as well. With "12th Dec"
        // open there were seven entries, so waiting for six shows that the reload has arrived.
        StateSetup::threads(*state).removeAt(0);
        Q_EMIT state->changed(AppState::Change::threads);
        QTRY_COMPARE(w.list()->entries().size(), 6);
        QCOMPARE(w.panel->expanded(), QSet<QString>({QStringLiteral("12th Dec")}));
        // Opening a chat asks the service for it, so the route has to be in place before the
        // click.
        service->route("GET", QStringLiteral("/api/threads/*"), FakeReply::json(Json::array()));
        w.clickEntry(1);
        QCOMPARE(w.picks, 1);
        // Entry 1 is "future", which became the current chat within the click itself, as no
        // waiting is needed here.
        QCOMPARE(state->currentThread()->id, QStringLiteral("future"));
    }

    // The last row going under the account footer fades out over the list's foot instead of
    // being cut through its text; at the end of the list, or with nothing below, no fade covers it.
    void listFadesUnderTheFooter() {
        // Thirty chats one minute apart reach back to 14:31, so all of them fall under "Today",
        // which does not fold. That makes the list taller than the 900 high window and gives the
        // bar something to scroll.
        for (int i = 0; i < 30; ++i)
            StateSetup::threads(*state) << panelfixture::thread(
                QStringLiteral("t%1").arg(i), QStringLiteral("Chat %1").arg(i), now.addSecs(-60 * i));
        PanelWindow w(state.get());
        QScrollArea* scroll = w.panel->scrollArea();
        QScrollBar* bar = scroll->verticalScrollBar();
        auto* fade = w.panel->findChild<QWidget*>(QStringLiteral("panelListFade"));
        QVERIFY(fade);
        // The scroll range exists only once the layout has run, so it is polled before anything is
        // compared with it.
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_VERIFY(fade->isVisible());
        // The viewport's geometry is in the coordinates of the scroll area. The fade is a child of
        // that same scroll area, as the child order check below requires, so the two rectangles
        // can be compared directly.
        const QRect view = scroll->viewport()->geometry();
        QCOMPARE(fade->geometry().bottom(), view.bottom());
        QCOMPARE(fade->width(), view.width());
        QVERIFY(fade->height() >= 20);
        // Above the rows it covers, and blind to the pointer.
        QVERIFY(fade->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(scroll->children().indexOf(fade) > scroll->children().indexOf(scroll->viewport()));
        // Moving the bar hides or shows the fade in the same call, so these checks do not poll.
        bar->setValue(bar->maximum());
        QVERIFY(!fade->isVisible());
        bar->setValue(0);
        QVERIFY(fade->isVisible());

        // With no chats left there is nothing to scroll, which is the other case without a fade:
        // the bar is at its end and at its start at once.
        StateSetup::threads(*state).clear();
        Q_EMIT state->changed(AppState::Change::threads);
        QTRY_COMPARE(bar->maximum(), 0);
        QVERIFY(!fade->isVisible());
    }

    void emptyListSaysSo() {
        // The state is left as makeState() built it, without chats. No "Today" header is made for
        // an empty list, and the list takes no height, so the label stands alone.
        PanelWindow w(state.get());
        QVERIFY(w.panel->findChild<QLabel*>(QStringLiteral("noConversations"))->isVisible());
        QVERIFY(w.list()->entries().isEmpty());
        QCOMPARE(w.list()->height(), 0);
    }

    void menuOffersShareOnlyWhenAllowed_data() {
        QTest::addColumn<int>("known"); // 0 nothing known, 1 profile without hidden features, 2 share hidden
        QTest::addColumn<QStringList>("entries");
        const QStringList all = {"Rename", "Share…", "Download chat (.md, debug)", "Delete"};
        // An unknown profile is treated like a hidden feature: "Share…" stays out until it is
        // known to be allowed. The other three entries do not depend on the profile.
        QTest::newRow("nothing known yet") << 0 << QStringList({all[0], all[2], all[3]});
        QTest::newRow("allowed") << 1 << all;
        QTest::newRow("hidden") << 2 << QStringList({all[0], all[2], all[3]});
    }
    void menuOffersShareOnlyWhenAllowed() {
        QFETCH(int, known);
        QFETCH(QStringList, entries);
        // The three cases leave the state alone, set a profile, or set only the list of hidden
        // features. They are set before the window is built, so the menu finds them when it opens.
        if (known == 1) StateSetup::me(*state) = Profile::fromJson(Json{{"display_name", "Asha"}});
        if (known == 2) StateSetup::featuresHidden(*state) = QStringList{QStringLiteral("share")};
        StateSetup::threads(*state) = {panelfixture::thread("t1", "One", now)};
        PanelWindow w(state.get());
        // Entry 0 is the "Today" header, so the single chat is entry 1. The other menu tests use
        // the same index.
        QMenu* menu = w.openMenu(1);
        QVERIFY(menu);
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text();
        QCOMPARE(texts, entries);
    }

    // "Delete" shows its text, not only its icon, in the danger colour; the other entries do not.
    void deleteEntryIsDrawnInTheDangerColour() {
        StateSetup::threads(*state) = {panelfixture::thread("t1", "One", now)};
        PanelWindow w(state.get());
        QMenu* menu = w.openMenu(1);
        QVERIFY(menu);
        // An entry under the pointer or the keyboard may be drawn highlighted. Clearing the active
        // action makes the grabbed picture show the plain colours.
        menu->setActiveAction(nullptr);
        const QImage drawn = menu->grab().toImage();
        const QColor danger = KeltoThemeX::tokens().danger;
        // Counts the pixels of one entry that are close to the danger colour. The differences of
        // red, green and blue are added up and have to stay below 40, so a pixel off by 10 in each
        // channel (30) counts and one off by 15 (45) does not. The tolerance lets in some of the
        // softened edges of the letters.
        const auto inked = [&](const char* name) {
            // Only the part right of the icon: the text.
            const QRect row = menu->actionGeometry(menu->findChild<QAction*>(QLatin1String(name)));
            int count = 0;
            for (int y = row.top(); y <= row.bottom(); ++y)
                for (int x = row.left() + 40; x <= row.right(); ++x) {
                    // The grabbed image is in device pixels while the entry's rectangle is in
                    // logical ones. At a ratio of 2, logical x 50 is read from image column 100.
                    const QColor c =
                        drawn.pixelColor(x * drawn.devicePixelRatio(), y * drawn.devicePixelRatio());
                    if (qAbs(c.red() - danger.red()) + qAbs(c.green() - danger.green()) +
                            qAbs(c.blue() - danger.blue()) <
                        40)
                        ++count;
                }
            return count;
        };
        // More than ten pixels means that real strokes are drawn in the colour, not a stray match.
        // The count is printed on failure to show how far off it was.
        QVERIFY2(inked("deleteChat") > 10, qPrintable(QString::number(inked("deleteChat"))));
        QCOMPARE(inked("renameChat"), 0);
        QCOMPARE(menu->findChild<QAction*>(QStringLiteral("deleteChat"))->text(), QStringLiteral("Delete"));
    }

    // The selected chat's background comes and goes over a moment rather than at once: in the
    // turn of the change nothing has moved yet, and then it arrives.
    void selectionFades() {
        // The list is used on its own here, with rows built by threadRows(), so the selected id is
        // passed in directly and no state or service takes part.
        const QList<Thread> threads = {panelfixture::thread("a", "A", now.addSecs(-60)),
                                       panelfixture::thread("b", "B", now.addSecs(-120))};
        ThreadList list;
        list.resize(300, 200);
        list.setEntries(ThreadList::threadRows(threads, now, {}, QStringLiteral("a")));
        list.show();
        // The first entries given to a list do not fade: the selected chat has its full background
        // straight away.
        QCOMPARE(list.selectedShare(QStringLiteral("a")), 1.0);
        list.setEntries(ThreadList::threadRows(threads, now, {}, QStringLiteral("b")));
        // Read in the same turn as the change, before the animation has advanced. The new chat is
        // still at 0 and the old one still at 1, so the fade starts from what was on screen.
        QCOMPARE(list.selectedShare(QStringLiteral("b")), 0.0);
        QCOMPARE(list.selectedShare(QStringLiteral("a")), 1.0);
        QTRY_COMPARE(list.selectedShare(QStringLiteral("b")), 1.0);
        // Checked without polling: once "b" has arrived at 1, "a" has to be at 0, so both run over
        // the same time.
        QCOMPARE(list.selectedShare(QStringLiteral("a")), 0.0);
        // No selection at all fades the last selected chat out in the same way.
        list.setEntries(ThreadList::threadRows(threads, now, {}, std::nullopt));
        QTRY_COMPARE(list.selectedShare(QStringLiteral("b")), 0.0);
    }

    // Rows of the panel (tile headers, topics) change their background over the same moment.
    void rowBackgroundFades() {
        // A single row in a plain host widget, so no tile can set the fill meanwhile.
        QWidget host;
        host.resize(200, 60);
        auto* row = new TapRow(&host);
        row->setHoverFill({}); // wherever the pointer is
        row->setGeometry(0, 0, 200, 40);
        host.show();
        QCOMPARE(row->shownFill().alpha(), 0);
        const QColor target = KeltoThemeX::tokens().accent;
        // The fill is given as a function of the theme's tokens, not as a fixed colour. The row
        // resolves it, which is why the test compares against the accent token.
        row->setFill([](const KeltoTokens& t) { return t.accent; });
        QCOMPARE(row->shownFill().alpha(), 0);
        QTRY_COMPARE(row->shownFill(), target);
        // An empty function means no fill. The row keeps showing the old colour in this turn and
        // then fades to transparent.
        row->setFill({});
        QCOMPARE(row->shownFill(), target);
        QTRY_COMPARE(row->shownFill().alpha(), 0);
    }

    // "Close sidebar" draws the same glyph as the rail's "Open sidebar".
    void closeSidebarUsesTheSidebarGlyph() {
        QWidget window;
        // The fourth argument is a real callback here, while PanelWindow passes an empty one. The
        // panel is also placed in a bare window, so it has to be sized by hand.
        auto* panel = new LeftPanel(
            *state, routerOf(*state), [] {}, [] {}, &window);
        window.resize(300, 700);
        panel->resize(300, 700);
        window.show();
        auto* glyph = panel->findChild<SidebarIcon*>(QStringLiteral("closeSidebarGlyph"));
        QVERIFY(glyph);
        QCOMPARE(glyph->parentWidget(), panel->closeButton());
        QCOMPARE(glyph->size(), QSize(20, 20));
        QCOMPARE(glyph->color(), KeltoThemeX::tokens().textSecondary);
        // The glyph is a child widget that draws itself, so the button must have no icon of its
        // own, or two pictures would lie on top of each other.
        QVERIFY(panel->closeButton()->icon().isNull());
        QCOMPARE(panel->closeButton()->toolTip(), QStringLiteral("Close sidebar"));
    }

    // The name is trimmed before it is sent, and a name that is blank after trimming sends nothing
    // even when saved.
    void renameStoresTheTrimmedName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("save");    // false: Cancel
        QTest::addColumn<QString>("sent"); // empty: nothing sent
        QTest::newRow("blanks around") << "  Goa plans  " << true << "Goa plans";
        QTest::newRow("blanks only") << "   " << true << "";
        QTest::newRow("cancelled") << "Goa plans" << false << "";
    }
    void renameStoresTheTrimmedName() {
        QFETCH(QString, typed);
        QFETCH(bool, save);
        QFETCH(QString, sent);
        // The route is registered for the rows that send nothing too. An unwanted request would
        // then still be recorded and make the count differ from 0.
        service->route("PATCH", QStringLiteral("/api/threads/t1"),
                       FakeReply::json(Json{{"title", "Goa plans"}}));
        StateSetup::threads(*state) = {panelfixture::thread("t1", "Trip", now)};
        PanelWindow w(state.get());
        // The action is triggered directly, and the dialog is there when the call returns, so it
        // does not block the test.
        w.openMenu(1)->findChild<QAction*>(QStringLiteral("renameChat"))->trigger();
        auto* dialog = shownDialog<RenameDialog>();
        QVERIFY(dialog);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("renameField"));
        QCOMPARE(field->text(), QStringLiteral("Trip"));
        QCOMPARE(field->maxLength(), 120);
        field->setText(typed);
        // The counter goes by what was typed, not by the trimmed name. "  Goa plans  " counts as
        // 13/120 although only 9 characters are sent.
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("renameCounter"))->text(),
                 QStringLiteral("%1/120").arg(typed.size()));
        QTest::mouseClick(dialog->findChild<QPushButton*>(save ? "renameSave" : "renameCancel"),
                          Qt::LeftButton);
        // To show that nothing was sent, the test first lets pending work finish. Without
        // settled(), a request still on its way would be missed. The count of 0 also means that
        // building the panel asks the service for nothing.
        if (sent.isEmpty()) {
            QVERIFY(settled());
            QCOMPARE(service->requests().size(), 0);
            return;
        }
        QVERIFY(service->waitForRequest());
        QCOMPARE(service->requests()[0].json(), Json({{"title", sent.toStdString()}}));
        // The list takes on the new title some time after the request, so the entry is fetched
        // again on every poll.
        QTRY_COMPARE(w.list()->entries()[1].thread.title, std::optional<QString>(sent));
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("Delete") << true;
        QTest::newRow("Cancel") << false;
    }
    void deleteAsksFirst() {
        QFETCH(bool, confirm);
        // Registered for the Cancel row as well, where it must stay unused.
        service->route("DELETE", QStringLiteral("/api/threads/t1"), FakeReply::json(Json::object()));
        StateSetup::threads(*state) = {panelfixture::thread("t1", QString(), now),
                                       panelfixture::thread("t2", "Two", now.addSecs(-5))};
        // Makes sure the chat has no title at all, as opposed to an empty one. The dialog then
        // names it "Untitled".
        StateSetup::threads(*state)[0].title.reset();
        PanelWindow w(state.get());
        w.openMenu(1)->findChild<QAction*>(QStringLiteral("deleteChat"))->trigger();
        auto* dialog = shownDialog<ConfirmDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text(),
                 QStringLiteral("Delete chat?"));
        QCOMPARE(
            dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text(),
            QStringLiteral("Delete \"Untitled\"? It leaves your list; the agent's memory notes are kept."));
        QTest::mouseClick(dialog->findChild<QPushButton*>(confirm ? "confirmAction" : "confirmCancel"),
                          Qt::LeftButton);
        // After Cancel the "Today" header and both chats are still there, which makes three
        // entries.
        if (!confirm) {
            QVERIFY(settled());
            QCOMPARE(service->requests().size(), 0);
            QCOMPARE(w.list()->entries().size(), 3);
            return;
        }
        QVERIFY(service->waitForRequest());
        QCOMPARE(service->requests()[0].path, QStringLiteral("/api/threads/t1"));
        // The deleted chat leaves the list without a reload being announced by the test, and the
        // header stays because "t2" is still under it.
        QTRY_COMPARE(headerTexts(w.list()->entries()), QStringList({"Today", "- t2"}));
    }

    void shareShowsTheLinkAndCopiesIt() {
        service->route("POST", QStringLiteral("/api/threads/t1/share"),
                       FakeReply::json(Json{{"url", "https://share.example/s/abc"}}));
        // Any known profile without hidden features is enough for the menu to offer "Share…";
        // without this line the action would not be found.
        StateSetup::me(*state) = Profile();
        StateSetup::threads(*state) = {panelfixture::thread("t1", "One", now)};
        PanelWindow w(state.get());
        w.openMenu(1)->findChild<QAction*>(QStringLiteral("shareChat"))->trigger();
        // The dialog appears only after the service has answered with the link, so it is polled
        // and then looked up once more for its pointer.
        QTRY_VERIFY(shownDialog<ShareDialog>());
        auto* dialog = shownDialog<ShareDialog>();
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("shareLink"))->text(),
                 QStringLiteral("https://share.example/s/abc"));
        // Emptied first, so that text left over from elsewhere cannot make the next check pass.
        QApplication::clipboard()->clear();
        QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("shareCopy")), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("https://share.example/s/abc"));
        QCOMPARE(noticeOnTop(w.host), QStringLiteral("Link copied"));
        QVERIFY(dialog->isVisible()); // the box's button leaves it open
        // The button at the dialog's foot copies too, but closes the dialog as well, unlike the
        // one in the link box.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("shareCopyLink")), Qt::LeftButton);
        QVERIFY(!shownDialog<ShareDialog>());
        // The notice of this second copy has to wait, as the first one is still showing.
        QCOMPARE(w.host->waiting(), 1);
    }

    void failedShareShowsItsNotice() {
        // The reply arrives but has no "url" in it. That counts as a failure like any other: a
        // notice in the window and no dialog.
        service->route("POST", QStringLiteral("/api/threads/t1/share"), FakeReply::json(Json::object()));
        StateSetup::me(*state) = Profile();
        StateSetup::threads(*state) = {panelfixture::thread("t1", "One", now)};
        PanelWindow w(state.get());
        w.openMenu(1)->findChild<QAction*>(QStringLiteral("shareChat"))->trigger();
        QTRY_COMPARE(w.host->shownText(), QStringLiteral("Could not create the link"));
        QVERIFY(!shownDialog<ShareDialog>());
    }

    void shareAfterThePanelWentShowsNothing() {
        service->route("POST", QStringLiteral("/api/threads/t1/share"),
                       FakeReply::json(Json{{"url", "https://share.example/s/abc"}}));
        // Stands in for the panel as the owner of the request. It is deleted before the event loop
        // gets to run, so the reply is certain to come after it has gone.
        auto* context = new QWidget;
        showShareDialog(context, *state, panelfixture::thread("t1", "One", now));
        delete context;
        QVERIFY(service->waitForRequest());
        // The request being seen is not enough, since the reply still has to come back and be
        // handled. Only after that does the missing dialog mean anything.
        QVERIFY(settled());
        QVERIFY(!shownDialog<ShareDialog>());
    }

    // Any typed text, even blanks alone, switches the panel to search: the pinned copies go and
    // the matching tiles open. Matching ignores case and blanks around the text, and it looks at
    // titles, topic prompts and connector names. The note repeats the text just as typed, blanks
    // included.
    void searchFiltersTilesNotChats_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<QString>("note"); // empty: no note
        const QStringList catalogue = {"mail", "travel", "goals", "money", "health", "lab"};
        QStringList allOpen;
        for (const QString& id : catalogue)
            allOpen << id + "+";
        // With no query the pinned categories appear twice, first as copies under their own label
        // and then in their usual place, all of them closed.
        QTest::newRow("no query: pinned first, then all")
            << "" << QStringList({"pin:mail", "pin:health"}) + catalogue << "";
        QTest::newRow("blanks: all open, no pinned group") << "   " << allOpen << "";
        QTest::newRow("title") << "TRAV" << QStringList({"travel+"}) << "";
        QTest::newRow("topic prompt") << " beach " << QStringList({"travel+"}) << "";
        QTest::newRow("connector name") << "outlook" << QStringList({"mail+"}) << "";
        QTest::newRow("nothing") << " zzz " << QStringList()
                                 << "Nothing matches \" zzz \". Just ask in the chat.";
    }
    void searchFiltersTilesNotChats() {
        QFETCH(QString, query);
        QFETCH(QStringList, tiles);
        QFETCH(QString, note);
        StateSetup::categories(*state) = panelfixture::categories();
        StateSetup::threads(*state) = panelfixture::manyThreads(12, now);
        PanelWindow w(state.get());
        // Taken before typing, so that the chats can be shown to be untouched by the search, entry
        // by entry.
        const QList<ThreadEntry> before = w.list()->entries();
        QTest::keyClicks(w.panel->findChild<QLineEdit*>(QStringLiteral("panelSearch")), query);
        QCOMPARE(w.tiles(), tiles);
        // The label may be hidden or not exist at all, and both count as not shown. It belongs to
        // the pinned group, so it shows only without a query.
        QCOMPARE(w.panel->findChild<QLabel*>(QStringLiteral("pinnedLabel")) != nullptr &&
                     w.panel->findChild<QLabel*>(QStringLiteral("pinnedLabel"))->isVisibleTo(w.panel),
                 query.isEmpty());
        auto* nothing = w.panel->findChild<QLabel*>(QStringLiteral("nothingMatches"));
        QCOMPARE(nothing->isVisibleTo(w.panel), !note.isEmpty());
        if (!note.isEmpty()) QCOMPARE(nothing->text(), note);
        QCOMPARE(w.list()->entries(), before);
        auto* clear = w.panel->findChild<QAction*>(QStringLiteral("searchClear"));
        QCOMPARE(clear->isVisible(), !query.isEmpty());
        // With an empty field there is nothing to clear, so the rest applies to the searching rows
        // only.
        if (query.isEmpty()) return;
        clear->trigger();
        QCOMPARE(w.panel->query(), QString());
        // The pinned copies being back at the top shows that the panel has left the search.
        QCOMPARE(w.tiles().value(0), QStringLiteral("pin:mail"));
    }

    // A catalogue or a search past the first few dozen categories shows their first tiles and
    // counts the rest in a line under them; a search reaches a category past the cut. The category
    // the conversation focuses shows after them even past the cut, and the panel scrolls to it.
    void longCataloguesShowTheirFirstTiles_data() {
        QTest::addColumn<int>("categories");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("focus");            // the category the conversation focuses, if any
        QTest::addColumn<QStringList>("firstAndLast"); // the first and last tile shown, unpinned
        QTest::addColumn<int>("tiles");
        QTest::addColumn<QString>("more"); // empty: no line
        // The expected values are computed from the same limit that the interface uses, so the
        // rows stay right when it changes.
        const int cut = int(ui::shownEntries);
        QTest::newRow("just fits") << cut << ""
                                   << "" << QStringList({"c0", QStringLiteral("c%1").arg(cut - 1)}) << cut
                                   << "";
        QTest::newRow("past the cut")
            << cut + 70 << ""
            << "" << QStringList({"c0", QStringLiteral("c%1").arg(cut - 1)}) << cut << "70 more categories";
        QTest::newRow("one past the cut")
            << cut + 1 << ""
            << "" << QStringList({"c0", QStringLiteral("c%1").arg(cut - 1)}) << cut << "1 more category";
        QTest::newRow("search matching all")
            << cut + 70 << "area"
            << "" << QStringList({"c0+", QStringLiteral("c%1+").arg(cut - 1)}) << cut << "70 more categories";
        // The query ends with the dot that the titles have. Without it, "area 1" would match "Area
        // 10." and further ones as well, and the row expects exactly one tile.
        QTest::newRow("search past the cut")
            << cut + 70 << QStringLiteral("area %1.").arg(cut + 60) << ""
            << QStringList({QStringLiteral("c%1+").arg(cut + 60), QStringLiteral("c%1+").arg(cut + 60)}) << 1
            << "";
        // Of the 70 categories past the cut one is shown because of the focus, so the tiles are
        // one more than the cut and the line counts 69.
        QTest::newRow("focus past the cut")
            << cut + 70 << "" << QStringLiteral("c%1").arg(cut + 20)
            << QStringList({"c0", QStringLiteral("c%1+").arg(cut + 20)}) << cut + 1 << "69 more categories";
        // The focused category is the only one past the cut. Showing it leaves nothing to count,
        // so the line disappears.
        QTest::newRow("focus the last one past the cut")
            << cut + 1 << "" << QStringLiteral("c%1").arg(cut)
            << QStringList({"c0", QStringLiteral("c%1+").arg(cut)}) << cut + 1 << "";
        // The focused tile is already among the first ones, so no tile is added and the line still
        // counts 70. The last tile is the usual one and stays closed.
        QTest::newRow("focus within the cut")
            << cut + 70 << "" << QStringLiteral("c%1").arg(cut - 2)
            << QStringList({"c0", QStringLiteral("c%1").arg(cut - 1)}) << cut << "70 more categories";
        QTest::newRow("search matching all, focus past the cut")
            << cut + 70 << "area" << QStringLiteral("c%1").arg(cut + 20)
            << QStringList({"c0+", QStringLiteral("c%1+").arg(cut + 20)}) << cut + 1 << "69 more categories";
    }
    void longCataloguesShowTheirFirstTiles() {
        QFETCH(int, categories);
        QFETCH(QString, query);
        QFETCH(QString, focus);
        QFETCH(QStringList, firstAndLast);
        QFETCH(int, tiles);
        QFETCH(QString, more);
        QList<CategoryInfo> catalogue;
        // Ids run from c0 and titles carry the same number, so a tile can be traced back to its
        // position in the catalogue.
        for (int i = 0; i < categories; ++i) {
            CategoryInfo c;
            c.id = QStringLiteral("c%1").arg(i);
            c.title = QStringLiteral("Area %1.").arg(i);
            catalogue << c;
        }
        StateSetup::categories(*state) = catalogue;
        PanelWindow w(state.get());
        // The query is typed before the focus is set, so in the row with both, the focus reaches a
        // panel that is already searching.
        QTest::keyClicks(w.panel->findChild<QLineEdit*>(QStringLiteral("panelSearch")), query);
        if (!focus.isEmpty()) {
            state->setActiveCategory(focus, QString());
            // The panel follows the active category on a later turn. The tiles must not be read
            // before that, as the extra one would still be missing.
            QTRY_COMPARE(w.panel->openTileKey(), std::optional<QString>(focus));
        }
        QStringList shown = w.tiles();
        // Pinned copies are left out, because the expected count and the first and last tile refer
        // to the plain list.
        shown.removeIf([](const QString& key) { return key.startsWith(QLatin1String("pin:")); });
        QCOMPARE(shown.size(), tiles);
        QCOMPARE(QStringList({shown.first(), shown.last()}), firstAndLast);
        // No tile is made beyond those shown.
        QCOMPARE(w.panel->findChildren<CategoryTile*>().size(), w.tiles().size());
        auto* line = w.panel->findChild<QLabel*>(QStringLiteral("moreCategories"));
        QVERIFY(line);
        QCOMPARE(line->isVisibleTo(w.panel), !more.isEmpty());
        if (!more.isEmpty()) QCOMPARE(line->text(), more);
        if (focus.isEmpty()) return;
        // The panel scrolls the focused tile into view, wherever it stands.
        CategoryTile* tile = w.panel->tile(focus);
        QVERIFY(tile);
        QVERIFY(tile->spec().focused);
        QWidget* viewport = w.panel->scrollArea()->viewport();
        // Only the tile's top left corner has to lie in the viewport, since an open tile may be
        // taller than what is visible. It is polled because scrolling can happen after the tile
        // has been placed.
        QTRY_VERIFY(viewport->rect().contains(tile->mapTo(viewport, QPoint(0, 0))));
    }

    // A keystroke updates the tiles that still match instead of making them again, and the
    // focus stays in the field while typing and clearing.
    void searchKeepsTilesAndFocus() {
        StateSetup::categories(*state) = panelfixture::categories();
        PanelWindow w(state.get());
        w.window.activateWindow();
        // Qt reports a focus widget only for an active window, so without this wait the focus
        // checks could not hold.
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        auto* search = w.panel->findChild<QLineEdit*>(QStringLiteral("panelSearch"));
        search->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), search);
        // Maps each shown tile's key to its widget. The plus sign is removed from the keys,
        // because the same tile may be closed before a keystroke and open after it.
        auto shownTiles = [&] {
            QHash<QString, CategoryTile*> out;
            for (const QString& key : w.tiles())
                out.insert(QString(key).remove(u'+'), w.panel->tile(QString(key).remove(u'+')));
            return out;
        };
        QHash<QString, CategoryTile*> before = shownTiles();
        // The field goes from "a" to "al" and back to "a", so tiles are both taken away and
        // brought back.
        for (const QString& typed : {QStringLiteral("a"), QStringLiteral("l"), QStringLiteral("\b")}) {
            if (typed == QLatin1String("\b"))
                QTest::keyClick(search, Qt::Key_Backspace);
            else
                QTest::keyClicks(search, typed);
            const QHash<QString, CategoryTile*> after = shownTiles();
            int kept = 0;
            for (auto it = after.cbegin(); it != after.cend(); ++it) {
                // A tile that only now matches again may be a new widget, so just those shown
                // before the keystroke as well are compared.
                if (!before.contains(it.key())) continue;
                // Compares the pointers: the same key must be the very same widget, not an equal
                // one made again.
                QCOMPARE(it.value(), before.value(it.key()));
                ++kept;
            }
            // Without this, a step in which no tile carried over would pass with nothing compared.
            QVERIFY2(kept > 0, qPrintable(search->text()));
            QCOMPARE(QApplication::focusWidget(), search);
            // The next keystroke is measured against this one, not against the unfiltered list.
            before = after;
        }
        search->clear();
        QCOMPARE(w.tiles().value(0), QStringLiteral("pin:mail"));
        QCOMPARE(QApplication::focusWidget(), search);
    }

    // The tapped header is the same widget after the tap and keeps the focus, also through a
    // refresh the state asks for; Enter on the focused header taps it too.
    void headerTapKeepsFocus_data() {
        QTest::addColumn<int>("taps");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("stateChanges");
        QTest::newRow("open") << 1 << false << false;
        QTest::newRow("open and close") << 2 << false << false;
        QTest::newRow("open, then the state changes") << 1 << false << true;
        QTest::newRow("open with Enter") << 1 << true << false;
    }
    void headerTapKeepsFocus() {
        QFETCH(int, taps);
        QFETCH(bool, byKey);
        QFETCH(bool, stateChanges);
        StateSetup::categories(*state) = panelfixture::categories();
        PanelWindow w(state.get());
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // The pointers are taken before the first tap. The checks at the end need them to prove
        // that neither the tile nor its header was replaced.
        CategoryTile* tile = w.panel->tile(QStringLiteral("travel"));
        TapRow* header = tile->header();
        // A key press goes to a header that has been focused by hand, whereas in the mouse rows
        // the click itself has to bring the focus.
        if (byKey) {
            header->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), header);
            QTest::keyClick(header, Qt::Key_Return);
        } else {
            for (int i = 0; i < taps; ++i)
                QTest::mouseClick(header, Qt::LeftButton);
        }
        // An odd number of taps leaves the tile open, an even number closed. The key changes
        // within the click, so this is not polled.
        QCOMPARE(w.panel->openTileKey(), taps % 2 ? std::optional<QString>("travel") : std::nullopt);
        if (stateChanges) {
            // One goal in the work lists gives the goals tile a badge. Waiting for it proves that
            // the panel has been through the refresh before the travel tile is compared.
            StateSetup::work(*state) = WorkLists{{Goal()}, {}, {}, {}, {}};
            Q_EMIT state->changed(AppState::Change::work | AppState::Change::categories);
            QTRY_VERIFY(
                w.panel->tile(QStringLiteral("goals"))->findChild<TintChip*>(QStringLiteral("tileBadge")));
        }
        QCOMPARE(w.tiles().contains(QStringLiteral("travel+")), taps % 2 == 1);
        QCOMPARE(w.panel->tile(QStringLiteral("travel")), tile);
        QCOMPARE(tile->header(), header);
        QCOMPARE(QApplication::focusWidget(), header);
    }

    void topicsUnderASearch() {
        StateSetup::categories(*state) = panelfixture::categories();
        PanelWindow w(state.get());
        // Lists the topic rows a tile currently has, by the accessible names of their labels.
        auto topicsOf = [&](const QString& key) {
            QStringList out;
            for (auto* row : w.panel->tile(key)->findChildren<TapRow*>(QStringLiteral("topicRow")))
                out << row->findChild<QLabel*>(QStringLiteral("topicLabel"))->accessibleName();
            return out;
        };
        auto* search = w.panel->findChild<QLineEdit*>(QStringLiteral("panelSearch"));
        // The text fits one topic and not the category's title, so only that topic stays.
        QTest::keyClicks(search, QStringLiteral("hotel"));
        QCOMPARE(topicsOf("travel"), QStringList({"Hotels"}));
        // Here the title itself matches, and then the tile keeps all its topics.
        search->setText(QStringLiteral("travel"));
        QCOMPARE(topicsOf("travel"), QStringList({"Flights", "Hotels"}));
        // Connectors are never filtered.
        search->setText(QStringLiteral("gmail"));
        // The text fits only one of the two connectors, yet both rows stay, while the topics, none
        // of which match, are gone.
        QCOMPARE(w.panel->tile("mail")->findChildren<QWidget*>(QStringLiteral("connectorRow")).size(), 2);
        QCOMPARE(topicsOf("mail"), QStringList());
    }

    void tilesOpenOneAtATime() {
        StateSetup::categories(*state) = panelfixture::categories();
        PanelWindow w(state.get());
        // The pinned copy and the plain tile are separate keys, so opening one leaves the other
        // alone.
        w.tapHeader("pin:mail");
        QCOMPARE(w.panel->openTileKey(), std::optional<QString>("pin:mail"));
        QVERIFY(w.tiles().contains("pin:mail+"));
        QVERIFY(w.tiles().contains("mail")); // the lower copy stays closed
        // Opening travel closes the pinned mail tile without another tap, as there is one open key
        // for the whole panel.
        w.tapHeader("travel");
        QVERIFY(w.tiles().contains("pin:mail"));
        QVERIFY(w.tiles().contains("travel+"));
        w.tapHeader("travel");
        QCOMPARE(w.panel->openTileKey(), std::nullopt);
    }

    void tileHeaders_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("badge"); // empty: none
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("connected connectors") << "mail"
                                              << "1 on" << QStringList();
        // Two goals and one reminder are set up below, and the badge adds them up to 3.
        QTest::newRow("goals count all work") << "goals"
                                              << "3 active" << QStringList();
        QTest::newRow("coming soon: no badge") << "health"
                                               << "" << QStringList({"Coming soon"});
        QTest::newRow("testing") << "lab"
                                 << "" << QStringList({"Admins only"});
        QTest::newRow("nothing to count") << "travel"
                                          << "" << QStringList();
    }
    void tileHeaders() {
        QFETCH(QString, id);
        QFETCH(QString, badge);
        QFETCH(QStringList, chips);
        StateSetup::categories(*state) = panelfixture::categories();
        // The first list holds the goals and the second the reminders. The other three stay empty.
        StateSetup::work(*state) = WorkLists{{Goal(), Goal()}, {Reminder()}, {}, {}, {}};
        PanelWindow w(state.get());
        CategoryTile* tile = w.panel->tile(id);
        auto* badgeChip = tile->findChild<TintChip*>(QStringLiteral("tileBadge"));
        QCOMPARE(badgeChip ? badgeChip->text() : QString(), badge);
        // What is left after the badge are the chips that tell a category's status.
        QStringList shownChips;
        for (auto* chip : tile->findChildren<TintChip*>())
            if (chip != badgeChip) shownChips << chip->text();
        QCOMPARE(shownChips, chips);
    }

    // Names the rows a tile's body is made of. Connectors come before topics, then the way to more
    // apps and the prompts. The note for built-in categories gives way to the work list in one
    // tile and to a dashboard row in another.
    void openTileBodies_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("parts"); // object names of the body's rows, in order
        QTest::addColumn<QString>("more");
        QTest::newRow("mail") << "mail"
                              << QStringList({"connectorRow", "connectorRow", "topicRow", "moreApps",
                                              "tryLabel", "promptRow"})
                              << "More mail apps";
        QTest::newRow("built in, more without a query")
            << "money" << QStringList({"moreApps", "builtInNote"}) << "More · all 1,500+ apps";
        QTest::newRow("goals: the work list, never the note")
            << "goals" << QStringList({"topicRow", "workList"}) << "";
        QTest::newRow("dashboard instead of the note") << "lab" << QStringList({"dashboardRow"}) << "";
    }
    void openTileBodies() {
        QFETCH(QString, id);
        QFETCH(QStringList, parts);
        QFETCH(QString, more);
        StateSetup::categories(*state) = panelfixture::categories();
        // Only "lab" has a dashboard, and it has no data yet. The dashboard row is shown all the
        // same.
        StateSetup::dashboards(*state) = {
            DashboardSummary::fromJson(Json{{"category", "lab"}, {"has_data", false}})};
        PanelWindow w(state.get());
        w.tapHeader(id);
        QWidget* body = w.panel->tile(id)->findChild<QWidget*>(QStringLiteral("tileBody"));
        // The body's children also include its layout and unnamed widgets. Only named widgets are
        // collected, in the order in which they stand among the children.
        QStringList names;
        for (QObject* child : body->children())
            if (child->isWidgetType() && !child->objectName().isEmpty()) names << child->objectName();
        QCOMPARE(names, parts);
        if (!more.isEmpty())
            QCOMPARE(body->findChild<QLabel*>(QStringLiteral("moreAppsLabel"))->text(), more);
    }

    void topicsAndPromptsAsk() {
        // The thread cannot be made: the text is kept as unsent, which shows what was sent.
        service->route("POST", QStringLiteral("/api/threads"), FakeReply::json(Json{{"detail", "no"}}, 500));
        StateSetup::categories(*state) = panelfixture::categories();
        PanelWindow w(state.get());
        w.tapHeader("travel");
        // The second topic is "Hotels". What is sent is the prompt behind the topic and not its
        // label.
        QTest::mouseClick(w.panel->tile("travel")->findChildren<TapRow*>(QStringLiteral("topicRow"))[1],
                          Qt::LeftButton);
        // The pick action is called at once, while the text comes back as unsent only after the
        // service has refused the new thread.
        QCOMPARE(w.picks, 1);
        QTRY_COMPARE(state->unsentText(), std::optional<QString>("Book a hotel near the beach"));
        // Cleared so that the next check starts from nothing and can only see the text of the
        // prompt row.
        StateSetup::unsentText(*state).reset();
        QTest::mouseClick(w.panel->tile("travel")->findChild<TapRow*>(QStringLiteral("promptRow")),
                          Qt::LeftButton);
        QCOMPARE(w.picks, 2);
        QTRY_COMPARE(state->unsentText(), std::optional<QString>("Plan a weekend in Goa"));
    }

    void moreAppsOpensIntegrations() {
        StateSetup::categories(*state) = panelfixture::categories();
        // Answers the page's own request with an empty list, so it has something to load from.
        service->route("GET", QStringLiteral("/api/integrations"), FakeReply::json(Json::array()));
        PanelWindow w(state.get());
        w.tapHeader("mail");
        QTest::mouseClick(w.panel->tile("mail")->findChild<TapRow*>(QStringLiteral("moreApps")),
                          Qt::LeftButton);
        // The page is found on top of the navigator. The cast gives null if something else is
        // there, such as no new page at all.
        auto* page = qobject_cast<IntegrationsScreen*>(Navigator::top(w.panel));
        QVERIFY(page);
        // The page opens with the search already filled in for the category and with all apps
        // listed, not just the connected ones.
        QCOMPARE(page->search(), QStringLiteral("mail"));
        QCOMPARE(page->segment(), QStringLiteral("all"));
        QCOMPARE(w.picks, 0); // the panel stays under the page
        QCOMPARE(state->screen(), QStringLiteral("integrations"));
    }

    void followsTheConversation_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("key");
        QTest::newRow("pinned: the pinned copy") << "mail"
                                                 << "pin:mail";
        QTest::newRow("plain") << "travel"
                               << "travel";
    }
    void followsTheConversation() {
        QFETCH(QString, category);
        QFETCH(QString, key);
        StateSetup::categories(*state) = panelfixture::categories();
        PanelWindow w(state.get());
        // The same topic is passed for both categories. Mail has no topic of that name, so there
        // the tile opens without an active row.
        state->setActiveCategory(category, QStringLiteral("Flights"));
        QTRY_COMPARE(w.panel->openTileKey(), std::optional<QString>(key));
        CategoryTile* tile = w.panel->tile(key);
        QVERIFY(tile->spec().focused);
        QVERIFY(tile->spec().open);
        const QList<TapRow*> topics = tile->findChildren<TapRow*>(QStringLiteral("topicRow"));
        QStringList active;
        // The row that matches the conversation's topic is marked with the "active" property, and
        // exactly that one is expected.
        for (TapRow* row : topics)
            if (row->property("active").toBool())
                active << row->findChild<QLabel*>("topicLabel")->accessibleName();
        QCOMPARE(active, category == "travel" ? QStringList({"Flights"}) : QStringList());
        // The same change is followed once: closing the tile keeps it closed.
        w.tapHeader(key);
        Q_EMIT state->changed(AppState::Change::categories);
        // Whatever the repeated change sets off has to run first, as a tile that opened again
        // would do so on a later turn.
        QVERIFY(drainEvents());
        QCOMPARE(w.panel->openTileKey(), std::nullopt);
    }

    // Another topic of the focused category: the same rows change in place, and both the row that
    // becomes active and the one that stops fade their backgrounds.
    void newTopicFadesInPlace() {
        StateSetup::categories(*state) = panelfixture::categories();
        PanelWindow w(state.get());
        state->setActiveCategory(QStringLiteral("travel"), QStringLiteral("Flights"));
        // The tile is looked up and checked for null within the poll, so the wait holds even if it
        // does not exist yet.
        QTRY_VERIFY(w.panel->tile("travel") && w.panel->tile("travel")->spec().open);
        CategoryTile* tile = w.panel->tile("travel");
        // The body and its rows are remembered here and compared by pointer after the topic has
        // changed.
        QWidget* body = tile->findChild<QWidget*>(QStringLiteral("tileBody"));
        const QList<TapRow*> rows = tile->findChildren<TapRow*>(QStringLiteral("topicRow"));
        QCOMPARE(rows.size(), 2);
        QTRY_VERIFY(rows[0]->property("active").toBool());
        // A QSignalSpy cannot be copied, so the list holds shared pointers to the spies.
        QList<std::shared_ptr<QSignalSpy>> fades;
        for (TapRow* row : rows)
            fades << std::make_shared<QSignalSpy>(row->findChild<QVariantAnimation*>(),
                                                  &QAbstractAnimation::stateChanged);
        // The spies exist before this change, so they are there when either row starts its
        // animation.
        state->setActiveCategory(QStringLiteral("travel"), QStringLiteral("Hotels"));
        QTRY_VERIFY(rows[1]->property("active").toBool());
        QVERIFY(!rows[0]->property("active").toBool());
        QCOMPARE(tile->findChild<QWidget*>(QStringLiteral("tileBody")), body);
        QCOMPARE(tile->findChildren<TapRow*>(QStringLiteral("topicRow")), rows);
        for (const auto& fade : fades) {
            QVERIFY(!fade->isEmpty());
            // The first argument of stateChanged is the new state, so the first thing recorded for
            // either row must be the start of a fade.
            QCOMPARE(fade->first().first().value<QAbstractAnimation::State>(), QAbstractAnimation::Running);
        }
    }

    // The name shown is the display name if it is not empty, then the e-mail, then the user id,
    // and "User" as the last resort. The "-" for a missing value is kept apart from an empty text,
    // because the two lead to different names.
    void accountTexts_data() {
        QTest::addColumn<QString>("me");     // JSON, empty: no profile
        QTest::addColumn<QString>("email");  // "-": none
        QTest::addColumn<QString>("userId"); // "-": none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<bool>("free");
        QTest::newRow("nothing known") << ""
                                       << "-"
                                       << "-"
                                       << "User"
                                       << "Free" << true;
        QTest::newRow("display name, paid") << R"({"display_name": "Asha", "tier": "paid"})"
                                            << "a@x.in"
                                            << "u1"
                                            << "Asha"
                                            << "Plus" << false;
        QTest::newRow("empty name: e-mail") << R"({"display_name": "", "tier": "byok"})"
                                            << "a@x.in"
                                            << "u1"
                                            << "a@x.in"
                                            << "Own key" << false;
        // An e-mail that is present but empty ends the search at "User", although a user id is
        // known. In the next row the e-mail is missing, and there the id is used.
        QTest::newRow("empty e-mail: User") << "{}"
                                            << ""
                                            << "u1"
                                            << "User"
                                            << "Free" << true;
        QTest::newRow("no e-mail: user id") << "{}"
                                            << "-"
                                            << "u1"
                                            << "U1"
                                            << "Free" << true;
        // The plan's own name is what is shown, while whether the account is free still follows
        // the tier.
        QTest::newRow("plan name wins") << R"({"plan": {"name": "Pro"}, "tier": "free"})"
                                        << "-"
                                        << "-"
                                        << "User"
                                        << "Pro" << true;
        // A tier that is not known is shown as "Free" but does not count as the free tier, so the
        // two values are checked apart.
        QTest::newRow("unknown tier") << R"({"tier": "gold"})"
                                      << "-"
                                      << "-"
                                      << "User"
                                      << "Free" << false;
    }
    void accountTexts() {
        QFETCH(QString, me);
        QFETCH(QString, email);
        QFETCH(QString, userId);
        QFETCH(QString, name);
        QFETCH(QString, plan);
        QFETCH(bool, free);
        if (!me.isEmpty()) StateSetup::me(*state) = Profile::fromJson(Json::parse(me.toStdString()));
        if (email != "-") StateSetup::email(*state) = email;
        if (userId != "-") StateSetup::userId(*state) = userId == "u1" ? QStringLiteral("u1") : userId;
        const AccountTexts texts = AccountTexts::read(*state);
        // "U1" in the table marks the row that falls back to the user id. The id is shown as it
        // is, "u1", and only the initial becomes a capital "U".
        const QString expectedName = name == "U1" ? QStringLiteral("u1") : name;
        QCOMPARE(texts.name, expectedName);
        QCOMPARE(texts.initial, expectedName.left(1).toUpper());
        QCOMPARE(texts.plan, plan);
        QCOMPARE(texts.freeTier, free);
        // The same values must reach the labels in the panel's footer and not only the helper that
        // reads them.
        PanelWindow w(state.get());
        QCOMPARE(w.panel->findChild<QLabel*>(QStringLiteral("accountName"))->text(), expectedName);
        QCOMPARE(w.panel->findChild<QLabel*>(QStringLiteral("accountPlan"))->text(), plan);
    }

    void accountRowOpensTheMenu() {
        StateSetup::me(*state) = Profile::fromJson(Json{{"display_name", "Asha"}, {"tier", "paid"}});
        PanelWindow w(state.get());
        QTest::mouseClick(w.panel->findChild<TapRow*>(QStringLiteral("accountRow")), Qt::LeftButton);
        // The account menu is searched for under the whole window, unlike the chat menu, which is
        // a child of the list.
        auto* menu = w.window.findChild<QMenu*>(QStringLiteral("accountMenu"));
        QVERIFY(menu);
        QVERIFY(menu->width() >= 280 && menu->width() <= 320);
        QCOMPARE(menu->findChild<QLabel*>(QStringLiteral("accountMenuName"))->text(), QStringLiteral("Asha"));
        QCOMPARE(menu->findChild<QLabel*>(QStringLiteral("accountMenuPlan"))->text(), QStringLiteral("Plus"));
        // Separators and entries without a text, such as the profile header, are left out here.
        // Their heights are checked below.
        QStringList items;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && !a->text().isEmpty()) items << a->text();
        QCOMPARE(items, QStringList({"Personalization", "Profile", "Settings", "Help", "Log out"}));
        // Items are 44 high and dividers 16, below the 60-high header.
        for (QAction* a : menu->actions()) {
            const int height = menu->actionGeometry(a).height();
            if (a->objectName() == QLatin1String("accountProfileHeader"))
                QCOMPARE(height, 60);
            else
                QCOMPARE(height, a->isSeparator() ? 16 : 44);
        }
        // Only "Help" leads on to a further menu, and says so with a chevron.
        QStringList chevrons;
        for (QAction* a : menu->actions())
            if (a->data().toString() == QLatin1String("chevron")) chevrons << a->text();
        QCOMPARE(chevrons, QStringList{"Help"});
        // The menu sits on the row, 8 in from its left edge, within the 420 above it.
        const QPoint row =
            w.panel->findChild<TapRow*>(QStringLiteral("accountRow"))->mapTo(&w.window, QPoint());
        QVERIFY(menu->height() <= 420);
        // The menu's bottom edge meets the row's top. A row at y 840 and a menu 360 high put its
        // top at 480 in the window, which is then mapped to the screen.
        QCOMPARE(menu->pos(), w.window.mapToGlobal(QPoint(row.x() + 8, row.y() - menu->height())));
        // The header opens the profile editor, no longer the settings.
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("accountProfileHeader")) a->trigger();
        QTRY_VERIFY(w.window.findChild<QDialog*>(QStringLiteral("profileDialog")));
        // Collects every dialog in the window, so that a settings window opened beside the profile
        // editor would be noticed.
        QStringList dialogs;
        for (QDialog* d : w.window.findChildren<QDialog*>())
            dialogs << d->objectName();
        QCOMPARE(dialogs, QStringList{"profileDialog"});
    }
    // The menu needs its opener on screen: it does not open for a hidden one, and a choice made
    // after the opener left the screen does nothing.
    void accountMenuFollowsItsOpener() {
        // The menu is opened by calling showAccountMenu() directly, as a hidden row could not be
        // clicked.
        PanelWindow w(state.get());
        auto* row = w.panel->findChild<TapRow*>(QStringLiteral("accountRow"));
        row->hide();
        showAccountMenu(row, *state, routerOf(*state), QMargins());
        QVERIFY(!w.window.findChild<QMenu*>(QStringLiteral("accountMenu")));
        row->show();
        showAccountMenu(row, *state, routerOf(*state), QMargins());
        auto* menu = w.window.findChild<QMenu*>(QStringLiteral("accountMenu"));
        QVERIFY(menu);
        // The menu is still open when its row disappears, so the choice below is made without an
        // opener on screen.
        row->hide();
        menu->findChild<QAction*>(QStringLiteral("accountSettings"))->trigger();
        // Gives an opening put off to the next turn the chance to happen before its absence is
        // checked.
        QCoreApplication::processEvents();
        // Settings can come as a window of their own or as a page, so neither of the two may
        // exist.
        QVERIFY(!w.window.findChild<QDialog*>(QStringLiteral("settingsWindow")));
        QVERIFY(!w.window.findChild<QWidget*>(QStringLiteral("settingsPage")));
    }

    void workTimeTexts_data() {
        QTest::addColumn<QString>("value"); // "-": no value
        QTest::addColumn<QString>("text");
        auto iso = [](const QDateTime& t) { return t.toString(Qt::ISODate); };
        // A missing value and one that is not a date both give an empty text, not an error.
        QTest::newRow("none") << "-"
                              << "";
        QTest::newRow("unreadable") << "soon"
                                    << "";
        QTest::newRow("earlier today") << iso(now.addSecs(-4 * 3600)) << "today 11:00 AM";
        // More than 32 hours after now, but still the next calendar day.
        QTest::newRow("tomorrow late")
            << iso(QDateTime(now.date().addDays(1), QTime(23, 30))) << "tomorrow 11:30 PM";
        // The calendar day counts here too. Only about 40 minutes later than the row before, this
        // one gets a weekday and a date. Ten past midnight reads as 12:10 AM.
        QTest::newRow("day after tomorrow")
            << iso(QDateTime(now.date().addDays(2), QTime(0, 10))) << "Wed 16 Dec 12:10 AM";
        QTest::newRow("yesterday") << iso(now.addDays(-1)) << "Sun 13 Dec 3:00 PM";
        // The time is given in UTC and shown in local time. The expected text is converted in the
        // same way, because the result depends on the machine's zone.
        QTest::newRow("with an offset")
            << QDateTime(now.date(), QTime(9, 5), Qt::UTC).toString(Qt::ISODateWithMs)
            << "today " + QDateTime(now.date(), QTime(9, 5), Qt::UTC)
                              .toLocalTime()
                              .toString(QStringLiteral("h:mm AP"));
    }
    void workTimeTexts() {
        QFETCH(QString, value);
        QFETCH(QString, text);
        // The "-" of the table becomes an absent value, and any other text goes through the same
        // parser that reads dates from the service.
        const std::optional<QDateTime> v = value == "-" ? std::nullopt : json::parseIsoDate(value);
        QCOMPARE(WorkList::when(v, now), text);
        // The prefix is put in front of a readable time.
        if (!text.isEmpty())
            QCOMPARE(WorkList::when(v, now, QStringLiteral("daily · next ")), "daily · next " + text);
    }

    void workItems() {
        const QString at = QDateTime(now.date(), QTime(16, 0)).toString(Qt::ISODate);
        // Each list has one complete item and one with nothing usable, so both the texts and what
        // replaces them are covered. The %1 stands in two places and both are filled with 16:00 of
        // the current day.
        const WorkLists work = StateSetup::workFrom(Json::parse(QStringLiteral(R"({
            "tasks": [{"title": "Scrape prices", "status": "paused"}, {}],
            "watches": [{"target": "Flight BLR-GOI", "condition": "below 4000"}, {}],
            "reminders": [{"text": "Call Sam", "at": "%1", "status": "chasing"}, {"at": "never"}],
            "goals": [{"title": "Run 5k", "cadence": "daily", "next_check_at": "%1"}, {"next_check_at": "x"}]
        })")
                                                                    .arg(at)
                                                                    .toStdString()));
        QStringList shown;
        // Writes an item as icon, title, subtitle, tab and chip. An item without a chip ends in a
        // bare "|".
        for (const WorkList::WorkItem& item : WorkList::items(work, now))
            shown << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(item.icon, item.title, item.subtitle)
                         .arg(item.workTab)
                         .arg(item.chip.value_or(QString()));
        // Goals come first, then reminders, watches and tasks, whatever their order in the JSON.
        // Items without a title get the name of their kind, and the unreadable dates "never" and
        // "x" leave the subtitle empty. A reminder's status becomes its chip, while a task's
        // status is its subtitle.
        QCOMPARE(shown, QStringList({"flag|Run 5k|daily · next today 4:00 PM|1|", "flag|Goal||1|",
                                     "alarm|Call Sam|today 4:00 PM|3|chasing", "alarm|Reminder||3|",
                                     "visibility|Flight BLR-GOI|when below 4000|2|", "visibility|Watch||2|",
                                     "task_alt|Scrape prices|paused|0|", "task_alt|Task||0|"}));
    }

    void workListRows_data() {
        QTest::addColumn<int>("goals");
        QTest::addColumn<int>("reminders");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("last"); // empty: the empty note
        // At most five items are shown, goals before reminders. With 7 and 3 there are ten in all,
        // so the last row names that total.
        QTest::newRow("seven goals, three reminders")
            << 7 << 3 << QStringList({"G0", "G1", "G2", "G3", "G4"}) << "All 10 scheduled items";
        // Five items fit completely, so the last row has no number to tell and reads "Manage
        // schedule".
        QTest::newRow("exactly five")
            << 3 << 2 << QStringList({"G0", "G1", "G2", "R0", "R1"}) << "Manage schedule";
        QTest::newRow("none") << 0 << 0 << QStringList() << "";
    }
    void workListRows() {
        QFETCH(int, goals);
        QFETCH(int, reminders);
        QFETCH(QStringList, titles);
        QFETCH(QString, last);
        WorkLists work;
        for (int i = 0; i < goals; ++i)
            work.goals << Goal::fromJson(Json{{"title", QStringLiteral("G%1").arg(i).toStdString()}});
        for (int i = 0; i < reminders; ++i)
            work.reminders << Reminder::fromWorkList(
                Json{{"text", QStringLiteral("R%1").arg(i).toStdString()}});
        StateSetup::work(*state) = work;
        StateSetup::categories(*state) = panelfixture::categories();
        // One pattern answers all reads under this path, because the work screen opened at the end
        // loads its own data.
        service->route("GET", QStringLiteral("/api/*"), FakeReply::json(Json::array()));
        PanelWindow w(state.get());
        w.tapHeader("goals");
        auto* list = w.panel->findChild<WorkList*>(QStringLiteral("workList"));
        QStringList shown;
        for (auto* label : list->findChildren<QLabel*>(QStringLiteral("workTitle")))
            shown << label->text();
        QCOMPARE(shown, titles);
        auto* empty = list->findChild<QLabel*>(QStringLiteral("workEmpty"));
        // The empty note and the rows exclude each other: the label is not made at all when there
        // is something to list.
        QCOMPARE(empty != nullptr, last.isEmpty());
        if (last.isEmpty()) return;
        QCOMPARE(list->findChild<QLabel*>(QStringLiteral("workAllLabel"))->text(), last);
        // A reminder row opens the work screen at the reminders tab; the last row at the first tab.
        QTest::mouseClick(list->findChild<TapRow*>(QStringLiteral("workItem4")), Qt::LeftButton);
        auto* page = qobject_cast<WorkScreen*>(Navigator::top(w.panel));
        QVERIFY(page);
        // Row 4 is the fifth one. With 3 goals and 2 reminders it is "R1", which leads to tab 3,
        // and with 7 goals it is "G4", which leads to tab 1.
        QCOMPARE(page->currentTab(), reminders == 2 ? 3 : 1);
        QCOMPARE(state->screen(), QStringLiteral("work"));
    }

    void dashboardBadges_data() {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("badge"); // empty: none
        QTest::addColumn<bool>("danger");
        // Actions count only when the summary has data, so the 3 here gives no badge.
        QTest::newRow("no data hides actions") << R"({"category": "lab", "actions": 3})"
                                               << "" << false;
        QTest::newRow("two actions") << R"({"category": "lab", "has_data": true, "actions": 2})"
                                     << "2" << false;
        // A fractional count is cut off, not rounded: 2.7 shows as 2. A single high action is
        // enough to turn the badge to the danger colour.
        QTest::newRow("one high") << R"({"category": "lab", "has_data": true, "actions": 2.7, "high": 1})"
                                  << "2" << true;
        QTest::newRow("data, no actions") << R"({"category": "lab", "has_data": true})"
                                          << "" << false;
    }
    void dashboardBadges() {
        QFETCH(QString, summary);
        QFETCH(QString, badge);
        QFETCH(bool, danger);
        // The row is built without a parent or a window. Looking up its chip needs neither.
        DashboardRow row(routerOf(*state), DashboardSummary::fromJson(Json::parse(summary.toStdString())));
        auto* chip = row.findChild<TintChip*>(QStringLiteral("dashboardBadge"));
        QCOMPARE(chip ? chip->text() : QString(), badge);
        // Without a badge there is no colour to compare, so those rows end with the check above.
        if (chip)
            QCOMPARE(chip->fill(), danger ? KeltoThemeX::tokens().danger : KeltoThemeX::tokens().accent);
    }
};

// Supplies main() with the application object that widgets need. Since the class with Q_OBJECT is
// defined in this source file, its generated moc code has to be included after it, or the test
// would not link.
QTEST_MAIN(TstLeftPanel)
#include "tst_left_panel.moc"
