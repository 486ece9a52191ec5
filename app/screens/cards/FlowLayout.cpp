/*
 * Places widgets in wrapping rows. `arrange` is the one place that computes positions;
 * `heightForWidth` uses it to measure and `setGeometry` to place, so the height asked for matches
 * the rows drawn at the same width. Both feed it from `itemSizes`, and the contents margins are
 * taken off before and added back after.
 */
#include "FlowLayout.h"

#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(int hSpacing, int vSpacing, QWidget* parent)
    : QLayout(parent)
    , m_hSpacing(hSpacing)
    , m_vSpacing(vSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // The layout owns its items. `takeAt` returns null once the list is empty, which ends the
    // loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

QList<QRect> FlowLayout::arrange(const QList<QSize>& sizes, int width, int hSpacing, int vSpacing) {
    QList<QRect> rects;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const QSize& size : sizes) {
        const int w = std::min(size.width(), std::max(width, 0));
        // The `x > 0` test keeps a row's first item from wrapping. With width 100, gap 8 and
        // widths 60, 30 and 40, the second item starts at 68 and ends at 98, so it fits; the third
        // would start at 106 and moves to the next row.
        if (x > 0 && x + w > width) {
            x = 0;
            y += rowHeight + vSpacing;
            rowHeight = 0;
        }
        rects << QRect(x, y, w, size.height());
        x += w + hSpacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return rects;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items << item;
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

// An empty item gives a zero size instead of being left out, because `setGeometry` matches
// rectangles to items by index.
QList<QSize> FlowLayout::itemSizes() const {
    QList<QSize> sizes;
    for (QLayoutItem* item : m_items)
        sizes << (item->isEmpty() ? QSize(0, 0) : item->sizeHint());
    return sizes;
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    int bottom = 0;
    // `QRect::bottom` is the last row of pixels inside the rectangle, so one is added to get a
    // height.
    for (const QRect& rect : arrange(itemSizes(), width - m.left() - m.right(), m_hSpacing, m_vSpacing))
        bottom = std::max(bottom, rect.bottom() + 1);
    return bottom + m.top() + m.bottom();
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // One row of everything; the height follows heightForWidth once the width is known.
    int width = 0;
    int height = 0;
    for (const QSize& size : itemSizes()) {
        width += size.width() + (width > 0 ? m_hSpacing : 0);
        height = std::max(height, size.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QList<QRect> rects = arrange(itemSizes(), area.width(), m_hSpacing, m_vSpacing);
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setGeometry(rects.at(i).translated(area.topLeft()));
}
