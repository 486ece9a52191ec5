/*
 * Builds sample pictures of the dashboard's charts, headers, pills and chips from made-up spending
 * figures. The data functions at the top return the same numbers on each call; chart builders feed
 * them to a widget, and onCard() or a SampleCell frames it. Grid samples go through SampleCell,
 * which sets its chart's height again whenever densityChanged() runs. Tooltip samples queue a
 * pointer move with hoverLater(), because a position on the chart can be worked out only after
 * layout. registerDashboardParts() ties each builder to a name and a size.
 */
#include "Gallery.h"

#include "screens/dashboards/BreakdownSection.h"
#include "screens/dashboards/DashDensity.h"
#include "screens/dashboards/DashGrid.h"
#include "screens/dashboards/DashboardMath.h"
#include "screens/dashboards/DeltaPill.h"
#include "screens/dashboards/JourneyLineChart.h"
#include "screens/dashboards/MonthBarChart.h"
#include "screens/dashboards/SectionHeader.h"
#include "screens/dashboards/ShareDonut.h"
#include "screens/dashboards/WeekdayBars.h"
#include "theme/KeltoThemeX.h"
#include "ui/CardFrame.h"
#include "ui/Fonts.h"
#include "ui/ThemeFollow.h"
#include "ui/Themed.h"
#include "ui/TintChip.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The page behind the pieces.
class Page : public QWidget {
protected:
    // The colour is read at each paint and not stored, so a repaint after a theme switch uses the
    // new background.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KeltoThemeX::tokens().bg); }
};

// Takes a function that picks a colour from the tokens, not a colour, so the choice stays tied to
// the theme. Only plain functions or lambdas without captures fit this pointer type.
QLabel* text(const QString& words, qreal px, QColor (*ink)(const KeltoTokens&), QWidget* parent,
             QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(words, parent);
    label->setFont(ui::textFont(px, weight));
    label->setWordWrap(true);
    ui::themedTextColor(label, ink);
    return label;
}

QColor muted(const KeltoTokens& t) {
    return t.textMuted;
}
QColor body(const KeltoTokens& t) {
    return t.text;
}

// A month of running totals: last month for every day, this month up to the 12th.
JourneyLineChart::Data octoberJourney() {
    JourneyLineChart::Data data;
    double last = 0;
    double now = 0;
    for (int day = 1; day <= 31; ++day) {
        data.days << day;
        // The wave takes away at most 650 from the daily 900, so each day adds at least 250 and
        // the running total never falls. Each seventh day adds another 2,400. Day 1 gives 900 +
        // 650 * sin(0.9), about 1,409.
        last += 900 + 650 * std::sin(day * 0.9) + (day % 7 == 0 ? 2400 : 0);
        data.lastMonth << last;
        if (day <= 12) {
            now += 1100 + 800 * std::cos(day * 0.7) + (day == 5 ? 3200 : 0);
            data.thisMonth << now;
        }
    }
    return data;
}

// Returns the last `count` of twelve months, so 6 starts at index 6 and runs from May to October.
// `count` must be from 0 to 12, or the index turns negative. `highlight` counts within the
// shortened list: 5 is October when six months are shown.
MonthBarChart::Data months(int count, int highlight) {
    static const QStringList names{"Nov", "Dec", "Jan", "Feb", "Mar", "Apr",
                                   "May", "Jun", "Jul", "Aug", "Sep", "Oct"};
    static const QList<double> spent{18400, 26350, 12900, 15800, 21300, 9800,
                                     14250, 30120, 17600, 22800, 19950, 12400};
    MonthBarChart::Data data;
    for (int i = 12 - count; i < 12; ++i) {
        data.labels << names[i];
        data.values << spent[i];
        data.tooltips << QStringLiteral("%1 · %2 · %3 orders · most at Blinkit")
                             .arg(names[i], dash::rupees(spent[i]))
                             .arg(4 + i % 5);
    }
    data.highlight = highlight;
    return data;
}

// Where the money went: eight shops and everything else.
const QStringList shops{"Amazon", "Swiggy", "Zepto 🛒", "Myntra",         "BigBasket",
                        "Uber",   "Nykaa",  "BookMyShow", "Everything else"};
// Matches `shops` entry by entry, so both lists must grow or shrink together. The sum is 112,600.
const QList<double> shopSpend{38200, 24600, 15100, 9800, 7400, 5200, 3900, 2100, 6300};

// The faded grey goes last to fall on "Everything else", which works as long as the palette
// supplies one colour for each of the eight shops before it.
QList<QColor> shopColours() {
    QList<QColor> colours = dash::dashPalette(KeltoThemeX::brightness());
    QColor rest = KeltoThemeX::tokens().textMuted;
    rest.setAlphaF(0.55f);
    colours << rest;
    return colours;
}

