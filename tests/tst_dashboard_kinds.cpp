/*
 * Feeds small JSON payloads to the dashboard section widgets and the models behind them, then
 * checks the texts, colours, row counts, positions and prompts that come out. Widgets are looked
 * up by object name, so those names are part of what is tested. Tests of the dense look wrap the
 * section in a DashDensity through place(), and tests that need real geometry, painting or mouse
 * clicks hold it in a ViewHost. Tests that go through DashboardSectionBody, which picks a view
 * from the kind, also need the AppState that initEach takes from the test bed. Expected colours
 * travel through the data tables as names, and token() turns them into theme colours.
 */
#include "models/CardData.h"
#include "screens/cards/CardView.h"
#include "screens/dashboards/CompareSection.h"
#include "screens/dashboards/DashDensity.h"
#include "screens/dashboards/DashboardSectionBody.h"
#include "screens/dashboards/DeltaPill.h"
#include "screens/dashboards/InsightsSection.h"
#include "screens/dashboards/ItemsSection.h"
#include "screens/dashboards/PatternSection.h"
#include "screens/dashboards/QualitySection.h"
#include "screens/dashboards/ReorderSection.h"
#include "screens/dashboards/SectionFrames.h"
#include "screens/dashboards/SectionReaders.h"
#include "screens/dashboards/SourceBanner.h"
#include "screens/dashboards/WeekdayBars.h"
#include "support/FixedClock.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "support/ViewHost.h"
#include "theme/KeltoThemeX.h"
#include "ui/TintChip.h"

#include <QAbstractButton>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace dash;

namespace {

Json payload(const char* text) {
    return json::parse(QByteArray(text));
}

// `count` repeat purchases named Item 1, Item 2, …
Json items(int count) {
    // Starting from an empty array instead of a null value keeps "items" a list even for a count
    // of 0. Counting from 1 makes the figures follow the name: Item 3 was bought 3 times for ₹300.
    Json list = Json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back(
            {{"name", "Item " + std::to_string(i)}, {"times", i}, {"spent", "₹" + std::to_string(100 * i)}});
    return {{"items", list}};
}

// Items are numbered from 0 here, and item i has i days left of 10, so the first one is due today.
// Either count may be 0, which gives an empty list under its key and not a missing key.
Json reorder(int itemCount, int shopCount) {
    Json list = Json::array();
    for (int i = 0; i < itemCount; ++i)
        list.push_back({{"name", "Item " + std::to_string(i)}, {"days_left", i}, {"every_days", 10}});
    Json shops = Json::array();
    for (int i = 0; i < shopCount; ++i)
        shops.push_back({{"merchant", "Shop " + std::to_string(i)}, {"next_on", "2026-03-16"}});
    return {{"items", list}, {"merchants", shops}};
}

// A density host holding `view`, shown in `host` at `size`; dense like a grid of several columns.
DashDensity* place(ViewHost& host, QWidget* view, bool dense, const QSize& size) {
    // The view is put in the layout, adopted and given its density before the host shows anything,
    // so the first layout already has the right density. The result is null when the host could
    // not hold the widget, which is why callers wrap the call in QVERIFY.
    auto* density = new DashDensity;
    auto* column = new QVBoxLayout(density);
    // The style's default margins would otherwise leave the view smaller than the size the test
    // asked for.
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    density->adopt(view);
    density->setDense(dense);
    if (!host.hold(density, size)) return nullptr;
    return density;
}

// Searches the whole subtree, not just direct children. A name that matches nothing gives an empty
// list, so comparing with an empty QStringList checks that no such text exists.
QStringList texts(const QWidget* root, const QString& name) {
    QStringList out;
    for (const auto* text : root->findChildren<SectionText*>(name))
        out << text->text();
    return out;
}

// The default name is a null QString, which findChildren takes as no filter, so every TintChip
// under the root is returned whatever it is called.
QStringList chipLabels(const QWidget* root, const QString& name = {}) {
    QStringList out;
    for (const auto* chip : root->findChildren<TintChip*>(name))
        out << chip->text();
    return out;
}

using TokenOf = QColor (*)(const KeltoTokens&);
// Data rows hold colour names because the tokens belong to the theme in use when the test runs;
// the table is built again on each call to follow it. "sky" is the one fixed colour. A name that
// is not in the table, the empty one included, gives an invalid QColor.
QColor token(const QString& name) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    const QHash<QString, QColor> all{{"accent", t.accent},
                                     {"warning", t.warning},
                                     {"danger", t.danger},
                                     {"success", t.success},
                                     {"textMuted", t.textMuted},
                                     {"textSecondary", t.textSecondary},
                                     {"sky", QColor(0x0E, 0xA5, 0xE9)}};
    return all.value(name);
}

} // namespace

// Qt Test finds the tests through the private slots. Where a slot has a partner ending in _data,
// that one runs first and the test then runs once for each row, so the names and types in QFETCH
// must match those in addColumn.
class TstDashboardKinds : public TestCase {
    Q_OBJECT

    StateTestBed bed;
    // Set for each test by initEach and cleared by cleanup. Nothing here deletes it, and only the
    // tests that build a DashboardSectionBody use it.
    AppState* state = nullptr;

    // QVERIFY returns from this function when the bed does not start, so state then stays null.
    void initEach() override {
        QVERIFY(bed.start());
        state = bed.makeState(false);
    }

private Q_SLOTS:
    // Qt Test calls this slot after each test and each data row, failed ones included. The pointer
    // is cleared first so that it never refers to a bed that has stopped.
    void cleanup() {
        state = nullptr;
        bed.stop();
    }

    // The rows sit on both sides of the two limits: 6 items when dense and 12 otherwise. A list of
    // exactly the limit has no button, and one more item brings "Show all 7" or "Show all 13".
    void itemsOpenAndClose_data() {
        QTest::addColumn<bool>("dense");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("closed"); // "" for no button
        QTest::addColumn<QString>("opened");
        QTest::newRow("dense, seven") << true << 7 << 6 << "Show all 7"
                                      << "Show top 6";
        QTest::newRow("dense, six") << true << 6 << 6 << ""
                                    << "";
        QTest::newRow("twelve") << false << 12 << 12 << ""
                                << "";
        QTest::newRow("thirteen") << false << 13 << 12 << "Show all 13"
                                  << "Show top 12";
    }
    void itemsOpenAndClose() {
        QFETCH(bool, dense);
        QFETCH(int, count);
        QFETCH(int, shown);
        QFETCH(QString, closed);
        QFETCH(QString, opened);
        ViewHost host(QSize(700, 1400));
        auto* section = new ItemsSection(items(count), {});
        QVERIFY(place(host, section, dense, QSize(700, 1400)));
        // Both lambdas search again on every call, because the section may replace its rows and
        // its button when it opens, closes or gets a payload. A pointer kept from before could be
        // stale.
        const auto rows = [section] { return section->findChildren<QAbstractButton*>("item-row").size(); };
        const auto more = [section] { return section->findChild<QToolButton*>("items-more"); };
        QCOMPARE(rows(), shown);
        // Lists within the limit end here: with nothing to open, the button must not exist at all,
        // and the clicks below would have no target.
        if (closed.isEmpty()) {
            QVERIFY(!more());
            return;
        }
        QCOMPARE(more()->text(), closed);
        QTest::mouseClick(more(), Qt::LeftButton);
        // QTRY keeps the event loop running while it waits, so the check holds whether the click
        // takes effect at once or a little later.
        QTRY_VERIFY(section->showAll());
        QCOMPARE(rows(), count);
        QCOMPARE(more()->text(), opened);
        // A refreshed payload keeps the list open.
        Json next = items(count);
        // The extra key makes this payload differ from the one already shown while the number of
        // rows stays the same, so a section that ignores an equal payload would still have to take
        // this one in.
        next["sentence"] = "Atta comes back every two weeks.";
        section->setPayload(next);
        QVERIFY(section->showAll());
        QCOMPARE(rows(), count);
        QTest::mouseClick(more(), Qt::LeftButton);
        QTRY_COMPARE(rows(), shown);
        QCOMPARE(more()->text(), closed);
    }

