/*
 * Turns the payload of the headline section into a HeroModel of ready texts and numbers, then
 * builds a card from that model. HeroModel::read() does the reading and the fallbacks, so
 * rebuild() only decides which parts to show. A changed model, a density flip and a theme change
 * each replace the whole card, while a payload that reads as an equal model leaves it alone. The
 * small legend widget and the list readers used for this are local to the file.
 */
#include "HeroCard.h"

#include "DashboardMath.h"
#include "DeltaPill.h"
#include "SectionFrames.h"
#include "SectionReaders.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/ThemeFollow.h"
#include "ui/WrapLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace dash;

namespace {

QColor tintOf(const KeltoTokens& t) {
    // A tenth of the accent over the page background. SectionCard is given this function and
    // edgeOf, not finished colours, so both can be worked out from the tokens of another theme.
    return KeltoTokens::blendOver(t.accent, 0.10, t.bg);
}
QColor edgeOf(const KeltoTokens& t) {
    QColor edge = t.accent;
    edge.setAlphaF(0.3f);
    return edge;
}

// One legend entry: a swatch 18 by 3, solid or in three dashes, then the label.
class LegendLine : public QWidget {
public:
    LegendLine(const QString& label, bool dashed, QWidget* parent)
        : QWidget(parent)
        , m_label(label)
        , m_dashed(dashed) {
        setObjectName(QStringLiteral("legendLine"));
        setFont(ui::textFont(12));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        ui::followTheme(this);
    }
    QSize sizeHint() const override {
        // Swatch 18, gap 6, then the text, which is why paintEvent() starts the label at 24.
        return {18 + 6 + fontMetrics().horizontalAdvance(m_label) + 1, fontMetrics().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        const QColor ink = m_dashed ? t.textMuted : t.accent;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // Centres the bar of 3: in a height of 16 it starts at 6.5 and ends at 9.5.
        const double y = height() / 2.0 - 1.5;
        if (m_dashed) {
            // Three equal dashes, each followed by a gap of 2.
            const double dash = (18 - 3 * 2) / 3.0;
            for (int i = 0; i < 3; ++i)
                p.drawRect(QRectF(i * (dash + 2), y, dash, 3));
        } else {
            p.drawRoundedRect(QRectF(0, y, 18, 3), 2, 2);
        }
        p.setPen(t.textSecondary);
        p.drawText(rect().adjusted(24, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    }

private:
    QString m_label;
    bool m_dashed;
};

QList<int> dayNumbers(const Json* list) {
    QList<int> out;
    if (!list || !list->is_array()) return out;
    // An entry that is no number becomes 0 instead of being dropped, so the later ones keep their
    // index and still match the totals. The clamp comes before the cast, so a huge value cannot
    // overflow int.
    for (const Json& value : *list)
        out.append(int(std::clamp<qint64>(readInt(&value).value_or(0), -100000, 100000)));
    return out;
}

QList<double> totals(const Json* list) {
    QList<double> out;
    if (!list || !list->is_array()) return out;
    // As with the days, an unreadable entry counts as 0 to keep the positions.
    for (const Json& value : *list)
        out.append(readNum(&value).value_or(0));
    return out;
}

} // namespace

HeroModel HeroModel::read(const Json& payload) {
    HeroModel m;
    const QString month = readText(payload, "month_label");
    m.title = month.isEmpty() ? QStringLiteral("This month so far") : month + QStringLiteral(" so far");
    const QString spent = moneyText(payload, "spent");
    m.amount = spent.isEmpty() ? QStringLiteral("—") : spent;
    // Used for both the pill's label and the legend. Without a previous month they fall back to
    // "vs last month" and "Last month".
    const std::optional<QString> previous = previousMonthName(month);
    m.vsLastMonth = readNum(payload, "vs_last_month_pct");
    m.vsLastLabel = QStringLiteral("vs ") + previous.value_or(QStringLiteral("last month"));
    m.vsTypical = readNum(payload, "vs_typical_pct");

    // Each fact joins only when its value was read, so the separator never stands next to a gap.
    // The counts are tested as optionals, not as numbers, so 0 days left is still a fact.
    QStringList facts;
    if (const auto orders = readInt(payload, "orders")) facts << plural(*orders, QStringLiteral("order"));
    if (const QString avg = moneyText(payload, "avg_order"); !avg.isEmpty())
        facts << QStringLiteral("avg ") + avg + QStringLiteral(" per order");
    if (const QString top = readText(payload, "top_merchant"); !top.isEmpty())
        facts << QStringLiteral("most at ") + top;
    if (const auto days = readInt(payload, "days_left"))
        facts << plural(*days, QStringLiteral("day")) + QStringLiteral(" left");
    m.facts = facts.join(QStringLiteral(" · "));

    if (const QString forecast = moneyText(payload, "forecast"); !forecast.isEmpty())
        m.forecast = QStringLiteral("Likely by month end ") + forecast;

    const Json* journey = at(payload, "journey");
    if (journey && journey->is_object()) {
        m.journey.days = dayNumbers(at(*journey, "days"));
        // Totals beyond the list of days are cut, as they have no day to stand on: 31 totals for
        // 20 days keep the first 20. A shorter list is not filled up, and without days both lists
        // end up empty.
        m.journey.thisMonth = totals(at(*journey, "this")).mid(0, m.journey.days.size());
        m.journey.lastMonth = totals(at(*journey, "last")).mid(0, m.journey.days.size());
    }
    m.thisLegend = month.isEmpty() ? QStringLiteral("This month") : month;
    m.lastLegend = previous.value_or(QStringLiteral("Last month"));
    m.sentence = readText(payload, "sentence");
    return m;
}

HeroCard::HeroCard(const Json& payload, QWidget* parent)
    : QWidget(parent)
    , m_model(HeroModel::read(payload))
    , m_card(nullptr) {
    setObjectName(QStringLiteral("heroCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // A theme change rebuilds the card instead of only repainting it, because the forecast icon is
    // a pixmap coloured when it is made.
    ui::followTheme(this, &HeroCard::rebuild);
    // Needs the column layout from above and a null m_card, since rebuild() deletes m_card and
    // adds the new card to layout().
    rebuild();
}

void HeroCard::setPayload(const Json& payload) {
    HeroModel next = HeroModel::read(payload);
    // Compares what is shown, not the raw payload, so a change in a key that read() ignores does
    // not throw away the card and its chart.
    if (next == m_model) return;
    m_model = std::move(next);
    rebuild();
}

void HeroCard::densityChanged() {
    // m_builtDense is the density of the last rebuild(), so a call without a real flip costs
    // nothing.
    if (m_builtDense != DashDensity::of(this)) rebuild();
}

void HeroCard::rebuild() {
    const bool dense = DashDensity::of(this);
    m_builtDense = dense;
    // Deleting the card deletes every widget built for it below and takes it out of the column. On
    // the first run the pointer is null and this does nothing.
    delete m_card;
    m_card = new SectionCard(QMargins(16, 16, 16, 16), this);
    m_card->setColors(tintOf, edgeOf);
    layout()->addWidget(m_card);
    QVBoxLayout* c = m_card->content();

    auto* title = new SectionText(m_model.title, 12.5, secondaryOf, m_card);
    title->setPixelSize(12.5, QFont::DemiBold);
    c->addWidget(title);
    c->addSpacing(4);

    auto* run = new WrapLayout(12, 6);
    auto* amount = new ui::PlainLabel(m_model.amount, m_card);
    amount->setObjectName(QStringLiteral("hero-amount"));
    QFont big = ui::textFont(dense ? 32 : 40, QFont::ExtraBold);
    big.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    amount->setFont(big);
    run->addWidget(amount);
    // The test is for a known percentage, so a change of 0 still gets its pill. The first true is
    // goodWhenDown: spending 8 % less than last month counts as the good direction. The second
    // asks for the large form.
    if (m_model.vsLastMonth) {
        auto* pill = new DeltaPill({*m_model.vsLastMonth, m_model.vsLastLabel, true, true}, m_card);
        pill->setObjectName(QStringLiteral("hero-delta"));
        run->addWidget(pill);
    }
    if (m_model.vsTypical)
        run->addWidget(
            new DeltaPill({*m_model.vsTypical, QStringLiteral("vs your usual"), true, true}, m_card));
    c->addLayout(run);

    if (!m_model.facts.isEmpty()) {
        c->addSpacing(6);
        auto* facts = new SectionText(m_model.facts, 13, secondaryOf, m_card);
        facts->setObjectName(QStringLiteral("hero-facts"));
        c->addWidget(facts);
    }
    if (!m_model.forecast.isEmpty()) {
        c->addSpacing(10);
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* icon = new ui::PlainLabel(m_card);
        // Drawn for the screen's pixel ratio, so the icon of 16 stays sharp on a dense display.
        icon->setPixmap(ui::iconPixmap(QStringLiteral("trending_flat"), KeltoThemeX::tokens().textSecondary,
                                       16, devicePixelRatioF()));
        row->addWidget(icon);
        auto* forecast = new SectionText(m_model.forecast, 13, textOf, m_card);
        forecast->setObjectName(QStringLiteral("hero-forecast"));
        row->addWidget(forecast, 1);
        c->addLayout(row);
    }
    if (m_model.showsJourney()) {
        c->addSpacing(dense ? 8 : 14);
        auto* chart = new JourneyLineChart(m_card);
        chart->setData(m_model.journey, dense ? 130 : 180);
        c->addWidget(chart);
        c->addSpacing(6);
        auto* legend = new WrapLayout(14, 4);
        // The solid swatch stands for this month and the dashed one for last month.
        legend->addWidget(new LegendLine(m_model.thisLegend, false, m_card));
        legend->addWidget(new LegendLine(m_model.lastLegend, true, m_card));
        c->addLayout(legend);
        c->addWidget(
            new SectionCaption(QStringLiteral("Money spent, added up day by day — this month against the "
                                              "same days last month. Touch the line for a day."),
                               m_card));
    }
    c->addWidget(new SectionSentence(m_model.sentence, m_card));
}
