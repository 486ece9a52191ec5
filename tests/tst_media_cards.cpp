/*
 * Checks how payloads become media cards: the arithmetic behind charts, the pixels they paint, and
 * the map, list, product, file and gallery widgets with the links they open. Many tests come in
 * pairs, where the function ending in _data fills a table and the slot of the same name runs once
 * for each row. Number and geometry rules are tested by calling static functions directly, while
 * card behaviour is tested by building a CardView and finding its children by object name. Such
 * tests share an application state made afresh for each row, a fake service that answers requests,
 * and a fake opener that records clicked links instead of following them.
 */
#include "screens/cards/CardView.h"
#include "screens/cards/Chart.h"
#include "screens/cards/ChartPainter.h"
#include "screens/cards/LinkCards.h"
#include "screens/cards/PictureGrid.h"
#include "state/ServiceAddress.h"
#include "support/FakeLinkOpener.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/ElidedLabel.h"
#include "ui/NetworkImage.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <cmath>

// Lets Json travel through QVariant, which the addColumn<Json> and QFETCH(Json, ...) calls below
// depend on.
Q_DECLARE_METATYPE(Json)

namespace {

Json parsed(const char* text) {
    return json::parse(std::string_view(text));
}

// The values are matched to CardData's fields by position, so a change in the order of those
// fields has to be followed here.
CardData cardOf(const char* kind, const Json& payload) {
    return CardData{QString::fromLatin1(kind), payload, std::nullopt, true};
}

// Collects the texts of labels with one object name at any depth below root, in the order
// findChildren returns them. A name nobody carries gives an empty list, which several tests use to
// prove that a label is absent.
QStringList textsOf(const QWidget& root, const QString& name) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>(name))
        texts << label->text();
    return texts;
}

// Gives ChartPainter the vector it takes, holding a copy of each entry of the array. The temporary
// returned by parsed lives until the loop ends, so iterating over it directly is sound.
std::vector<Json> seriesOf(const char* text) {
    std::vector<Json> series;
    for (const Json& one : parsed(text))
        series.push_back(one);
    return series;
}

// HTTP header names do not depend on case, so the name is lowered before it is compared.
bool hasAuthorization(const FakeRequest& request) {
    for (const auto& [name, value] : request.headers)
        if (name.toLower() == "authorization") return true;
    return false;
}

} // namespace

class TestMediaCards : public TestCase {
    Q_OBJECT

    StateTestBed bed;
    // Lives as long as the test object and is handed to the bed by address, so recorded links
    // would pile up from row to row if initEach did not clear them.
    FakeLinkOpener opener;
    // Borrowed from the bed: it is set in initEach, is null between tests and is not deleted here.
    AppState* state = nullptr;

    // Prepares one row. The bed has to run before it can make a state, and QVERIFY returns at once
    // if the start fails, leaving state null. The picture cache is emptied so that a picture
    // handled by an earlier row cannot stand in for the request a later row waits for.
    void initEach() override {
        opener.opened.clear();
        QVERIFY(bed.start({{PlatformNames::linkOpener, &opener}}));
        state = bed.makeState();
        NetworkImage::clearCache();
    }

private Q_SLOTS:
    // Qt Test calls this after each row, also when the row failed. The pointer is dropped before
    // the bed stops, so it is never left pointing at something that has been shut down.
    void cleanup() {
        state = nullptr;
        bed.stop();
    }

