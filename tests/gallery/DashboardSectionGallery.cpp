/*
 * Registers gallery entries that show the dashboard sections with fixed sample data. Small
 * functions build Json fixtures, factories hand them to the section widgets, and `page` sets most
 * of those on the theme's background in a normal or dense frame. Registration only stores names,
 * factories and sizes; a view is built when its entry is presented, so its fixture is made afresh
 * then. The entries cover full data at wide and narrow widths, empty data, and values of
 * unexpected type or range. Some factories hold a `FixedClock` while they build, to go with the
 * dates in their fixtures.
 */
#include "Gallery.h"

#include "screens/dashboards/BreakdownSection.h"
#include "screens/dashboards/CompareSection.h"
#include "screens/dashboards/DashDensity.h"
#include "screens/dashboards/DashboardSectionBody.h"
#include "screens/dashboards/HeroCard.h"
#include "screens/dashboards/InsightsSection.h"
#include "screens/dashboards/ItemsSection.h"
#include "screens/dashboards/MonthlySection.h"
#include "screens/dashboards/PatternSection.h"
#include "screens/dashboards/QualitySection.h"
#include "screens/dashboards/ReorderSection.h"
#include "screens/dashboards/SectionFrames.h"
#include "screens/dashboards/SourceBanner.h"
#include "support/FixedClock.h"
#include "theme/KeltoThemeX.h"

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A backdrop that fills its whole area with the theme's background. The colour is read at each
// paint, not kept, so a repaint after a theme change picks up the new one.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KeltoThemeX::tokens().bg); }
};

// `section` on a page; dense as in a grid of several columns.
QWidget* page(QWidget* section, bool dense) {
    // The page has no parent, so it belongs to the caller. Deleting it deletes the density host
    // and the section with it, as both become its descendants here.
    auto* out = new Page;
    auto* column = new QVBoxLayout(out);
    column->setContentsMargins(16, 16, 16, 16);
    auto* host = new DashDensity(out);
    auto* inside = new QVBoxLayout(host);
    inside->setContentsMargins(0, 0, 0, 0);
    section->setParent(host);
    inside->addWidget(section);
    // The section is already inside the host when the density is set, so the section's own
    // constructor runs before the choice between normal and dense is made.
    host->setDense(dense);
    column->addWidget(host);
    return out;
}

// In these nested braces a list whose elements are all pairs led by a text becomes an object, and
// other lists become arrays. `mailboxes` is thus an array of two objects with one key each;
// dropping a brace level would change its shape.
Json source() {
    return {{"mailboxes", {{{"email", "rahul.verma@example.in"}}, {{"email", "rv.orders@gmail.com"}}}},
            {"months", 14},
            {"from", "2024-11-02"},
            {"to", "2025-12-28"},
            {"purchases", 386},
            {"last_synced_at", "2026-03-14T07:12:00"},
            {"more_prompt", "Fetch two more years of order mails"},
            {"note", "Refunds and cancelled orders are left out of the totals."}};
}

// Some amounts are ready-made text and others whole paise: `avg_order_paise` 80300 is ₹803, which
// is ₹18,460 over 23 orders, rounded. The journey holds running totals, one per day of a 31-day
// month.
Json hero() {
    Json days = Json::array();
    Json now = Json::array();
    Json last = Json::array();
    double a = 0;
    double b = 0;
    for (int d = 1; d <= 31; ++d) {
        days.push_back(d);
        // Each day adds between 400 and 1600, so the running total wobbles but never falls. Day 1
        // adds 1000 + 600 × sin(0.8), about 1430.
        b += 1000 + 600 * std::sin(d * 0.8);
        last.push_back(b);
        // This month stops at day 14, so `now` has 14 points against 31 in `days` and `last`. That
        // agrees with `days_left`, 31 - 14 = 17; change the two together. The daily step stays
        // between 500 and 1900, so this curve also keeps rising.
        if (d <= 14) {
            a += 1200 + 700 * std::cos(d * 0.6);
            now.push_back(a);
        }
    }
    return {{"month_label", "March"},
            {"spent", "₹18,460"},
            {"orders", 23},
            {"avg_order_paise", 80300},
            {"vs_last_month_pct", 12.4},
            {"vs_typical_pct", -3.2},
            {"forecast_paise", 4120000},
            {"days_left", 17},
            {"top_merchant", "Swiggy Instamart"},
            {"journey", {{"days", days}, {"this", now}, {"last", last}}},
            {"sentence", "You are spending faster than in February, mostly on late-night food orders."}};
}

