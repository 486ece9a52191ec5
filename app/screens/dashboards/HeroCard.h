#pragma once

#include "DashDensity.h"
#include "JourneyLineChart.h"
#include "base/Json.h"

#include <QWidget>
#include <optional>

namespace dash {
class SectionCard;
}

// What the headline section shows of its payload.
struct HeroModel {
    QString title;  // "Oct so far", "This month so far"
    QString amount; // the month's spending, "—" when unknown
    std::optional<double> vsLastMonth;
    QString vsLastLabel; // "vs September", "vs last month"
    std::optional<double> vsTypical;
    QString facts;    // "3 orders · avg ₹990 per order · most at Amazon · 4 days left"
    QString forecast; // "Likely by month end ₹18,000", or ""
    JourneyLineChart::Data journey;
    QString thisLegend;
    QString lastLegend;
    QString sentence;

    static HeroModel read(const Json& payload);
    bool showsJourney() const { return !JourneyLineChart::empty(journey); }
    bool operator==(const HeroModel&) const = default;
};

// The headline of a spending dashboard: this month's spending so far, how it compares, a forecast
// and the month's journey against last month.
class HeroCard : public QWidget, public DenseView {
    Q_OBJECT
public:
    explicit HeroCard(const Json& payload, QWidget* parent = nullptr);

    void setPayload(const Json& payload);
    const HeroModel& model() const { return m_model; }
    void densityChanged() override;

private:
    void rebuild();

    HeroModel m_model;
    dash::SectionCard* m_card;
    std::optional<bool> m_builtDense;
};