// The centre of the donut: the total, or the selected shop.
QWidget* donutCentre(std::optional<int> selected, double size) {
    double total = 0;
    for (const double v : shopSpend)
        total += v;
    // A selected shop gets three lines, otherwise the total gets two. For index 2 the share is
    // 15,100 of 112,600, or 13.4%, shown as 13%. The index must be valid for both shop lists.
    const QStringList lines = selected
                                  ? QStringList{shops[*selected], dash::rupees(shopSpend[*selected]),
                                                QStringLiteral("%1% of the total")
                                                    .arg(int(std::round(shopSpend[*selected] / total * 100)))}
                                  : QStringList{dash::rupees(total), QStringLiteral("in the last 6 months")};
    return BreakdownSection::centreView(lines, selected.has_value(), size);
}

ShareDonut* donut(std::optional<int> selected, double size) {
    auto* chart = new ShareDonut;
    chart->setData({shopSpend, shopColours(), selected}, size);
    // As its section does: the colours of the theme in force again after a switch.
    ui::followTheme(chart, [chart] {
        // Starts from the chart's current data so that the values and the selection survive and
        // only the colours change. The size is also read back from the chart, since
        // densityChanged() may have altered it after construction.
        ShareDonut::Data data = chart->data();
        data.colors = shopColours();
        chart->setData(data, chart->sizeHint().width());
    });
    chart->setCenter(donutCentre(selected, size));
    return chart;
}