// Six months in time order, with October to December in 2025 and the rest in 2026. The best month
// is the one with the lowest spending (December, 1290000 paise) and the worst the one with the
// highest (November, 2635000), so changing the amounts can make those labels and the sentence
// untrue.
Json monthly() {
    Json months = Json::array();
    const char* labels[] = {"Oct", "Nov", "Dec", "Jan", "Feb", "Mar"};
    const int paise[] = {1840000, 2635000, 1290000, 1580000, 2130000, 1846000};
    // The year turns at index 3: index 2 gives "2025-12", index 3 gives "2026-01" and index 5
    // gives "2026-03". The average is a whole-number division that drops the remainder, as in
    // 2635000 / 13 = 202692. The change for the first month is set to 0 because there is no
    // earlier amount to read; November's is 795000 × 100.0 / 1840000, about 43.2, and the 100.0
    // keeps its fraction.
    for (int i = 0; i < 6; ++i)
        months.push_back({{"ym", i < 3 ? "2025-" + std::to_string(10 + i) : "2026-0" + std::to_string(i - 2)},
                          {"label", labels[i]},
                          {"spent_paise", paise[i]},
                          {"orders", 10 + 3 * i},
                          {"avg_order_paise", paise[i] / (10 + 3 * i)},
                          {"top_merchant", "Amazon"},
                          {"delta_pct", i == 0 ? 0.0 : (paise[i] - paise[i - 1]) * 100.0 / paise[i - 1]}});
    return {{"months", months},
            {"best_month_label", "Dec"},
            {"worst_month_label", "Nov"},
            {"sentence", "November was the heaviest month, with the festive sales."}};
}

Json breakdown() {
    const char* names[] = {"Amazon", "Swiggy", "Zepto", "Myntra", "BigBasket", "Uber", "Nykaa", "BookMyShow"};
    const int rupees[] = {38200, 24600, 15100, 9800, 7400, 5200, 3900, 2100};
    Json slices = Json::array();
    // The order counts fall with the index through whole-number division: 3 + 40 / 1 = 43 for the
    // first slice, 23 for the second and 8 for each of the last two.
    for (int i = 0; i < 8; ++i)
        slices.push_back({{"name", names[i]},
                          {"paise", rupees[i] * 100},
                          {"amount", ""},
                          {"share_pct", rupees[i] / 1126.0},
                          {"orders", 3 + 40 / (i + 1)}});
    return {{"slices", slices},
            {"others", {{"paise", 630000}, {"share_pct", 5.6}, {"orders", 14}}},
            {"window", "since October"},
            {"sentence", "Amazon and Swiggy take more than half of everything you spend."}};
}

// Covers short and very long names, an emoji, prices that rise, fall or stay level, and several
// statuses, one of them capitalised and some left blank.
Json items() {
    // The rows below fill these fields by position, so a reordered field would silently shift the
    // numbers. Money is in whole rupees here and becomes paise in the loop. `avg` is the price per
    // unit, `spent` over `qty` and not over `times`: for the milk 7280 / 104 = 70, for the atta
    // 4620 / 16 = 288.75, entered as 289.
    struct Item {
        const char* name;
        int times;
        int qty;
        int spent;
        int avg;
        double trend;
        const char* status;
    };
    const Item list[] = {
        {"Aashirvaad Shudh Chakki Atta 5 kg", 14, 16, 4620, 289, 12.6, "soon"},
        {"Amul Taaza Toned Milk 1 L", 52, 104, 7280, 70, 0, "ok"},
        {"Farm fresh eggs, pack of 12 🥚", 11, 11, 1034, 94, -4.2, "overdue"},
        {"Tata Sampann Toor Dal 1 kg", 6, 8, 1336, 167, 3.1, ""},
        {"Surf Excel Matic Liquid Detergent, front load, 2 L refill pack", 4, 5, 1995, 399, 0, "soon"},
        {"Bananas (robusta), 1 dozen", 18, 18, 1080, 60, -8.5, ""},
        {"Maggi 2-minute noodles, pack of 12", 5, 7, 1176, 168, 18.4, "Later"},
        {"Fortune Sunlite Refined Sunflower Oil 1 L", 4, 6, 990, 165, 0, ""},
    };
    Json out = Json::array();
    for (const Item& item : list)
        out.push_back({{"name", item.name},
                       {"times", item.times},
                       {"qty", item.qty},
                       {"spent_paise", item.spent * 100},
                       {"avg_price_paise", item.avg * 100},
                       {"price_trend_pct", item.trend},
                       {"status", item.status}});
    return {{"items", out},
            {"unit_note", "Prices are per pack as sold; multi-packs count as one unit."},
            {"sentence", "Atta and milk make up almost half of your repeat spending."}};
}

