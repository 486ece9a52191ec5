/*
 * Shows how the account's turns and tool calls were spread over the last 7 or 30 days. Each choice
 * of period discards the current LoadedView and makes a new one with its own loader, which asks
 * for the figures when the view is first shown. The view calls content() without figures before
 * the answer and with them afterwards, and content() builds everything below the header anew, the
 * period switch included. Long lists are cut to ui::shownEntries, and the rest is counted under
 * the card.
 */
#include "SettingsSections.h"

#include "settings/blocks/SCard.h"
#include "settings/blocks/SHeader.h"
#include "settings/blocks/SSegments.h"
#include "settings/blocks/SSubHeader.h"
#include "settings/sections/AccountKit.h"
#include "state/AccountDataCalls.h"
#include "ui/MoreLine.h"
#include "ui/RowText.h"
#include "ui/WrapLayout.h"

#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace {

QString mindLabel(const QString& mind) {
    if (mind == QLatin1String("auto")) return QStringLiteral("Auto");
    if (mind == QLatin1String("fast")) return QStringLiteral("Fast");
    if (mind == QLatin1String("smart")) return QStringLiteral("Smart");
    if (mind == QLatin1String("deep")) return QStringLiteral("Deep");
    // A mode without a label here is shown under the name the service sent.
    return mind;
}

// Bars for the first few dozen entries: the service sends the period's days and its most used
// modes, categories and tools, and a longer list is counted under its card.
QList<QPair<QString, qint64>> barItems(const QList<CountEntry>& entries, bool blanks) {
    QList<QPair<QString, qint64>> out;
    // mid() returns the whole list when it is shorter than the limit, so no length check is
    // needed.
    for (const CountEntry& entry : entries.mid(0, ui::shownEntries)) {
        QString label = ui::rowText(entry.label);
        // Makes identifiers readable: "web_search" becomes "web search". Tools ask for this;
        // categories keep their labels as sent.
        if (blanks) label.replace(QLatin1Char('_'), QLatin1Char(' '));
        // The bars take whole numbers, so a fraction is cut towards zero: 12.9 counts as 12.
        out.append({label, qint64(std::trunc(entry.n))});
    }
    return out;
}

// The card of `content`, with the count of the entries of `entries` it leaves out under it.
QWidget* cappedCard(QWidget* content, qsizetype entries, const QString& one, const QString& many) {
    // `entries` must be the size of the full list, not of the part drawn in `content`, or the line
    // below would have nothing to count.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new SCard(content));
    auto* more = new ui::MoreLine(QStringLiteral("analyticsMore"), one, many, box);
    // Five entries beyond the limit give 5; a list that fits gives zero or a negative number.
    more->setMore(entries - ui::shownEntries);
    column->addWidget(more);
    return box;
}

SEmpty* emptyBox(const QString& name, const QString& text) {
    auto* box = new SEmpty(text);
    box->setObjectName(name);
    return box;
}

class AnalyticsView : public SectionView {
public:
    explicit AnalyticsView(AppState& state)
        : SectionView(state, {}) {
        setObjectName(QStringLiteral("analyticsSection"));
        column()->addWidget(new SHeader(QStringLiteral("Analytics"), std::nullopt, this));
        m_slot = new QVBoxLayout;
        m_slot->setContentsMargins(0, 0, 0, 0);
        column()->addLayout(m_slot);
        makeLoader();
    }

private:
    // The period is the loader's key: a new one replaces the loader, whose late answer is dropped.
    void choose(int days) {
        // Choosing the current period again keeps the view and sends no request.
        if (days == m_days) return;
        m_days = days;
        makeLoader();
    }

    void makeLoader() {
        // There is no earlier view on the first call, which comes from the constructor.
        if (m_loader) {
            // Hidden at once, because deleteLater() acts only when control is back in the event
            // loop and both views would share the slot until then.
            m_loader->hide();
            // Not a plain delete: the choice comes from the period switch inside this very view,
            // which must survive until its callback has returned.
            m_loader->deleteLater();
        }
        // The loader captures this copy, so its request keeps its own period even after m_days has
        // moved on.
        const int days = m_days;
        auto* figures = new Loader<AnalyticsFigures>([this, days](QObject* context, auto done) {
            accountdata::loadAnalytics(state(), days, context, std::move(done));
        });
        // The view takes the loader as its child, so replacing the view also ends the old loader.
        m_loader = account::loadedView<AnalyticsFigures>(
            figures, [this](const std::optional<AnalyticsFigures>& data) { return content(data); }, this);
        m_slot->addWidget(m_loader);
    }