// The label, count and tooltip lists each hold seven entries in the same order. The closing 5 is
// the zero-based position of Saturday, the busiest day with 17 orders.
WeekdayBars* weekdays(double maxHeight) {
    auto* bars = new WeekdayBars;
    bars->setData({{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
                   {6, 4, 9, 5, 12, 17, 8},
                   {"Mondays: 6 orders", "Tuesdays: 4 orders", "Wednesdays: 9 orders", "Thursdays: 5 orders",
                    "Fridays: 12 orders", "Saturdays: 17 orders, most at Swiggy", "Sundays: 8 orders"},
                   5},
                  maxHeight);
    return bars;
}

// Sends the pointer to `at` on `chart` once the gallery has shown and laid it out.
void hoverLater(QWidget* chart, std::function<QPointF(QWidget*)> at) {
    // A zero timer waits for the event loop, and `at` is called only then because it needs the
    // chart's final size. With `chart` as the context object, the call is dropped if the chart is
    // destroyed first.
    QTimer::singleShot(0, chart, [chart, at] {
        const QPointF point = at(chart);
        QMouseEvent move(QEvent::MouseMove, point, chart->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &move);
    });
}

// Finds where a day lies across the plot. The zero values put all points at the height of zero,
// since only their horizontal position matters; the offset then lifts the pointer 20 pixels into
// the plot. Indexing by day - 1 needs days that start at 1 without gaps, so day 25 is entry 24.
QPointF dayPoint(QWidget* chart, int day) {
    auto* line = static_cast<JourneyLineChart*>(chart);
    const QRectF plot = JourneyLineChart::plotRect(line->size());
    const QList<QPointF> at =
        JourneyLineChart::points(line->data().days, QList<double>(line->data().days.size(), 0), plot, 1);
    return at[day - 1] + QPointF(0, -20);
}

// A chart on a card, as the sections will hold it.
QWidget* onCard(QWidget* chart, const QString& title, const QString& caption = {}) {
    auto* card = new CardFrame(nullptr, 16, 16);
    card->content()->setSpacing(6);
    card->content()->addWidget(new SectionHeader(title, std::nullopt, std::nullopt, card));
    // A donut is centred at its own size, while other charts get no alignment and so fill the
    // width of the card.
    card->content()->addWidget(chart, 0,
                               qobject_cast<ShareDonut*>(chart) ? Qt::AlignHCenter : Qt::Alignment());
    if (!caption.isEmpty()) card->content()->addWidget(text(caption, 11.5, muted, card));
    return card;
}

// One grid cell with a real chart; it shortens its chart when the grid turns dense.
class SampleCell : public CardFrame, public DenseView {
public:
    // `kind` decides which chart is created, and at most one of the chart pointers is set. Line
    // and month charts start without data here and depend on the densityChanged() call at the end.
    SampleCell(const QString& kind, const QString& title, const QString& subtitle)
        : CardFrame(nullptr, 16, 16)
        , m_kind(kind) {
        content()->setSpacing(8);
        content()->addWidget(new SectionHeader(title, subtitle, std::nullopt, this));
        if (kind == QLatin1String("hero")) {
            auto* amount = new QHBoxLayout;
            amount->setSpacing(12);
            amount->addWidget(text(QStringLiteral("₹12,400"), 32, body, this, QFont::ExtraBold));
            amount->addWidget(new DeltaPill({-8.6, QStringLiteral("vs September"), true, true}, this));
            amount->addStretch(1);
            content()->addLayout(amount);
            m_line = new JourneyLineChart(this);
            content()->addWidget(m_line);
        } else if (kind == QLatin1String("monthly")) {
            m_bars = new MonthBarChart(this);
            content()->addWidget(m_bars);
        } else if (kind == QLatin1String("breakdown")) {
            m_donut = donut(std::nullopt, 200);
            content()->addWidget(m_donut, 0, Qt::AlignHCenter);
        } else if (kind == QLatin1String("pattern")) {
            m_week = weekdays(90);
            content()->addWidget(m_week);
        } else {
            content()->addWidget(text(QStringLiteral("Return the Myntra jacket before Friday · Renew Netflix "
                                                     "(₹649) · Claim the Swiggy refund 🙏"),
                                      13.5, body, this));
        }
        // Gives the charts their first data and height. During construction the call resolves to
        // this class's own version, so a subclass override would not run here.
        densityChanged();
    }

    void densityChanged() override {
        const bool dense = DashDensity::of(this);
        if (m_line) m_line->setData(octoberJourney(), dense ? 130 : 180);
        if (m_bars) m_bars->setData(months(6, 5), dense ? 130 : 190);
        // The centre is a separate widget built for one size, so it must be replaced along with
        // the chart's size. Reusing the chart's data keeps its colours.
        if (m_donut) {
            m_donut->setData(m_donut->data(), dense ? 150 : 200);
            m_donut->setCenter(donutCentre(std::nullopt, dense ? 150 : 200));
        }
        if (m_week) m_week->setData(m_week->data(), dense ? 70 : 90);
    }

private:
    QString m_kind;
    JourneyLineChart* m_line = nullptr;
    MonthBarChart* m_bars = nullptr;
    ShareDonut* m_donut = nullptr;
    WeekdayBars* m_week = nullptr;
};

QWidget* grid(int width) {
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    // The left and right margins add up to the 32 that is subtracted when the cells are resized
    // below: a page of 1240 gives cells of 1208. Change both together.
    column->setContentsMargins(16, 12, 16, 16);
    auto* cells = new DashGrid(page);
    cells->setCells({
        {QStringLiteral("hero"), new SampleCell(QStringLiteral("hero"), QStringLiteral("October so far"),
                                                QStringLiteral("Up to the 12th"))},
        {QStringLiteral("todo"), new SampleCell(QStringLiteral("todo"), QStringLiteral("To do"),
                                                QStringLiteral("3 things need you"))},
        {QStringLiteral("monthly"),
         new SampleCell(QStringLiteral("monthly"), QStringLiteral("Month by month"),
                        QStringLiteral("The last six months"))},
        {QStringLiteral("breakdown"),
         new SampleCell(QStringLiteral("breakdown"), QStringLiteral("Where it went"), QString())},
        {QStringLiteral("pattern"),
         new SampleCell(QStringLiteral("pattern"), QStringLiteral("When you order"),
                        QStringLiteral("Orders per weekday"))},
    });
    column->addWidget(cells);
    // Sized up front, so that the sections know how dense they are before the page is measured.
    cells->resize(width - 32, 100);
    return page;
}

QWidget* headersPillsChips() {
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addWidget(new SectionHeader(QStringLiteral("Where it went"), std::nullopt, std::nullopt, page));
    column->addWidget(new SectionHeader(QStringLiteral("To do"),
                                        QStringLiteral("Three things need you this week"),
                                        QStringLiteral("3"), page));
    column->addWidget(new SectionHeader(
        QStringLiteral("A very long section title that will not fit on one line of a narrow cell"),
        QStringLiteral(
            "Orders, refunds and subscriptions from every mailbox we read, grouped by the shop that "
            "sent them 🧾"),
        QString(), page));

    auto* pills = new QHBoxLayout;
    pills->setSpacing(8);
    pills->addWidget(new DeltaPill({-8.6, QStringLiteral("vs September"), true, true}, page));
    pills->addWidget(new DeltaPill({0, QStringLiteral("vs your usual"), true, true}, page));
    pills->addStretch(1);
    // The column takes over the first row here, so the variable can be reused for the second.
    column->addLayout(pills);

    // The small size beside each other, as the tables and rows use it.
    pills = new QHBoxLayout;
    pills->setSpacing(8);
    // Across this row the third field is true, then false, then not given, while the label appears
    // only on the first pill.
    pills->addWidget(new DeltaPill({23.4, QStringLiteral("vs last month"), true, false}, page));
    pills->addWidget(new DeltaPill({12.5, std::nullopt, false, false}, page));
    pills->addWidget(new DeltaPill({-3, std::nullopt, std::nullopt, false}, page));
    pills->addStretch(1);
    column->addLayout(pills);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Both month chips agree with the twelve months in months(): April is lowest at 9,800 and June
    // highest at 30,120.
    chips->addWidget(new TintChip(
        QStringLiteral("Lightest month: Apr"), [](const KeltoTokens& t) { return t.success; },
        QStringLiteral("thumb_up_outlined"), page));
    chips->addWidget(new TintChip(
        QStringLiteral("Heaviest month: Jun"), [](const KeltoTokens& t) { return t.warning; },
        QStringLiteral("local_fire_department_outlined"), page));
    chips->addWidget(new TintChip(
        QStringLiteral("Late fee 😬"), [](const KeltoTokens& t) { return t.danger; }, QString(), page));
    chips->addStretch(1);
    column->addLayout(chips);
    return page;
}

QWidget* lineChart(double height, std::optional<int> hoverDay,
                   JourneyLineChart::Data data = octoberJourney()) {
    auto* chart = new JourneyLineChart;
    chart->setData(data, height);
    // The day is copied into the lambda because `hoverDay` is gone by the time the timer fires.
    if (hoverDay) hoverLater(chart, [day = *hoverDay](QWidget* c) { return dayPoint(c, day); });
    return onCard(chart, QStringLiteral("October so far"),
                  QStringLiteral("Money spent, added up day by day — this month against the same days last "
                                 "month. Touch the line for a day."));
}

QWidget* barChart(int count, bool hover) {
    auto* chart = new MonthBarChart;
    chart->setData(months(count, count - 1), 190);
    if (hover)
        hoverLater(chart, [](QWidget* c) {
            // Uses the chart's own geometry functions, so the pointer follows any change in bar
            // layout. Index 6 needs at least seven bars; with twelve it is May.
            auto* bars = static_cast<MonthBarChart*>(c);
            const QRectF plot = MonthBarChart::plotRect(bars->size());
            return MonthBarChart::barRects(bars->data().values, plot,
                                           MonthBarChart::axisTop(bars->data().values))[6]
                .center();
        });
    return onCard(
        chart, QStringLiteral("Month by month"),
        QStringLiteral("How much you spent each month. The coloured bar is the current month; touch a bar "
                       "for details."));
}

} // namespace

