#pragma once

#include "DashDensity.h"
#include "DashSection.h"
#include "base/Json.h"

#include <QWidget>
#include <optional>

// One figure of this period against the last one.
struct CompareRowModel {
    QString label;
    QString thisValue;
    QString lastValue;
    std::optional<double> delta;
    std::optional<bool> goodWhenDown; // none: a neutral change
    bool operator==(const CompareRowModel&) const = default;
};

// What the comparison section shows of its payload.
struct CompareModel {
    QString thisHeader; // upper-cased, "THIS MONTH" when the payload names none
    QString lastHeader;
    QList<CompareRowModel> rows;
    QString sentence;

    static CompareModel read(const Json& payload);
    bool operator==(const CompareModel&) const = default;
};

// A small table of figures for this period against the last one, with the change of each.
class CompareSection : public DashSection {
    Q_OBJECT
public:
    explicit CompareSection(const Json& payload, QWidget* parent = nullptr);

    void setPayload(const Json& payload);
    const CompareModel& model() const { return m_model; }

private:
    QWidget* build(bool dense) override;

    CompareModel m_model;
};
