#pragma once

#include "DashDensity.h"
#include "DashSection.h"
#include "WeekdayBars.h"
#include "base/Json.h"

#include <QWidget>
#include <optional>

// What the ordering-pattern section shows of its payload.
struct PatternModel {
    WeekdayBars::Data days; // one column per weekday; highlight -1 for none
    QStringList hours;      // "8 pm · 3 orders"
    int busiestHour = -1;
    QString sentence;

    static PatternModel read(const Json& payload);
    bool empty() const { return days.labels.isEmpty() && hours.isEmpty(); }
    bool operator==(const PatternModel&) const = default;
};

// On which weekdays and at which hours the user orders, with the busiest day and hour picked out.
class PatternSection : public DashSection {
    Q_OBJECT
public:
    explicit PatternSection(const Json& payload, QWidget* parent = nullptr);

    void setPayload(const Json& payload);
    const PatternModel& model() const { return m_model; }

private:
    QWidget* build(bool dense) override;

    PatternModel m_model;
};
