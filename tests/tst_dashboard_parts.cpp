/*
 * Checks the dashboard's layout, number formatting and chart code with Qt Test. Pure functions are
 * compared with tables of expected results. Widgets are placed in a ViewHost, driven by events
 * sent in code, and then asked for their geometry or state. Each test builds its own widgets and
 * data, so none depends on another having run. Many rows pin down edge input such as NaN, negative
 * amounts, lists of unequal length and plots without width, because the charts share the same
 * scaling and text helpers.
 */
#include "screens/dashboards/ChartKit.h"
#include "screens/dashboards/DashDensity.h"
#include "screens/dashboards/DashGrid.h"
#include "screens/dashboards/DashboardMath.h"
#include "screens/dashboards/DeltaPill.h"
#include "screens/dashboards/JourneyLineChart.h"
#include "screens/dashboards/MonthBarChart.h"
#include "screens/dashboards/SectionHeader.h"
#include "screens/dashboards/ShareDonut.h"
#include "screens/dashboards/WeekdayBars.h"
#include "support/TestCase.h"
#include "support/ViewHost.h"
#include "theme/KeltoThemeX.h"
#include "ui/TintChip.h"

#include <QLabel>
#include <QLineF>
#include <QMouseEvent>
#include <cmath>
#include <limits>
#include <stdexcept>

using namespace dash;

