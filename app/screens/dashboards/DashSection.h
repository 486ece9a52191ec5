#pragma once

#include "DashDensity.h"

#include <QWidget>
#include <optional>
#include <utility>

// The shape the dashboard's section views share: a column holding one body, built for the
// density the section sees and built again when that density flips or a new model differs from
// the one shown.
class DashSection : public QWidget, public DenseView {
    Q_OBJECT
public:
    void densityChanged() override;

protected:
    DashSection(const QString& objectName, QWidget* parent);

    // Builds the body anew for the current density.
    void rebuild();
    // Takes a freshly read model; the body is built again only when it differs from the shown one.
    template <typename Model> void showModel(Model& shown, Model next) {
        if (next == shown) return;
        shown = std::move(next);
        rebuild();
    }
    // The body for a density, a child of this view.
    virtual QWidget* build(bool dense) = 0;

private:
    QWidget* m_body = nullptr;
    std::optional<bool> m_builtDense;
};