    QWidget* content(const std::optional<AnalyticsFigures>& data) {
        // Empty figures stand in before the first answer, so the code below can read the fields
        // without testing `data` each time.
        const AnalyticsFigures figures = data.value_or(AnalyticsFigures{});
        auto* box = new QWidget;
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        col->addWidget(new SSubHeader(
            QStringLiteral("Usage history"),
            QStringLiteral("How your turns were spread over the period, in chat and background work.")));
        // Built again with each content, so it takes its selected value from m_days and not from
        // the switch it replaces.
        auto* period = new SSegments(m_days, {{7, QStringLiteral("7d")}, {30, QStringLiteral("30d")}},
                                     [guard = QPointer<QWidget>(this), this](int days) {
                                         // The guard is tested before the captured `this` is used,
                                         // in case the section is gone when the callback runs.
                                         if (guard) choose(days);
                                     });
        period->setObjectName(QStringLiteral("analyticsPeriod"));
        col->addWidget(period, 0, Qt::AlignLeft);
        col->addSpacing(12);
        if (!data) {
            col->addWidget(account::loadingBox());
        } else if (figures.turns == 0) {
            col->addWidget(
                emptyBox(QStringLiteral("analyticsNoTurns"), QStringLiteral("No turns during this period")));
        } else {
            QList<account::Bars::Day> days;
            // `n` sets the height of the bar and `nText` is the count printed over it. With days
            // of 5 and 10 turns the heights are 52 and 102.
            for (const CountEntry& day : figures.byDay.mid(0, ui::shownEntries))
                days.append({ui::rowText(day.label), day.n, ui::rowText(day.nText)});
            col->addWidget(cappedCard(new account::Bars(days), figures.byDay.size(), QStringLiteral("day"),
                                      QStringLiteral("days")));
        }

        col->addWidget(
            new SSubHeader(QStringLiteral("Product activity"), QStringLiteral("Turns by model mode.")));
        // This section and the two after it each test their own list, independently of the number
        // of turns.
        if (!figures.byMind.isEmpty()) {
            auto* stats = new QWidget;
            stats->setObjectName(QStringLiteral("analyticsModes"));
            auto* wrap = new WrapLayout(24, 10, stats);
            wrap->setContentsMargins(0, 0, 0, 0);
            for (const CountEntry& mind : figures.byMind.mid(0, ui::shownEntries))
                wrap->addWidget(account::stat(ui::rowText(mindLabel(mind.label)), ui::rowText(mind.nText)));
            col->addWidget(
                cappedCard(stats, figures.byMind.size(), QStringLiteral("mode"), QStringLiteral("modes")));
        } else {
            col->addWidget(
                emptyBox(QStringLiteral("analyticsNoModes"), QStringLiteral("No turns during this period")));
        }

        col->addWidget(new SSubHeader(QStringLiteral("Category activity"),
                                      QStringLiteral("Where the agent did its work.")));
        if (!figures.categories.isEmpty()) {
            auto* bars = new account::HBars(barItems(figures.categories, false));
            bars->setObjectName(QStringLiteral("analyticsCategories"));
            col->addWidget(cappedCard(bars, figures.categories.size(), QStringLiteral("category"),
                                      QStringLiteral("categories")));
        } else {
            col->addWidget(emptyBox(QStringLiteral("analyticsNoCategories"),
                                    QStringLiteral("No activity during this period")));
        }

        col->addWidget(
            new SSubHeader(QStringLiteral("Tool activity"), QStringLiteral("The tools called most often.")));
        if (!figures.tools.isEmpty()) {
            // `true` turns the underscores in tool names into spaces.
            auto* bars = new account::HBars(barItems(figures.tools, true));
            bars->setObjectName(QStringLiteral("analyticsTools"));
            col->addWidget(
                cappedCard(bars, figures.tools.size(), QStringLiteral("tool"), QStringLiteral("tools")));
        } else {
            col->addWidget(emptyBox(QStringLiteral("analyticsNoTools"),
                                    QStringLiteral("No tool calls during this period")));
        }
        return box;
    }

    // The period at opening. It has to be one of the values the switch offers, 7 or 30.
    int m_days = 7;
    QVBoxLayout* m_slot;
    account::LoadedView* m_loader = nullptr;
};

} // namespace

// Describes the page for the settings; nothing is built or requested until the function at the end
// is called.
SettingsSection analyticsSection() {
    return {QStringLiteral("analytics"), QStringLiteral("Analytics"), QStringLiteral("insights"),
            QStringLiteral("history activity tools categories charts"),
            [](AppState& state) -> QWidget* { return new AnalyticsView(state); }};
}
