#pragma once

#include "DashDensity.h"
#include "DashSection.h"
#include "base/Json.h"

#include <QWidget>
#include <functional>
#include <optional>

// One ranked row of the repeat purchases.
struct ItemRowModel {
    QString name;
    QString counts; // "4 times · 9 units", or ""
    QString status; // as sent; only "soon", "overdue" and "ok" get a chip
    QString spent;
    QString avgPrice; // "" leaves out the price line
    std::optional<double> trend;

    static ItemRowModel read(const Json& item);
    // "₹120 each", or "" without an average price.
    QString priceLine() const;
    // The trend after the price: "▲ 13%", or "" when it is missing or 0.
    QString trendText() const;
    QString priceTip() const; // "Average price per unit", "Price went up 13% since you started buying it"
    bool operator==(const ItemRowModel&) const = default;
};

// What the repeat purchases section shows of its payload.
struct ItemsModel {
    QList<ItemRowModel> items;
    QString unitNote;
    QString sentence;

    static ItemsModel read(const Json& payload);
    bool operator==(const ItemsModel&) const = default;
};

// The things bought again and again, ranked, with counts, spending and the price per unit. A row
// asks for that item's purchase history; a long list shows its top items until it is opened.
class ItemsSection : public DashSection {
    Q_OBJECT
public:
    ItemsSection(const Json& payload, std::function<void(const QString&)> onAsk, QWidget* parent = nullptr);

    // Rows shown before the list is opened.
    static int limit(bool dense) { return dense ? 6 : 12; }
    // The question a row asks.
    static QString historyQuestion(const QString& name);

    void setPayload(const Json& payload);
    const ItemsModel& model() const { return m_model; }
    bool showAll() const { return m_showAll; }
    void setShowAll(bool showAll);

private:
    QWidget* build(bool dense) override;

    ItemsModel m_model;
    std::function<void(const QString&)> m_onAsk;
    bool m_showAll = false;
};