namespace {

// Neither value is expected as a result anywhere below. They are fed in to show that formatters
// and scales fall back to a finite result, such as "₹0" or an axis top of 100.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// "[(0,1),(1,2)] [(2,3)]": rows as the tables below write them.
QString rowsText(const QList<GridRow>& rows) {
    // No rows join to an empty string, which is what the "nothing" case of the packing table
    // expects.
    QStringList out;
    for (const GridRow& row : rows) {
        QStringList cells;
        for (const GridCell& cell : row)
            cells << QStringLiteral("(%1,%2)").arg(cell.index).arg(cell.span);
        out << QLatin1Char('[') + cells.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return out.join(QLatin1Char(' '));
}

// A section that counts how often the dense flag reached it.
class CountingSection : public QWidget, public DenseView {
public:
    // The minimum height is the one size this widget offers, since it has no layout and no size
    // hint of its own. The row heights expected from the grid (120, 60, 40) come from here.
    explicit CountingSection(int height) { setMinimumHeight(height); }
    void densityChanged() override {
        ++refreshes;
        // The flag is read back through the parent chain inside the callback, so a grid that
        // notified its sections before updating its own flag would fail the checks on seen.
        seen = DashDensity::of(this);
    }
    int refreshes = 0;
    bool seen = false;
};

// Both ends are included, and an end below the start gives an empty list: days(1, 0) is how the
// empty chart case gets its values.
QList<double> days(int from, int to) {
    QList<double> out;
    for (int d = from; d <= to; ++d)
        out << d;
    return out;
}

// The three lengths are independent, so a month can stop before the day axis does. Amounts grow
// steadily, which makes tooltips easy to predict: day 12 gives 450 * 12 = 5400 against 300 * 12 =
// 3600.
JourneyLineChart::Data journey(int lastDay, int thisDays, int lastDays) {
    JourneyLineChart::Data data;
    for (int d = 1; d <= lastDay; ++d)
        data.days << d;
    for (int d = 1; d <= thisDays; ++d)
        data.thisMonth << 450.0 * d;
    for (int d = 1; d <= lastDays; ++d)
        data.lastMonth << 300.0 * d;
    return data;
}

// The event is delivered before this returns, so the hover state can be checked on the next line.
// No button is held, and Qt passes such moves on only to widgets with mouse tracking, so a chart
// that turned tracking off would fail the hover tests.
void move(QWidget* widget, const QPointF& at) {
    QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// Qt Test finds the private slots through the meta-object. A slot whose name ends in _data fills
// the table for the slot of the same name without the suffix, which then runs once per row. The
// column names and types given to addColumn must match those in QFETCH.
class TstDashboardParts : public TestCase {
    Q_OBJECT
private Q_SLOTS:
    void columnsFollowWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("wide") << 1280.0 << 3;
        QTest::newRow("medium") << 900.0 << 2;
        QTest::newRow("narrow") << 500.0 << 1;
        // The limits belong to the wider layout: 1100 already gives three columns and 720 two,
        // while a tenth less does not.
        QTest::newRow("just under three") << 1099.9 << 2;
        QTest::newRow("three") << 1100.0 << 3;
        QTest::newRow("just under two") << 719.9 << 1;
        QTest::newRow("two") << 720.0 << 2;
        // No width still means one column, never zero. This matters because packRows throws when
        // it is given zero columns.
        QTest::newRow("none") << 0.0 << 1;
    }
    void columnsFollowWidth() {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(dashColumns(width), columns);
    }

    void packsRowsInOrder_data() {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("rows");
        const QStringList spending{"hero", "monthly", "items"};
        const QStringList work{"todo", "breakdown", "reorder", "prompts"};
        const QStringList opening{"source", "hero", "compare", "todo", "overview"};
        // A cell takes the columns its row has left when the next cell does not fit. Here hero
        // fills all three, while in "opening at three" it gets two because compare can use the
        // third.
        QTest::newRow("wide cells each widen to the row") << spending << 3 << "[(0,3)] [(1,3)] [(2,3)]";
        QTest::newRow("three singles, then a full row") << work << 3 << "[(0,1),(1,1),(2,1)] [(3,3)]";
        // With two columns reorder can't share its row with prompts, so it grows from one column
        // to two. At three columns the same cell stays at one and closes the first row.
        QTest::newRow("alone cells widen at two") << work << 2 << "[(0,1),(1,1)] [(2,2)] [(3,2)]";
        QTest::newRow("unknown kind takes the rest") << QStringList{"table", "list"} << 3 << "[(0,1),(1,2)]";
        QTest::newRow("opening at three") << opening << 3 << "[(0,3)] [(1,2),(2,1)] [(3,1),(4,2)]";
        // The same five kinds pack differently per column count, but their indices still run from
        // 0 to 4. Rows are filled strictly in the given order, and a later cell is not pulled
        // forward into a gap.
        QTest::newRow("opening at two") << opening << 2 << "[(0,2)] [(1,2)] [(2,1),(3,1)] [(4,2)]";
        QTest::newRow("opening at one") << opening << 1 << "[(0,1)] [(1,1)] [(2,1)] [(3,1)] [(4,1)]";
        // The breakdown kind takes one column in the work rows above, yet here it spans both,
        // since insights needs the full row after it.
        QTest::newRow("breakdown alone before insights")
            << QStringList{"breakdown", "insights"} << 2 << "[(0,2)] [(1,2)]";
        QTest::newRow("last cell takes the rest")
            << QStringList{"pattern", "quality"} << 3 << "[(0,1),(1,2)]";
        QTest::newRow("empty kind spans one") << QStringList{"", "", ""} << 3 << "[(0,1),(1,1),(2,1)]";
        QTest::newRow("nothing") << QStringList{} << 3 << "";
    }
    void packsRowsInOrder() {
        QFETCH(QStringList, kinds);
        QFETCH(int, columns);
        QFETCH(QString, rows);
        QCOMPARE(rowsText(packRows(kinds, columns)), rows);
    }

    void packingRefusesNoColumnsAndCellsCompare() {
        // Zero columns is a caller's error and throws, instead of returning an empty layout that
        // would hide the cells.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, packRows({QStringLiteral("hero")}, 0));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments. The comparisons after this differ in one field at a time, so equality has to
        // look at both index and span.
        QCOMPARE((GridCell{3, 2}).toString(), QStringLiteral("GridCell(3, 2)"));
        QVERIFY((GridCell{3, 2}) == (GridCell{3, 2}));
        QVERIFY(!((GridCell{3, 2}) == (GridCell{3, 1})));
        QVERIFY(!((GridCell{2, 2}) == (GridCell{3, 2})));
    }

    // Cells share the width by span, 14 apart, and the height of their row, so that their cards
    // end on one line; rows stack 14 apart.
    void gridPlacesCellsBySpan() {
        ViewHost host(QSize(1400, 900));
        auto* grid = new DashGrid;
        auto* hero = new CountingSection(120);
        auto* compare = new CountingSection(60);
        auto* insights = new CountingSection(40);
        // At 1228 wide the grid has three columns, so hero takes two and compare one in the first
        // row, and insights gets the second row to itself.
        grid->setCells({{QStringLiteral("hero"), hero},
                        {QStringLiteral("compare"), compare},
                        {QStringLiteral("insights"), insights}});
        QVERIFY(host.hold(grid, QSize(1228, 400)));
        QCOMPARE(grid->columns(), 3);
        QVERIFY(grid->dense());
        // One gap is taken off before the width is divided: 1214 * 2 / 3 rounds to 809 for hero,
        // and compare gets the remaining 405. Rounding one cell and giving the other the rest
        // makes 809 + 14 + 405 come to exactly 1228.
        const int shared = 1228 - 14;
        QCOMPARE(hero->geometry(), QRect(0, 0, int(std::round(shared * 2.0 / 3)), 120));
        // QRect::right() is the last pixel inside the rectangle, so one is added before the gap:
        // 808 + 1 + 14 puts compare at 823.
        QCOMPARE(compare->geometry().left(), hero->geometry().right() + 1 + 14);
        QCOMPARE(compare->geometry().right(), 1227);
        QCOMPARE(compare->geometry().top(), 0);
        QCOMPARE(compare->height(), 120);
        QCOMPARE(insights->geometry(), QRect(0, 120 + 14, 1228, 40));
        // The height is worked out for the width passed in and not for the current one. The next
        // check asks for 500 while the grid is still 1228 wide and must get the stacked height of
        // 248.
        QCOMPARE(grid->heightForWidth(1228), 120 + 14 + 40);
        // One column: every cell alone, full width.
        QCOMPARE(grid->heightForWidth(500), 120 + 14 + 60 + 14 + 40);
    }

    void densityReachesSectionsOnlyWhenItFlips() {
        ViewHost host(QSize(1400, 900));
        auto* grid = new DashGrid;
        // The width is set before the cells so that the grid starts with one column and is not
        // dense. The counts below depend on that starting state.
        grid->resize(500, 300);
        auto* section = new CountingSection(50);
        grid->setCells({{QStringLiteral("hero"), section}}); // a newcomer reads the flag once
        QCOMPARE(section->refreshes, 1);
        QVERIFY(!section->seen);

        // Going from 500 to 1280 moves from one column to three, which flips the flag and brings
        // the second refresh.
        QVERIFY(host.hold(grid, QSize(1280, 300)));
        QCOMPARE(section->refreshes, 2);
        QVERIFY(section->seen);
        QVERIFY(DashDensity::of(section));

        grid->resize(900, 300); // three columns to two: still dense
        QCOMPARE(grid->columns(), 2);
        QCOMPARE(section->refreshes, 2);

        // Back to one column, so the flag flips again. Density separates one column from several,
        // not two from three.
        grid->resize(500, 300);
        QCOMPARE(section->refreshes, 3);
        QVERIFY(!section->seen);
        // The flag is already false after the resize, so setting it again must not notify anyone.
        // The count stays at three through this call and the next.
        grid->setDense(false);
        grid->setCells({{QStringLiteral("hero"), section}}); // kept cells are no newcomers
        QCOMPARE(section->refreshes, 3);

        // A widget with no grid above it has nothing to read the flag from and counts as not
        // dense.
        QWidget loose;
        QVERIFY(!DashDensity::of(&loose));
    }

    void gridDropsCellsItNoLongerShows() {
        DashGrid grid;
        // QPointer turns null when its widget is destroyed, which makes the deletion visible here.
        // A plain pointer would keep its old address.
        QPointer<QWidget> first = new QWidget;
        QPointer<QWidget> second = new QWidget;
        grid.setCells({{QStringLiteral("hero"), first}, {QStringLiteral("todo"), second}});
        // The grid owns its cells: a widget left out of the new list is deleted during this call,
        // not later from the event loop, while one that is listed again is kept.
        grid.setCells({{QStringLiteral("todo"), second}});
        QVERIFY(!first);
        QVERIFY(second);
        delete second; // a cell deleted from outside leaves the grid
        grid.resize(800, 200);
        // With its last cell gone the grid has no rows, hence no height and no leftover gap. The
        // resize before this makes it lay out again without touching the deleted widget.
        QCOMPARE(grid.heightForWidth(800), 0);
    }

    void deltaTexts_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("text");
        // The size is rounded with halves going away from zero, and the arrow replaces the sign.
        // The 12.5 rows matter most, because rounding halves to even would give 12 instead of 13.
        QTest::newRow("rise rounds half away") << 7.5 << "▲ 8%";
        QTest::newRow("small fall") << -0.5 << "▼ 1%";
        QTest::newRow("almost nothing") << 0.49 << "▲ 0%";
        QTest::newRow("zero") << 0.0 << "▲ 0%";
        QTest::newRow("twelve and a half") << 12.5 << "▲ 13%";
        QTest::newRow("minus twelve and a half") << -12.5 << "▼ 13%";
        // The arrow follows the value before rounding, so -0.4 points down although it shows 0%,
        // while 0.49 points up. Zero and NaN both count as a rise of nothing.
        QTest::newRow("tiny fall") << -0.4 << "▼ 0%";
        QTest::newRow("not a number") << notANumber << "▲ 0%";
    }
    void deltaTexts() {
        QFETCH(double, percent);
        QFETCH(QString, text);
        QCOMPARE(deltaText(percent), text);
    }

    void deltaPillColours_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<int>("direction"); // -1: none, 0: a rise is good, 1: a fall is good
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("text");
        QTest::newRow("rise, rise good") << 5.0 << 0 << "success"
                                         << "▲ 5% vs March";
        QTest::newRow("rise, fall good") << 5.0 << 1 << "danger"
                                         << "▲ 5% vs March";
        QTest::newRow("no direction") << -3.0 << -1 << "textMuted"
                                      << "▼ 3% vs March";
        // The tone comes from direction and preference together: a rise is bad where a fall is
        // good, and without a preference the pill stays muted. The number is rounded separately,
        // so 12.4 shows 12 and -12.6 shows 13.
        QTest::newRow("rise of 12.4, fall good") << 12.4 << 1 << "danger"
                                                 << "▲ 12% vs March";
        QTest::newRow("fall of 12.6, fall good") << -12.6 << 1 << "success"
                                                 << "▼ 13% vs March";
        // No change is neither good nor bad, so it stays muted even when a preference is set.
        QTest::newRow("zero is neutral") << 0.0 << 1 << "textMuted"
                                         << "▲ 0% vs March";
    }
    void deltaPillColours() {
        QFETCH(double, percent);
        QFETCH(int, direction);
        QFETCH(QString, tone);
        QFETCH(QString, text);
        // The table holds an int because the pill needs three states: no preference, a rise is
        // good (false), or a fall is good (true).
        const std::optional<bool> goodWhenDown =
            direction < 0 ? std::nullopt : std::optional<bool>(direction == 1);
        const DeltaPill pill({percent, QStringLiteral("vs March"), goodWhenDown, true});
        const KeltoTokens& t = KeltoThemeX::tokens();
        const QHash<QString, QColor> tones{
            {"success", t.success}, {"danger", t.danger}, {"textMuted", t.textMuted}};
        QCOMPARE(pill.color(), tones.value(tone));
        QCOMPARE(pill.text(), text);
        // The hint has to exceed the bare text width, or the pill would have no room around its
        // label.
        QVERIFY(pill.sizeHint().width() > pill.fontMetrics().horizontalAdvance(text));
    }