// The items differ in which keys they carry and in where `days_left` falls: 0 is due today, -2 ran
// out two days ago, 25 is longer than its own interval of 20, and the last item has no interval.
// The shops likewise give their average as paise, as text or not at all. The sentence speaks of
// the 0 and the -2, so keep them in step.
Json reorder() {
    return {
        {"items",
         {{{"name", "Amul Taaza Toned Milk 1 L"},
           {"days_left", 0},
           {"every_days", 2},
           {"confidence", "high"}},
          {{"name", "Aashirvaad Shudh Chakki Atta 5 kg"},
           {"days_left", 5},
           {"every_days", 20},
           {"confidence", "low"},
           {"sentence", "You usually buy it with dal and oil."}},
          {{"name", "Surf Excel Matic Liquid Detergent 2 L"}, {"days_left", -2}, {"every_days", 20}},
          {{"name", "Bananas (robusta) 🍌"}, {"days_left", 3}, {"every_days", 7}, {"confidence", "medium"}},
          {{"name", "Dishwasher tablets, 60"}, {"days_left", 25}, {"every_days", 20}},
          {{"name", "Toor dal"}, {"days_left", 9}}}},
        {"merchants",
         {{{"merchant", "BigBasket"},
           {"next_on", "2026-03-16"},
           {"every_days", 7},
           {"avg_paise", 184000},
           {"sentence", "Usually a Monday morning order."}},
          {{"merchant", "Zepto"}, {"next_on", "2026-03-15"}, {"every_days", 1}, {"avg", "₹420"}},
          {{"merchant", "Amazon Fresh"}, {"next_on", "2026-03-21"}, {"every_days", 14}},
          {{"merchant", "Swiggy Instamart"}, {"next_on", "2026-03-18"}, {"every_days", 4}}}},
        {"order_prompt", "Make a shopping list of everything that is running out"},
        {"sentence", "Milk is due today and the detergent ran out two days ago."}};
}

// Weekday spending is the order count times a flat 61000 paise, so Friday's 12 orders come to
// 732000, or ₹7,320. The hours are not evenly spaced and carry no spending; they include a tie for
// the highest count, 11 at both 7 pm and 9 pm, and an hour with 0 orders.
Json pattern() {
    const char* days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const int orders[] = {6, 4, 5, 7, 12, 9, 3};
    Json weekdays = Json::array();
    for (int i = 0; i < 7; ++i)
        weekdays.push_back({{"label", days[i]}, {"orders", orders[i]}, {"spent_paise", orders[i] * 61000}});
    return {{"weekdays", weekdays},
            {"hours",
             {{{"label", "8 am"}, {"orders", 4}},
              {{"label", "1 pm"}, {"orders", 7}},
              {{"label", "7 pm"}, {"orders", 11}},
              {{"label", "9 pm"}, {"orders", 11}},
              {{"label", "11 pm"}, {"orders", 1}},
              {{"label", "2 am"}, {"orders", 0}}}},
            {"peak_day", "Saturday"},
            {"sentence", "Most of your orders land on weekend evenings, after 7 pm."}};
}

// Where a rate is given, it is refunds, cancellations and failures together over orders: 3 / 48 is
// about 6.3 percent, 3 / 31 about 9.7 and 7 / 9 about 77.8. A kind of trouble that did not occur
// is left out, not sent as 0. The last three rows have no rate, one of them sends its counts as
// text with a lower-case rating, and one has no order count.
Json quality() {
    return {{"merchants",
             {{{"merchant", "Amazon"},
               {"orders", 48},
               {"refunds", 2},
               {"cancelled", 1},
               {"rate_pct", 6.3},
               {"rating", "Reliable"}},
              {{"merchant", "Swiggy Instamart"},
               {"orders", 31},
               {"failed", 3},
               {"rate_pct", 9.7},
               {"rating", "Watch"}},
              {{"merchant", "Meesho — Fashion & Home Essentials Marketplace"},
               {"orders", 9},
               {"refunds", 4},
               {"cancelled", 2},
               {"failed", 1},
               {"rate_pct", 77.8},
               {"rating", "Poor"}},
              {{"merchant", "Zepto"}, {"orders", 1}, {"rating", "Reliable"}},
              {{"merchant", "Nykaa"}, {"orders", "12"}, {"refunds", "1"}, {"rating", "watch"}},
              {{"merchant", "BookMyShow"}, {"rating", ""}}}},
            {"sentence", "Meesho cancelled or refunded most of what you ordered there."}};
}

