/*
 * Lays out the dashboard's cells by hand, without a QLayout. place() takes the column count from
 * the width, sets the dense flag and then gives each view its rectangle from dash::gridRects. It
 * runs on new cells, on a resize and on a layout request from a child. The height hints use the
 * same boxes() calculation, so the height asked of the parent matches the placement.
 */
#include "DashGrid.h"

#include "DashboardMath.h"

#include <QChildEvent>
#include <QEvent>
#include <QSet>
#include <cmath>
#include <utility>

namespace {

int cellHeight(const QWidget* view, int width) {
    // A hidden view adds no height, but its cell still takes part in the packing.
    if (view->isHidden()) return 0;
    const int h = view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
    return std::max({h, view->minimumSizeHint().height(), view->minimumHeight()});
}

} // namespace

DashGrid::DashGrid(QWidget* parent)
    : DashDensity(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DashGrid::setCells(const QList<Cell>& cells) {
    QSet<QWidget*> kept;
    for (const Cell& cell : cells)
        kept.insert(cell.second);
    // The new list is in place before the old views are deleted, because each deletion sends
    // ChildRemoved back to event(), which edits m_cells. The loop runs over the separate old list.
    const QList<Cell> old = std::exchange(m_cells, cells);
    for (const Cell& cell : old)
        if (!kept.contains(cell.second)) delete cell.second;
    for (const Cell& cell : std::as_const(m_cells)) {
        if (cell.second->parentWidget() == this) continue;
        cell.second->setParent(this);
        // Adopting comes after setParent(), since the view finds its density host by walking up
        // its parents. setParent() also hides the view, hence the show() that follows.
        adopt(cell.second);
        cell.second->show();
    }
    place();
    updateGeometry();
}

QList<QRectF> DashGrid::boxes(int width) const {
    QStringList kinds;
    for (const Cell& cell : m_cells)
        kinds.append(cell.first);
    return dash::gridRects(kinds, width, gap, [this](int index, double cellWidth) {
        return double(cellHeight(m_cells[index].second, int(std::floor(cellWidth))));
    });
}

int DashGrid::heightForWidth(int width) const {
    double bottom = 0;
    for (const QRectF& box : boxes(width))
        bottom = std::max(bottom, box.bottom());
    return int(std::ceil(bottom));
}

QSize DashGrid::sizeHint() const {
    const int w = width() > 0 ? width() : 720;
    return {w, heightForWidth(w)};
}

bool DashGrid::event(QEvent* event) {
    // A cell's changing size hint comes here as a layout request (the grid has no QLayout).
    if (event->type() == QEvent::LayoutRequest) {
        place();
        updateGeometry();
    } else if (event->type() == QEvent::ChildRemoved) {
        // A cell deleted or moved away by someone else leaves the grid.
        QObject* gone = static_cast<QChildEvent*>(event)->child();
        // The child may be partly destroyed by now, so its pointer is only compared and never
        // used.
        m_cells.removeIf([gone](const Cell& cell) { return cell.second == gone; });
    }
    return DashDensity::event(event);
}

void DashGrid::resizeEvent(QResizeEvent* event) {
    DashDensity::resizeEvent(event);
    place();
}

void DashGrid::place() {
    m_columns = dash::dashColumns(width());
    // The flag first: sections that shorten themselves change their heights before they are placed.
    setDense(m_columns > 1);
    const QList<QRectF> all = boxes(width());
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        const QRectF& box = all[i];
        // Both edges are rounded and the width is their difference, so that rounding errors don't
        // add up: a box from 100.4 to 150.8 becomes 100 to 151, 51 wide.
        const int left = int(std::round(box.left()));
        const int right = int(std::round(box.right()));
        m_cells[i].second->setGeometry(left, int(std::round(box.top())), right - left,
                                       int(std::round(box.height())));
    }
}