    // One payload covers counts given as text, status words in several spellings, the prompt sent
    // by a click and the look of the rank badges.
    void itemRowsAskAndRank() {
        QStringList asked;
        ViewHost host;
        auto* section = new ItemsSection(
            payload(
                R"({"items":[{"name":"Atta 5kg","times":"4","qty":9,"status":"soon"},{"name":"Milk","status":"overdue"},
                                 {"name":"Eggs","status":"ok","times":1,"qty":1},{"name":"Rice","status":"Soon"},
                                 {"name":"Oil","status":"later"}],"unit_note":"Prices are per pack."})"),
            [&asked](const QString& text) { asked << text; });
        QVERIFY(host.hold(section, QSize(640, 600)));
        const QList<QAbstractButton*> rows = section->findChildren<QAbstractButton*>("item-row");
        QCOMPARE(rows.size(), 5);
        QTest::mouseClick(rows[0], Qt::LeftButton);
        QCOMPARE(asked, QStringList{"Show my purchase history of Atta 5kg"});
        // Five rows give only two count lines, since Milk, Rice and Oil have neither "times" nor
        // "qty" and get none. The text "4" counts like a number, and a count of 1 takes the
        // singular.
        QCOMPARE(texts(section, "item-counts"), (QStringList{"4 times · 9 units", "1 time · 1 unit"}));
        // Status words match exactly: "Soon" with a capital and the unknown "later" get no chip,
        // so three chips remain for five rows.
        QCOMPARE(chipLabels(section), (QStringList{"Buy soon", "Overdue", "Stocked"}));
        // Index 1 is the Overdue chip, as the chips come in the same order as the labels checked
        // above.
        QCOMPARE(section->findChildren<TintChip*>()[1]->ink(), KeltoThemeX::tokens().danger);
        QCOMPARE(texts(section, "items-note"), QStringList{"Prices are per pack."});

        // Ranks 1 to 3 stand out; rank 4 does not.
        const QList<QWidget*> badges = section->findChildren<QWidget*>("rank-badge");
        QCOMPARE(badges.size(), 5);
        // The sampled point lies close to the badge's top edge. It has to miss the number, because
        // ranks 1 and 3 show different digits and must still give the same pixel.
        const auto rim = [&badges](int i) { return badges[i]->grab().toImage().pixelColor(13, 2); };
        // Indexes start at 0, so index 2 is rank 3 and index 3 is rank 4. The last check is the
        // border between the two looks.
        QCOMPARE(rim(0), rim(2));
        QCOMPARE(rim(3), rim(4));
        QVERIFY(rim(2) != rim(3));
    }

    // The trend is rounded to a whole percent and shown without a sign, since the arrow gives the
    // direction: 12.6 becomes "▲ 13%" and "-4.4" becomes "▼ 4%". A trend of 0 is treated like no
    // trend.
    void itemPrices_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("trend");
        QTest::addColumn<QString>("tip");
        QTest::newRow("no trend") << QByteArray(R"({"avg_price":"₹52"})") << "₹52 each"
                                  << ""
                                  << "Average price per unit";
        QTest::newRow("trend 0") << QByteArray(R"({"avg_price":"₹52","price_trend_pct":0})") << "₹52 each"
                                 << ""
                                 << "Average price per unit";
        // The price comes from paise here: 5200 / 100 gives ₹52, the same line as a ready-made
        // "₹52".
        QTest::newRow("rise") << QByteArray(R"({"avg_price_paise":5200,"price_trend_pct":12.6})")
                              << "₹52 each"
                              << "▲ 13%"
                              << "Price went up 13% since you started buying it";
        QTest::newRow("fall as text")
            << QByteArray(R"({"avg_price":"₹40","price_trend_pct":"-4.4"})") << "₹40 each"
            << "▼ 4%"
            << "Price went down 4% since you started buying it";
        // Without a price the trend text goes too, as it would stand beside nothing. The tip is
        // still worked out from the trend, but no widget is left to carry it.
        QTest::newRow("no price, no line") << QByteArray(R"({"avg_price":"","price_trend_pct":30})") << ""
                                           << ""
                                           << "Price went up 30% since you started buying it";
        // The word null inside quotes counts as no price, so it never reaches the screen as text.
        QTest::newRow("price as null text") << QByteArray(R"({"avg_price":"null"})") << ""
                                            << ""
                                            << "Average price per unit";
    }
    void itemPrices() {
        QFETCH(QByteArray, item);
        QFETCH(QString, price);
        QFETCH(QString, trend);
        QFETCH(QString, tip);
        // The model is checked first and on its own, so a failure here points at the reading of
        // the payload and not at the widget.
        const ItemRowModel m = ItemRowModel::read(json::parse(item));
        QCOMPARE(m.priceLine(), price);
        QCOMPARE(m.trendText(), trend);
        QCOMPARE(m.priceTip(), tip);

        Json one = json::parse(item);
        one["name"] = "Tea";
        // The section lives on the stack and is never shown. Finding children and reading tool
        // tips work without a window, so no host is needed.
        ItemsSection section(Json{{"items", Json::array({one})}}, {});
        auto* line = section.findChild<QWidget*>("item-price");
        // Comparing the two booleans checks both directions: a price must have its line, and an
        // empty price must leave no widget behind.
        QCOMPARE(line != nullptr, !price.isEmpty());
        if (line) QCOMPARE(line->toolTip(), tip);
    }

    // Four shapes that hold no usable item: a missing key, an empty list, a single map in place of
    // a list, and a list whose entries are not maps. Each must end in the same message.
    void itemsEmpty_data() {
        QTest::addColumn<QByteArray>("items");
        QTest::newRow("no key") << QByteArray("{}");
        QTest::newRow("empty list") << QByteArray(R"({"items":[]})");
        QTest::newRow("not a list") << QByteArray(R"({"items":{"name":"Atta"}})");
        QTest::newRow("no maps") << QByteArray(R"({"items":["Atta",3,null]})");
    }
    void itemsEmpty() {
        QFETCH(QByteArray, items);
        ItemsSection section(json::parse(items), {});
        // Checked on its own first, because the next line follows the pointer without a test.
        QVERIFY(section.findChild<SectionEmpty*>());
        QCOMPARE(section.findChild<SectionEmpty*>()->message(),
                 QStringLiteral("No repeat purchases spotted yet."));
    }

    // Days used are the interval less the days left, and the bar is that number divided by the
    // interval, held between 0 and 1. A fill of -1 is a marker of this table and means that no bar
    // is expected.
    void reorderRows_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<double>("fill"); // -1: no bar
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("dueTone");
        QTest::addColumn<QString>("icon");
        // 20 - 5 = 15 days used, and 15 / 20 fills three quarters of the bar.
        QTest::newRow("three quarters")
            << QByteArray(R"({"days_left":5,"every_days":20})") << 0.75 << "accent"
            << "15 of about 20 days used"
            << "Due in 5 days"
            << "textSecondary"
            << "schedule";
        // With 3 days left both the bar and the chip already use the warning colour, while the row
        // with 5 days left is still calm.
        QTest::newRow("three days left")
            << QByteArray(R"({"days_left":3,"every_days":20})") << 0.85 << "warning"
            << "17 of about 20 days used"
            << "Due in 3 days"
            << "warning"
            << "schedule";
        QTest::newRow("due today") << QByteArray(R"({"days_left":0,"every_days":20})") << 1.0 << "warning"
                                   << "20 of about 20 days used"
                                   << "Due today"
                                   << "warning"
                                   << "today";
        // The count of used days runs past the interval, 20 + 2 = 22, but the bar stops at full.
        QTest::newRow("overdue") << QByteArray(R"({"days_left":-2,"every_days":20})") << 1.0 << "danger"
                                 << "22 of about 20 days used"
                                 << "2 days overdue"
                                 << "danger"
                                 << "error_outline";
        // 20 - 25 would give -5 days used, so both the count and the bar are held at 0.
        QTest::newRow("more left than usual")
            << QByteArray(R"({"days_left":25,"every_days":20})") << 0.0 << "accent"
            << "0 of about 20 days used"
            << "Due in 25 days"
            << "textSecondary"
            << "schedule";
        QTest::newRow("counts as texts")
            << QByteArray(R"({"days_left":"10","every_days":"30"})") << 2.0 / 3 << "accent"
            << "20 of about 30 days used"
            << "Due in 10 days"
            << "textSecondary"
            << "schedule";
        // An interval of 0 would mean a division by zero. This row and the next two expect the bar
        // and its text to be left out, while the due chip still works from the days left alone.
        QTest::newRow("every 0") << QByteArray(R"({"days_left":2,"every_days":0})") << -1.0 << ""
                                 << ""
                                 << "Due in 2 days"
                                 << "warning"
                                 << "schedule";
        QTest::newRow("every negative") << QByteArray(R"({"days_left":2,"every_days":-14})") << -1.0 << ""
                                        << ""
                                        << "Due in 2 days"
                                        << "warning"
                                        << "schedule";
        QTest::newRow("every missing") << QByteArray(R"({"days_left":-1})") << -1.0 << ""
                                       << ""
                                       << "1 day overdue"
                                       << "danger"
                                       << "error_outline";
        // The interval less the days left is 18000000000000000000 here, more than a signed 64-bit
        // number can hold, so a plain subtraction would overflow. The expected count stops at
        // 9999, while the interval and the days overdue are printed in full.
        QTest::newRow("absurd interval")
            << QByteArray(R"({"days_left":-9000000000000000000,"every_days":9000000000000000000})") << 1.0
            << "danger"
            << "9999 of about 9000000000000000000 days used"
            << "9000000000000000000 days overdue"
            << "danger"
            << "error_outline";
        // The lowest 64-bit number has no positive twin: turning its sign gives
        // 9223372036854775808, one more than the type can hold. The expected text therefore ends
        // in 807, the largest value there is.
        QTest::newRow("most negative as text")
            << QByteArray(R"({"days_left":"-9223372036854775808","every_days":7})") << 1.0 << "danger"
            << "9999 of about 7 days used"
            << "9223372036854775807 days overdue"
            << "danger"
            << "error_outline";
        // Without the days left nothing can be worked out, so the bar, its text and the chip are
        // all absent even though the interval is known.
        QTest::newRow("no days left") << QByteArray(R"({"every_days":7})") << -1.0 << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "";
    }
    void reorderRows() {
        QFETCH(QByteArray, item);
        QFETCH(double, fill);
        QFETCH(QString, bar);
        QFETCH(QString, used);
        QFETCH(QString, due);
        QFETCH(QString, dueTone);
        QFETCH(QString, icon);
        Json one = json::parse(item);
        // The name is the same in each row of the table, so it is added here and the table lists
        // only the fields that matter.
        one["name"] = "Detergent";
        ViewHost host;
        auto* section = new ReorderSection(Json{{"items", Json::array({one})}}, {});
        QVERIFY(host.hold(section, QSize(420, 300)));
        auto* barView = section->findChild<QWidget*>("reorder-bar");
        QCOMPARE(barView != nullptr, fill >= 0);
        if (barView) {
            // The fill is a fraction such as 2/3, which has no exact binary form, so it is
            // compared with a small tolerance.
            QVERIFY(qAbs(barView->property("fill").toDouble() - fill) < 1e-9);
            const QImage picture = barView->grab().toImage();
            // The bar's middle row: its fill at the left, the track beyond it.
            const QColor left = picture.pixelColor(picture.width() * 0.02 + 2, picture.height() / 2);
            // The sampled point is 2% of the width plus 2 pixels from the left, so x = 10 in a
            // picture 400 wide. That is well inside any fill above 0.1; at a fill of 0 the same
            // point shows the track.
            if (fill > 0.1)
                QCOMPARE(left.rgb(), token(bar).rgb());
            else
                QCOMPARE(left.rgb(), KeltoThemeX::tokens().surfaceAlt.rgb());
        }
        // An empty expectation means that the text widget must not exist, which differs from one
        // that exists and shows nothing.
        QCOMPARE(texts(section, "reorder-used"), used.isEmpty() ? QStringList() : QStringList{used});
        auto* chip = section->findChild<TintChip*>("reorder-due");
        QCOMPARE(chip != nullptr, !due.isEmpty());
        if (chip) {
            QCOMPARE(chip->text(), due);
            QCOMPARE(chip->ink(), token(dueTone));
            QCOMPARE(chip->property("icon").toString(), icon);
        }
    }

    // Only the exact word "high" and an empty confidence give no remark. "High" with a capital
    // does not match and reads as a fair guess, just like "medium".
    void reorderGuesses_data() {
        QTest::addColumn<QString>("confidence");
        QTest::addColumn<QString>("guess");
        QTest::newRow("high") << "high"
                              << "";
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("low") << "low"
                             << "rough guess";
        QTest::newRow("medium") << "medium"
                                << "fair guess";
        QTest::newRow("High in capitals") << "High"
                                          << "fair guess";
    }
    void reorderGuesses() {
        QFETCH(QString, confidence);
        QFETCH(QString, guess);
        ReorderRowModel row;
        row.confidence = confidence;
        QCOMPARE(row.guess(), guess);
    }

    // Dense sections stop at 4 items and 3 shops. Loose ones show all 7 items and 5 shops, but
    // still end at 99 items, so 120 give 99 rows.
    void reorderCaps_data() {
        QTest::addColumn<bool>("dense");
        QTest::addColumn<int>("itemCount");
        QTest::addColumn<int>("shopCount");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("shops");
        QTest::newRow("dense") << true << 7 << 4 << 4 << 3;
        QTest::newRow("dense, few") << true << 2 << 1 << 2 << 1;
        QTest::newRow("loose") << false << 7 << 5 << 7 << 5;
        QTest::newRow("loose, past the cap") << false << 120 << 0 << 99 << 0;
        // Shops alone are enough for a section: with no items the rows are 0, yet the shops and
        // their heading still appear.
        QTest::newRow("only shops") << true << 0 << 5 << 0 << 3;
    }
    void reorderCaps() {
        QFETCH(bool, dense);
        QFETCH(int, itemCount);
        QFETCH(int, shopCount);
        QFETCH(int, rows);
        QFETCH(int, shops);
        ViewHost host(QSize(500, 900));
        auto* section = new ReorderSection(reorder(itemCount, shopCount), {});
        QVERIFY(place(host, section, dense, QSize(500, 900)));
        QCOMPARE(section->findChildren<QWidget*>("reorder-row").size(), rows);
        QCOMPARE(section->findChildren<QWidget*>("reorder-shop").size(), shops);
        // There is one heading for all the shops together, and none when there are no shops.
        QCOMPARE(section->findChildren<SectionText*>("reorder-heading").size(), shops > 0 ? 1 : 0);
    }

    void reorderAsksAndShops() {
        // A named local lives until the end of the test, so the clock is still in place when the
        // section is built and read. An unnamed temporary would be gone after this statement.
        const FixedClock clock;
        QStringList asked;
        const Json p = payload(R"({"items":[{"name":"Atta","days_left":4,"every_days":14,"confidence":"low"}],
            "merchants":[{"merchant":"BigBasket","next_on":"2026-03-16","every_days":1,"avg_paise":125000,
                          "sentence":"Usually on a Monday."},{"merchant":"Zepto","next_on":"soon","every_days":"x"}],
            "order_prompt":"Make a shopping list of what is running out","sentence":"Atta first."})");
        ViewHost host;
        auto* section = new ReorderSection(p, [&asked](const QString& text) { asked << text; });
        QVERIFY(host.hold(section, QSize(520, 600)));
        auto* button = section->findChild<QAbstractButton*>("reorder-list");
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Make my shopping list"));
        QTest::mouseClick(button, Qt::LeftButton);
        // The button's label is fixed, but the text it sends is the payload's own "order_prompt".
        QCOMPARE(asked, QStringList{"Make a shopping list of what is running out"});
        // 125000 paise become ₹1,250, and the date gains its weekday. For the second shop "soon"
        // is not a date and is printed as it stands, while the unreadable interval and the missing
        // amount drop out together with their separators.
        QCOMPARE(texts(section, "reorder-shop-line"),
                 (QStringList{"BigBasket order likely around Mon 16 Mar · about every 1 day · usually ₹1,250",
                              "Zepto order likely around soon"}));
        QCOMPARE(texts(section, "reorder-guess"), QStringList{"rough guess"});
        QCOMPARE(texts(section, "reorder-heading"), QStringList{"Next orders you will probably place"});

        // Both lists empty: the empty card, even with a prompt.
        ReorderSection empty(payload(R"({"items":[],"merchants":"x","order_prompt":"List it"})"), {});
        // "merchants" is a text here and not a list, and counts as empty like the real empty list
        // beside it.
        QCOMPARE(empty.findChild<SectionEmpty*>()->message(),
                 QStringLiteral("Nothing looks like it is running out."));
        QVERIFY(!empty.findChild<QAbstractButton*>("reorder-list"));
    }

    // The highlight and the busiest hour are indexes into the lists, with -1 for none. The pills
    // are the finished texts, one for each hour in payload order.
    void patternPicks_data() {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<int>("highlight");
        QTest::addColumn<QStringList>("pills");
        QTest::addColumn<int>("busiest");
        // The named peak day wins over the numbers: "Saturday" finds the short label "Sat" at
        // index 1, although Friday has 9 orders against 4.
        QTest::newRow("peak day over a busier day")
            << QByteArray(
                   R"({"peak_day":"Saturday","weekdays":[{"label":"Fri","orders":9},{"label":"Sat","orders":4}],
                            "hours":[{"label":"8 am","orders":1},{"label":"9 pm","orders":0}]})")
            << 1 << QStringList{"8 am · 1 order", "9 pm · 0 orders"} << 0;
        // A tie goes to the earlier entry. Tuesday's "5" is text and still equals Wednesday's 5,
        // so index 1 is picked; 8 pm wins over 9 pm in the same way.
        QTest::newRow("no peak: the first most")
            << QByteArray(
                   R"({"weekdays":[{"label":"Mon","orders":2},{"label":"Tue","orders":"5"},{"label":"Wed","orders":5}],
                            "hours":[{"label":"7 pm","orders":3},{"label":"8 pm","orders":6},{"label":"9 pm","orders":6}]})")
            << 1 << QStringList{"7 pm · 3 orders", "8 pm · 6 orders", "9 pm · 6 orders"} << 1;
        // A peak that matches no label falls back to the highest count, but a highest count of 0
        // highlights nothing.
        QTest::newRow("peak matching nothing, all zero")
            << QByteArray(R"({"peak_day":"Funday","weekdays":[{"label":"Mon"},{"label":"Tue","orders":0}]})")
            << -1 << QStringList{} << -1;
        // An empty label is the beginning of every word, so a plain prefix check would pick index
        // 0. It has to be passed over, and "SUN" then matches "sunday" without regard to case.
        QTest::newRow("empty label never matches")
            << QByteArray(
                   R"({"peak_day":"sunday","weekdays":[{"label":"","orders":1},{"label":"SUN","orders":1}]})")
            << 1 << QStringList{} << -1;
        // An unreadable count is shown as 0, and an hour without a label keeps its pill, with
        // nothing before the separator. That third entry has the most orders, so the busiest index
        // is 2.
        QTest::newRow("first hour unreadable")
            << QByteArray(
                   R"({"hours":[{"label":"6 am","orders":"many"},{"label":"7 am","orders":0},{"orders":2}]})")
            << -1 << QStringList{"6 am · 0 orders", "7 am · 0 orders", " · 2 orders"} << 2;
        // Hours part from weekdays here: with no count above 0 the first hour is still the
        // busiest, index 0, while weekdays holding nothing but zeros highlight none.
        QTest::newRow("unreadable first, nothing above 0")
            << QByteArray(R"({"hours":[{"label":"6 am"},{"label":"7 am","orders":0}]})") << -1
            << QStringList{"6 am · 0 orders", "7 am · 0 orders"} << 0;
    }
    void patternPicks() {
        QFETCH(QByteArray, pattern);
        QFETCH(int, highlight);
        QFETCH(QStringList, pills);
        QFETCH(int, busiest);
        const PatternModel m = PatternModel::read(json::parse(pattern));
        QCOMPARE(m.days.highlight, highlight);
        QCOMPARE(m.hours, pills);
        QCOMPARE(m.busiestHour, busiest);
    }

    // The two halves are independent: bars with their caption need weekdays, pills need hours, and
    // the empty message appears only when both are missing.
    void patternViews_data() {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<bool>("bars");
        QTest::addColumn<int>("pills");
        QTest::addColumn<QString>("empty");
        QTest::newRow("hours only") << QByteArray(R"({"hours":[{"label":"8 pm","orders":2}]})") << false << 1
                                    << "";
        QTest::newRow("days only") << QByteArray(
                                          R"({"weekdays":[{"label":"Mon","orders":2,"spent":"₹400"}]})")
                                   << true << 0 << "";
        QTest::newRow("neither") << QByteArray(R"({"weekdays":"Mon","hours":[]})") << false << 0
                                 << "Not enough orders to see a pattern yet.";
    }
    void patternViews() {
        QFETCH(QByteArray, pattern);
        QFETCH(bool, bars);
        QFETCH(int, pills);
        QFETCH(QString, empty);
        PatternSection section(json::parse(pattern));
        QCOMPARE(section.findChild<WeekdayBars*>() != nullptr, bars);
        QCOMPARE(section.findChild<SectionCaption*>() != nullptr, bars);
        // The pattern matches by the beginning of the object name, so pills whose names go on
        // after "hour-pill" are counted too.
        QCOMPARE(section.findChildren<QWidget*>(QRegularExpression("^hour-pill")).size(), pills);
        auto* none = section.findChild<SectionEmpty*>();
        // A null QString equals an empty one in Qt, so "" in the table means that there must be no
        // empty message.
        QCOMPARE(none ? none->message() : QString(), empty);
        if (bars) {
            QCOMPARE(section.findChild<WeekdayBars*>()->data().tooltips,
                     QStringList{"Mon · 2 orders · ₹400"});
            // The only weekday has the highest count, so without a named peak it is highlighted at
            // index 0.
            QCOMPARE(section.findChild<WeekdayBars*>()->data().highlight, 0);
        }
    }

    // The line lists the problem counts above 0, then the orders, then the rounded rate. Parts
    // that are missing or 0 are left out, and "No problems" stands in when no problem count
    // remains.
    void qualityLines_data() {
        QTest::addColumn<QByteArray>("shop");
        QTest::addColumn<QString>("line");
        // A rate of 2.5 must round up to 3%. Rounding halves to the even neighbour would give 2%,
        // so this row tells the two ways apart; the 7.5 in the next row gives 8% either way.
        QTest::newRow("refund and failed")
            << QByteArray(R"({"refunds":1,"failed":3,"orders":12,"rate_pct":2.5})")
            << "1 refund, 3 failed in 12 orders (3%)";
        QTest::newRow("all three") << QByteArray(R"({"refunds":2,"cancelled":1,"orders":40,"rate_pct":7.5})")
                                   << "2 refunds, 1 cancelled in 40 orders (8%)";
        QTest::newRow("one order, no problems") << QByteArray(R"({"orders":1})") << "No problems in 1 order";
        QTest::newRow("no orders") << QByteArray(R"({"refunds":0})") << "No problems";
        QTest::newRow("counts as texts")
            << QByteArray(R"({"refunds":"2","orders":"9"})") << "2 refunds in 9 orders";
        // Texts that are no numbers count as absent, and 1.5 is cut to 1 and not rounded to 2.
        QTest::newRow("unreadable counts")
            << QByteArray(R"({"refunds":"a few","failed":1.5,"rate_pct":"x"})") << "1 failed";
        // A negative count is treated as no problem, so "-2 refunds" never shows up.
        QTest::newRow("negative counts")
            << QByteArray(R"({"refunds":-2,"orders":3})") << "No problems in 3 orders";
    }
    void qualityLines() {
        QFETCH(QByteArray, shop);
        QFETCH(QString, line);
        QCOMPARE(QualitySection::qualityLine(json::parse(shop)), line);
    }

    // Ratings match with their capital only. The lower-case "watch" is handled like the unknown
    // "Mixed": it keeps its own text and gets the muted colour and the help icon. An empty rating
    // becomes "Unrated".
    void ratingChips_data() {
        QTest::addColumn<QString>("rating");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("icon");
        QTest::newRow("reliable") << "Reliable"
                                  << "Reliable"
                                  << "success"
                                  << "verified_outlined";
        QTest::newRow("watch") << "Watch"
                               << "Keep an eye"
                               << "warning"
                               << "visibility_outlined";
        QTest::newRow("poor") << "Poor"
                              << "Poor"
                              << "danger"
                              << "thumb_down_outlined";
        QTest::newRow("lower case") << "watch"
                                    << "watch"
                                    << "textMuted"
                                    << "help_outline";
        QTest::newRow("other") << "Mixed"
                               << "Mixed"
                               << "textMuted"
                               << "help_outline";
        QTest::newRow("empty") << ""
                               << "Unrated"
                               << "textMuted"
                               << "help_outline";
    }
    void ratingChips() {
        QFETCH(QString, rating);
        QFETCH(QString, label);
        QFETCH(QString, tone);
        QFETCH(QString, icon);
        const QualitySection::RatingChip chip = QualitySection::ratingChip(rating);
        QCOMPARE(chip.label, label);
        // The tone is a function of the tokens and not a stored colour, so it has to be called
        // with the current theme.
        QCOMPARE(chip.tone(KeltoThemeX::tokens()), token(tone));
        QCOMPARE(chip.icon, icon);
    }

    // Six shops are one more than the dense limit of 5, so the last row shows only once the
    // density is loose.
    void qualityDenseAndEmpty() {
        Json shops = Json::array();
        for (int i = 0; i < 6; ++i)
            shops.push_back(
                {{"merchant", "Shop " + std::to_string(i)}, {"orders", i}, {"rating", "Reliable"}});
        ViewHost host(QSize(500, 900));
        auto* section = new QualitySection(Json{{"merchants", shops}});
        QVERIFY(place(host, section, true, QSize(500, 900)));
        QCOMPARE(section->findChildren<QWidget*>("quality-row").size(), 5);
        // Finds the density that place() put around the section. The count right below does not
        // wait for events, so the section has to rebuild its rows within this call, with the old
        // ones already out of the widget tree.
        DashDensity::nearest(section)->setDense(false);
        QCOMPARE(section->findChildren<QWidget*>("quality-row").size(), 6);

        QualitySection empty(payload(R"({"merchants":[]})"));
        QCOMPARE(empty.findChild<SectionEmpty*>()->message(),
                 QStringLiteral("No refunds or cancellations to report."));
    }

    // The number of tiles in a row steps from 1 to 2 at a width of 700 and from 2 to 4 at 1000.
    // The pairs 699 and 700, and 999 and 1000, pin both steps.
    void insightsPerRow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("perRow");
        QTest::newRow("1200") << 1200 << 4;
        QTest::newRow("1000") << 1000 << 4;
        QTest::newRow("999") << 999 << 2;
        QTest::newRow("850") << 850 << 2;
        QTest::newRow("700") << 700 << 2;
        QTest::newRow("699") << 699 << 1;
        QTest::newRow("400") << 400 << 1;
    }
    void insightsPerRow() {
        QFETCH(int, width);
        QFETCH(int, perRow);
        // The static rule is checked by itself first; the rest of the test checks that the real
        // layout follows it.
        QCOMPARE(InsightsSection::perRow(width), perRow);
        Json list = Json::array();
        for (int i = 0; i < 5; ++i)
            list.push_back({{"tone", "good"}, {"icon", "💡"}, {"title", "Highlight " + std::to_string(i)}});
        // One tile says much more than the others: its row still lines up.
        list[1]["body"] = "Groceries cost more on weekends, mostly from late-night orders with delivery fees "
                          "and small-basket charges added on top of the usual prices.";

        // The host is wider than the widest row of the table, 1200, so it never has to squeeze the
        // section.
        ViewHost host(QSize(1300, 900));
        auto* section = new InsightsSection(Json{{"items", list}});
        QVERIFY(host.hold(section, QSize(width, 600)));
        const QList<QWidget*> tiles = section->tiles();
        QCOMPARE(tiles.size(), 5);
        // Full rows split the width evenly; a short last row shares all of it, leaving no hole.
        const int full = 5 / perRow * perRow;
        // Whole-number division cuts the remainder off: at 4 in a row, 5 / 4 * 4 = 4 tiles fill
        // whole rows and 1 is left. At 1 in a row all 5 count as full and 0 are left, and that 0
        // is never used as a divisor below, since each index is then below full.
        const int inLastRow = 5 - full;
        int onFirstRow = 0;
        for (int i = 0; i < tiles.size(); ++i) {
            const int across = i < full ? perRow : inLastRow;
            // Tiles are 10 pixels apart. At width 1000 with 4 across, (1000 - 30) / 4 is 242.5,
            // cut to 242; the tolerance of 1 takes up such rounding. The tile left over is 1
            // across and gets the full 1000.
            QVERIFY(qAbs(tiles[i]->width() - (width - 10 * (across - 1)) / across) <= 1);
            if (tiles[i]->y() == 0) ++onFirstRow;
            const auto* title = tiles[i]->findChild<SectionText*>("insight-title");
            // The same icon is in each tile, so each title must begin at the same distance from
            // its own tile's edge, whatever the tile's width.
            QCOMPARE(title->x(), tiles[0]->findChild<SectionText*>("insight-title")->x());
        }
        QCOMPARE(onFirstRow, perRow);
        // Tile 1 has the long body and sits in the first row whenever a row holds more than one
        // tile, so its neighbours must grow to its height. With one tile in a row the loop does
        // not run.
        for (int i = 1; i < perRow; ++i)
            QCOMPARE(tiles[i]->height(), tiles[0]->height());
        // The tile with index perRow opens the second row and must start at the left edge. The
        // fallback to 0 would keep the index inside the list if all five fitted in one row.
        QCOMPARE(tiles[perRow < 5 ? perRow : 0]->x(), 0);
        if (perRow > 1) QVERIFY(qAbs(tiles[1]->x() - tiles[0]->width() - 10) <= 1);
        // A parent that sizes the section by heightForWidth would cut the last row off if this
        // height were too small.
        QVERIFY(section->heightForWidth(width) >= tiles.last()->geometry().bottom());
    }

    // A tile's title starts after the padding, and after the icon and its gap only when the
    // tile has an icon: a tile without one has nothing in its place.
    void insightTileTitleStart_data() {
        // The padding is 14 pixels, or 11 when dense, and the space between icon and title is 12,
        // or 9 when dense.
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("dense");
        QTest::addColumn<int>("gap"); // from the icon's right edge; -1: no icon
        QTest::addColumn<int>("pad");
        QTest::newRow("icon") << "💡" << false << 12 << 14;
        QTest::newRow("icon, dense") << "💡" << true << 9 << 11;
        QTest::newRow("no icon") << "" << false << -1 << 14;
        QTest::newRow("no icon, dense") << "" << true << -1 << 11;
    }
    void insightTileTitleStart() {
        QFETCH(QString, icon);
        QFETCH(bool, dense);
        QFETCH(int, gap);
        QFETCH(int, pad);
        // The other tile has an icon, so an icon column exists in the section.
        Json list = Json::array({{{"tone", "good"}, {"icon", json::toStd(icon)}, {"title", "Rent"}},
                                 {{"tone", "warn"}, {"icon", "⛽"}, {"title", "Fuel"}}});
        ViewHost host(QSize(900, 600));
        auto* section = new InsightsSection(Json{{"items", list}});
        QVERIFY(place(host, section, dense, QSize(900, 600)));
        QWidget* tile = section->tiles().first();
        const auto* title = tile->findChild<SectionText*>("insight-title");
        const auto* shownIcon = tile->findChild<SectionText*>("insight-icon");
        QCOMPARE(title->y(), pad);
        // The icon widget exists in both cases and is merely hidden when there is no icon, so it
        // can be asked for its state without a null check.
        QCOMPARE(shownIcon->isVisible(), gap >= 0);
        if (gap < 0) {
            QCOMPARE(title->x(), pad);
            // Nothing but the title and its body inside the tile.
            for (const QWidget* child : tile->findChildren<QWidget*>())
                QVERIFY(child == title || child->objectName() == QLatin1String("insight-body") ||
                        child->isHidden());
        } else {
            QCOMPARE(shownIcon->x(), pad);
            // QRect::right() is the last pixel inside the rectangle, one less than x plus width,
            // hence the 1. An icon 20 wide at x = 14 ends at pixel 33, so with a gap of 12 the
            // title starts at 46.
            QCOMPARE(title->x(), shownIcon->geometry().right() + 1 + gap);
        }
    }

    // Three exact words have a colour of their own; "Good" with a capital and an empty tone both
    // fall back to sky.
    void insightTones_data() {
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("color");
        QTest::newRow("good") << "good"
                              << "success";
        QTest::newRow("warn") << "warn"
                              << "warning";
        QTest::newRow("money") << "money"
                               << "accent";
        QTest::newRow("other") << "Good"
                               << "sky";
        QTest::newRow("none") << ""
                              << "sky";
    }
    void insightTones() {
        QFETCH(QString, tone);
        QFETCH(QString, color);
        // rgb() drops the alpha channel, so only red, green and blue are compared.
        QCOMPARE(InsightsSection::toneColor(KeltoThemeX::tokens(), tone).rgb(), token(color).rgb());
    }

    void insightsDenseAndEmpty() {
        const QString words = QStringLiteral(
            "You ordered groceries on eleven of the last fourteen evenings, mostly after nine, and paid for "
            "express delivery each time, which added up to more than the groceries on three of those days.");
        // The same long text serves as title and body, and no icon is given, which should leave
        // the icon widget hidden.
        Json list = Json::array({{{"title", json::toStd(words)}, {"body", json::toStd(words)}}});
        ViewHost host(QSize(400, 900));
        auto* section = new InsightsSection(Json{{"items", list}});
        QVERIFY(place(host, section, true, QSize(400, 900)));
        QCOMPARE(texts(section, "insight-title").size(), 1);
        auto* title = section->findChild<SectionText*>("insight-title");
        auto* body = section->findChild<SectionText*>("insight-body");
        // lines(300) gives the lines the text takes at a width of 300 pixels. Dense tiles cut both
        // title and body to 2, though the text needs more, as the loose check further down shows
        // for the body.
        QCOMPARE(title->lines(300).size(), 2);
        QCOMPARE(body->lines(300).size(), 2);
        QVERIFY(section->findChild<SectionText*>("insight-icon")->isHidden());
        DashDensity::nearest(section)->setDense(false);
        // The body is looked up again instead of using the earlier pointer, since a change of
        // density may have replaced the widget.
        QVERIFY(section->findChild<SectionText*>("insight-body")->lines(300).size() > 2);

        InsightsSection empty(payload(R"({"items":"soon"})"));
        QCOMPARE(empty.findChild<SectionEmpty*>()->message(), QStringLiteral("No highlights yet."));
    }

    // New highlights change the tiles in place: a tile whose title stays is the same widget with
    // the new text, a new title gets a tile, a gone one loses its tile, and the order follows.
    void insightsUpdateInPlace() {
        // The title decides which old tile belongs to which new entry, so the calls below keep,
        // move or drop titles on purpose.
        auto tile = [](const char* title, const char* body, const char* icon = "") {
            return Json{{"tone", "good"}, {"icon", icon}, {"title", title}, {"body", body}};
        };
        ViewHost host(QSize(900, 600));
        auto* section = new InsightsSection(
            Json{{"items",
                  {tile("Rent", "Paid on the 1st."), tile("Fuel", "Up 8%."), tile("Gym", "Twice a week.")}}});
        QVERIFY(host.hold(section, QSize(900, 600)));
        const QList<QWidget*> before = section->tiles();
        section->setPayload(Json{{"items",
                                  {tile("Fuel", "Down 3% this month.", "⛽"), tile("Rent", "Paid on the 1st."),
                                   tile("Books", "Three this month.")}}});
        // Lets posted layout events run, so that the positions and the visibility read below are
        // the final ones.
        QCoreApplication::processEvents();
        const QList<QWidget*> after = section->tiles();
        QCOMPARE(after.size(), 3);
        // These compare pointers, not contents: Fuel was at index 1 and is now at 0, Rent went the
        // other way, and both must be the very same widgets.
        QCOMPARE(after[0], before[1]);
        QCOMPARE(after[1], before[0]);
        QVERIFY(!before.mid(0, 2).contains(after[2]));
        // The widget of the dropped Gym tile may already be deleted. Its address is only compared
        // here and must not be followed.
        QVERIFY(!section->findChildren<QWidget*>().contains(before[2]));
        QCOMPARE(texts(after[0], "insight-body"), QStringList{"Down 3% this month."});
        QVERIFY(after[0]->findChild<SectionText*>("insight-icon")->isVisible());
        QCOMPARE(texts(after[2], "insight-title"), QStringList{"Books"});
        // The new icon moves only its own tile's title.
        QVERIFY(after[0]->findChild<SectionText*>("insight-title")->x() >
                after[1]->findChild<SectionText*>("insight-title")->x());
        QCOMPARE(after[0]->geometry().topLeft(), QPoint(0, 0));
        QVERIFY(after[1]->x() > after[0]->x());
    }

    void compareTable() {
        // The five rows cover a rise that is bad, a fall that is bad, a change that is no number,
        // an unknown "good_when", and a change of 0 with a null value beside it.
        const Json p = payload(R"({"this_label":"q3","rows":[
            {"label":"Spent","this":"₹18,460","last":"₹16,420","delta_pct":12.4,"good_when":"down"},
            {"label":"Orders","this":"23","last":"25","delta_pct":-8,"good_when":"up"},
            {"label":"Average","this":"₹803","last":"₹657","delta_pct":"a lot","good_when":"down"},
            {"label":"Returns","this":"2","last":"1","delta_pct":100,"good_when":"sideways"},
            {"label":"Refunds","this":2,"last":null,"delta_pct":0,"good_when":"up"}],"sentence":"More than usual."})");
        ViewHost host;
        auto* section = new CompareSection(p);
        QVERIFY(host.hold(section, QSize(560, 400)));
        // The given label is put in capitals, and the missing label for the other column falls
        // back to "LAST MONTH".
        QCOMPARE(texts(section, "compare-header"), (QStringList{"Q3", "LAST MONTH", "CHANGE"}));
        QCOMPARE(texts(section, "compare-this"), (QStringList{"₹18,460", "23", "₹803", "2", "2"}));
        // The null in the last row becomes an empty cell, which still has its text widget, so the
        // list keeps five entries.
        QCOMPARE(texts(section, "compare-last"), (QStringList{"₹16,420", "25", "₹657", "1", ""}));
        const QList<QWidget*> changes = section->findChildren<QWidget*>("compare-change");
        QCOMPARE(changes.size(), 5);
        // The cast gives null when the change cell is a plain text and not a pill, which is how
        // the row with "a lot" is told apart below.
        const auto pill = [&changes](int i) { return qobject_cast<DeltaPill*>(changes[i]); };
        const KeltoTokens& t = KeltoThemeX::tokens();
        // The colour follows the meaning and not the direction: spending rose where down is good,
        // and orders fell where up is good, so both are danger. An unknown "good_when" and a
        // change of 0 stay muted.
        QCOMPARE(pill(0)->color(), t.danger);
        QCOMPARE(pill(0)->text(), QStringLiteral("▲ 12%"));
        QCOMPARE(pill(1)->color(), t.danger);
        QVERIFY(!pill(2));
        QCOMPARE(qobject_cast<SectionText*>(changes[2])->text(), QStringLiteral("—"));
        QCOMPARE(pill(3)->color(), t.textMuted);
        QCOMPARE(pill(4)->color(), t.textMuted);
        // The columns share the width 5:3:3:3.
        const QList<SectionText*> labels = section->findChildren<SectionText*>("compare-label");
        const int first = labels[0]->width();
        const int second = section->findChildren<SectionText*>("compare-this")[0]->width();
        // Widths of 5 to 3 mean that first * 3 equals second * 5. Sharing 560 pixels over 14 parts
        // gives 200 and 120, so 600 on both sides; the tolerance of 40 leaves room for spacing and
        // rounding.
        QVERIFY2(qAbs(first * 3 - second * 5) <= 5 * 8, qPrintable(QString("%1 %2").arg(first).arg(second)));

        const CompareModel none = CompareModel::read(payload(R"({"this_label":"","rows":[]})"));
        // An empty label is treated like a missing one and gets the default header.
        QCOMPARE(none.thisHeader, QStringLiteral("THIS MONTH"));
        CompareSection empty(payload(R"({"rows":[]})"));
        QCOMPARE(empty.findChild<SectionEmpty*>()->message(), QStringLiteral("Nothing to compare yet."));
    }

    // Kinds match exactly. "Items" with a capital, an empty kind and one this version does not
    // know all end in the generic CardView. Only source, items and reorder are expected to ask.
    void dispatchPicksTheView_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("asks");
        QTest::newRow("source") << "source"
                                << "SourceBanner" << true;
        QTest::newRow("hero") << "hero"
                              << "HeroCard" << false;
        QTest::newRow("monthly") << "monthly"
                                 << "MonthlySection" << false;
        QTest::newRow("breakdown") << "breakdown"
                                   << "BreakdownSection" << false;
        QTest::newRow("items") << "items"
                               << "ItemsSection" << true;
        QTest::newRow("reorder") << "reorder"
                                 << "ReorderSection" << true;
        QTest::newRow("pattern") << "pattern"
                                 << "PatternSection" << false;
        QTest::newRow("quality") << "quality"
                                 << "QualitySection" << false;
        QTest::newRow("insights") << "insights"
                                  << "InsightsSection" << false;
        QTest::newRow("compare") << "compare"
                                 << "CompareSection" << false;
        QTest::newRow("list") << "list"
                              << "CardView" << false;
        QTest::newRow("no kind") << ""
                                 << "CardView" << false;
        QTest::newRow("a later kind") << "forecast_v2"
                                      << "CardView" << false;
        QTest::newRow("kind in capitals") << "Items"
                                          << "CardView" << false;
    }
    void dispatchPicksTheView() {
        QFETCH(QString, kind);
        QFETCH(QString, view);
        QFETCH(bool, asks);
        DashboardSectionBody body(*state, kind, Json::object(), [](const QString&) {});
        // className() names the last class in the chain that has its own Q_OBJECT, so a view
        // without that macro would report its base class and fail here.
        QCOMPARE(QString::fromLatin1(body.view()->metaObject()->className()), view);
        QCOMPARE(DashboardSectionBody::asks(kind), asks);
        // The generic card keeps the kind exactly as it came, even an empty or unknown one.
        if (auto* card = qobject_cast<CardView*>(body.view())) QCOMPARE(card->card().kind, kind);
    }

    void dispatchAsksOnlyForItsKinds() {
        QStringList asked;
        const auto ask = [&asked](const QString& text) { asked << text; };
        ViewHost host;
        auto* items =
            new DashboardSectionBody(*state, "items", payload(R"({"items":[{"name":"Atta"}]})"), ask);
        QVERIFY(host.hold(items, QSize(600, 300)));
        QTest::mouseClick(items->findChild<QAbstractButton*>("item-row"), Qt::LeftButton);
        QCOMPARE(asked, QStringList{"Show my purchase history of Atta"});

        // A section of another kind holding a prompt has nothing that asks.
        DashboardSectionBody pattern(*state, "pattern", payload(R"({"hours":[{"label":"8 pm","orders":1}]})"),
                                     ask);
        // click() works without a window or a mouse, so the section need not be shown. The count
        // below must stay at the 1 prompt sent by the items section.
        for (QAbstractButton* button : pattern.findChildren<QAbstractButton*>())
            button->click();
        QCOMPARE(asked.size(), 1);
    }

    // Nine entries are more than the dense limit of 6, so the two densities show different counts.
    void genericCardLeavesTheSectionAlone_data() {
        QTest::addColumn<bool>("dense");
        QTest::addColumn<int>("shown");
        QTest::newRow("one column") << false << 9;
        QTest::newRow("dense") << true << 6;
    }
    void genericCardLeavesTheSectionAlone() {
        QFETCH(bool, dense);
        QFETCH(int, shown);
        Json list = Json::array();
        for (int i = 1; i <= 9; ++i)
            list.push_back({{"title", "Result " + std::to_string(i)}, {"snippet", "A line about it"}});
        const Json section{{"title", "Reading list"}, {"subtitle", "From your mails"}, {"items", list}};
        // This copy lets the end of the first half prove that cutting the list and leaving out the
        // headings did not touch the caller's section.
        const Json before = section;
        ViewHost host(QSize(600, 1200));
        auto* body = new DashboardSectionBody(*state, "list", section, {});
        QVERIFY(place(host, body, dense, QSize(600, 1200)));
        auto* card = qobject_cast<CardView*>(body->view());
        QVERIFY(card);
        QCOMPARE(card->findChildren<QWidget*>("listItem").size(), shown);
        // Of title, subtitle and items a single key is left. The card draws no header of its own
        // either, as checked below.
        QCOMPARE(card->card().payload.size(), std::size_t(1));
        QVERIFY(!card->card().id);
        QVERIFY(card->card().interactive);
        QVERIFY(!card->findChild<QWidget*>("cardHeader"));
        QVERIFY(section == before);

        // The density flips: the card is cut again from the whole list.
        DashDensity::nearest(body)->setDense(!dense);
        // Going from dense to loose must bring back all 9 entries, which works only if the body
        // still holds the uncut section. QTRY allows the new card content to arrive after the
        // flip.
        QTRY_COMPARE(card->findChildren<QWidget*>("listItem").size(), dense ? 9 : 6);
    }

    void genericCardOfOddPayloads_data() {
        // Each remaining key gives one label and one value. Title, subtitle and null entries are
        // dropped, and underscores in keys become spaces. The labels are expected in the order of
        // the text, so Json has to keep its keys in order; sorted keys would put "amounts" first.
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("values");
        // Flags read yes or no and maps one entry a line with their keys in words, never as raw text.
        QTest::newRow("nested values")
            << QByteArray(R"({"title":"T","subtitle":"S","due_on":"Friday","amounts":[1,[2,3],{"a":1}],
                              "owner":{"name":"Asha","card_count":2,"kids":{"a":true}},"auto_pay":true,
                              "paused":false,"nothing":null,"ratio":0.25})")
            << QStringList{"due on", "amounts", "owner", "auto pay", "paused", "ratio"}
            << QStringList{
                   "Friday", "1\n2: 3\n{a: 1}", "name: Asha\ncard count: 2\nkids: a: Yes", "Yes", "No",
                   "0.25"};
        // Cutting for the dense look applies to lists only; an "items" that is text is shown like
        // any other entry.
        QTest::newRow("items that are no list, dense")
            << QByteArray(R"({"items":"eleven","count":11})") << QStringList{"items", "count"}
            << QStringList{"eleven", "11"};
        // A section that is no map has no keys to show, so the card stays empty.
        QTest::newRow("not a map") << QByteArray(R"([1,2,3])") << QStringList{} << QStringList{};
    }
    void genericCardOfOddPayloads() {
        QFETCH(QByteArray, section);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, values);
        ViewHost host;
        // "ledger" has no view of its own here, so the body falls back to the generic card, which
        // lists keys and values.
        auto* body = new DashboardSectionBody(*state, "ledger", json::parse(section), {});
        QVERIFY(place(host, body, true, QSize(500, 600)));
        QStringList shownLabels;
        for (const QLabel* label : body->findChildren<QLabel*>("kvLabel"))
            shownLabels << label->text();
        QCOMPARE(shownLabels, labels);
        QStringList shownValues;
        for (const QLabel* value : body->findChildren<QLabel*>("kvValue"))
            shownValues << value->text();
        QCOMPARE(shownValues, values);
    }

    void sectionUpdatesInPlace() {
        ViewHost host(QSize(700, 1400));
        auto* body = new DashboardSectionBody(*state, "items", items(20), {});
        QVERIFY(host.hold(body, QSize(700, 1400)));
        auto* view = qobject_cast<ItemsSection*>(body->view());
        QTest::mouseClick(view->findChild<QToolButton*>("items-more"), Qt::LeftButton);
        QTRY_VERIFY(view->showAll());
        // With the kind unchanged the body hands the payload to the view it already has. That
        // keeps the list open, and so all 21 rows appear and not the first 12.
        body->setSection("items", items(21));
        QCOMPARE(body->view(), view);
        QVERIFY(view->showAll());
        QCOMPARE(view->findChildren<QAbstractButton*>("item-row").size(), 21);

        // A new kind needs another view, so the old pointer must not be used from here on and the
        // view is fetched from the body each time.
        body->setSection("compare", payload(R"({"rows":[{"label":"Spent","this":"1","last":"2"}]})"));
        QVERIFY(qobject_cast<CompareSection*>(body->view()));
        body->setSection("summary_v9", payload(R"({"note":"New"})"));
        QCOMPARE(qobject_cast<CardView*>(body->view())->card().kind, QStringLiteral("summary_v9"));
        // The same unknown kind again: the generic card has to take the new payload and not go on
        // showing the old note.
        body->setSection("summary_v9", payload(R"({"note":"Newer"})"));
        QVERIFY(qobject_cast<CardView*>(body->view())->card().payload == payload(R"({"note":"Newer"})"));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the code moc generates for it has to be
// included below, after the class definition; without it the program would not link.
QTEST_MAIN(TstDashboardKinds)
#include "tst_dashboard_kinds.moc"
