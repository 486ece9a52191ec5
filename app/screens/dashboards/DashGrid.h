#pragma once

#include "DashDensity.h"

#include <QList>
#include <QPair>
#include <QString>

// The dashboard's grid: one, two or three columns by its width, cells packed into rows in order
// by the span of their kind, side by side, aligned at their tops, `gap` apart. It is the dense
// flag's host: dense while it has more than one column.
class DashGrid : public DashDensity {
    Q_OBJECT
public:
    static constexpr int gap = 14;
    using Cell = QPair<QString, QWidget*>; // kind, view

    explicit DashGrid(QWidget* parent = nullptr);

    // Shows these cells in this order. The grid owns their views; views it held before and that
    // are not among them are deleted.
    void setCells(const QList<Cell>& cells);
    int columns() const { return m_columns; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QRectF> boxes(int width) const;
    void place();

    QList<Cell> m_cells;
    int m_columns = 1;
};
