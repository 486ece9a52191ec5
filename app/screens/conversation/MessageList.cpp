#include "MessageList.h"

#include "TextSelection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>

MessageList::MessageList(AppState& state, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_state(state) {
    setObjectName(QStringLiteral("messageList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An opaque viewport lets a scroll move the pixels already drawn and draw only what it
    // brings into view.
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
    m_prefetch.setSingleShot(true);
    m_prefetch.setInterval(0);
    connect(&m_prefetch, &QTimer::timeout, this, [this] { layoutRows(true); });
    m_selection = new TextSelection(this);
    connect(m_selection, &TextSelection::selectionChanged, this, &MessageList::selectionChanged);
    m_gather.setSingleShot(true);
    m_gather.setInterval(0);
    connect(&m_gather, &QTimer::timeout, this, &MessageList::gatherTexts);
}

void MessageList::gatherTexts() {
    m_gather.stop();
    m_rowsChanged = false;
    QList<SelectableText*> texts;
    for (const Item& item : m_items)
        if (MessageRow* row = m_rows.value(item.message.get())) texts += row->selectableTexts();
    m_selection->setBlocks(texts);
}

int MessageList::contentHeight() const {
    if (m_items.empty()) return 0;
    return m_tops.back() + itemHeight(m_items.back()) + edge;
}

void MessageList::setMessages(const ChatMessageList& messages, const RowContext& context) {
    const int width = viewport()->width();
    const bool remeasureAll = context != m_context || width != m_width;
    m_context = context;
    m_width = width;

    bool same = qsizetype(m_items.size()) == messages.size();
    for (qsizetype i = 0; same && i < messages.size(); ++i)
        same = m_items[size_t(i)].message == messages[i];
    if (!same) {
        QHash<ChatMessage*, int> heights;
        for (const Item& item : m_items)
            heights.insert(item.message.get(), item.height);
        std::vector<Item> next;
        next.reserve(size_t(messages.size()));
        QSet<ChatMessage*> present;
        for (const ChatMessagePtr& m : messages) {
            next.push_back({m, heights.value(m.get(), -1)});
            present.insert(m.get());
        }
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            if (present.contains(it.key())) {
                ++it;
                continue;
            }
            delete it.value();
            it = m_rows.erase(it);
            m_rowsChanged = true;
        }
        m_items = std::move(next);
        // The same rows in another order hold their texts in another order.
        m_rowsChanged = true;
    }
    if (remeasureAll)
        for (Item& item : m_items)
            item.height = -1;

    // Rows that exist are brought up to date; only those that changed are measured again.
    const int last = int(m_items.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        Item& item = m_items[size_t(i)];
        MessageRow* row = m_rows.value(item.message.get());
        if (!row) continue;
        if (row->setMessage(item.message, i == last, m_context) || item.height < 0)
            item.height = measure(row);
    }
    recomputeTops();
    updateRange();
    layoutRows();
}

int MessageList::indexOf(const ChatMessage* message) const {
    // Streamed messages sit at the end, so the search starts there.
    for (int i = int(m_items.size()) - 1; i >= 0; --i)
        if (m_items[size_t(i)].message.get() == message) return i;
    return -1;
}

bool MessageList::updateMessage(const ChatMessagePtr& message) {
    MessageRow* row = m_rows.value(message.get());
    const int index = row ? indexOf(message.get()) : -1;
    if (index < 0) return false;
    Item& item = m_items[size_t(index)];
    if (!row->setMessage(message, index == int(m_items.size()) - 1, m_context) && item.height >= 0)
        return false;
    return remeasure(index, row);
}

bool MessageList::remeasure(int index, MessageRow* row) {
    Item& item = m_items[size_t(index)];
    const int before = itemHeight(item);
    item.height = measure(row);
    if (item.height == before) {
        layoutRows();
        return false;
    }
    // Only the rows below move; what is on screen stays put when a row above it changed.
    int y = m_tops[size_t(index)];
    // A long answer built upward from its end grows above what is on screen, too.
    const bool grewAbove = row->takeGrewAbove() && y < verticalScrollBar()->value();
    const bool above = grewAbove || y + before <= verticalScrollBar()->value();
    for (size_t i = size_t(index); i < m_items.size(); ++i) {
        m_tops[i] = y;
        y += itemHeight(m_items[i]);
    }
    // Taken before the range changes: a shorter list would clamp it first.
    const int value = verticalScrollBar()->value();
    updateRange();
    if (above) verticalScrollBar()->setValue(value + item.height - before);
    layoutRows();
    return true;
}

int MessageList::measure(MessageRow* row) {
    ++m_measures;
    return row->heightForWidth(viewport()->width());
}

void MessageList::recomputeTops() {
    m_tops.resize(m_items.size());
    int y = edge;
    for (size_t i = 0; i < m_items.size(); ++i) {
        m_tops[i] = y;
        y += itemHeight(m_items[i]);
    }
}

void MessageList::updateRange() {
    const int page = viewport()->height();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, qMax(0, contentHeight() - page));
}

MessageRow* MessageList::buildRow(int index) {
    Item& item = m_items[size_t(index)];
    auto* row = new MessageRow(m_state, viewport());
    row->setMessage(item.message, index == int(m_items.size()) - 1, m_context);
    connect(row, &MessageRow::selectionChanged, this, &MessageList::selectionChanged);
    connect(row, &MessageRow::textsChanged, &m_gather, qOverload<>(&QTimer::start));
    m_rowsChanged = true;
    connect(row, &MessageRow::heightChanged, this, [this, row] {
        const int i = indexOf(row->message().get());
        if (i >= 0 && remeasure(i, row)) Q_EMIT rowResized();
    });
    m_rows.insert(item.message.get(), row);
    item.height = measure(row);
    return row;
}

void MessageList::layoutRows(bool all) {
    // A hidden list has no width to measure its rows at yet; they are built when it shows.
    if (m_laying || !isVisible()) return;
    m_laying = true;
    const int page = viewport()->height();
    QElapsedTimer clock;
    clock.start();
    bool sliceOver = false;
    // Building rows replaces estimates by real heights, which moves the rows below; a few rounds
    // settle it.
    for (int round = 0; round < 4; ++round) {
        const int top = verticalScrollBar()->value() - (all ? overscan : 0);
        int bottom = verticalScrollBar()->value() + page + (all ? overscan : 0);
        // Enough rows after those in view put the end further than `nearby` whatever their
        // heights; with fewer, the rows near the end are built so that its distance is exact.
        const auto below =
            std::upper_bound(m_tops.begin(), m_tops.end(), verticalScrollBar()->value() + page);
        if (!all && (m_tops.end() - below) * MessageRow::minimumHeight < nearby) bottom += nearby;
        bool measured = false;
        int shiftAbove = 0; // height change of rows above the visible area
        const auto first = std::upper_bound(m_tops.begin(), m_tops.end(), top);
        for (size_t i = first == m_tops.begin() ? 0 : size_t(first - m_tops.begin() - 1); i < m_items.size();
             ++i) {
            if (m_tops[i] > bottom) break;
            if (!m_rows.contains(m_items[i].message.get())) {
                // Rows outside the visible area are built a slice at a time, a frame between.
                if (all && clock.elapsed() >= prefetchSliceMs) {
                    sliceOver = true;
                    break;
                }
                const int before = itemHeight(m_items[i]);
                buildRow(int(i));
                if (itemHeight(m_items[i]) != before) measured = true;
                if (m_tops[i] < verticalScrollBar()->value()) shiftAbove += itemHeight(m_items[i]) - before;
            }
        }
        if (!measured && !sliceOver) break;
        // What is on screen stays in place when rows above it turn out taller or shorter.
        const int anchored = verticalScrollBar()->value() + shiftAbove;
        recomputeTops();
        updateRange();
        verticalScrollBar()->setValue(anchored);
        if (sliceOver) break;
    }
    const int offset = verticalScrollBar()->value();
    const int top = offset - overscan;
    const int bottom = offset + page + overscan;
    QSet<ChatMessage*> keep;
    bool missing = false;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const int y = m_tops[i];
        const int h = itemHeight(m_items[i]);
        if (y + h < top || y > bottom) continue;
        MessageRow* row = m_rows.value(m_items[i].message.get());
        if (!row) {
            missing = true;
            continue;
        }
        keep.insert(m_items[i].message.get());
        row->setGeometry(0, y - offset, viewport()->width(), h);
        if (!row->isVisible()) row->show();
    }
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_rows.erase(it);
        m_rowsChanged = true;
    }
    m_laying = false;
    if (m_rowsChanged) gatherTexts();
    if (missing) m_prefetch.start();
}

void MessageList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (viewport()->width() != m_width) {
        m_width = viewport()->width();
        for (Item& item : m_items)
            item.height = -1;
        for (MessageRow* row : std::as_const(m_rows)) {
            const auto it = std::find_if(m_items.begin(), m_items.end(),
                                         [row](const Item& item) { return item.message == row->message(); });
            if (it != m_items.end()) it->height = measure(row);
        }
        recomputeTops();
    }
    updateRange();
    layoutRows();
    // A taller or shorter list moves its end.
    Q_EMIT rowResized();
}

void MessageList::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    layoutRows();
    Q_EMIT rowResized();
}

void MessageList::scrollContentsBy(int dx, int dy) {
    if (!m_laying) {
        // Pixels are only moved when nothing under them waits to be drawn: what grew or moved
        // since the last frame is drawn first, at its old place.
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window(), &update);
        viewport()->scroll(dx, dy);
    }
    layoutRows();
}
