#pragma once

#include "DashDensity.h"
#include "DashSection.h"
#include "base/Json.h"

#include <QColor>
#include <QWidget>
#include <optional>

class QBoxLayout;
class QVBoxLayout;
class ShareDonut;

namespace dash {
class SectionCard;
}

// One legend row of the breakdown: a shop, or everything the listed shops leave out.
struct BreakdownRow {
    QString name;
    QString amount;
    std::optional<double> share;
    std::optional<qint64> orders;
    double value = 0; // rupees, or the share where no money is given
    bool others = false;
    QString detail() const; // "31% · 12 orders"
    bool operator==(const BreakdownRow&) const = default;
};

// What the breakdown section shows of its payload.
struct BreakdownModel {
    QList<BreakdownRow> rows;
    bool money = false;
    double total = 0;
    QString window;
    QString sentence;

    static BreakdownModel read(const Json& payload);
    // The texts in the hole: the total (or the count of shops), or the selected row.
    QStringList centre(std::optional<int> selected) const;
    QString caption() const;
    bool operator==(const BreakdownModel&) const = default;
};

// How spending splits between shops: a donut and its legend. A slice or a row selects that shop
// and shows it in the hole; the selection is kept while the section stays.
class BreakdownSection : public DashSection {
    Q_OBJECT
public:
    static constexpr int maxSlices = 8;

    explicit BreakdownSection(const Json& payload, QWidget* parent = nullptr);

    void setPayload(const Json& payload);
    const BreakdownModel& model() const { return m_model; }
    // The selected row; none when nothing (or a row that is gone) is selected.
    std::optional<int> selected() const;
    void select(std::optional<int> row);
    // The view for the hole of a donut `donutSize` across: `texts` as BreakdownModel::centre gives
    // them, each line shrunk (then cut) to the hole's width.
    static QWidget* centreView(const QStringList& texts, bool chosen, double donutSize);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* build(bool dense) override;
    void refresh();
    void arrange();
    QList<QColor> colors() const;

    BreakdownModel m_model;
    std::optional<int> m_selected;
    ShareDonut* m_donut = nullptr;
    QBoxLayout* m_pair = nullptr;
    QList<QWidget*> m_rows;
};