    void headerAndChipShowTheirTexts() {
        SectionHeader plain(QStringLiteral("Where it went"), QString(), QString());
        // The header upper-cases the title itself, so callers pass it in normal case. An empty
        // subtitle is not shown and adds no height, which the later height comparison relies on.
        QCOMPARE(plain.shownTitle(), QStringLiteral("WHERE IT WENT"));
        QVERIFY(!plain.showsSubtitle());
        SectionHeader full(QStringLiteral("To do"), QStringLiteral("Three things that need you this week"),
                           QStringLiteral("3"));
        QVERIFY(full.showsSubtitle());
        QVERIFY(full.heightForWidth(300) > plain.heightForWidth(300));
        // A narrow header wraps its subtitle instead of cutting it.
        QVERIFY(full.heightForWidth(120) > full.heightForWidth(600));

        // The colour is given as a function of the theme tokens and not as a fixed value, so the
        // expected ink is looked up in the current theme.
        const TintChip chip(
            QStringLiteral("Heaviest month: Oct"), [](const KeltoTokens& t) { return t.warning; },
            QStringLiteral("local_fire_department_outlined"));
        QCOMPARE(chip.ink(), KeltoThemeX::tokens().warning);
        QVERIFY(chip.sizeHint().width() > chip.fontMetrics().horizontalAdvance(chip.text()) + 12);
    }

