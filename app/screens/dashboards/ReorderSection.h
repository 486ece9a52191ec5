#pragma once

#include "DashDensity.h"
#include "DashSection.h"
#include "base/Json.h"

#include <QWidget>
#include <functional>
#include <optional>

// One item that is running out.
struct ReorderRowModel {
    QString name;
    std::optional<qint64> daysLeft;
    std::optional<qint64> everyDays;
    QString confidence;
    QString sentence;

    enum class Tone { Accent, Warning, Danger };

    static ReorderRowModel read(const Json& item);
    // How much of the usual interval is used: (every − left) ÷ every; none without both numbers
    // or with an interval below 1 day. Not clamped.
    std::optional<double> share() const;
    Tone barTone() const;
    // "15 of about 20 days used", or "" without a share.
    QString usedText() const;
    // "rough guess", "fair guess", or "" for a sure or unknown guess.
    QString guess() const;
    bool operator==(const ReorderRowModel&) const = default;
};

// The next order expected at one shop.
struct ReorderShopModel {
    QString line;     // "Amazon order likely around Mon 16 Mar · about every 14 days · usually ₹1,200"
    QString sentence; // the shop's own remark
    bool operator==(const ReorderShopModel&) const = default;
};

// What the running-out section shows of its payload.
struct ReorderModel {
    QList<ReorderRowModel> items;
    QList<ReorderShopModel> shops;
    QString orderPrompt;
    QString sentence;

    static ReorderModel read(const Json& payload);
    // The items and shops shown: at most 4 and 3 when dense, 99 of each otherwise.
    ReorderModel capped(bool dense) const;
    bool empty() const { return items.isEmpty() && shops.isEmpty(); }
    bool operator==(const ReorderModel&) const = default;
};

// What is running out: the days left and the share of the usual interval used, a button that
// asks for a shopping list, and the next order expected at each shop.
class ReorderSection : public DashSection {
    Q_OBJECT
public:
    ReorderSection(const Json& payload, std::function<void(const QString&)> onAsk, QWidget* parent = nullptr);

    void setPayload(const Json& payload);
    const ReorderModel& model() const { return m_model; }

private:
    QWidget* build(bool dense) override;

    ReorderModel m_model;
    std::function<void(const QString&)> m_onAsk;
};
