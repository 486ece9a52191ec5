/*
 * Arranges items in lines through one calculation, flow(), used for measuring and for placing
 * alike. Each pass takes the items that are not empty, gets their sizes from hints() for the width
 * inside the margins, and has flow() turn them into rectangles starting at (0, 0). setGeometry()
 * then moves these into the layout's area. Measuring and placing must keep using the same steps,
 * or the reported height no longer fits the lines.
 */
#include "WrapLayout.h"

#include <QWidget>

namespace {

// The items' sizes on a line `width` wide: an item wider than the line that wraps its content
// (a long text) is as high as it gets at the line's width.
QList<QSize> hints(const QList<QLayoutItem*>& items, int width) {
    QList<QSize> sizes;
    sizes.reserve(items.size());
    for (const QLayoutItem* item : items) {
        QSize size = item->sizeHint();
        // An item that cannot trade width for height keeps its hint here; flow() narrows it later
        // without changing its height.
        if (size.width() > width && width > 0 && item->hasHeightForWidth())
            size = QSize(width, item->heightForWidth(width));
        sizes.append(size);
    }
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
    // The layout owns its items, though deleting a widget's item leaves the widget itself alone.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

QList<QRect> WrapLayout::flow(const QList<QSize>& sizes, int width, int across, int between, bool centred) {
    QList<QRect> rects;
    rects.reserve(sizes.size());
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    qsizetype lineStart = 0;
    // Once a line is complete its items move down to its middle and, when asked, right to centre it.
    const auto settle = [&](qsizetype end) {
        // QRect::right() is x + width - 1, hence the + 1. Items 30 and 40 wide with a gap of 10
        // use 80; centred in 100, the line shifts by 10.
        const int used = end > lineStart ? rects[end - 1].right() + 1 : 0;
        const int shift = centred ? qMax(0, (width - used) / 2) : 0;
        for (qsizetype i = lineStart; i < end; ++i)
            rects[i].translate(shift, (lineHeight - rects[i].height()) / 2);
    };
    for (const QSize& size : sizes) {
        const int w = qMin(size.width(), qMax(width, 0));
        // At a line's start x is 0, so an item too wide for the line is still placed there. In a
        // width of 100 with a gap of 10, a 40 wide item after a 60 wide one would end at 110 and
        // wraps.
        if (x > 0 && x + w > width) {
            settle(rects.size());
            lineStart = rects.size();
            x = 0;
            y += lineHeight + between;
            lineHeight = 0;
        }
        rects.append(QRect(x, y, w, size.height()));
        x += w + across;
        lineHeight = qMax(lineHeight, size.height());
    }
    settle(rects.size());
    return rects;
}

void WrapLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

void WrapLayout::insertWidget(int index, QWidget* widget) {
    addChildWidget(widget);
    m_items.insert(index >= 0 && index <= m_items.size() ? index : m_items.size(), new QWidgetItem(widget));
    invalidate();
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
    const int inner = width - m.left() - m.right();
    return bottom(flow(hints(shown(), inner), inner, m_across, m_between)) + m.top() + m.bottom();
}

QSize WrapLayout::minimumSize() const {
    QSize size;
    // The largest single minimum in each direction, not a sum, since wrapping can give each item
    // its own line.
    for (const QLayoutItem* item : shown())
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WrapLayout::sizeHint() const {
    // At this width the items stay on one line, so the last rectangle's right edge gives the
    // preferred width.
    const QList<QRect> rects = flow(hints(shown(), QWIDGETSIZE_MAX), QWIDGETSIZE_MAX, m_across, m_between);
    const QMargins m = contentsMargins();
    return QSize(rects.isEmpty() ? 0 : rects.last().right() + 1, bottom(rects)) +
           QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QList<QLayoutItem*> items = shown();
    const QList<QRect> rects = flow(hints(items, area.width()), area.width(), m_across, m_between,
                                    (alignment() & Qt::AlignHCenter) != 0);
    // Both lists come from the same shown() result, so index i means the same item in each.
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i]->setGeometry(rects[i].translated(area.topLeft()));
}
