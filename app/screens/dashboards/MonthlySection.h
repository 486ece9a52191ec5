#pragma once

#include "DashDensity.h"
#include "DashSection.h"
#include "MonthBarChart.h"
#include "base/Json.h"

#include <QDate>
#include <QWidget>
#include <optional>

namespace dash {
class SectionCard;
}

// One month's chip under the bars.
struct MonthChipModel {
    QString label;
    std::optional<double> delta;
    QString spent;
    std::optional<qint64> orders;
    bool selected = false;
    bool operator==(const MonthChipModel&) const = default;
};

// What the month-by-month section shows of its payload.
struct MonthlyModel {
    MonthBarChart::Data chart;
    QList<MonthChipModel> chips;
    QString best;
    QString worst;
    QString sentence;

    // `today` picks the month to highlight: the one whose "ym" is its year and month, else the last.
    static MonthlyModel read(const Json& payload, const QDate& today);
    bool empty() const { return chips.isEmpty(); }
    bool operator==(const MonthlyModel&) const = default;
};

// The spending of each month as bars, a row of month chips, and the lightest and heaviest months.
class MonthlySection : public DashSection {
    Q_OBJECT
public:
    explicit MonthlySection(const Json& payload, QWidget* parent = nullptr);

    void setPayload(const Json& payload);
    const MonthlyModel& model() const { return m_model; }

private:
    QWidget* build(bool dense) override;

    MonthlyModel m_model;
};