namespace gallery {

void registerDashboardParts() {
    // The width is given twice and must match: grid() sizes its cells from it, and the gallery
    // receives it as QSize.
    add(
        QStringLiteral("dashboard/grid-3-columns"), [] { return grid(1240); }, QSize(1240, 0));
    add(
        QStringLiteral("dashboard/grid-2-columns"), [] { return grid(900); }, QSize(900, 0));
    add(
        QStringLiteral("dashboard/grid-1-column"), [] { return grid(540); }, QSize(540, 0));
    add(QStringLiteral("dashboard/headers-pills-chips"), headersPillsChips, QSize(620, 0));
    add(
        QStringLiteral("dashboard/line-chart"), [] { return lineChart(180, std::nullopt); }, QSize(600, 0));
    // This month's data ends on the 12th, so day 25 shows the tooltip where only last month has a
    // value.
    add(
        QStringLiteral("dashboard/line-chart-tooltip"), [] { return lineChart(180, 25); }, QSize(600, 0));
    add(
        QStringLiteral("dashboard/line-chart-tooltip-edge"), [] { return lineChart(130, 2); }, QSize(420, 0));
    add(
        QStringLiteral("dashboard/line-chart-one-day"),
        [] {
            // One series has a single value and the other is empty, so there is no second point to
            // draw a line to.
            return lineChart(130, std::nullopt, {{1}, {1450}, {}});
        },
        QSize(420, 0));
    add(
        QStringLiteral("dashboard/bar-chart-6"), [] { return barChart(6, false); }, QSize(600, 0));
    add(
        QStringLiteral("dashboard/bar-chart-12-tooltip"), [] { return barChart(12, true); }, QSize(600, 0));
    add(
        QStringLiteral("dashboard/donut"),
        [] { return onCard(donut(std::nullopt, 200), QStringLiteral("Where it went")); }, QSize(320, 0));
    add(
        QStringLiteral("dashboard/donut-selected"),
        [] { return onCard(donut(2, 200), QStringLiteral("Where it went")); }, QSize(320, 0));
    add(
        QStringLiteral("dashboard/donut-dense"),
        [] { return onCard(donut(0, 150), QStringLiteral("Where it went")); }, QSize(260, 0));
    add(
        QStringLiteral("dashboard/weekday-bars"),
        [] { return onCard(weekdays(90), QStringLiteral("When you order")); }, QSize(420, 0));
}

} // namespace gallery
