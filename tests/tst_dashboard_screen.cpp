/*
 * Tests the dashboard page and the dashboards menu at two levels. The first tests feed JSON
 * straight to DashboardDoc, dash::packRows and DashboardScreen::dueText and compare plain values.
 * The later ones give a fake service its replies, open a DashboardScreen in an offscreen window,
 * and check both the widgets found by object name and the requests the service counted. Replies
 * and layout arrive through the event loop, so a test sets its routes before it opens the page and
 * then waits with the QTRY macros. A held reply stays back until the service releases it, which
 * lets a test look at the page in the middle of a load or rewrite.
 */
#include "models/DashboardDoc.h"
#include "screens/dashboards/BreakdownSection.h"
#include "screens/dashboards/DashGrid.h"
#include "screens/dashboards/DashboardMath.h"
#include "screens/dashboards/DashboardScreen.h"
#include "screens/dashboards/DashboardSectionBody.h"
#include "screens/dashboards/ItemsSection.h"
#include "screens/dashboards/SectionFrames.h"
#include "screens/topbar/DashboardsMenu.h"
#include "support/FixedClock.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/RouterOf.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Chip.h"
#include "ui/Navigator.h"

#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>

namespace {

Json doc(const char* text) {
    return Json::parse(text);
}

// A section object of a kind, with a title and a payload the kind's view can show.
Json section(const std::string& kind) {
    // The nested braces of key and value pairs become a JSON object. The payload is an empty
    // object rather than missing, so a section made here has a title but no figures.
    return Json{{"kind", kind}, {"title", kind + " title"}, {"payload", Json::object()}};
}

// The base is taken by value and returned changed, so a caller can pass a document with other keys
// and keep them. Its "sections" and "has_data" are overwritten, and the sections keep the order of
// the list.
Json withSections(std::initializer_list<std::string> kinds, Json base = Json::object()) {
    Json list = Json::array();
    for (const std::string& kind : kinds)
        list.push_back(section(kind));
    base["sections"] = list;
    base["has_data"] = true;
    return base;
}

// A page of sections tall enough to scroll: a donut of ten shops, twenty items and a few more.
Json tallDashboard(const std::string& firstItem, bool withAdded) {
    Json slices = Json::array();
    // Amounts fall by 50 rupees a slice and are written in paise: slice 0 is 1000 * 100 = 100000
    // and slice 9 is 550 * 100 = 55000. No two slices are equal, so their order by size is clear.
    for (int i = 0; i < 10; ++i)
        slices.push_back({{"name", "Shop " + std::to_string(i)}, {"paise", (1000 - 50 * i) * 100}});
    Json items = Json::array();
    // Just item 0 takes the given name. Two documents built with different first names therefore
    // differ in a single item, which is how a test makes one section change while the others stay
    // as they were.
    for (int i = 0; i < 20; ++i)
        items.push_back({{"name", i == 0 ? firstItem : "Item " + std::to_string(i)},
                         {"spent", "₹" + std::to_string(900 - i)}});
    // Each of the three kinds occurs once here, so a test can find the items or the breakdown
    // section by its widget type alone.
    Json sections = Json::array({
        {{"kind", "breakdown"}, {"title", "Where it went"}, {"payload", {{"slices", slices}}}},
        {{"kind", "items"}, {"title", "What you buy"}, {"payload", {{"items", items}}}},
        {{"kind", "list"},
         {"title", "Notes"},
         {"payload", {{"items", Json::array({"one", "two", "three"})}}}},
    });
    // The extra section goes last, so the places of the first three are the same with and without
    // it.
    if (withAdded)
        sections.push_back(
            {{"kind", "list"}, {"title", "Added later"}, {"payload", {{"items", Json::array({"new"})}}}});
    return {{"has_data", true}, {"headline", "Spending"}, {"sections", sections}};
}

// The screen pushed over the home page of a window like the root view's.
struct DashboardWindow : PageWindow {
    // A QPointer turns null when the screen is deleted, so a test can wait for the page to be
    // really gone with QTRY_VERIFY(!page.screen), and the helpers below can be called after that.
    QPointer<DashboardScreen> screen;

    // The width decides how many columns the grid gets. The tests use 600 for one column, 900 for
    // two and 1300 for three; the height stays 900.
    DashboardWindow(AppState* state, const QString& category, int width = 1000)
        : PageWindow({width, 900}) {
        screen = push(new DashboardScreen(*state, category));
    }
    // Searches the whole tree under the screen and gives null when the page is closed or no child
    // has that name and type. A hidden widget is found too, so a result says that the widget
    // exists and not that it can be seen.
    template <typename T = QWidget> T* find(const char* name) const {
        return screen ? screen->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    // Empty both when the page shows no message and when the page is closed, so an empty result
    // alone doesn't prove that the page is still there.
    QString message() const {
        auto* text = find<dash::SectionText>("dashboardMessageText");
        return text ? text->text() : QString();
    }
    // A shown header action; one just replaced may still wait for its deletion, hidden.
    QWidget* shown(const char* name) const {
        // The test is isHidden() and not isVisible(): it asks whether the widget itself was
        // hidden, whatever the state of its parents. With two widgets of the same name during a
        // swap, the hidden one is passed over.
        if (!screen) return nullptr;
        for (QWidget* w : screen->findChildren<QWidget*>(QLatin1String(name)))
            if (!w->isHidden()) return w;
        return nullptr;
    }
    bool refreshButton() const { return shown("dashboardRefresh") != nullptr; }
    bool refreshRing() const { return shown("dashboardRefreshing") != nullptr; }
    // Names the form of the overview panel that is on screen. The three names are tried in this
    // order and the first visible one is returned; with none visible the result is empty, which
    // equals none of the names a test expects.
    QString overviewForm() const {
        for (const char* form : {"overviewRewriting", "overviewText", "overviewPending"})
            if (auto* panel = find(form); panel && panel->isVisible()) return QLatin1String(form);
        return {};
    }
};

// Rows of the grid as the tops of its cells show them: cells at the same top share a row.
QList<QStringList> shownRows(const DashGrid* grid, const QStringList& kinds) {
    QList<QPair<int, int>> tops; // top, index
    // Direct children only: the widgets inside a section would otherwise count as cells and shift
    // the indexes that are mapped to kinds below.
    const QList<QWidget*> cells = grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QList<QWidget*> shown;
    for (QWidget* cell : cells)
        if (!cell->isHidden()) shown.append(cell);
    // Sorts in reading order, top to bottom and then left to right. Cells of one row thereby stand
    // next to each other, which the loop below needs, since it starts a new row whenever the top
    // changes.
    std::sort(shown.begin(), shown.end(),
              [](QWidget* a, QWidget* b) { return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x(); });
    // The children come in cell order when created; map each shown cell back to its kind.
    QList<QStringList> rows;
    // No cell laid out in the grid has this top, so the first cell opens a row even when it stands
    // at 0. Without that, rows.last() would be called on an empty list.
    int lastTop = -1;
    for (QWidget* cell : shown) {
        // The index is looked up among all cells, hidden ones included, because the kinds are
        // listed in that full order and not in the sorted one.
        const int index = int(cells.indexOf(cell));
        if (cell->y() != lastTop) rows.append(QStringList());
        lastTop = cell->y();
        // value() gives an empty string for an index past the end of kinds, so an unexpected extra
        // cell shows up as an empty name in the compared text instead of reading out of range.
        rows.last().append(kinds.value(index));
    }
    return rows;
}

} // namespace

// Qt Test runs each private slot as a test, once for every row its "_data" slot adds. Setup and
// teardown run around each single row, so request counts start from a fresh service and no row
// sees the state of another. The helpers gets() and rewrites() count what the service received,
// which is how the tests prove that a request was sent, or was not.
class TstDashboardScreen : public TestCase, public StateTestBed {
    Q_OBJECT