// The cards mix four tones with uneven content: one has an empty body, one an empty icon, and the
// last a body long enough to wrap over several lines. The atta figure follows from its own text,
// as ₹256 to ₹289 is a rise of about 13 percent.
Json insights() {
    return {
        {"items",
         {{{"tone", "good"},
           {"icon", "🎉"},
           {"title", "Lightest March in a year"},
           {"body", "You spent ₹2,100 less than a usual March, mostly by skipping late-night food orders."}},
          {{"tone", "warn"},
           {"icon", "⚠️"},
           {"title", "Express delivery adds up"},
           {"body", "₹1,240 in delivery fees this month — more than the eggs and milk together."}},
          {{"tone", "money"},
           {"icon", "💰"},
           {"title", "Atta costs 13% more"},
           {"body", "Since October the same 5 kg pack went from ₹256 to ₹289."}},
          {{"tone", "news"}, {"icon", "📦"}, {"title", "Two orders on the way"}, {"body", ""}},
          {{"tone", "good"},
           {"icon", ""},
           {"title", "No failed payments since January"},
           {"body", "Every order in the last ten weeks went through on the first try, across four "
                    "apps and two cards, which is the longest clean run since you connected your mail."}}}}};
}

// `good_when` names the direction that counts as an improvement, so the same sign can be good news
// in one row and bad in another: spending up 12.4 percent is bad, and orders down 8 percent is bad
// too. Other rows leave the key out, use an unknown word, send text as the change or have no
// change at all. The figures agree with each other: 18,460 against 16,420 is +12.4 percent, and
// 16,420 over 25 orders is about ₹657.
Json compare() {
    return {{"this_label", "March"},
            {"last_label", "february"},
            {"rows",
             {{{"label", "Spent"},
               {"this", "₹18,460"},
               {"last", "₹16,420"},
               {"delta_pct", 12.4},
               {"good_when", "down"}},
              {{"label", "Orders"}, {"this", "23"}, {"last", "25"}, {"delta_pct", -8}, {"good_when", "up"}},
              {{"label", "Average order"}, {"this", "₹803"}, {"last", "₹657"}, {"delta_pct", "n/a"}},
              {{"label", "Delivery and platform fees"},
               {"this", "₹1,240"},
               {"last", "₹1,240"},
               {"delta_pct", 0},
               {"good_when", "down"}},
              {{"label", "Refunds"},
               {"this", "2"},
               {"last", "1"},
               {"delta_pct", 100},
               {"good_when", "sideways"}}}},
            {"sentence", "You ordered less often but spent more each time."}};
}

// A generic card for a kind without a view of its own.
Json readingList() {
    // Nine rows that differ only in their titles, one of which ends in an emoji.
    Json list = Json::array();
    const char* titles[] = {"Your Amazon order has shipped",           "Refund processed for Meesho order",
                            "Zepto: 3 items out for delivery",         "BigBasket invoice for March",
                            "Swiggy One membership renews soon",       "Price drop on Surf Excel Matic 2 L",
                            "Nykaa: your return was picked up",        "BookMyShow tickets for Saturday 🎬",
                            "Uber receipt: Koramangala to Indiranagar"};
    for (const char* title : titles)
        list.push_back({{"title", title}, {"snippet", "From your mail, 2 days ago"}});
    return {{"title", "Recent order mails"}, {"subtitle", "Newest first"}, {"items", list}};
}