    void rupeeTexts_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("full");
        // Digits are grouped the Indian way, the last three together and then in pairs, so
        // 3456789.4 is rounded to 3456789 and written 34,56,789.
        QTest::newRow("lakhs") << 3456789.4 << "₹34,56,789";
        QTest::newRow("negative half rounds away") << -12345.5 << "-₹12,346";
        QTest::newRow("under half") << 0.49 << "₹0";
        QTest::newRow("crores") << 987654321.0 << "₹98,76,54,321";
        QTest::newRow("zero") << 0.0 << "₹0";
        QTest::newRow("rounds up to a thousand") << 999.5 << "₹1,000";
        QTest::newRow("negative thousands") << -1500.0 << "-₹1,500";
        QTest::newRow("one crore") << 10000000.0 << "₹1,00,00,000";
        QTest::newRow("lakh") << 100000.0 << "₹1,00,000";
        QTest::newRow("four digits") << 1234.0 << "₹1,234";
        // The sign is decided before rounding, so -0.3 keeps its minus though it rounds to 0.
        // Negative zero has none, because -0.0 is not less than zero.
        QTest::newRow("sign follows the amount") << -0.3 << "-₹0";
        QTest::newRow("negative zero") << -0.0 << "₹0";
        // Above about 9.22e18 a double no longer fits a signed 64-bit integer, so the digits can't
        // come from such a conversion. The next row sits just past that limit.
        QTest::newRow("past 64 bits") << 1e20 << "₹10,00,00,00,00,00,00,00,00,000";
        QTest::newRow("near the 64-bit end") << 9.3e18 << "₹93,00,00,00,00,00,00,00,000";
        QTest::newRow("not a number") << notANumber << "₹0";
        // Anything that is not finite becomes a plain zero, and minus infinity loses its sign as
        // well.
        QTest::newRow("infinite") << -inf << "₹0";
    }
    void rupeeTexts() {
        QFETCH(double, amount);
        QFETCH(QString, full);
        QCOMPARE(rupees(amount), full);
    }

    void shortRupeeTexts_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("thousands") << 4560.0 << "₹4.6k";
        QTest::newRow("half tenth rounds away") << 1250.0 << "₹1.3k";
        // The unit is chosen from the amount before rounding. 99999 is below a lakh, so it stays
        // in thousands and 99.999 is shown as 100.0k, not as 1L.
        QTest::newRow("just under a lakh") << 99999.0 << "₹100.0k";
        QTest::newRow("crores") << 35000000.0 << "₹3.5Cr";
        QTest::newRow("small negative") << -750.0 << "-₹750";
        QTest::newRow("under a thousand") << 999.0 << "₹999";
        // Below 1000 the amount goes through the full format without a unit. Thus 999.6 becomes
        // ₹1,000 with its comma, while exactly 1000 becomes ₹1k.
        QTest::newRow("rounds to a thousand below the cut") << 999.6 << "₹1,000";
        QTest::newRow("one thousand") << 1000.0 << "₹1k";
        QTest::newRow("lakhs") << 250000.0 << "₹2.5L";
        QTest::newRow("lakh boundary rounding") << 199999.0 << "₹2.0L";
        QTest::newRow("twelve lakh and a half") << 1250000.0 << "₹12.5L";
        QTest::newRow("1.2 crore") << 12000000.0 << "₹1.2Cr";
        QTest::newRow("negative thousands") << -2500.0 << "-₹2.5k";
        QTest::newRow("not a number") << notANumber << "₹0";
    }
    void shortRupeeTexts() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(rupeesShort(amount), text);
    }

    void trimmedNumbers_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << 2.5 << "2.5";
        // Whether the decimal is dropped depends on the value before rounding: 3.0 is whole and
        // gives "3", but 1.99999 is not and gives "2.0". The short rupee text for 199999 shows the
        // same effect as ₹2.0L.
        QTest::newRow("almost two") << 1.99999 << "2.0";
        QTest::newRow("whole") << 3.0 << "3";
        QTest::newRow("small half tenth") << 0.05 << "0.1";
        QTest::newRow("negative") << -2.25 << "-2.3";
    }
    void trimmedNumbers() {
        QFETCH(double, x);
        QFETCH(QString, text);
        QCOMPARE(trim(x), text);
    }

    void niceAxisTops_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("top");
        // The top is the first of 1, 2, 2.5, 5 or 10 times a power of ten that is not below the
        // value: 2.2 gives 2.5, 240 gives 250 and 5001 gives 10000. A value that is already such a
        // step, like 10 or 100, is kept.
        QTest::newRow("2.2") << 2.2 << 2.5;
        QTest::newRow("3") << 3.0 << 5.0;
        QTest::newRow("60") << 60.0 << 100.0;
        QTest::newRow("1001") << 1001.0 << 2000.0;
        QTest::newRow("NaN") << notANumber << 100.0;
        QTest::newRow("infinite") << inf << 100.0;
        // The scale does not go below 1, so 0.4 gives 1 and not 0.5.
        QTest::newRow("fraction") << 0.4 << 1.0;
        QTest::newRow("7") << 7.0 << 10.0;
        QTest::newRow("10") << 10.0 << 10.0;
        QTest::newRow("11") << 11.0 << 20.0;
        QTest::newRow("21") << 21.0 << 25.0;
        QTest::newRow("26") << 26.0 << 50.0;
        QTest::newRow("240") << 240.0 << 250.0;
        QTest::newRow("5001") << 5001.0 << 10000.0;
        QTest::newRow("100") << 100.0 << 100.0;
        QTest::newRow("101") << 101.0 << 200.0;
        // Zero, negative and non-finite values give 100, so that an empty chart still has a
        // positive range to divide by.
        QTest::newRow("negative") << -3.0 << 100.0;
        QTest::newRow("zero") << 0.0 << 100.0;
        // The next step above the largest double would overflow to infinity, so the value itself
        // becomes the top.
        QTest::newRow("largest double")
            << std::numeric_limits<double>::max() << std::numeric_limits<double>::max();
    }
    void niceAxisTops() {
        QFETCH(double, x);
        QFETCH(double, top);
        QCOMPARE(niceMax(x), top);
    }

    void moneyTexts_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("ready text") << QByteArray(R"({"avg":"₹990"})") << "avg"
                                    << "₹990";
        // The sources are tried in order: the text under the key, then the key with "_paise"
        // added, then plain "paise". The word "null" counts as missing text, so 99 paise is used
        // and 0.99 rounds to ₹1.
        QTest::newRow("null text falls to paise") << QByteArray(R"({"avg":"null","avg_paise":99})") << "avg"
                                                  << "₹1";
        QTest::newRow("plain paise") << QByteArray(R"({"paise":12345})") << "avg"
                                     << "₹123";
        // Paise must be a JSON number. A quoted one is ignored, and with no other source the
        // result is empty and not ₹0.
        QTest::newRow("paise as text is not a number") << QByteArray(R"({"avg_paise":"9900"})") << "avg"
                                                       << "";
        QTest::newRow("ready short text") << QByteArray(R"({"total":"₹2.3L"})") << "total"
                                          << "₹2.3L";
        QTest::newRow("empty text falls to paise")
            << QByteArray(R"({"total":"","total_paise":123456})") << "total"
            << "₹1,235";
        QTest::newRow("json null falls to plain paise")
            << QByteArray(R"({"total":null,"paise":5000})") << "total"
            << "₹50";
        QTest::newRow("own paise key wins over plain")
            << QByteArray(R"({"total_paise":100,"paise":5000})") << "total"
            << "₹1";
        // A number under the key itself is taken as ready text. It gets neither a rupee sign nor
        // grouping, and it is not treated as paise.
        QTest::newRow("a number gives its digits") << QByteArray(R"({"total":1234567})") << "total"
                                                   << "1234567";
        QTest::newRow("nothing") << QByteArray("{}") << "total"
                                 << "";
        QTest::newRow("not a map") << QByteArray("[1,2]") << "total"
                                   << "";
    }
    void moneyTexts() {
        QFETCH(QByteArray, payload);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QCOMPARE(moneyText(json::parse(payload), key.toStdString()), text);
    }

    void paiseAndPalette() {
        QCOMPARE(paiseToRupees(Json(150)), std::optional<double>(1.5));
        // Text and null give no value instead of zero, so a caller can tell a missing amount from
        // one that is really 0.
        QCOMPARE(paiseToRupees(Json("150")), std::nullopt);
        QCOMPARE(paiseToRupees(Json()), std::nullopt);
        const QList<QColor> dark = dashPalette(Brightness::Dark);
        const QList<QColor> light = dashPalette(Brightness::Light);
        QCOMPARE(dark.size(), 8);
        QCOMPARE(light.size(), 8);
        QCOMPARE(dark.first().rgba(), 0xFF3987E5u);
        QCOMPARE(light.first().rgba(), 0xFF2A78D6u);
        // The entry at index 5 must be the same in both palettes, while the first entries differ
        // between dark and light.
        QCOMPARE(dark[5], light[5]);
        const KeltoTokens& t = KeltoThemeX::tokens();
        QCOMPARE(gridStyle(t, 2500).color, t.border);
        QCOMPARE(gridStyle(t, 2500).interval, 2500.0);
        QVERIFY(!gridStyle(t, 2500).vertical);
        QCOMPARE(tickStyle(t).color, t.textMuted);
        QCOMPARE(tickStyle(t).pixelSize, 10.5);
    }

    void lineAxisLabels_data() {
        QTest::addColumn<double>("largest");
        QTest::addColumn<QStringList>("labels");
        // The five labels are the quarters of the rounded top: 9000 gives a top of 10000 and steps
        // of 2500, and 46000 gives 50000 and steps of 12500.
        QTest::newRow("nine thousand") << 9000.0 << QStringList{"₹0", "₹2.5k", "₹5k", "₹7.5k", "₹10k"};
        QTest::newRow("forty-six thousand")
            << 46000.0 << QStringList{"₹0", "₹12.5k", "₹25k", "₹37.5k", "₹50k"};
        QTest::newRow("nothing spent") << 0.0 << QStringList{"₹0", "₹25", "₹50", "₹75", "₹100"};
    }
    void lineAxisLabels() {
        QFETCH(double, largest);
        QFETCH(QStringList, labels);
        // The largest amount is the last one of the first series. The second series adds a
        // negative amount and a NaN, neither of which may change the top, and its length differs
        // from the first on purpose.
        const JourneyLineChart::Data data{{1, 2, 3}, {largest / 2, largest}, {largest / 3, -50, notANumber}};
        QStringList shown;
        for (const double value : axisValues(JourneyLineChart::axisTop(data)))
            shown << rupeesShort(value);
        QCOMPARE(shown, labels);
    }

    void lineDaysAndPoints() {
        QCOMPARE(JourneyLineChart::dayStep(28), 5);
        QCOMPARE(JourneyLineChart::dayStep(20), 2);
        // Labelled days are multiples of the step, not every nth entry from the start: with a step
        // of 2 the week gives 2, 4, 6, and with a step of 5 a full month gives 5 to 30.
        QCOMPARE(JourneyLineChart::labelledDays({1, 2, 3, 4, 5, 6, 7}), (QList<int>{2, 4, 6}));
        QList<int> month;
        for (int d = 1; d <= 31; ++d)
            month << d;
        QCOMPARE(JourneyLineChart::labelledDays(month), (QList<int>{5, 10, 15, 20, 25, 30}));
        // A month's first day alone still gets its date, though it is off the step.
        QCOMPARE(JourneyLineChart::labelledDays({1}), (QList<int>{1}));

        const QRectF plot(46, 8, 300, 100);
        // Longer than the days: cut. Below zero: on the axis, never under it.
        const QList<QPointF> points = JourneyLineChart::points({1, 11, 21}, {50, -20, 100, 70}, plot, 100);
        // The fourth amount has no day and is dropped. Day 11 lies halfway between 1 and 21, so x
        // is 46 + 150 = 196, and an amount of 50 out of 100 is half of the height up from the
        // bottom at 108, so y is 58.
        QCOMPARE(points.size(), 3);
        QCOMPARE(points[0], QPointF(46, 58));
        QCOMPARE(points[1], QPointF(196, 108));
        QCOMPARE(points[2], QPointF(346, 8));
        // One day stands in the middle; a zero-wide plot divides by nothing.
        QCOMPARE(JourneyLineChart::points({7}, {50}, plot, 100).first().x(), plot.center().x());
        QCOMPARE(JourneyLineChart::points({1, 2}, {1, 2}, QRectF(46, 8, 0, 0), 100).size(), 2);
        // The points of a plot without width are still returned, but no day can be picked from it,
        // so hovering there finds nothing.
        QCOMPARE(JourneyLineChart::dayIndexAt(200, {1, 2}, QRectF(46, 8, 0, 0)), std::nullopt);
    }

    void lineTooltipOnHover_data() {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("text");
        QTest::newRow("past this month's data") << 25 << QStringLiteral("Day 25 · — vs ₹7,500");
        QTest::newRow("both months") << 12 << QStringLiteral("Day 12 · ₹5,400 vs ₹3,600");
    }
    void lineTooltipOnHover() {
        QFETCH(int, day);
        QFETCH(QString, text);
        ViewHost host;
        auto* chart = new JourneyLineChart;
        chart->setData(journey(31, 12, 31), 180);
        QVERIFY(host.hold(chart, QSize(560, 180)));
        const QRectF plot = JourneyLineChart::plotRect(chart->size());
        // The amounts are zeros because just the x position of the day is needed. Both series of
        // the real data can be shorter than the 31 days.
        const QPointF at =
            JourneyLineChart::points(chart->data().days, QList<double>(31, 0), plot, 100)[day - 1];
        // The pointer is placed 2 pixels beside the day and 30 above its point, so the day has to
        // be found by the nearest x and not by touching the line.
        move(chart, at + QPointF(2, -30));
        QCOMPARE(chart->hovered(), std::optional<int>(day - 1));
        QCOMPARE(JourneyLineChart::tooltipText(chart->data(), *chart->hovered()), text);
        chart->grab(); // draws the indicator and the box
        // Leaving must clear the hovered day, or the tooltip would stay on the chart after the
        // pointer has gone.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(chart, &leave);
        QCOMPARE(chart->hovered(), std::nullopt);
    }

    void tooltipStaysInsideTheChart() {
        const QRectF bounds(0, 0, 400, 180);
        const QRectF middle = tooltipBox(QPointF(200, 100), QSizeF(80, 30), bounds);
        // The box adds 16 on the left and right and 8 above and below, so 80 by 30 becomes 112 by
        // 46. It is centred on the point and ends 16 above it.
        QCOMPARE(middle, QRectF(200 - 56, 100 - 16 - 46, 112, 46));
        const QRectF corner = tooltipBox(QPointF(395, 10), QSizeF(80, 30), bounds);
        // Unclamped, this box would run to x = 451 and start at y = -52. It is moved back inside
        // the bounds instead of being made smaller.
        QCOMPARE(corner.right(), 400.0);
        QCOMPARE(corner.top(), 0.0);
        // The text wraps at the box's width limit.
        const QRectF wrapped =
            tooltipRect(QPointF(200, 170), QStringLiteral("Day 25 · ₹1,23,45,678 vs ₹98,76,54,321"), bounds);
        // The limit applies to the text, so the padding of 16 on both sides comes on top of it.
        QVERIFY(wrapped.width() <= tooltipMaxWidth + 32);
        QVERIFY(wrapped.height() > 40);
    }

    void barGeometry_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("width");
        // Bars get narrower in steps as their number grows: 30 up to five, 22 for six and seven,
        // and 14 for nine and twelve.
        QTest::newRow("4 bars") << 4 << 30.0;
        QTest::newRow("5 bars") << 5 << 30.0;
        QTest::newRow("6 bars") << 6 << 22.0;
        QTest::newRow("7 bars") << 7 << 22.0;
        QTest::newRow("9 bars") << 9 << 14.0;
        QTest::newRow("12 bars") << 12 << 14.0;
    }
    void barGeometry() {
        QFETCH(int, count);
        QFETCH(double, width);
        QCOMPARE(MonthBarChart::barWidth(count), width);
        QList<double> values;
        for (int i = 0; i < count; ++i)
            values << 1000.0 * (i + 1);
        const QRectF plot(46, 8, 600, 150);
        const QList<QRectF> bars = MonthBarChart::barRects(values, plot, MonthBarChart::axisTop(values));
        QCOMPARE(bars.size(), count);
        // The space left over is split evenly between and around the bars. Four bars of 30 in 600
        // leave 480 for five gaps of 96. QRectF::right() is the true edge, so no extra pixel is
        // added as with QRect in the grid test.
        const double gap = bars[0].left() - plot.left();
        for (int i = 0; i < count; ++i) {
            QCOMPARE(bars[i].width(), width);
            QCOMPARE(bars[i].bottom(), plot.bottom());
            if (i > 0) QCOMPARE(bars[i].left() - bars[i - 1].right(), gap);
        }
        QCOMPARE(plot.right() - bars.last().right(), gap);
        QCOMPARE(MonthBarChart::barAt(bars[1].center(), count, plot), std::optional<int>(1));
    }

    void barScaleAndTooltips() {
        QCOMPARE(MonthBarChart::axisTop({0, 0, 0}), 100.0);
        QCOMPARE(MonthBarChart::axisTop({9000, notANumber, -400}), 10000.0);
        const QRectF plot(46, 8, 300, 100);
        const QList<QRectF> bars = MonthBarChart::barRects({-500, 50, inf}, plot, 100);
        // Negative and infinite amounts get a bar of no height but keep their place in the list,
        // so a bar's index still matches its label and tooltip.
        QCOMPARE(bars[0].height(), 0.0);
        QCOMPARE(bars[1].height(), 50.0);
        QCOMPARE(bars[2].height(), 0.0);
        QVERIFY(MonthBarChart::barRects({1, 2}, QRectF(46, 8, 0, 0), 100).size() == 2);
        // The lists get shorter on purpose: three amounts, two labels, one tooltip. A missing
        // tooltip falls back to the label, and a missing label to an empty text.
        const MonthBarChart::Data data{{"Jan", "Feb"}, {1, 2, 3}, {"₹4.5k in Jan"}, 1};
        QCOMPARE(MonthBarChart::tooltipFor(data, 0), QStringLiteral("₹4.5k in Jan"));
        QCOMPARE(MonthBarChart::tooltipFor(data, 1), QStringLiteral("Feb"));
        QCOMPARE(MonthBarChart::tooltipFor(data, 2), QString()); // labels end early
    }

    void donutSlicesAndTouch() {
        const QList<ShareDonut::Slice> slices = ShareDonut::slices({1, 1, 2});
        // A slice is a start and a sweep in degrees, in proportion to the total: 1 of 4 gives 90
        // and 2 of 4 gives 180. A total of zero has no proportions, so it gives no slices at all.
        QCOMPARE(slices, (QList<ShareDonut::Slice>{{0, 90}, {90, 90}, {180, 180}}));
        QVERIFY(ShareDonut::slices({0, 0}).isEmpty());
        QVERIFY(ShareDonut::slices({notANumber, -4}).isEmpty());
        // A negative value counts as zero but still gets an empty slice, which keeps the slice
        // indices in step with the values.
        QCOMPARE(ShareDonut::slices({-1, 1}), (QList<ShareDonut::Slice>{{0, 0}, {0, 360}}));
        // The centre's box lies inside the hole, its corners on the hole's edge at the most.
        for (const double size : {150.0, 200.0}) {
            const QRectF box = ShareDonut::centerBox(size);
            QCOMPARE(box.center(), QPointF(size / 2, size / 2));
            for (const QPointF& corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
                QVERIFY(QLineF(box.center(), corner).length() <= ShareDonut::holeRadius(size) + 1e-6);
        }
        // Ring from 62 to 90 across a 200 chart, the selected slice to 98; the first slice runs from
        // 12 to 3 o'clock, the second from 3 to 6.
        const QPointF upperRight(150, 50);
        // The point is 50 right and 50 up from the centre, about 70.7 away and so within the ring,
        // at 45 degrees from 12 o'clock, which falls in the first quarter.
        QCOMPARE(ShareDonut::sliceAt(upperRight, 200, {1, 1, 2}, std::nullopt), std::optional<int>(0));
        QCOMPARE(ShareDonut::sliceAt(QPointF(150, 150), 200, {1, 1, 2}, std::nullopt), std::optional<int>(1));
        QCOMPARE(ShareDonut::sliceAt(QPointF(100 - 70, 100), 200, {1, 1, 2}, std::nullopt),
                 std::optional<int>(2));
        // At 95 from the centre the point is beyond the ring's 90 but within the 98 of a selected
        // slice. The same spot therefore hits when slice 2 is selected and misses otherwise.
        QCOMPARE(ShareDonut::sliceAt(QPointF(100 - 95, 100), 200, {1, 1, 2}, std::nullopt), std::nullopt);
        QCOMPARE(ShareDonut::sliceAt(QPointF(100 - 95, 100), 200, {1, 1, 2}, 2), std::optional<int>(2));
        QCOMPARE(ShareDonut::sliceAt(QPointF(100, 100), 200, {1, 1, 2}, std::nullopt), std::nullopt);

        ViewHost host;
        auto* donut = new ShareDonut;
        QList<std::optional<int>> reports;
        donut->setOnTouch([&reports](std::optional<int> index) { reports << index; });
        donut->setData({{1, 1, 2}, dashPalette(Brightness::Light), std::nullopt}, 200);
        QVERIFY(host.hold(donut, QSize(200, 200)));
        // Anything reported during setup is dropped, so that the list compared below holds just
        // the move and the leave.
        reports.clear();
        move(donut, upperRight);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(donut, &leave);
        // Leaving is reported as an empty index, so the listener can clear its highlight without
        // tracking the pointer itself.
        QCOMPARE(reports, (QList<std::optional<int>>{0, std::nullopt}));
        QTest::mouseClick(donut, Qt::LeftButton, {}, QPoint(100 - 70, 100));
        QCOMPARE(reports.last(), std::optional<int>(2));
    }

    void weekdayHeights_data() {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<double>>("heights");
        QTest::addColumn<QStringList>("countTexts");
        const QStringList week{"Mon", "Tue", "Wed"};
        // Heights run from 4 to 90 instead of from 0, so an empty day still shows a stub: 5 of 10
        // gives 4 + 86 / 2 = 47.
        QTest::newRow("scaled to the largest")
            << QList<int>{0, 5, 10} << QList<double>{4, 47, 90} << QStringList{"0", "5", "10"};
        QTest::newRow("all zero") << QList<int>{0, 0, 0} << QList<double>{4, 4, 4}
                                  << QStringList{"0", "0", "0"};
        // There are three labels here but one count. Days without a count get the stub and an
        // empty text, unlike a real zero, which shows "0".
        QTest::newRow("short counts") << QList<int>{2} << QList<double>{90, 4, 4} << QStringList{"2", "", ""};
        // A negative count is drawn as the stub, but its text still shows the number as given.
        QTest::newRow("negative count")
            << QList<int>{-3, 6} << QList<double>{4, 90, 4} << QStringList{"-3", "6", ""};
    }
    void weekdayHeights() {
        QFETCH(QList<int>, counts);
        QFETCH(QList<double>, heights);
        QFETCH(QStringList, countTexts);
        const WeekdayBars::Data data{{"Mon", "Tue", "Wed"}, counts, {"Mondays: 3 orders"}, 1};
        QCOMPARE(WeekdayBars::barHeights(data, 90), heights);
        WeekdayBars bars;
        bars.setData(data, 90);
        QStringList shown;
        // The columns and their labels are found by object name, so renaming weekday_0 to
        // weekday_2 or count in the widget means changing this test too.
        for (int i = 0; i < 3; ++i)
            shown << bars.findChild<QWidget*>(QStringLiteral("weekday_%1").arg(i))
                         ->findChild<QLabel*>(QStringLiteral("count"))
                         ->text();
        QCOMPARE(shown, countTexts);
        QCOMPARE(bars.findChild<QWidget*>(QStringLiteral("weekday_0"))->toolTip(),
                 QStringLiteral("Mondays: 3 orders"));
        // The third day has no tooltip of its own and falls back to its label.
        QCOMPARE(bars.findChild<QWidget*>(QStringLiteral("weekday_2"))->toolTip(), QStringLiteral("Wed"));
    }

    // Empty charts take no room; one point and a full fixture draw without trouble at any width.
    void chartsRenderAnyData_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("width");
        QTest::newRow("empty") << 0 << 400;
        QTest::newRow("one point") << 1 << 400;
        QTest::newRow("fixture") << 12 << 400;
        QTest::newRow("fixture, no width") << 12 << 0;
    }
    void chartsRenderAnyData() {
        QFETCH(int, points);
        QFETCH(int, width);
        ViewHost host;
        auto* line = new JourneyLineChart;
        line->setData(journey(points, points, points), 180);
        auto* bars = new MonthBarChart;
        QStringList labels;
        for (int i = 0; i < points; ++i)
            labels << QStringLiteral("M%1").arg(i);
        // With no points the selected index is -1, so the chart has to accept a selection outside
        // its list.
        bars->setData({labels, days(1, points), {}, points - 1}, 190);
        auto* donut = new ShareDonut;
        // The fixture has twelve values and the palette eight colours, so drawing has to cope with
        // more slices than colours.
        donut->setData({days(1, points), dashPalette(Brightness::Dark), 0}, 200);
        auto* weekdays = new WeekdayBars;
        QList<int> counts;
        for (int i = 0; i < points; ++i)
            counts << i;
        weekdays->setData({labels, counts, {}, 0}, 90);
        for (QWidget* chart : QList<QWidget*>{line, bars, donut, weekdays}) {
            QVERIFY(host.hold(chart, QSize(width, chart->sizeHint().height())));
            // An empty chart must ask for no height and a filled one for some, even when its width
            // is zero.
            QCOMPARE(chart->sizeHint().height() == 0, points == 0);
            // Grabbing a widget of no width yields a null pixmap whatever the chart does, so
            // drawing is checked only where there is something to draw on.
            if (width > 0 && points > 0) QVERIFY(!chart->grab().isNull());
        }
        QCOMPARE(JourneyLineChart::empty(line->data()), points == 0);
        QCOMPARE(ShareDonut::empty(donut->data().values), points == 0);
    }

    // A data change animates once the chart is on screen, never on the first show, and waits while
    // the chart is hidden.
    void changesAnimateOnlyOnScreen() {
        ViewHost host;
        auto* bars = new MonthBarChart;
        // The tween has to be a child object of the chart, or this lookup finds nothing and the
        // test stops at the next line.
        auto* tween = bars->findChild<ChartTween*>();
        QVERIFY(tween);
        bars->setData({{"Jan", "Feb"}, {1200, 3400}, {}, 1}, 190);
        QCOMPARE(tween->state(), QAbstractAnimation::Stopped);
        // Progress 1 means that the final values are drawn. Data set before the first show goes
        // there directly, so the chart appears complete.
        QCOMPARE(tween->progress(), 1.0);
        QVERIFY(host.hold(bars, QSize(400, 190)));
        QCOMPARE(tween->state(), QAbstractAnimation::Stopped);

        bars->setData({{"Jan", "Feb"}, {1200, 5600}, {}, 1}, 190);
        QCOMPARE(tween->state(), QAbstractAnimation::Running);
        // No event loop has run since the change, so the tween is still at its very start.
        QCOMPARE(tween->progress(), 0.0);
        bars->hide();
        // Hiding pauses the running tween instead of ending it, and showing the chart again lets
        // it run on.
        QCOMPARE(tween->state(), QAbstractAnimation::Paused);
        bars->show();
        QCOMPARE(tween->state(), QAbstractAnimation::Running);
        // The wait keeps the event loop going, which the tween needs to advance. The limit of ten
        // seconds is just an upper bound, and the check ends as soon as the tween stops.
        QTRY_COMPARE_WITH_TIMEOUT(tween->state(), QAbstractAnimation::Stopped, 10000);
        QCOMPARE(tween->progress(), 1.0);

        bars->hide();
        bars->setData({{"Jan", "Feb"}, {100, 200}, {}, 0}, 190);
        // A change made while the chart is hidden is not held back for later: the new values are
        // in place at once and there is nothing left to animate.
        QCOMPARE(tween->state(), QAbstractAnimation::Stopped);
        QCOMPARE(tween->progress(), 1.0);
    }
};

// The macro supplies main() with the application object that widgets need. The moc output is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TstDashboardParts)
#include "tst_dashboard_parts.moc"
