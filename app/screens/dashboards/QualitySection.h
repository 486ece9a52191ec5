#pragma once

#include "DashDensity.h"
#include "DashSection.h"
#include "base/Json.h"
#include "theme/KeltoTokens.h"

#include <QWidget>
#include <optional>

// One shop of the quality list.
struct QualityRowModel {
    QString merchant;
    QString line;   // "1 refund, 3 failed in 12 orders (3%)"
    QString rating; // as sent
    bool operator==(const QualityRowModel&) const = default;
};

// What the shop-quality section shows of its payload.
struct QualityModel {
    QList<QualityRowModel> shops;
    QString sentence;

    static QualityModel read(const Json& payload);
    bool operator==(const QualityModel&) const = default;
};

// Shops with their refunds, cancellations and failed orders, each with a rating.
class QualitySection : public DashSection {
    Q_OBJECT
public:
    using TokenOf = QColor (*)(const KeltoTokens&);
    struct RatingChip {
        QString label;
        TokenOf tone;
        QString icon;
    };

    explicit QualitySection(const Json& payload, QWidget* parent = nullptr);

    // Shops shown: 5 when dense, 99 otherwise.
    static int limit(bool dense) { return dense ? 5 : 99; }
    // What went wrong at a shop: "2 refunds, 1 cancelled in 40 orders (8%)", "No problems".
    static QString qualityLine(const Json& shop);
    // The chip of a rating as sent; an unknown rating shows itself, muted.
    static RatingChip ratingChip(const QString& rating);

    void setPayload(const Json& payload);
    const QualityModel& model() const { return m_model; }

private:
    QWidget* build(bool dense) override;

    QualityModel m_model;
};
