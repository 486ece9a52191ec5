#include "WrapLayout.h"

#include <QWidget>

namespace {

QList<QSize> hints(const QList<QLayoutItem*>& items) {
    QList<QSize> sizes;
    sizes.reserve(items.size());
    for (const QLayoutItem* item : items)
        sizes.append(item->sizeHint());
    return sizes;
}

int bottom(const QList<QRect>& rects) {
    int height = 0;
    for (const QRect& rect : rects)
        height = qMax(height, rect.y() + rect.height());
    return height;
}

} // namespace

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

QList<QRect> WrapLayout::flow(const QList<QSize>& sizes, int width, int across, int between) {
    QList<QRect> rects;
    rects.reserve(sizes.size());
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    for (const QSize& size : sizes) {
        const int w = qMin(size.width(), qMax(width, 0));
        if (x > 0 && x + w > width) {
            x = 0;
            y += lineHeight + between;
            lineHeight = 0;
        }
        rects.append(QRect(x, y, w, size.height()));
        x += w + across;
        lineHeight = qMax(lineHeight, size.height());
    }
    return rects;
}

void WrapLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* WrapLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QList<QLayoutItem*> WrapLayout::shown() const {
    QList<QLayoutItem*> items;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty()) items.append(item);
    return items;
}

int WrapLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    return bottom(flow(hints(shown()), width - m.left() - m.right(), m_across, m_between)) + m.top() +
           m.bottom();
}

QSize WrapLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : shown())
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WrapLayout::sizeHint() const {
    const QList<QRect> rects = flow(hints(shown()), QWIDGETSIZE_MAX, m_across, m_between);
    const QMargins m = contentsMargins();
    return QSize(rects.isEmpty() ? 0 : rects.last().right() + 1, bottom(rects)) +
           QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QList<QLayoutItem*> items = shown();
    const QList<QRect> rects = flow(hints(items), area.width(), m_across, m_between);
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i]->setGeometry(rects[i].translated(area.topLeft()));
}