// Values a service may send by mistake: texts for numbers, absurd intervals, lower-case ratings.
QWidget* oddSections() {
    auto* out = new Page;
    auto* column = new QVBoxLayout(out);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // The intervals and days go past what 32 bits hold, both as text and as a number, and include
    // zero, a negative and plain words. The `{}` takes the place of the `ask` callback the regular
    // entries pass. These sections sit directly on the page, without the density host that `page`
    // adds.
    column->addWidget(new ReorderSection(
        {{"items",
          {{{"name", "Cooking gas cylinder"}, {"days_left", "-9000000000"}, {"every_days", "0"}},
           {{"name", "Water purifier filter"}, {"days_left", 40}, {"every_days", 9000000000000}},
           {{"name", ""}, {"days_left", "soon"}, {"every_days", -30}, {"confidence", "LOW"}}}},
         {"merchants", {{{"merchant", "Zepto"}, {"next_on", "next week"}, {"every_days", "x"}}}}},
        {}, out));
    column->addWidget(new QualitySection(
        {{"merchants",
          {{{"merchant", "Flipkart"}, {"orders", "7"}, {"refunds", "2"}, {"rating", "reliable"}}}}},
        out));
    // Here `this` is a bare number where the regular fixture has formatted text, `last` is null,
    // the change is words, and the `last_label` key is absent.
    column->addWidget(new CompareSection(
        {{"this_label", "this week"},
         {"rows", {{{"label", "Spent"}, {"this", 1840}, {"last", nullptr}, {"delta_pct", "a lot"}}}}},
        out));
    return out;
}

QWidget* emptySections() {
    auto* out = new Page;
    auto* column = new QVBoxLayout(out);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(new ItemsSection(Json::object(), {}, out));
    // Unlike its neighbours, which get an object with no keys, this one has a list that is present
    // but empty, along with a prompt for acting on it.
    column->addWidget(new ReorderSection({{"items", Json::array()}, {"order_prompt", "List it"}}, {}, out));
    column->addWidget(new PatternSection(Json::object(), out));
    column->addWidget(new QualitySection(Json::object(), out));
    column->addWidget(new InsightsSection(Json::object(), out));
    column->addWidget(new CompareSection(Json::object(), out));
    return out;
}

// The selection is made before the section has a parent, a size or a place on screen. Two entries
// share this view, at 720 and at 420 wide, and neither is dense, so width alone sets them apart.
QWidget* selectedBreakdown() {
    auto* section = new BreakdownSection(breakdown());
    section->select(2);
    return page(section, false);
}

} // namespace