    // Short texts use Indian steps: k for 1000, L for 100000 (a lakh) and Cr for 10000000 (a
    // crore). A stepped number keeps its one decimal even when it is zero, as in 1.0k, while below
    // 1000 a whole number has none.
    void shortText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("1000") << 1000.0 << "1.0k";
        QTest::newRow("999") << 999.0 << "999";
        QTest::newRow("12.5") << 12.5 << "12.5";
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("crore") << 10000000.0 << "1.0Cr";
        // The step is chosen by size without the sign: 250000 / 100000 = 2.5, and the minus sign
        // is kept in front.
        QTest::newRow("negative lakh") << -250000.0 << "-2.5L";
        QTest::newRow("negative thousands") << -1500.0 << "-1.5k";
        // 99960 is below one lakh, so it is counted in thousands: 99.96 rounds to 100.0 and stays
        // "100.0k" rather than turning into "1.0L".
        QTest::newRow("step chosen before rounding") << 99960.0 << "100.0k";
        // 125000 / 100000 is exactly 1.25 in binary, a true half. Rounding halves to the even
        // digit would give 1.2, so this row pins the direction.
        QTest::newRow("half rounds away from zero") << 125000.0 << "1.3L";
        QTest::newRow("negative half away from zero") << -125000.0 << "-1.3L";
        QTest::newRow("small real") << -0.25 << "-0.3";
    }
    void shortText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ChartPainter::shortText(value), text);
    }

    // Unlike shortText, fmt writes the number out in full, so 2500 does not become 2.5k. The unit
    // goes in front of the number, even before a minus sign.
    void fmt_data() {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole with unit, no short steps") << Json(2500) << "₹"
                                                         << "₹2500";
        QTest::newRow("real one decimal") << Json(12.25) << ""
                                          << "12.3";
        QTest::newRow("whole real") << Json(3.0) << ""
                                    << "3";
        // Whether a decimal is shown is decided on the value before rounding: 2.96 is not whole,
        // so it becomes 3.0, while the real 3.0 in the row above is written as 3.
        QTest::newRow("rounds up into a whole") << Json(2.96) << "$"
                                                << "$3.0";
        QTest::newRow("negative half away from zero") << Json(-0.25) << ""
                                                      << "-0.3";
        QTest::newRow("null is 0") << Json() << "€"
                                   << "€0";
        // Only JSON numbers count: the text "12" is not converted, it is treated like null.
        QTest::newRow("text is 0") << Json("12") << ""
                                   << "0";
        // Past what a whole number holds: exponent form, not an overflowed integer.
        QTest::newRow("huge whole") << Json(1e20) << ""
                                    << "1e+20";
        // 3.5e18 would still fit a signed 64-bit integer, whose limit is about 9.2e18, so the
        // change to exponent form comes before that limit is reached.
        QTest::newRow("huge negative") << Json(-3.5e18) << "$"
                                       << "$-3.5e+18";
    }
    void fmt() {
        QFETCH(Json, value);
        QFETCH(QString, unit);
        QFETCH(QString, text);
        QCOMPARE(Chart::fmt(value, unit), text);
    }

    // The value axis: from the lowest value (zero when none is below it) to the highest. Bars
    // also reach up to zero, so that bars below zero hang inside the plot; a line of values all
    // below zero keeps its highest value on top.
    void valueRange_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<Json>("series");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::newRow("bar: all positive")
            << "bar" << parsed("[{\"values\": [120, 250, 80]}]") << 0.0 << 250.0;
        QTest::newRow("line: all positive")
            << "line" << parsed("[{\"values\": [120, 250, 80]}]") << 0.0 << 250.0;
        // With values on both sides of zero, bars and lines share one range, since zero already
        // lies inside it.
        QTest::newRow("bar: crossing zero") << "bar" << parsed("[{\"values\": [-30, 50]}]") << -30.0 << 50.0;
        QTest::newRow("line: crossing zero")
            << "line" << parsed("[{\"values\": [-30, 50]}]") << -30.0 << 50.0;
        // The same three values give two ranges: bars reach up to zero, while the line in the next
        // row stops at its highest value, -2.
        QTest::newRow("bar: all negative") << "bar" << parsed("[{\"values\": [-4, -9, -2]}]") << -9.0 << 0.0;
        QTest::newRow("line: all negative")
            << "line" << parsed("[{\"values\": [-4, -9, -2]}]") << -9.0 << -2.0;
        // Equal values below zero would give a range from -3 to -3 and a division by zero when
        // positions are worked out, so the top is raised by 1 to -2.
        QTest::newRow("line: all equal below zero")
            << "line" << parsed("[{\"values\": [-3, -3]}]") << -3.0 << -2.0;
        // Equal values above zero need no widening, because the range already starts at 0.
        QTest::newRow("all equal 5") << "bar" << parsed("[{\"values\": [5, 5]}]") << 0.0 << 5.0;
        // Here lowest and highest are both 0, so the top becomes 1, the same range a chart without
        // any values gets.
        QTest::newRow("all zero") << "line" << parsed("[{\"values\": [0, 0]}]") << 0.0 << 1.0;
        QTest::newRow("no values") << "bar" << parsed("[{\"name\": \"x\"}]") << 0.0 << 1.0;
        // The range covers both series together: -2 comes from the second, 8 too, and the null of
        // the first adds nothing beyond them.
        QTest::newRow("across series, null as 0")
            << "bar" << parsed("[{\"values\": [3, null]}, {\"values\": [-2, 8, \"7\"]}]") << -2.0 << 8.0;
        // The spread of the extremes stays finite, so positions never become NaN.
        QTest::newRow("extremes held")
            << "line" << parsed("[{\"values\": [1e308, -1e308]}]") << -1e300 << 1e300;
    }
    void valueRange() {
        QFETCH(QString, type);
        QFETCH(Json, series);
        QFETCH(double, lo);
        QFETCH(double, hi);
        std::vector<Json> list(series.begin(), series.end());
        // The outer parentheses keep the comma inside the braces from being read by the macro as
        // one more argument.
        QCOMPARE(ChartPainter::range(list, type), (ChartPainter::Range{lo, hi}));
    }

    // Five grid lines evenly from the bottom of the plot to its top, labelled with the unit and
    // the short text of lo + (hi - lo) x i / 4; every bar and every point stays inside the plot,
    // bars standing on (or hanging from) the zero line.
    void axisGrid_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QStringList>("texts");
        // The range is 0 to 250, so the lines stand 250 / 4 = 62.5 apart.
        const QList<double> positive{120, 250, 80};
        const QStringList positiveTexts{"0", "62.5", "125", "187.5", "250"};
        QTest::newRow("bar: all positive") << "bar" << positive << "" << positiveTexts;
        QTest::newRow("line: all positive") << "line" << positive << "" << positiveTexts;
        // The range is -30 to 50, so the step is 80 / 4 = 20 and no grid line falls on zero.
        const QList<double> crossing{-30, 50, 10};
        const QStringList crossingTexts{"-30", "-10", "10", "30", "50"};
        QTest::newRow("bar: crossing zero") << "bar" << crossing << "" << crossingTexts;
        QTest::newRow("line: crossing zero") << "line" << crossing << "" << crossingTexts;
        const QList<double> negative{-4, -9, -2};
        // For bars the range is -9 to 0 with a step of 2.25, so -6.75 is shown as -6.8 and -2.25
        // as -2.3. For a line it is -9 to -2 with a step of 1.75, so -7.25 is shown as -7.3.
        QTest::newRow("bar: all negative")
            << "bar" << negative << "" << QStringList{"-9", "-6.8", "-4.5", "-2.3", "0"};
        QTest::newRow("line: all negative")
            << "line" << negative << "" << QStringList{"-9", "-7.3", "-5.5", "-3.8", "-2"};
        // Each label picks its own step: 62500 is in thousands, while 125000, 187500 and 250000
        // are in lakhs, with 1.875 rounded to 1.9.
        QTest::newRow("bar: lakhs with a unit") << "bar" << QList<double>{0, 250000} << "₹"
                                                << QStringList{"₹0", "₹62.5k", "₹1.3L", "₹1.9L", "₹2.5L"};
        QTest::newRow("line: fractions as short texts")
            << "line" << QList<double>{0, 13} << "" << QStringList{"0", "3.3", "6.5", "9.8", "13"};
    }
    // Follows the painter's own route: the range is taken from the series, and labels, bars and
    // line points are then placed by that same range. A range from elsewhere would let the grid
    // and the shapes drift apart.
    void axisGrid() {
        QFETCH(QString, type);
        QFETCH(QList<double>, values);
        QFETCH(QString, unit);
        QFETCH(QStringList, texts);
        const QSizeF size(560, 220);
        Json list = Json::array();
        for (double value : values)
            list.push_back(value);
        const std::vector<Json> series{Json{{"values", list}}};
        const ChartPainter::Range range = ChartPainter::range(series, type);
        const QList<ChartPainter::AxisLabel> labels = ChartPainter::axisLabels(size, range);
        // The label text carries no unit, so it is put in front here before the comparison with
        // the expected texts.
        QStringList shown;
        for (const ChartPainter::AxisLabel& label : labels)
            shown << unit + label.text;
        QCOMPARE(shown, texts);
        // From the bottom line (y 194) to the top one (y 8), evenly.
        QCOMPARE(labels.size(), 5);
        // The labels run from the bottom up: i = 0 lies at 194, i = 1 at 194 - 46.5 = 147.5 and i
        // = 4 at 8.
        for (qsizetype i = 0; i < labels.size(); ++i)
            QCOMPARE(labels[i].y, 194.0 - 186.0 * double(i) / 4);
        const int slotTotal = int(values.size());
        // Where value 0 falls on the 186 pixels of the plot. For -30 to 50 that is 194 - 30 / 80 x
        // 186 = 124.25. It is used for bars only, since zero can lie above the plot of a line
        // whose values are all negative.
        const double zero = 194.0 - (0 - range.lo) / (range.hi - range.lo) * 186.0;
        if (type == QLatin1String("bar")) {
            for (int j = 0; j < slotTotal; ++j) {
                const QRectF bar = ChartPainter::barRect(size, slotTotal, j, 0, 1, values[j], range);
                QVERIFY2(bar.top() >= 8.0 && bar.bottom() <= 194.0, qPrintable(QString::number(j)));
                // A bar below zero touches the zero line with its top edge, any other bar with its
                // bottom edge, a value of 0 included.
                QCOMPARE(values[j] < 0 ? bar.top() : bar.bottom(), zero);
            }
        }
        std::vector<double> points(values.begin(), values.end());
        for (const QPointF& point : ChartPainter::linePoints(size, slotTotal, points, range))
            QVERIFY(point.y() >= 8.0 && point.y() <= 194.0);
    }

    // All five grid lines are drawn; where zero lies inside the plot, or on its top line with bars
    // hanging from it, a zero line is drawn over the grid rather than in place of a grid line.
    void zeroLineOverTheGrid_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("zeroY"); // -1: no zero line
        // A box of 300 x 226: the plot runs from y 8 to 200, grid lines 48 apart.
        QTest::newRow("bar: all positive") << "bar" << 0.0 << 10.0 << -1.0;
        QTest::newRow("line: all positive") << "line" << 0.0 << 10.0 << -1.0;
        // The range is 350 wide and the plot 192 high, so zero lies at about y 145.1, between the
        // grid lines at 152 and 104.
        QTest::newRow("bar: crossing zero between grid lines")
            << "bar" << -100.0 << 250.0 << 200 - 100 / 350.0 * 192;
        QTest::newRow("line: crossing zero between grid lines")
            << "line" << -100.0 << 250.0 << 200 - 100 / 350.0 * 192;
        QTest::newRow("bar: crossing zero on a grid line") << "bar" << -10.0 << 10.0 << 104.0;
        // Bars stretch the range to -10..0, which puts zero on the top line at y 8. The line chart
        // in the next row keeps -10..-2, so zero is outside its plot.
        QTest::newRow("bar: all negative, hanging from the top") << "bar" << -10.0 << -2.0 << 8.0;
        QTest::newRow("line: all negative") << "line" << -10.0 << -2.0 << -1.0;
    }
    void zeroLineOverTheGrid() {
        QFETCH(QString, type);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, zeroY);
        // The two ink colours are chosen far apart, black and red, so that the pixel tests below
        // can tell the zero line from the grid.
        ChartPainter chart(type, {QStringLiteral("a"), QStringLiteral("b")}, {Json{{"values", {low, high}}}},
                           {QColor(Qt::blue)}, QColor(Qt::black), QColor(Qt::red), QString());
        QImage image(300, 226, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        chart.paint(painter, image.size());
        // The painter has to finish before the pixels of its image are read.
        painter.end();
        // Lines are smoothed over the pixel rows around them; x 285 is right of every bar and point.
        const auto around = [&image](double y, auto test) {
            // Looks at the row holding y and one row to each side, skipping rows outside the
            // image, because a smoothed line may spread over neighbouring rows.
            for (int row = int(std::floor(y)) - 1; row <= int(std::floor(y)) + 1; ++row)
                if (row >= 0 && row < image.height() && test(image.pixelColor(285, row))) return true;
            return false;
        };
        // Red blended onto white keeps a high red value while green falls. Black pulls the
        // channels down together, which is why the test for dark also wants a low red value.
        const auto grid = [](const QColor& ink) { return ink.red() > 200 && ink.green() < 220; };
        const auto dark = [](const QColor& ink) { return ink.lightness() < 200 && ink.red() < 200; };
        // Grid lines within 2 pixels of the zero line are left out, since the zero line is drawn
        // over them and hides their colour. In the row with zero at 104 only that one line is
        // skipped.
        for (const double y : {200.0, 152.0, 104.0, 56.0, 8.0})
            if (zeroY < 0 || std::abs(y - zeroY) > 2)
                QVERIFY2(around(y, grid), qPrintable(QString::number(y)));
        // The whole column is searched, not just the expected place, so a second zero line or one
        // at a wrong height is found as well.
        QList<int> darkRows;
        for (int row = 0; row < image.height(); ++row)
            if (dark(image.pixelColor(285, row))) darkRows << row;
        if (zeroY < 0) {
            QCOMPARE(darkRows, QList<int>{});
        } else {
            QVERIFY(around(zeroY, dark));
            for (const int row : darkRows)
                QVERIFY2(std::abs(row - zeroY) <= 2, qPrintable(QString::number(row)));
        }
    }

    // The rows fit the slot count divided by 8 and rounded up, so that about eight labels remain:
    // 9 / 8 gives 2 and 20 / 8 gives 3. For 5000 that would be 625, which is held at 100.
    void slotsAndLabelStep_data() {
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<int>("step");
        QTest::newRow("8 slots: every one") << 8 << 1;
        QTest::newRow("9 slots") << 9 << 2;
        QTest::newRow("20 slots") << 20 << 3;
        QTest::newRow("1 slot") << 1 << 1;
        QTest::newRow("kept at 100") << 5000 << 100;
    }
    void slotsAndLabelStep() {
        QFETCH(int, slotCount);
        QFETCH(int, step);
        QCOMPARE(ChartPainter::labelStep(slotCount), step);
    }

    // Category labels keep one spacing along the axis: when the widest would touch its neighbour
    // every labelStep, whole steps are skipped everywhere, not just where labels grow longer.
    void labelledSlotsKeepOneStride_data() {
        QTest::addColumn<int>("slotTotal");
        QTest::addColumn<double>("slotWidth");
        QTest::addColumn<QList<double>>("widths");
        QTest::addColumn<QList<int>>("labelled");
        QTest::newRow("room for all") << 3 << 100.0 << QList<double>{10, 10, 10} << QList<int>{0, 1, 2};
        // labelStep(20) is 3, so there are seven candidates, 0, 3, 6 up to 18, each with a width.
        // At 10 pixels a slot they stand 30 apart, exactly the label width. Touching counts as too
        // close, so the stride doubles to 6.
        QTest::newRow("touching at every step")
            << 20 << 10.0 << QList<double>{30, 30, 30, 30, 30, 30, 30} << QList<int>{0, 6, 12, 18};
        // 4000 slots on 480 pixels, labels 1, 101, 201 ... 6 pixels a digit: the four-digit ones
        // set the stride from the start.
        QList<double> numbered;
        QList<int> everyThird;
        // Builds one width for each candidate label, that is for every hundredth slot, since
        // labelStep(4000) is 100. A step is 100 x 0.12 = 12 pixels and the widest label 24, so two
        // steps would still touch and three, 36 pixels, are needed.
        for (int j = 0; j < 4000; j += 100) {
            numbered << 6.0 * QString::number(j + 1).size();
            if (j % 300 == 0) everyThird << j;
        }
        QTest::newRow("dense axis") << 4000 << 0.12 << numbered << everyThird;
        // With slots of no width no stride can make room, so the search has to end with the first
        // label instead of going on for ever.
        QTest::newRow("no room: the first only")
            << 20 << 0.0 << QList<double>{8, 8, 8, 8, 8, 8, 8} << QList<int>{0};
        QTest::newRow("no labels") << 0 << 10.0 << QList<double>{} << QList<int>{};
    }
    void labelledSlotsKeepOneStride() {
        QFETCH(int, slotTotal);
        QFETCH(double, slotWidth);
        QFETCH(QList<double>, widths);
        QFETCH(QList<int>, labelled);
        QCOMPARE(ChartPainter::labelledSlots(slotTotal, slotWidth, widths), labelled);
    }

    // The number of labels decides when there are labels, even if a series is longer: two labels
    // with three values give 2. Without labels the first series counts, and with neither there are
    // no slots.
    void slotCountFallsBackToFirstSeries() {
        QCOMPARE(ChartPainter::slotCount({}, seriesOf("[{\"values\": [1, 2, 3]}, {\"values\": [1]}]")), 3);
        QCOMPARE(ChartPainter::slotCount({"a", "b"}, seriesOf("[{\"values\": [1, 2, 3]}]")), 2);
        QCOMPARE(ChartPainter::slotCount({}, {}), 0);
    }

    void barRects_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("value");
        QTest::addColumn<QRectF>("rect");
        // Box 252 x 134: plot x 44..244 (W 200), y 8..108 (H 100); two slots of 100, two series;
        // range -50..50 puts the zero line at y 58.
        QTest::newRow("first bar up") << 0 << 0 << 50.0 << QRectF(QPointF(59, 8), QPointF(92, 58));
        // The second bar starts 35 pixels after the first, 59 + 35 = 94, and the value 25 puts its
        // top at 58 - 25 = 33.
        QTest::newRow("second series beside it")
            << 0 << 1 << 25.0 << QRectF(QPointF(94, 33), QPointF(127, 58));
        // The second slot starts at 144, so its first bar starts at 159. It grows down from the
        // zero line to 58 + 50 = 108.
        QTest::newRow("negative hangs from zero")
            << 1 << 0 << -50.0 << QRectF(QPointF(159, 58), QPointF(192, 108));
    }
    void barRects() {
        QFETCH(int, slot);
        QFETCH(int, index);
        QFETCH(double, value);
        QFETCH(QRectF, rect);
        const QRectF bar = ChartPainter::barRect(QSizeF(252, 134), 2, slot, index, 2, value, {-50, 50});
        QCOMPARE(bar, rect);
    }

    // A bar is rounded where its value ends and square where it stands on zero, above zero and
    // below it alike.
    void barsRoundTheirValueEnd_data() {
        QTest::addColumn<double>("value");
        QTest::newRow("above zero: the top") << 10.0;
        QTest::newRow("below zero: the foot") << -10.0;
    }
    // The second slot holds the opposite value, so both rows have the range -10 to 10. The barRect
    // call below has to use that same range to find the bar that was painted.
    void barsRoundTheirValueEnd() {
        QFETCH(double, value);
        ChartPainter chart(QStringLiteral("bar"), {QStringLiteral("a"), QStringLiteral("b")},
                           {Json{{"values", {value, -value}}}}, {QColor(Qt::blue)}, QColor(Qt::black),
                           QColor(Qt::red), QString());
        const QSize size(300, 226);
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        chart.paint(painter, size);
        painter.end();
        const QRectF bar = ChartPainter::barRect(size, 2, 0, 0, 1, value, {-10, 10});
        // Demands almost pure blue, so a corner pixel that is only partly covered and lets the
        // white show through counts as not filled.
        const auto filled = [&image](double x, double y) {
            const QColor ink = image.pixelColor(int(std::floor(x)), int(std::floor(y)));
            return ink.blue() > 200 && ink.red() < 60 && ink.green() < 60;
        };
        const double valueEnd = value > 0 ? bar.top() + 0.5 : bar.bottom() - 0.5;
        const double inward = value > 0 ? 1 : -1;
        // The corner pixel is cut by the rounding; the bar's middle at the same height is filled.
        QVERIFY(!filled(bar.left() + 0.5, valueEnd));
        QVERIFY(!filled(bar.right() - 0.5, valueEnd));
        // Goes one pixel further into the bar, so that smoothing along its edge cannot spoil the
        // check.
        QVERIFY(filled(bar.center().x(), valueEnd + inward));
    }

    // Extreme values draw without a painter warning (a warning fails the test).
    void extremeValuesDraw_data() {
        QTest::addColumn<QString>("type");
        QTest::newRow("line") << "line";
        QTest::newRow("bar") << "bar";
        QTest::newRow("pie") << "pie";
    }
    void extremeValuesDraw() {
        QFETCH(QString, type);
        // The byte array behind constData lives until the end of this statement, long enough for
        // parsed to read it. The values would overflow if their plain differences were taken.
        Chart chart(parsed(QStringLiteral(R"({"type": "%1", "labels": ["a", "b", "c"],
                                             "series": [{"values": [1e308, -1e308, 1e308]},
                                                        {"values": [-1e308, 5, 1e20]}]})")
                               .arg(type)
                               .toUtf8()
                               .constData()));
        chart.resize(420, 320);
        // grab paints the widget into a picture without showing it, which is enough to run the
        // drawing code.
        QVERIFY(!chart.grab().isNull());
    }

    // Two slots of 100 pixels from x 44 have their middles at 94 and 194. The third value has no
    // slot and is dropped. A series shorter than the axis gives fewer points and is not filled up
    // with zeros.
    void linePointsStopAtSlotsAndShortSeries() {
        const QSizeF box(252, 134);
        const auto longer = ChartPainter::linePoints(box, 2, {0, 100, 50}, {0, 100});
        QCOMPARE(longer, (QList<QPointF>{{94, 108}, {194, 8}}));
        QCOMPARE(ChartPainter::linePoints(box, 2, {50}, {0, 100}), (QList<QPointF>{{94, 58}}));
    }

    void pieSlices_data() {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<QList<ChartPainter::Slice>>("slices");
        // Each slice is a start and a span in degrees: 1 of 4 gives 90, and the next slice starts
        // where that one ends.
        QTest::newRow("1 and 3") << std::vector<double>{1, 3}
                                 << QList<ChartPainter::Slice>{{0, 90}, {90, 270}};
        QTest::newRow("single value is the whole ring")
            << std::vector<double>{7} << QList<ChartPainter::Slice>{{0, 360}};
        QTest::newRow("total 0 draws nothing") << std::vector<double>{0, 0} << QList<ChartPainter::Slice>{};
        // The sum decides: 2 - 5 = -3 cannot be shared out over a circle, so no slice is returned,
        // not even for the positive value.
        QTest::newRow("negative total draws nothing")
            << std::vector<double>{2, -5} << QList<ChartPainter::Slice>{};
    }
    void pieSlices() {
        QFETCH(std::vector<double>, values);
        QFETCH(QList<ChartPainter::Slice>, slices);
        QCOMPARE(ChartPainter::slices(values), slices);
    }

    // Slices too thin for a wedge of their own still show, each in its colour, however many there
    // are: a half of one slice beside a half of a thousand thin ones, and a pie of thin ones only.
    void thinPieSlicesShow_data() {
        // Beside the half wedge each thin slice spans 180 / 1000 = 0.18 degrees. In the pie of
        // thin slices only, it is 360 / 100000 = 0.0036 degrees.
        QTest::addColumn<int>("thinSlices");
        QTest::addColumn<bool>("halfWedge");
        QTest::newRow("half a wedge, half thin") << 1000 << true;
        QTest::newRow("only thin slices") << 100000 << false;
    }
    void thinPieSlicesShow() {
        QFETCH(int, thinSlices);
        QFETCH(bool, halfWedge);
        Json values = Json::array();
        // The first value equals the sum of the ones that follow, so it takes exactly half the
        // ring and the first colour, red.
        if (halfWedge) values.push_back(thinSlices);
        for (int i = 0; i < thinSlices; ++i)
            values.push_back(1);
        const QList<QColor> colors{Qt::red, Qt::green, Qt::blue};
        ChartPainter chart(QStringLiteral("pie"), {}, {Json{{"values", values}}}, colors, Qt::black, Qt::gray,
                           QString());
        // Starting from a transparent image makes the alpha value tell whether anything was
        // painted at a pixel.
        QImage image(212, 212, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        chart.paint(painter, image.size());
        painter.end();
        // The ring runs from 55 to 100 pixels out from the middle at (106, 106).
        QCOMPARE(image.pixelColor(106, 106).alpha(), 0);
        // 40 pixels out lies in the hole and 103 just outside the ring, so both must stay empty.
        QCOMPARE(image.pixelColor(106 + 40, 106).alpha(), 0);
        QCOMPARE(image.pixelColor(106 + 103, 106).alpha(), 0);
        // Slices run clockwise from the top, so the first half covers the right side and its
        // middle lies straight to the right.
        if (halfWedge) QCOMPARE(image.pixelColor(106 + 80, 106), QColor(Qt::red));
        // Around the thin half, the colours of the slices there, in turn.
        QSet<QRgb> seen;
        for (int step = 0; step < 90; ++step) {
            // The thin half is sampled from 181 to 359 degrees in steps of 2, one degree clear of
            // the wedge's edges. The pie of thin slices only is sampled all around in steps of 4.
            const double angle = qDegreesToRadians(halfWedge ? 181.0 + 2 * step : 4.0 * step);
            const QColor color =
                image.pixelColor(qRound(106 + 80 * std::sin(angle)), qRound(106 - 80 * std::cos(angle)));
            // Full opacity at each sample shows that the thin slices leave no gaps in the ring.
            QCOMPARE(color.alpha(), 255);
            seen << color.rgb();
        }
        // An exact set fails both when a colour is missing and when neighbouring slices were
        // blended into a new one.
        QCOMPARE(seen, (QSet<QRgb>{QColor(Qt::red).rgb(), QColor(Qt::green).rgb(), QColor(Qt::blue).rgb()}));
    }

    void legendTexts_data() {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QStringList>("texts");
        // A pie has one entry for each label. C has no value in the series and is listed with 0
        // rather than left out.
        QTest::newRow("pie: label and first series value")
            << parsed("{\"type\": \"pie\", \"labels\": [\"A\", \"B\", \"C\"], \"series\": [{\"values\": [1, "
                      "3]}]}")
            << QStringList{"A · 1", "B · 3", "C · 0"};
        // Other charts have one entry for each series, numbered from 1 by its place in the list,
        // so the unnamed second one is "Series 2". A payload without a type is handled this way
        // too.
        QTest::newRow("bars: names, else numbered")
            << parsed("{\"series\": [{\"name\": \"Food\"}, {\"values\": []}]}")
            << QStringList{"Food", "Series 2"};
    }
    void legendTexts() {
        QFETCH(Json, payload);
        QFETCH(QStringList, texts);
        QCOMPARE(Chart::legendTexts(payload), texts);
    }

    void chartsRenderOffscreen_data() {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<bool>("canvas");
        // Only an empty list of series counts as no data. A series without values still gets a
        // canvas, and so do negative values in a pie or donut, where there may be nothing to draw.
        for (const char* type : {"bar", "line", "pie", "donut"}) {
            const std::string t = type;
            QTest::addRow("%s empty", type)
                << parsed(("{\"type\": \"" + t + "\", \"series\": []}").c_str()) << false;
            QTest::addRow("%s single", type)
                << parsed(("{\"type\": \"" + t + "\", \"series\": [{\"values\": [4]}]}").c_str()) << true;
            QTest::addRow("%s negative", type)
                << parsed(("{\"type\": \"" + t +
                           "\", \"labels\": [\"a\", \"b\"], \"series\": [{\"values\": [-3, -8]}]}")
                              .c_str())
                << true;
            QTest::addRow("%s no values", type)
                << parsed(("{\"type\": \"" + t + "\", \"series\": [{\"name\": \"n\"}]}").c_str()) << true;
        }
    }
    void chartsRenderOffscreen() {
        QFETCH(Json, payload);
        QFETCH(bool, canvas);
        CardView view(*state, cardOf("chart", payload));
        view.resize(400, 320);
        QVERIFY(!view.grab().isNull());
        // Canvas and "No data" label exclude each other, so both are checked in each row.
        QCOMPARE(view.findChild<QWidget*>(QStringLiteral("chartCanvas")) != nullptr, canvas);
        QCOMPARE(textsOf(view, QStringLiteral("chartEmpty")),
                 canvas ? QStringList{} : QStringList{QStringLiteral("No data")});
    }

    // The chart is painted once and kept; a new width or a new theme paints it anew, as a chart
    // made then would be.
    void chartPictureFollowsSizeAndTheme() {
        // The theme is shared by the whole program, so a copy of the current one is kept for the
        // last line to put back.
        const KeltoTheme before = KeltoThemeX::current();
        KeltoThemeX::apply(buildTheme(Brightness::Light, QString(), false));
        const CardData card = cardOf("chart", parsed(R"({"type": "line", "labels": ["a", "b", "c"],
            "series": [{"values": [3, -1, 4]}, {"values": [1, 5, 9]}]})"));
        const auto picture = [](CardView& view) {
            // Widgets passed to deleteLater stay children until such events are handled. Handling
            // them first keeps findChild from returning a canvas that is already on its way out.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The view is never shown, so its layout is activated by hand to give the canvas its
            // size before the picture is taken.
            view.layout()->activate();
            auto* canvas = view.findChild<QWidget*>(QStringLiteral("chartCanvas"));
            return canvas ? canvas->grab().toImage() : QImage();
        };
        // Builds a new card at the given width under the theme in force at the call, as the
        // standard for the card that was resized or rethemed.
        const auto fresh = [&](int width) {
            CardView view(*state, card);
            view.resize(width, 400);
            return picture(view);
        };
        CardView view(*state, card);
        view.resize(400, 400);
        const QImage narrow = picture(view);
        QVERIFY(!narrow.isNull());
        QCOMPARE(narrow, fresh(400));
        view.resize(600, 400);
        const QImage wide = picture(view);
        // Without this, and the check below that dark differs from wide, the comparisons could
        // pass although neither width nor theme had any effect on the picture.
        QVERIFY(wide.width() > narrow.width());
        QCOMPARE(wide, fresh(600));
        KeltoThemeX::apply(buildTheme(Brightness::Dark, QString(), false));
        const QImage dark = picture(view);
        QVERIFY(dark != wide);
        QCOMPARE(dark, fresh(600));
        KeltoThemeX::apply(before);
    }

    void mapAddresses_data() {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QString>("picture"); // "~" stands for the service base
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("open");
        // Coordinates are written with at least one decimal, so 77 becomes 77.0, and a missing
        // zoom becomes 11. In the addresses \x23 is the number sign. The escape ends by itself
        // there, because the m that follows is not a hexadecimal digit.
        QTest::newRow("whole lon, default zoom")
            << parsed("{\"lat\": 12.5, \"lon\": 77}") << "~/api/map/static?lat=12.5&lon=77.0&zoom=11"
            << "https://www.google.com/maps/search/?api=1&query=12.5,77.0"
            << "https://www.openstreetmap.org/?mlat=12.5&mlon=77.0\x23map=11/12.5/77.0";
        QTest::newRow("reals, zoom cut to its whole part")
            << parsed("{\"lat\": -33.8688, \"lon\": 151.2093, \"zoom\": 14.9}")
            << "~/api/map/static?lat=-33.8688&lon=151.2093&zoom=14"
            << "https://www.google.com/maps/search/?api=1&query=-33.8688,151.2093"
            << "https://www.openstreetmap.org/?mlat=-33.8688&mlon=151.2093\x23map=14/-33.8688/151.2093";
        // The payload's own image replaces the service picture only. Both buttons still build
        // their addresses from lat and lon.
        QTest::newRow("own picture; buttons keep the place")
            << parsed("{\"lat\": 1, \"lon\": 2, \"zoom\": 5, \"image\": \"https://maps.example/p.png\"}")
            << "https://maps.example/p.png"
            << "https://www.google.com/maps/search/?api=1&query=1.0,2.0"
            << "https://www.openstreetmap.org/?mlat=1.0&mlon=2.0\x23map=5/1.0/2.0";
    }
    void mapAddresses() {
        QFETCH(Json, payload);
        QFETCH(QString, picture);
        QFETCH(QString, search);
        QFETCH(QString, open);
        const auto place = cards::mapPlace(payload);
        // Stops the row when the payload has no position, before place is dereferenced below.
        QVERIFY(place);
        picture.replace(u'~', state->api()->baseUrl());
        QCOMPARE(cards::mapPictureUrl(service::mapPictures(*state), payload, *place).toString(), picture);

        CardView view(*state, cardOf("map", payload));
        view.findChild<QToolButton*>(QStringLiteral("mapSearch"))->click();
        view.findChild<QToolButton*>(QStringLiteral("mapOpen"))->click();
        // The opener records links in the order of the clicks, search first.
        QCOMPARE(opener.opened, (QStringList{search, open}));
    }

    void mapWithoutPositionShowsItsLabel_data() {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QString>("text");
        // One coordinate is not a position. The card then shows its label, or "Unknown place" when
        // it has none, without a picture or a search button.
        QTest::newRow("no lon, label")
            << parsed("{\"lat\": 12.5, \"label\": \"Old harbour\"}") << "Old harbour";
        QTest::newRow("no lon, no label") << parsed("{\"lat\": 12.5}") << "Unknown place";
        // A coordinate written as text is not converted, so this counts as having no position
        // although a lon is given.
        QTest::newRow("lat as text") << parsed("{\"lat\": \"12.5\", \"lon\": 3}") << "Unknown place";
    }
    void mapWithoutPositionShowsItsLabel() {
        QFETCH(Json, payload);
        QFETCH(QString, text);
        CardView view(*state, cardOf("map", payload));
        QCOMPARE(textsOf(view, QStringLiteral("mapLabel")), QStringList{text});
        QVERIFY(!view.findChild<NetworkImage*>());
        QVERIFY(!view.findChild<QToolButton*>(QStringLiteral("mapSearch")));
    }

    // No network in tests: every picture comes from the fake service, which has none.
    void picturesLoadWithoutAuthorizationAndShowPlaceholders_data() {
        // The kind is kept as bytes because cardOf takes a plain character pointer.
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QString>("path");
        QTest::newRow("map picture") << QByteArray("map") << parsed("{\"lat\": 12.5, \"lon\": 77}")
                                     << "/api/map/static?lat=12.5&lon=77.0&zoom=11";
        QTest::newRow("result picture")
            << QByteArray("list")
            << parsed("{\"items\": [{\"title\": \"t\", \"image\": \"BASE/img/r.png\"}]}") << "/img/r.png";
        QTest::newRow("product picture")
            << QByteArray("products")
            << parsed("{\"items\": [{\"title\": \"t\", \"image\": \"BASE/img/p.png\"}]}") << "/img/p.png";
        // Both addresses are given, and the first request has to go to the smaller picture.
        QTest::newRow("gallery thumbnail first")
            << QByteArray("gallery")
            << parsed("{\"items\": [{\"thumbnail\": \"BASE/img/s.png\", \"image\": \"BASE/img/l.png\"}]}")
            << "/img/s.png";
        QTest::newRow("image file from a service path")
            << QByteArray("file")
            << parsed("{\"name\": \"a.png\", \"kind\": \"image\", \"url\": \"/files/a.png\"}")
            << "/files/a.png";
    }
    void picturesLoadWithoutAuthorizationAndShowPlaceholders() {
        QFETCH(QByteArray, kind);
        QFETCH(Json, payload);
        QFETCH(QString, path);
        const std::string base = state->api()->baseUrl().toStdString();
        std::string text = payload.dump();
        // The service's address is known only while the bed runs, so BASE is replaced in the
        // written-out payload. Each search starts again at the front, which relies on the address
        // itself not containing BASE.
        for (std::size_t at; (at = text.find("BASE")) != std::string::npos;)
            text.replace(at, 4, base);
        // The route is set by path alone, without the query, and before the view exists, because
        // building the view is what starts the request.
        bed.service->route("GET", path.section(u'?', 0, 0),
                           FakeReply::json(Json{{"detail", "Not Found"}}, 404));
        CardView view(*state, cardOf(kind.constData(), json::parse(text)));
        QVERIFY(bed.service->waitForRequest(1));
        const FakeRequest& request = bed.service->requests().first();
        // Puts path and query back together in the order received, so the expected address also
        // fixes the order of the parameters.
        QStringList query;
        for (const auto& [key, value] : request.query)
            query << key + u'=' + value;
        QCOMPARE(request.path + (query.isEmpty() ? QString() : u'?' + query.join(u'&')), path);
        QVERIFY(!hasAuthorization(request));
        auto* picture = view.findChild<NetworkImage*>();
        // The reply arrives through the event loop, so the status is polled until it turns to
        // Failed rather than read once.
        QTRY_COMPARE(picture->status(), NetworkImage::Status::Failed);
        QVERIFY(!view.grab().isNull());
    }

    void resultRows_data() {
        QTest::addColumn<Json>("entry");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QStringList>("meta");
        QTest::addColumn<QStringList>("opened"); // after a click on the row
        QTest::newRow("summary as second line, time alone")
            << parsed("{\"title\": \"T\", \"summary\": \"S\", \"time\": \"2 h\"}") << QStringList{"S"}
            << QStringList{"2 h"} << QStringList{};
        // When both are given, subtitle beats summary for the second line. The meta line joins
        // source, time and meta, and the empty time leaves no stray separator: "A · m".
        QTest::newRow("subtitle wins, meta joined, link opens")
            << parsed("{\"title\": \"T\", \"subtitle\": \"Sub\", \"summary\": \"S\", \"source\": \"A\", "
                      "\"time\": \"\", \"meta\": \"m\",\n"
                      "                          \"url\": \"https://example.org/a\"}")
            << QStringList{"Sub"} << QStringList{"A · m"} << QStringList{"https://example.org/a"};
        QTest::newRow("empty url does not react")
            << parsed("{\"title\": \"T\", \"url\": \"\"}") << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("script link opens nothing")
            << parsed("{\"title\": \"T\", \"url\": \"javascript:alert%281%29\"}") << QStringList{}
            << QStringList{} << QStringList{};
    }
    void resultRows() {
        QFETCH(Json, entry);
        QFETCH(QStringList, second);
        QFETCH(QStringList, meta);
        QFETCH(QStringList, opened);
        QWidget* row = cards::listItem(*state, entry, nullptr);
        // The row has no parent, so this owner deletes it, also when a failed comparison leaves
        // the function early.
        std::unique_ptr<QWidget> owner(row);
        row->resize(400, 80);
        QStringList shown;
        for (auto* label : row->findChildren<ElidedLabel*>(QStringLiteral("listSubtitle")))
            shown << label->text();
        QCOMPARE(shown, second);
        QCOMPARE(textsOf(*row, QStringLiteral("listMeta")), meta);
        // The icon depends only on url holding text. The script row therefore shows it, although
        // its click must open nothing.
        const bool linked = !json::text(entry, "url").isEmpty();
        QCOMPARE(row->findChild<QLabel*>(QStringLiteral("openIcon")) != nullptr, linked);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(opener.opened, opened);
    }

    // Entries that are not objects still get a row: a text is used as it is and the number 42 is
    // written out as "42".
    void looseListEntryBecomesATitle() {
        CardView view(*state, cardOf("news", parsed("{\"items\": [\"Plain\", 42]}")));
        QCOMPARE(textsOf(view, QStringLiteral("listTitle")), (QStringList{"Plain", "42"}));
    }

    void productTileWithoutLinkDoesNotReact() {
        CardView view(
            *state,
            cardOf("products", parsed("{\"items\": [{\"title\": \"A\", \"price\": 12.5, \"rating\": 4},\n"
                                      "                                                                      "
                                      "  {\"title\": \"B\", \"url\": \"https://shop.example/b\"}]}")));
        view.resize(600, 320);
        const auto tiles = view.findChildren<QWidget*>(QStringLiteral("productTile"));
        QCOMPARE(tiles.size(), 2);
        // A missing price leaves an empty label in the tile, while a missing rating leaves no
        // label at all, so the two lists differ in length.
        QCOMPARE(textsOf(view, QStringLiteral("productPrice")), (QStringList{"12.5", ""}));
        QCOMPARE(textsOf(view, QStringLiteral("productRating")), QStringList{"4"});
        // The tile without a link is clicked first, while the record is still empty, so anything
        // it opened would be noticed.
        QTest::mouseClick(tiles[0], Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(opener.opened.isEmpty());
        QTest::mouseClick(tiles[1], Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(opener.opened, QStringList{"https://shop.example/b"});
    }

    void fileRows_data() {
        QTest::addColumn<Json>("entry");
        QTest::addColumn<QString>("meta");
        QTest::addColumn<QString>("link"); // "~" stands for the service base; empty: not clickable
        QTest::addColumn<bool>("upload");
        // The meta line joins the kind in capitals, the size and the note. 2048 bytes are shown as
        // 2 KB, and a path starting with a slash is completed with the service's address.
        QTest::newRow("pdf with size and note")
            << parsed("{\"name\": \"c.pdf\", \"kind\": \"pdf\", \"size\": 2048, \"note\": \"signed\", "
                      "\"url\": \"/f/c.pdf\"}")
            << "PDF · 2 KB · signed"
            << "~/f/c.pdf" << false;
        QTest::newRow("size as text")
            << parsed("{\"kind\": \"doc\", \"size\": \"3 pages\", \"url\": \"https://docs.example/d\"}")
            << "DOC · 3 pages"
            << "https://docs.example/d" << false;
        // The status wins over the url: the row cannot be opened, shows an upload icon instead,
        // and starts its meta line with "Not attached" in the danger colour.
        QTest::newRow("missing even with a url")
            << parsed("{\"name\": \"a.csv\", \"status\": \"missing\", \"size\": 10, \"url\": \"/f/a.csv\"}")
            << "Not attached · 10 B"
            << "" << true;
        QTest::newRow("no url, no kind") << parsed("{}") << ""
                                         << "" << false;
        // Joined directly to the service's address, the @ would turn the service's host into user
        // info and make evil.example the host. Such a link is dropped, and the row stays without
        // an open icon.
        QTest::newRow("link leaving the service is dropped")
            << parsed("{\"kind\": \"csv\", \"url\": \"@evil.example/x\"}") << "CSV"
            << "" << false;
    }
    void fileRows() {
        QFETCH(Json, entry);
        QFETCH(QString, meta);
        QFETCH(QString, link);
        QFETCH(bool, upload);
        link.replace(u'~', state->api()->baseUrl());
        CardView view(*state, cardOf("file", entry));
        view.resize(480, 120);
        QCOMPARE(cards::fileMeta(entry), meta);
        QCOMPARE(textsOf(view, QStringLiteral("fileMeta")),
                 meta.isEmpty() ? QStringList{} : QStringList{meta});
        if (upload)
            QCOMPARE(
                view.findChild<QLabel*>(QStringLiteral("fileMeta"))->palette().color(QPalette::WindowText),
                KeltoThemeX::tokens().danger);
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("uploadIcon")) != nullptr, upload);
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("openIcon")) != nullptr, !link.isEmpty());
        auto* row = view.findChild<QWidget*>(QStringLiteral("fileTile"));
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(60, 10));
        QCOMPARE(opener.opened, link.isEmpty() ? QStringList{} : QStringList{link});
    }

    // The loose text is skipped, unlike in the news list above, where it becomes a title. A
    // divider stands only between rows, so two rows have one.
    void fileListDividesItsRows() {
        CardView view(
            *state,
            cardOf("files", parsed("{\"items\": [{\"name\": \"a\"}, \"loose\", {\"name\": \"b\"}]}")));
        QCOMPARE(view.findChildren<QWidget*>(QStringLiteral("fileTile")).size(), 2);
        QCOMPARE(view.findChildren<QWidget*>(QStringLiteral("fileDivider")).size(), 1);
    }

    // The sizes fit a gap of 8 pixels and rounding down: (719 - 8) / 2 gives 355, and (720 - 16) /
    // 3 gives 234. The change to three columns comes exactly at 720.
    void galleryColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("tile");
        QTest::newRow("719: two") << 719 << 2 << 355;
        QTest::newRow("720: three") << 720 << 3 << 234;
        QTest::newRow("narrow") << 300 << 2 << 146;
    }
    void galleryColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, tile);
        QCOMPARE(PictureGrid::columnsFor(width), columns);
        QCOMPARE(PictureGrid::tileWidth(width), tile);
        PictureGrid grid(*state, {parsed("{\"title\": \"a\"}"), parsed("{\"title\": \"b\"}"),
                                  parsed("{\"title\": \"c\"}")});
        // The height follows from the width, so it is asked for first and both are set together.
        grid.resize(width, grid.heightForWidth(width));
        grid.show();
        const auto tiles = grid.findChildren<QWidget*>(QStringLiteral("galleryTile"));
        QCOMPARE(tiles.size(), 3);
        QCOMPARE(tiles[0]->width(), tile);
        // With two columns the third tile starts a second row. With three it stays at the top, at
        // y 0.
        QCOMPARE(tiles[2]->y() > 0, columns == 2);
    }
};

// Provides main with an application object, which the widgets need. The generated moc code is
// included after it because a class with Q_OBJECT is defined in this source file rather than in a
// header.
QTEST_MAIN(TestMediaCards)
#include "tst_media_cards.moc"
