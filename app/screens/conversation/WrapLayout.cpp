/*
 * Places items in rows at the size they ask for and wraps at the right edge. One routine, arrange,
 * both measures and places, so the height reported for a width matches what setGeometry lays out.
 * An item removed with takeAt belongs to the caller; those still held are deleted with the layout.
 */
#include "screens/conversation/WrapLayout.h"

#include <QWidget>

WrapLayout::WrapLayout(int across, int between, QWidget* parent)
    : QLayout(parent)
    , m_across(across)
    , m_between(between) {
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* WrapLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize WrapLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

QSize WrapLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        width += item->sizeHint().width() + (width > 0 ? m_across : 0);
        height = qMax(height, item->sizeHint().height());
    }
    return {width, height};
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool place) const {
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        const QSize size = item->sizeHint();
        // The first item on a line stays there even when too wide, so no empty line comes before
        // it. QRect's right() is x + width - 1, hence the + 1: in a width of 100 with gaps of 8,
        // items 40 wide start at 0 and 48, and the third would span 96 to 136, so it wraps.
        if (x > rect.x() && x + size.width() > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + m_between;
            lineHeight = 0;
        }
        if (place) item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + m_across;
        lineHeight = qMax(lineHeight, size.height());
    }
    return y + lineHeight - rect.y();
}
