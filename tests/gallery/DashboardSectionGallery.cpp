#include "Gallery.h"

#include "screens/dashboards/BreakdownSection.h"
#include "screens/dashboards/DashDensity.h"
#include "screens/dashboards/HeroCard.h"
#include "screens/dashboards/MonthlySection.h"
#include "screens/dashboards/SectionFrames.h"
#include "screens/dashboards/SourceBanner.h"
#include "support/FixedClock.h"
#include "theme/KeltoThemeX.h"

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KeltoThemeX::tokens().bg); }
};

// `section` on a page; dense as in a grid of several columns.
QWidget* page(QWidget* section, bool dense) {
    auto* out = new Page;
    auto* column = new QVBoxLayout(out);
    column->setContentsMargins(16, 16, 16, 16);
    auto* host = new DashDensity(out);
    auto* inside = new QVBoxLayout(host);
    inside->setContentsMargins(0, 0, 0, 0);
    section->setParent(host);
    inside->addWidget(section);
    host->setDense(dense);
    column->addWidget(host);
    return out;
}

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

Json hero() {
    Json days = Json::array();
    Json now = Json::array();
    Json last = Json::array();
    double a = 0;
    double b = 0;
    for (int d = 1; d <= 31; ++d) {
        days.push_back(d);
        b += 1000 + 600 * std::sin(d * 0.8);
        last.push_back(b);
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

Json monthly() {
    Json months = Json::array();
    const char* labels[] = {"Oct", "Nov", "Dec", "Jan", "Feb", "Mar"};
    const int paise[] = {1840000, 2635000, 1290000, 1580000, 2130000, 1846000};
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

QWidget* selectedBreakdown() {
    auto* section = new BreakdownSection(breakdown());
    section->select(2);
    return page(section, false);
}

} // namespace

namespace gallery {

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
