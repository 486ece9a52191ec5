#pragma once

#include "DashboardMath.h"

#include <QString>
#include <QWidget>
#include <optional>

// A percentage change in a fully rounded pill: "▲ 12% vs March". Green when the change goes the
// good way, red when it goes the other, muted at 0 or without a direction.
class DeltaPill : public QWidget {
    Q_OBJECT
public:
    struct Spec {
        double percent = 0;
        std::optional<QString> label;
        std::optional<bool> goodWhenDown; // none: a neutral pill
        bool large = false;
        bool operator==(const Spec&) const = default;
    };

    explicit DeltaPill(const Spec& spec, QWidget* parent = nullptr);

    void setSpec(const Spec& spec);
    const Spec& spec() const { return m_spec; }
    QString text() const;
    dash::DeltaTone tone() const { return dash::deltaTone(m_spec.percent, m_spec.goodWhenDown); }
    // The pill's ink in the current theme; the fill is the same at 14 %.
    QColor color() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMargins padding() const;

    Spec m_spec;
};