namespace gallery {

// The factories run long after this function has returned, so they capture `ask` by copy; a
// reference would dangle. Each size gives a width and a height of 0, which makes `present` ask the
// view for its height at that width, with 60 as the least.
void registerDashboardSections() {
    const auto ask = [](const QString&) {};
    add(
        QStringLiteral("dashboard/source"),
        [ask] {
            const FixedClock clock; // the fixtures' sync time and months are around 14 March 2026
            return page(new SourceBanner(source(), ask), false);
        },
        QSize(900, 0));
    add(
        QStringLiteral("dashboard/source-dense"),
        [ask] {
            // The clock object lives until the factory returns. It spans the building of the
            // section, but not the sizing, showing and painting that `present` does afterwards.
            const FixedClock clock;
            return page(new SourceBanner(source(), ask), true);
        },
        QSize(420, 0));
    add(
        QStringLiteral("dashboard/hero"), [] { return page(new HeroCard(hero()), false); }, QSize(720, 0));
    add(
        QStringLiteral("dashboard/hero-dense"), [] { return page(new HeroCard(hero()), true); },
        QSize(460, 0));
    add(
        QStringLiteral("dashboard/hero-empty"), [] { return page(new HeroCard(Json::object()), false); },
        QSize(520, 0));
    add(
        QStringLiteral("dashboard/monthly"),
        [] {
            const FixedClock clock;
            return page(new MonthlySection(monthly()), false);
        },
        QSize(720, 0));
    add(
        QStringLiteral("dashboard/breakdown"), [] { return page(new BreakdownSection(breakdown()), false); },
        QSize(720, 0));
    add(
        QStringLiteral("dashboard/breakdown-selected"), [] { return selectedBreakdown(); }, QSize(720, 0));
    add(
        QStringLiteral("dashboard/breakdown-stacked"), [] { return selectedBreakdown(); }, QSize(420, 0));
    add(
        QStringLiteral("dashboard/items"), [ask] { return page(new ItemsSection(items(), ask), false); },
        QSize(720, 0));
    add(
        QStringLiteral("dashboard/items-dense"), [ask] { return page(new ItemsSection(items(), ask), true); },
        QSize(480, 0));
    // Same data, density and width as the dense entry before it, so the two pictures differ only
    // by the opened list.
    add(
        QStringLiteral("dashboard/items-open"),
        [ask] {
            auto* section = new ItemsSection(items(), ask);
            section->setShowAll(true);
            return page(section, true);
        },
        QSize(480, 0));
    add(
        QStringLiteral("dashboard/reorder"),
        [ask] {
            // The shops' next dates run from 15 to 21 March 2026, shortly after the day the clock
            // is there for. Without it, how far off they are would depend on the day of the run.
            const FixedClock clock;
            return page(new ReorderSection(reorder(), ask), false);
        },
        QSize(720, 0));
    add(
        QStringLiteral("dashboard/reorder-dense"),
        [ask] {
            const FixedClock clock;
            return page(new ReorderSection(reorder(), ask), true);
        },
        QSize(400, 0));
    add(
        QStringLiteral("dashboard/pattern"), [] { return page(new PatternSection(pattern()), false); },
        QSize(720, 0));
    add(
        QStringLiteral("dashboard/pattern-dense"), [] { return page(new PatternSection(pattern()), true); },
        QSize(400, 0));
    add(
        QStringLiteral("dashboard/quality"), [] { return page(new QualitySection(quality()), false); },
        QSize(720, 0));
    add(
        QStringLiteral("dashboard/quality-dense"), [] { return page(new QualitySection(quality()), true); },
        QSize(400, 0));
    // The page takes 16 from each side, so the three insight entries give the section 1200, 850
    // and 400 to lay its cards out in. Only the narrowest is dense.
    add(
        QStringLiteral("dashboard/insights-wide"),
        [] { return page(new InsightsSection(insights()), false); }, QSize(1232, 0));
    add(
        QStringLiteral("dashboard/insights"), [] { return page(new InsightsSection(insights()), false); },
        QSize(882, 0));
    add(
        QStringLiteral("dashboard/insights-dense"),
        [] { return page(new InsightsSection(insights()), true); }, QSize(432, 0));
    add(
        QStringLiteral("dashboard/compare"), [] { return page(new CompareSection(compare()), false); },
        QSize(720, 0));
    add(
        QStringLiteral("dashboard/compare-dense"), [] { return page(new CompareSection(compare()), true); },
        QSize(400, 0));
    // The first call of `state()` creates the app state and starts the fake service, and later
    // calls share both. Calling it inside the factory keeps registration free of that work.
    add(
        QStringLiteral("dashboard/generic-list"),
        [ask] {
            return page(new DashboardSectionBody(state(), QStringLiteral("list"), readingList(), ask), false);
        },
        QSize(560, 0));
    add(
        QStringLiteral("dashboard/generic-list-dense"),
        [ask] {
            return page(new DashboardSectionBody(state(), QStringLiteral("list"), readingList(), ask), true);
        },
        QSize(420, 0));
    add(
        QStringLiteral("dashboard/generic-unknown"),
        [ask] {
            // A section kind with a name of its own and one value of each shape: texts, a list of
            // texts, a nested object, a boolean and a null. The three renewals are plain texts
            // rather than pairs, so they become an array.
            const Json section{{"title", "Subscriptions"},
                               {"monthly_total", "₹1,847"},
                               {"renewals", {"Netflix on 18 Mar", "Spotify on 2 Apr", "iCloud+ on 9 Apr"}},
                               {"owner", {{"name", "Asha"}, {"cards", 2}}},
                               {"auto_pay", true},
                               {"note", nullptr}};
            return page(new DashboardSectionBody(state(), QStringLiteral("subscriptions_v2"), section, ask),
                        true);
        },
        QSize(420, 0));
    add(
        QStringLiteral("dashboard/odd-sections"), [] { return oddSections(); }, QSize(460, 0));
    add(
        QStringLiteral("dashboard/empty-kinds"), [] { return emptySections(); }, QSize(460, 0));
    add(
        QStringLiteral("dashboard/empty-cards"),
        [] {
            auto* out = new Page;
            auto* column = new QVBoxLayout(out);
            column->setContentsMargins(16, 16, 16, 16);
            column->setSpacing(12);
            column->addWidget(new MonthlySection(Json::object(), out));
            column->addWidget(new BreakdownSection(Json::object(), out));
            return out;
        },
        QSize(480, 0));
}

} // namespace gallery