    void initEach() override {
        // The theme is set before any widget is built, so each test starts from the same light
        // theme whatever ran before it.
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        QVERIFY(start());
        makeState();
        // Loads the state starts by itself (the dashboards list after a rewrite, the threads after a
        // question) find nothing.
        routeRefreshLoads();
    }
    // Counts since the setup of the current row, so a test that expects one more request compares
    // with the running total, such as 2 after a reload.
    int gets(const QString& path = QStringLiteral("/api/dashboards/money")) const {
        return service->count("GET", path);
    }
    // A rewrite is a POST to its own path, so neither a load of the page nor a load of the
    // dashboards list is counted here.
    int rewrites() const { return service->count("POST", QStringLiteral("/api/dashboards/money/refresh")); }

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    void cleanup() { stop(); }

    // ---- Cells and rows ----

    void cellsAndRows_data() {
        // Rows are written as text: a comma joins cells that share a row and a bar separates rows.
        // An empty text for three or two columns means that the row makes no claim about that
        // packing, and the test skips the comparison.
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("rows3");
        QTest::addColumn<QString>("rows2");
        const QString todo = QStringLiteral(R"("actions": [{"text": "Pay rent"}])");
        // The document lists monthly between hero and compare, yet compare is pulled up to follow
        // the hero. The to-do and overview cells come next, made from the document itself and not
        // from a section, and the other sections follow in their own order. In two columns the
        // hero fills a row alone, so compare moves down and shares the next one with the to-do
        // cell.
        QTest::newRow("leading, compare after hero, todo")
            << QStringLiteral(R"({"sections": [{"kind": "source"}, {"kind": "hero"}, {"kind": "monthly"},
                 {"kind": "compare"}, {"kind": "breakdown"}, {"kind": "insights"}], %1})")
                   .arg(todo)
            << QStringList{"source",   "hero",    "compare",   "todo",
                           "overview", "monthly", "breakdown", "insights"}
            << "source|hero,compare|todo,overview|monthly,breakdown|insights"
            << "source|hero|compare,todo|overview|monthly|breakdown|insights";
        // The compare at the front moves behind the hero although it came first in the document.
        // The hero can take one, so the last compare keeps its place after monthly. Without
        // "actions" there is no to-do cell.
        QTest::newRow("compare before hero moves, second stays")
            << QStringLiteral(R"({"sections": [{"kind": "compare"}, {"kind": "items"}, {"kind": "hero"},
                 {"kind": "monthly"}, {"kind": "compare"}]})")
            << QStringList{"hero", "compare", "overview", "items", "monthly", "compare"}
            << "hero,compare|overview|items|monthly,compare"
            << "hero|compare|overview|items|monthly|compare";
        // Each hero takes one compare in turn: the first and second go to the two heroes, and the
        // third is left to stand after the overview.
        QTest::newRow("two heroes take the next compares")
            << QStringLiteral(R"({"sections": [{"kind": "hero"}, {"kind": "hero"}, {"kind": "compare"},
                 {"kind": "compare"}, {"kind": "compare"}]})")
            << QStringList{"hero", "compare", "hero", "compare", "overview", "compare"} << ""
            << "";
        // With no hero to follow, compare is an ordinary section and comes after the overview in
        // document order.
        QTest::newRow("no hero, no move")
            << QStringLiteral(R"({"sections": [{"kind": "compare"}, {"kind": "monthly"}]})")
            << QStringList{"overview", "compare", "monthly"} << ""
            << "";
        // Prompts make no cell of their own, and the overview cell exists even when the document
        // has no narrative to put in it.
        QTest::newRow("nothing but the overview")
            << QStringLiteral(R"({"sections": [], "prompts": [{"label": "Why?"}]})")
            << QStringList{"overview"} << "overview"
            << "overview";
        // The number and the text in the list are dropped, while an object without a "kind" is
        // kept as a cell whose kind is empty. An "actions" value that is not a list makes no to-do
        // cell.
        QTest::newRow("non-objects and kindless sections")
            << QStringLiteral(R"({"sections": [7, "hero", {"title": "Plain"}], "actions": "none"})")
            << QStringList{"overview", ""} << ""
            << "";
        // An object in place of the list counts as no sections; the hero inside it is not picked
        // up.
        QTest::newRow("sections not a list")
            << QStringLiteral(R"({"sections": {"kind": "hero"}})") << QStringList{"overview"} << ""
            << "";
    }
    void cellsAndRows() {
        QFETCH(QString, document);
        QFETCH(QStringList, cells);
        QFETCH(QString, rows3);
        QFETCH(QString, rows2);
        // The result is an optional, so it is checked before its cells are read. The odd rows
        // above must still be read as documents, with just the unusable parts left out.
        const std::optional<DashboardDoc> doc = DashboardDoc::read(Json::parse(document.toStdString()));
        QVERIFY(doc);
        QStringList kinds;
        for (const DashboardDoc::Cell& cell : doc->cells())
            kinds << cell.kind;
        QCOMPARE(kinds, cells);
        // packRows returns rows of cells that hold an index into the list it was given. The lambda
        // turns each index back into its kind, so a wrong packing shows in the failure message as
        // readable names.
        const auto joined = [&cells](int columns) {
            QStringList rows;
            for (const dash::GridRow& row : dash::packRows(cells, columns)) {
                QStringList kinds;
                for (const dash::GridCell& cell : row)
                    kinds << cells[cell.index];
                rows << kinds.join(QLatin1Char(','));
            }
            return rows.join(QLatin1Char('|'));
        };
        if (!rows3.isEmpty()) QCOMPARE(joined(3), rows3);
        if (!rows2.isEmpty()) QCOMPARE(joined(2), rows2);
        // One column is checked for every data row, also those with no expected text: each packed
        // row must hold exactly one cell.
        for (const dash::GridRow& row : dash::packRows(cells, 1))
            QCOMPARE(row.size(), 1);
    }

    // Two lists can supply the to-do cell: the narrative's own and the document's. The narrative's
    // wins when the narrative is a map, is not stale and has a list that is not empty; otherwise
    // the document's is used.
    void todoList_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("fresh narrative's own list")
            << R"({"actions": [{"text": "doc"}], "narrative": {"actions": [{"text": "own"}]}})"
            << QStringList{"own"};
        QTest::newRow("stale narrative: the document's list")
            << R"({"actions": [{"text": "doc"}], "narrative": {"stale": true, "actions": [{"text": "own"}]}})"
            << QStringList{"doc"};
        // The mark must be the JSON value true. The text "true" leaves the narrative fresh, so its
        // own list is still the one shown.
        QTest::newRow("stale as text is not stale")
            << R"({"actions": [{"text": "doc"}], "narrative": {"stale": "true", "actions": [{"text": "own"}]}})"
            << QStringList{"own"};
        QTest::newRow("empty own list falls back")
            << R"({"actions": [{"text": "doc"}], "narrative": {"actions": []}})" << QStringList{"doc"};
        // The stale map inside the list is not looked at. A narrative that isn't a map has no list
        // to offer, so the document's own is used.
        QTest::newRow("narrative not a map")
            << R"({"actions": [{"text": "doc"}], "narrative": [{"stale": true}]})" << QStringList{"doc"};
        QTest::newRow("nothing") << R"({})" << QStringList{};
    }
    void todoList() {
        QFETCH(QString, document);
        QFETCH(QStringList, texts);
        QStringList shown;
        for (const DashboardDoc::Action& action :
             DashboardDoc::read(Json::parse(document.toStdString()))->todo())
            shown << action.text;
        QCOMPARE(shown, texts);
    }

    // Stale decides whether the page asks for a rewrite by itself, so a loose reading of the value
    // would send requests nobody needs. Only the JSON value true counts, not a text or the number
    // 1.
    void staleMark_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("stale");
        QTest::newRow("true") << R"({"narrative": {"stale": true}})" << true;
        QTest::newRow("false") << R"({"narrative": {"stale": false}})" << false;
        QTest::newRow("text") << R"({"narrative": {"stale": "true"}})" << false;
        QTest::newRow("one") << R"({"narrative": {"stale": 1}})" << false;
        QTest::newRow("narrative a list") << R"({"narrative": [true]})" << false;
        // The mark is read inside the narrative; one at the top level of the document means
        // nothing.
        QTest::newRow("no narrative") << R"({"stale": true})" << false;
    }
    void staleMark() {
        QFETCH(QString, document);
        QFETCH(bool, stale);
        QCOMPARE(DashboardDoc::read(Json::parse(document.toStdString()))->stale(), stale);
    }

    // A chip asks its "prompt", or its "label" when the prompt is missing or null; only a chip
    // whose question would still be empty is left out.
    void promptChips_data() {
        QTest::addColumn<QString>("prompt");   // one prompt object
        QTest::addColumn<QStringList>("chip"); // label and question; empty: no chip
        QTest::newRow("both") << R"({"label": "Upload", "prompt": "Upload a statement"})"
                              << QStringList{"Upload", "Upload a statement"};
        QTest::newRow("prompt missing") << R"({"label": "Why?"})" << QStringList{"Why?", "Why?"};
        QTest::newRow("prompt null") << R"({"label": "Why?", "prompt": null})" << QStringList{"Why?", "Why?"};
        // A prompt that is a number is asked as its text, so 42 becomes the question "42".
        QTest::newRow("prompt a number")
            << R"({"label": "Count", "prompt": 42})" << QStringList{"Count", "42"};
        // A missing label doesn't drop the chip, since the prompt still gives it something to ask;
        // its label is simply empty.
        QTest::newRow("label missing")
            << R"({"prompt": "Where did it go?"})" << QStringList{"", "Where did it go?"};
        // The label does stand in for the null prompt here, but a label of blanks counts as empty,
        // so no question is left.
        QTest::newRow("nothing to ask") << R"({"label": " ", "prompt": null})" << QStringList{};
        // An empty prompt is neither missing nor null, so the label doesn't take its place and the
        // chip is left out although it has a label.
        QTest::newRow("empty prompt") << R"({"label": "Why?", "prompt": ""})" << QStringList{};
        QTest::newRow("neither") << R"({})" << QStringList{};
    }
    void promptChips() {
        QFETCH(QString, prompt);
        QFETCH(QStringList, chip);
        const auto doc =
            DashboardDoc::read(Json::parse(QStringLiteral(R"({"prompts": [%1]})").arg(prompt).toStdString()));
        QVERIFY(doc);
        QStringList shown;
        // Label and question are flattened into one list, so a chip gives two entries and a
        // dropped one gives none.
        for (const DashboardDoc::Prompt& p : doc->prompts)
            shown << p.label << p.question;
        QCOMPARE(shown, chip);
    }

    // All rows are judged against noon on June 1, 2026, set in the test below. A date is shown by
    // the day written in it, without conversion to local time, and gets its year when it is far
    // enough from that moment.
    void dueDate_data() {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("shown");
        // Turned into local time this would be April 1 in any zone two or more hours ahead of UTC.
        // The written day, March 31, must be the one shown.
        QTest::newRow("late UTC evening stays on its day") << "2026-03-31T22:00:00Z"
                                                           << "Mar 31";
        // The same instant is 19:30 on March 5 in UTC, so a conversion to UTC would show the day
        // before.
        QTest::newRow("early with an offset stays on its day") << "2026-03-06T01:00:00+05:30"
                                                               << "Mar 6";
        QTest::newRow("plain date") << "2026-03-05"
                                    << "Mar 5";
        // The calendar year differs, but the date is 215 days ahead, so the year is left out. The
        // rule goes by distance and not by the number of the year.
        QTest::newRow("next year, within a year") << "2027-01-02"
                                                  << "Jan 2";
        // This is 396 days ahead, past one year, so the year is named.
        QTest::newRow("over a year ahead names it") << "2027-07-02"
                                                    << "Jul 2, 2027";
        // A 64-bit count of nanoseconds reaches about 292 years, so a gap of 300 years can't be
        // held in one. This row and the next keep such distances working in both directions.
        QTest::newRow("300 years ahead") << "2326-12-16T10:00:00Z"
                                         << "Dec 16, 2326";
        QTest::newRow("300 years behind") << "1726-12-16"
                                          << "Dec 16, 1726";
        QTest::newRow("not a date") << "next Friday"
                                    << "";
        // An impossible day gives no text; it must not roll over into March.
        QTest::newRow("impossible day") << "2026-02-30"
                                        << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dueDate() {
        QFETCH(QString, due);
        QFETCH(QString, shown);
        // dueText takes just the due text, so the current time has to come from the clock. The
        // object must live until the comparison is done, hence a named local.
        const FixedClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
        QCOMPARE(DashboardScreen::dueText(due), shown);
    }

    // ---- The page against the service ----

    void failedFirstLoad_data() {
        // A reply with status 200 can fail as well: a body that is empty, or is valid JSON but not
        // an object, holds no dashboard and must lead to the same message as a service error.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("service error") << QByteArray(R"({"detail": "boom"})") << 500;
        QTest::newRow("empty reply") << QByteArray() << 200;
        QTest::newRow("a list") << QByteArray("[1, 2]") << 200;
        QTest::newRow("a text") << QByteArray(R"("hello")") << 200;
    }
    void failedFirstLoad() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        service->route("GET", QStringLiteral("/api/dashboards/money"),
                       FakeReply::text(body, status, "application/json"));
        DashboardWindow page(state.get(), QStringLiteral("money"));
        QTRY_COMPARE(page.message(), QStringLiteral("Could not load this dashboard."));
        QVERIFY(!page.refreshButton());
        // The failure is told on the page itself, so it must not also raise the banner of the
        // whole application.
        QVERIFY(!state->banner().has_value());
        // The error page cannot be pulled down.
        QTest::keyClick(page.screen, Qt::Key_F5);
        // Waits until traffic has come to rest before counting. Right after the key press a
        // wrongly started reload might not have reached the service yet, and the count would pass
        // too early.
        QVERIFY(settled());
        QCOMPARE(gets(), 1);
        QCOMPARE(rewrites(), 0);
    }

    void pageByData_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<bool>("button");
        QTest::newRow("data") << R"({"has_data": true, "title": "Money", "icon": "💰"})"
                              << "dashboardBody" << true;
        // The flag must be the JSON value true; the text "true" leads to the empty page, which has
        // no refresh button.
        QTest::newRow("data as text") << R"({"has_data": "true", "title": "Money"})"
                                      << "dashboardEmpty" << false;
        QTest::newRow("no data") << R"({"has_data": false})"
                                 << "dashboardEmpty" << false;
        QTest::newRow("no flag") << R"({})"
                                 << "dashboardEmpty" << false;
    }
    void pageByData() {
        QFETCH(QString, document);
        QFETCH(QString, shows);
        QFETCH(bool, button);
        service->route("GET", QStringLiteral("/api/dashboards/money"),
                       FakeReply::json(Json::parse(document.toStdString())));
        DashboardWindow page(state.get(), QStringLiteral("money"));
        // Each row names the widget that proves its kind of page. Once it exists the load is over,
        // so the checks after it can be made at once, among them that the loading ring is gone.
        QTRY_VERIFY(page.find(shows.toLatin1().constData()));
        QCOMPARE(page.refreshButton(), button);
        QVERIFY(!page.find<BusyRing>("dashboardLoading"));
        // The title joins the icon and the name with two spaces.
        if (button) QCOMPARE(page.screen->title(), QStringLiteral("💰  Money"));
    }

    void emptyPage() {
        service->route("GET", QStringLiteral("/api/dashboards/money"),
                       FakeReply::json(doc(R"({"has_data": false, "icon": "🧾",
                           "prompts": [{"label": "How do I start?"}, {"label": "Upload", "prompt": "Upload a statement"},
                                       {"label": "", "prompt": null}]})")));
        DashboardWindow page(state.get(), QStringLiteral("money"));
        QTRY_VERIFY(page.find("dashboardEmpty"));
        QCOMPARE(page.find<dash::SectionText>("dashboardEmptyHint")->text(),
                 QStringLiteral("Start a chat in this section and the dashboard fills itself in."));
        // A chip that would ask nothing is not shown.
        QStringList chips;
        // The chips are compared by their accessible names, which carry the label. "Upload" is
        // thus expected by its label and not by its longer prompt.
        for (const Chip* chip : page.screen->findChildren<Chip*>(QStringLiteral("askChip")))
            chips << chip->accessibleName();
        QCOMPARE(chips, (QStringList{"How do I start?", "Upload"}));
        // The column, narrower than the page, stands in its middle.
        const auto offCentre = [&page] {
            const QWidget* content = page.find("dashboardEmpty");
            const QWidget* hint = page.find("dashboardEmptyHint");
            return hint->mapTo(content, hint->rect().center()).x() - content->rect().center().x();
        };
        // One pixel is allowed because the centre of an even width is rounded. The wait is needed
        // as the position is right only after the layout has run, and the message prints the
        // distance that was left.
        QTRY_VERIFY2(qAbs(offCentre()) <= 1, qPrintable(QString::number(offCentre())));
    }

    // The dot of a to-do row: a missing or null severity counts as "medium".
    void todoSeverity_data() {
        // The column holds raw JSON, quotes included, because it is pasted into the document as it
        // stands. That makes the null value and a missing key two separate cases.
        QTest::addColumn<QString>("severity"); // the JSON value, "-": missing
        QTest::addColumn<QString>("shown");
        QTest::newRow("missing") << "-"
                                 << "medium";
        QTest::newRow("null") << "null"
                              << "medium";
        QTest::newRow("high") << R"("high")"
                              << "high";
        QTest::newRow("other text") << R"("low")"
                                    << "low";
    }
    void todoSeverity() {
        QFETCH(QString, severity);
        QFETCH(QString, shown);
        const QString action = severity == QLatin1String("-")
                                   ? QStringLiteral(R"({"text": "Pay rent"})")
                                   : QStringLiteral(R"({"text": "Pay rent", "severity": %1})").arg(severity);
        service->route(
            "GET", QStringLiteral("/api/dashboards/money"),
            FakeReply::json(Json::parse(
                QStringLiteral(R"({"has_data": true, "actions": [%1]})").arg(action).toStdString())));
        DashboardWindow page(state.get(), QStringLiteral("money"));
        QTRY_VERIFY(page.find("todoDot"));
        // The severity is read from the dot's accessible description, so the check doesn't depend
        // on the colours of the theme. A text such as "low" must be passed through unchanged.
        QCOMPARE(page.find("todoDot")->accessibleDescription(), shown);
    }

    void automaticRewrite() {
        Json stale = doc(
            R"({"has_data": true, "headline": "Old", "narrative": {"overview": "Old words", "stale": true}})");
        Json fresh = doc(R"({"has_data": true, "headline": "New", "narrative": {"overview": "New words"}})");
        service->route("GET", QStringLiteral("/api/dashboards/money"), FakeReply::json(stale));
        FakeReply held = FakeReply::json(fresh);
        // The reply stays back until release(), which keeps the rewrite running long enough to
        // look at the page and reload it meanwhile.
        held.hold = true;
        service->route("POST", QStringLiteral("/api/dashboards/money/refresh"), held);
        DashboardWindow page(state.get(), QStringLiteral("money"));
        // No button was pressed: the stale mark in the loaded document alone sets off this
        // request.
        QTRY_COMPARE(rewrites(), 1);
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/dashboards/money/refresh")).first().body,
                 QByteArray("{}"));
        // While the automatic rewrite runs: the button, and the rewriting notice.
        QTRY_VERIFY(page.find("dashboardBody"));
        QVERIFY(page.refreshButton());
        QCOMPARE(page.overviewForm(), QStringLiteral("overviewRewriting"));
        // A reload on the same page does not rewrite again.
        QTest::keyClick(page.screen, Qt::Key_F5);
        QVERIFY(page.screen->pulling());
        // The second load returns the same stale document, as its route is unchanged. This is what
        // makes the later count of one rewrite meaningful.
        QTRY_COMPARE(gets(), 2);
        QTRY_VERIFY(!page.screen->pulling());
        service->release();
        QTRY_COMPARE(page.overviewForm(), QStringLiteral("overviewText"));
        // The rewrite reloads the dashboards list.
        QTRY_COMPARE(service->count("GET", QStringLiteral("/api/dashboards")), 1);
        // Everything in flight must finish first, or a second rewrite set off by the reload could
        // arrive after the count was taken.
        QVERIFY(settled());
        QCOMPARE(rewrites(), 1);
        // A new page rewrites again.
        DashboardWindow again(state.get(), QStringLiteral("money"));
        // The count runs on from the first page, so 2 means one rewrite for each page opened.
        QTRY_COMPARE(rewrites(), 2);
        service->release();
    }

    // A new document updates the page in place: the sections that stay keep their widgets, and with
    // them the scroll position, an opened list and a picked slice; a changed section shows its new
    // figures and an added one appears.
    void newDocumentUpdatesInPlace() {
        service->route("GET", QStringLiteral("/api/dashboards/money"),
                       FakeReply::json(tallDashboard("Rice", false)));
        DashboardWindow page(state.get(), QStringLiteral("money"), 600);
        QTRY_VERIFY(page.screen->findChild<ItemsSection*>());
        auto* scroll = page.find<QScrollArea>("dashboardScroll");
        // A scroll range this long shows that the sections have been laid out. The width of 600
        // gives one column, which stacks them and makes the page tall.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 200);
        auto* items = page.screen->findChild<ItemsSection*>();
        auto* breakdown = page.screen->findChild<BreakdownSection*>();
        // The widgets are remembered by address, to be compared with those on the page after the
        // new document.
        const QList<DashboardSectionBody*> before = page.screen->findChildren<DashboardSectionBody*>();
        QCOMPARE(before.size(), 3);

        auto* more = items->findChild<QToolButton*>(QStringLiteral("items-more"));
        QVERIFY(more);
        more->click();
        QTRY_VERIFY(items->showAll());
        // Slice 2 is a choice made by the user and not part of the document, so it survives only
        // if the section widget is kept and updated.
        breakdown->select(2);
        // The opened list lays itself out on the next turns; the middle is taken once it has.
        QVERIFY(drainEvents());
        // Half of the range after the list was opened leaves room on both sides, so a jump to the
        // top, to the end or back by the height of the closed list would change the value.
        const int middle = scroll->verticalScrollBar()->maximum() / 2;
        scroll->verticalScrollBar()->setValue(middle);

        // Replaces the answer for the loads that follow. The new document renames the first item
        // and adds a fourth section, so one reload tests a changed, an unchanged and an added
        // section together.
        service->route("GET", QStringLiteral("/api/dashboards/money"),
                       FakeReply::json(tallDashboard("Basmati rice", true)));
        page.screen->pullToReload();
        // The waits follow the order of events: the request is sent, the pull ends, and then the
        // added section exists. Comparing sooner could find the old page and pass without any
        // update.
        QTRY_COMPARE(gets(), 2);
        QTRY_VERIFY(!page.screen->pulling());
        QTRY_COMPARE(page.screen->findChildren<DashboardSectionBody*>().size(), 4);

        // The same widgets, with what the user opened and picked.
        QCOMPARE(page.screen->findChild<ItemsSection*>(), items);
        QCOMPARE(page.screen->findChild<BreakdownSection*>(), breakdown);
        // contains() compares addresses, so each of the three old widgets must still be on the
        // page, including the list whose content did not change.
        for (DashboardSectionBody* body : before)
            QVERIFY(page.screen->findChildren<DashboardSectionBody*>().contains(body));
        QVERIFY(items->showAll());
        QCOMPARE(breakdown->selected(), std::optional<int>(2));
        QCOMPARE(scroll->verticalScrollBar()->value(), middle);
        // The changed figures and the added section.
        QStringList names;
        for (const dash::SectionText* name :
             items->findChildren<dash::SectionText*>(QStringLiteral("item-name")))
            names << name->text();
        QCOMPARE(names.value(0), QStringLiteral("Basmati rice"));
        // isVisibleTo() asks whether the section is shown as part of the screen, even if it is
        // scrolled out of view, which it may well be at the end of a tall page.
        QVERIFY(page.screen->findChildren<DashboardSectionBody*>().last()->isVisibleTo(page.screen));
    }

    void buttonRewrite_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("rewritten") << 200;
        QTest::newRow("failed") << 500;
    }
    void buttonRewrite() {
        QFETCH(int, status);
        service->route("GET", QStringLiteral("/api/dashboards/money"),
                       FakeReply::json(doc(R"({"has_data": true, "headline": "Before"})")));
        // Both outcomes use the same route and differ in status and body, so the steps up to the
        // release are the same for a rewrite that works and one that fails.
        FakeReply answer = status == 200 ? FakeReply::json(doc(R"({"has_data": true, "headline": "After"})"))
                                         : FakeReply::json(doc(R"({"detail": "down"})"), status);
        answer.hold = true;
        service->route("POST", QStringLiteral("/api/dashboards/money/refresh"), answer);
        DashboardWindow page(state.get(), QStringLiteral("money"));
        QTRY_VERIFY(page.refreshButton());
        // The button is taken through shown(), which passes over a replaced one that is hidden but
        // not yet deleted. It returns a plain QWidget, hence the cast.
        static_cast<QToolButton*>(page.shown("dashboardRefresh"))->click();
        // A held rewrite shows the ring in the button's place.
        QTRY_VERIFY(page.refreshRing());
        QVERIFY(!page.refreshButton());
        QTRY_COMPARE(rewrites(), 1);
        service->release();
        QTRY_VERIFY(page.refreshButton());
        // A rewrite that fails leaves the page as it was: the old headline stays, the button comes
        // back, and neither a message nor the banner appears.
        QCOMPARE(page.find<dash::SectionText>("dashboardHeadline")->text(),
                 status == 200 ? QStringLiteral("After") : QStringLiteral("Before"));
        QVERIFY(page.message().isEmpty());
        QVERIFY(!state->banner().has_value());
    }

    void gridRows_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("rows");
        QTest::newRow("three columns") << 1300 << "hero,compare|overview|items|monthly,compare";
        QTest::newRow("two columns") << 900 << "hero|compare|overview|items|monthly|compare";
    }
    void gridRows() {
        QFETCH(int, width);
        QFETCH(QString, rows);
        // The sections come in the same order as in the data row where compare stands before the
        // hero, so this checks on real widgets the packing that cellsAndRows checks on plain
        // lists.
        service->route("GET", QStringLiteral("/api/dashboards/money"),
                       FakeReply::json(withSections({"compare", "items", "hero", "monthly", "compare"})));
        DashboardWindow page(state.get(), QStringLiteral("money"), width);
        QTRY_VERIFY(page.find<DashGrid>("dashboardGrid"));
        auto* grid = page.find<DashGrid>("dashboardGrid");
        // These are the kinds in cell order, which is the order in which the grid's children were
        // created, and not the order of the sections in the document.
        const QStringList kinds{"hero", "compare", "overview", "items", "monthly", "compare"};
        QStringList shown;
        // The lambda runs again on every try until the rows match or 5000 ms pass, because the
        // cells move while the layout settles. Clearing the list first keeps the rows of an
        // earlier try out of the result.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                shown.clear();
                for (const QStringList& row : shownRows(grid, kinds))
                    shown << row.join(QLatin1Char(','));
                return shown.join(QLatin1Char('|')) == rows;
            }(),
            5000);
    }

    // With more than one column an overview over 220 characters gets the button, so 220 and 221
    // mark the two sides of the limit. In one column even 600 characters are shown without it.
    void overviewMore_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("more");
        QTest::newRow("one column, long") << 600 << 600 << false;
        QTest::newRow("two columns, 221") << 900 << 221 << true;
        QTest::newRow("two columns, 220") << 900 << 220 << false;
    }
    void overviewMore() {
        QFETCH(int, width);
        QFETCH(int, length);
        QFETCH(bool, more);
        Json body = doc(R"({"has_data": true, "narrative": {"generated_at": "2026-12-14T08:00:00Z"}})");
        std::string words;
        // "words " has six letters, so for 221 the loop stops at 37 * 6 = 222 and the resize cuts
        // one off. The text then ends in a letter, so trimming blanks could not change its length
        // and move it across the limit.
        while (words.size() < size_t(length))
            words += "words ";
        words.resize(size_t(length));
        body["narrative"]["overview"] = words;
        service->route("GET", QStringLiteral("/api/dashboards/money"), FakeReply::json(body));
        DashboardWindow page(state.get(), QStringLiteral("money"), width);
        QTRY_VERIFY(page.find("overviewText"));
        // In two of the rows the button must be absent. Pending events are handled first, so that
        // a button that would appear a moment later is not missed.
        QVERIFY(drainEvents());
        auto* button = page.find<QToolButton>("overviewMore");
        QCOMPARE(button != nullptr, more);
        if (!button) return;
        QCOMPARE(button->text(), QStringLiteral("more"));
        button->click();
        // The button is looked up again after the click, so the check holds whether the old one
        // gets a new label or is replaced by another.
        QTRY_COMPARE(page.find<QToolButton>("overviewMore")->text(), QStringLiteral("less"));
    }

    void questionsClosePageFirst_data() {
        QTest::addColumn<QString>("press"); // "chip" or "todo"
        QTest::addColumn<QString>("question");
        QTest::newRow("chip with prompt") << "chip"
                                          << "Where did the money go?";
        QTest::newRow("to-do row without prompt") << "todo"
                                                  << "Pay rent";
    }
    void questionsClosePageFirst() {
        QFETCH(QString, press);
        QFETCH(QString, question);
        service->route("GET", QStringLiteral("/api/dashboards/money"),
                       FakeReply::json(doc(R"({"has_data": true,
                           "actions": [{"text": "Pay rent", "due": "2026-03-31T22:00:00Z", "severity": "low"}],
                           "prompts": [{"label": "Spending", "prompt": "Where did the money go?"}]})")));
        service->route("POST", QStringLiteral("/api/threads"), FakeReply::json({{"id", "t1"}}));
        // The run itself may fail with 404. The request is counted and its body kept all the same,
        // and that is all this test needs.
        service->routeFallback("POST", QStringLiteral("/api/threads/*/runs/stream"),
                               FakeReply::json({{"detail", "Not Found"}}, 404));
        DashboardWindow page(state.get(), QStringLiteral("money"));
        QTRY_VERIFY(page.find("dashboardBody"));
        QTRY_VERIFY(page.find("todoDue"));
        QCOMPARE(page.find<dash::SectionText>("todoDue")->text(), QStringLiteral("Mar 31"));
        QWidget* target = press == QLatin1String("chip") ? page.find("askChip") : page.find("todoRow");
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
        // The page is gone from the stack before the question reaches the service.
        QCOMPARE(Navigator::top(page.home), page.home);
        // The click is handled before mouseClick() returns and no event loop has run since, so the
        // count must be compared directly. Waiting here would hide a question that was sent too
        // soon.
        QCOMPARE(service->count("POST", QStringLiteral("/api/threads")), 0);
        QTRY_COMPARE(service->count("POST", QStringLiteral("/api/threads")), 1);
        // The page leaves the stack at once but is deleted later, so its end has to be waited for.
        QTRY_VERIFY(!page.screen);
        QVERIFY(QTest::qWaitFor(
            [&] { return service->count("POST", QStringLiteral("/api/threads/*/runs/stream")) > 0; }, 3000));
        const auto runs = service->requestsTo("POST", QStringLiteral("/api/threads/*/runs/stream"));
        // The chip must send its prompt and not its label "Spending". The to-do row has no prompt,
        // so its text is the question.
        QVERIFY(runs.first().body.contains(question.toUtf8()));
    }

    void categoryPath_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QByteArray>("rawPath"); // empty: refused unsent
        // An unescaped slash would split the category into two path segments and address something
        // else. Escaped as %2F it stays a single one.
        QTest::newRow("slash stays in one segment")
            << "home/rent" << QByteArray("/api/dashboards/home%2Frent");
        // In a URL path "." and ".." are resolved as steps and vanish, so such a category would
        // reach a different address. It is refused before anything is sent, and the page shows the
        // usual load error.
        QTest::newRow("dot") << "." << QByteArray();
        QTest::newRow("dot dot") << ".." << QByteArray();
    }
    void categoryPath() {
        QFETCH(QString, category);
        QFETCH(QByteArray, rawPath);
        service->route("GET", QStringLiteral("/api/dashboards/*"),
                       FakeReply::json(doc(R"({"has_data": true})")));
        DashboardWindow page(state.get(), category);
        if (rawPath.isEmpty()) {
            QTRY_COMPARE(page.message(), QStringLiteral("Could not load this dashboard."));
            // Comes after the message is there, so the load has ended and a request would already
            // have been counted.
            QCOMPARE(service->requests().size(), 0);
            return;
        }
        QTRY_VERIFY(page.find("dashboardBody"));
        // The raw path is compared because a decoded one would show a plain slash and hide whether
        // it had been escaped.
        QCOMPARE(service->requests().first().rawPath, rawPath);
    }

    void closedPageDropsReplies() {
        // The document is stale on purpose: if the closed page still handled the reply, that would
        // set off a rewrite, which the count at the end would show.
        FakeReply held = FakeReply::json(doc(R"({"has_data": true, "narrative": {"stale": true}})"));
        held.hold = true;
        service->route("GET", QStringLiteral("/api/dashboards/money"), held);
        auto page = std::make_unique<DashboardWindow>(state.get(), QStringLiteral("money"));
        // The request must have reached the service before the page is closed. Otherwise there
        // would be no reply under way to drop.
        QTRY_COMPARE(gets(), 1);
        Navigator::pop(page->screen);
        QTRY_VERIFY(!page->screen);
        service->release();
        QVERIFY(settled());
        QCOMPARE(rewrites(), 0);
    }

    // A page may close on its loaded notice, taking its loader along: the stale document it was
    // told about is then rewritten by nobody, and nothing runs on the loader that is gone.
    void closedOnTheLoadedNotice() {
        service->route("GET", QStringLiteral("/api/dashboards/money"),
                       FakeReply::json(doc(R"({"has_data": true, "narrative": {"stale": true}})")));
        QPointer<DashboardScreen> screen = new DashboardScreen(*state, QStringLiteral("money"));
        // The handler runs directly inside the signal, so the screen is deleted while it is still
        // emitting. Whatever follows the signal in the loading code must therefore notice that its
        // object is gone before it goes on.
        connect(screen, &DashboardScreen::loaded, screen, [screen] { delete screen.data(); });
        QTRY_VERIFY(!screen);
        QCOMPARE(gets(), 1);
        QCOMPARE(rewrites(), 0);
    }

    // ---- The dashboards menu ----

    void menuEntries_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("badges");
        // An entry is listed when its "has_data" is the JSON value true, so the text "true"
        // doesn't count. The menu then says so both in its tip and in a single placeholder entry.
        QTest::newRow("none with data")
            << R"([{"category": "a", "has_data": false}, {"category": "b", "has_data": "true"}])"
            << "Dashboards — none yet" << QStringList{} << QStringList{};
        // The badge drops the fraction, so 2.9 shows as 2. A count of 0 and a missing count both
        // give no badge, and "Hidden" stays out of the menu in spite of its count of 4, for lack
        // of data.
        QTest::newRow("badges")
            << R"([{"category": "a", "title": "Money", "has_data": true, "high": 2.9, "headline": "Spent ₹40k"},
                  {"category": "b", "title": "Home", "has_data": true, "high": 0},
                  {"category": "c", "title": "Hidden", "has_data": false, "high": 4},
                  {"category": "d", "title": "Health", "has_data": true}])"
            << "Dashboards" << QStringList{"Money", "Home", "Health"} << QStringList{"2", "", ""};
    }
    void menuEntries() {
        QFETCH(QString, list);
        QFETCH(QString, tip);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, badges);
        // The list is put straight into the state before the menu is made, so no request is needed
        // and the menu can be checked at once.
        for (const Json& item : Json::parse(list.toStdString()))
            StateSetup::dashboards(*state).append(DashboardSummary::fromJson(item));
        DashboardsMenu menu(*state, routerOf(*state));
        QCOMPARE(menu.toolTip(), tip);
        const QList<QAction*> actions = menu.menu()->actions();
        if (titles.isEmpty()) {
            // With nothing to open there is still one entry, disabled so that it can't be chosen.
            // It has the same size as a real one.
            QCOMPARE(actions.size(), 1);
            QVERIFY(!actions.first()->isEnabled());
            auto* none = qobject_cast<QWidgetAction*>(actions.first())->defaultWidget();
            QCOMPARE(none->objectName(), QStringLiteral("dashboardsNone"));
            QCOMPARE(none->size(), QSize(300, 48));
            return;
        }
        QStringList shownTitles;
        QStringList shownBadges;
        for (QAction* action : actions) {
            shownTitles << action->text();
            // Each entry is drawn by a widget of its own inside the action. The title is read from
            // the action and the badge from a property of that widget.
            QWidget* entry = qobject_cast<QWidgetAction*>(action)->defaultWidget();
            QCOMPARE(entry->size(), QSize(300, 48));
            shownBadges << entry->property("badge").toString();
        }
        QCOMPARE(shownTitles, titles);
        QCOMPARE(shownBadges, badges);
    }

    void menuOpensDashboardAndFollowsReloads() {
        service->route(
            "GET", QStringLiteral("/api/dashboards"),
            FakeReply::json(
                doc(R"([{"category": "money", "title": "Money", "has_data": true, "headline": "Before"}])")));
        service->route("GET", QStringLiteral("/api/dashboards/money"),
                       FakeReply::json(doc(R"({"has_data": true})")));
        service->route("POST", QStringLiteral("/api/dashboards/money/refresh"),
                       FakeReply::json(doc(R"({"has_data": true, "headline": "After"})")));
        state->loadDashboards();
        DashboardWindow page(state.get(), QStringLiteral("money"));
        // Beside the page stack, as in the top bar, so it stays shown while pages come and go.
        auto* menu = new DashboardsMenu(*state, routerOf(*state), &page.window);
        menu->show();
        // The entry is looked up anew on each call, since a reload may rebuild the menu. Before
        // the list has arrived the first action is the placeholder, whose widget has no such
        // property, so the text is empty and the wait simply goes on.
        const auto headline = [menu] {
            return qobject_cast<QWidgetAction*>(menu->menu()->actions().first())
                ->defaultWidget()
                ->property("headline");
        };
        QTRY_COMPARE(headline().toString(), QStringLiteral("Before"));
        // The list must answer differently before the button is pressed, because the rewrite that
        // follows reloads it. The new headline in the menu shows that this reload took place.
        service->route(
            "GET", QStringLiteral("/api/dashboards"),
            FakeReply::json(
                doc(R"([{"category": "money", "title": "Money", "has_data": true, "headline": "After"}])")));
        QTRY_VERIFY(page.refreshButton());
        static_cast<QToolButton*>(page.shown("dashboardRefresh"))->click();
        QTRY_COMPARE(headline().toString(), QStringLiteral("After"));
        // Choosing the entry pushes that dashboard.
        Navigator::pop(page.screen);
        QTRY_VERIFY(!page.screen);
        // Triggering the action has the same effect as choosing the entry with the mouse, and the
        // new page is on top of the stack as soon as the call returns.
        menu->menu()->actions().first()->trigger();
        auto* pushed = qobject_cast<DashboardScreen*>(Navigator::top(page.home));
        QVERIFY(pushed);
        QCOMPARE(pushed->categoryId(), QStringLiteral("money"));
    }
};

// The macro supplies main() with the application object that widgets need. As the Q_OBJECT class
// is defined in a .cpp file, its moc output has to be included after it, or the class would not
// link.
QTEST_MAIN(TstDashboardScreen)
#include "tst_dashboard_screen.moc"
