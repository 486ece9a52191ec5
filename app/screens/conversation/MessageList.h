#pragma once

#include "MessageRow.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QTimer>
#include <vector>

class AppState;
class TextSelection;

// The scrolling list of the open thread's messages. Only rows near the visible area exist as
// widgets; every other row is a cached height (an estimate until it was built once). An update
// re-checks only the rows that exist, and measures again only those whose content changed.
class MessageList : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int edge = 16;      // space above the first and below the last row
    static constexpr int estimate = 140; // height assumed for a row never built
    static constexpr int overscan = 800; // rows this far outside the visible area stay built
    // Near the end, rows this far below the visible area are built before the frame is painted;
    // the rest of the overscan, above and below, is built right after it. More than the distance
    // within which the view follows the end, so that distance is exact whenever it decides on
    // following.
    static constexpr int nearby = 240;
    // The rest of the overscan is built in slices of about this long, a frame between them.
    static constexpr int prefetchSliceMs = 6;

    explicit MessageList(AppState& state, QWidget* parent = nullptr);

    // Shows the messages; rows keep their widgets and cached heights by message identity.
    void setMessages(const ChatMessageList& messages, const RowContext& context);
    // Brings the row of one message up to date (a streamed event); nothing when it has no row.
    // True when the list's content moved.
    bool updateMessage(const ChatMessagePtr& message);
    int count() const { return int(m_items.size()); }
    // Rows are being built and placed: the scroll position moves to keep what is on screen, not
    // because the user scrolled.
    bool laying() const { return m_laying; }
    // Rows that exist as widgets, and the row of a message when it exists.
    int builtRows() const { return int(m_rows.size()); }
    MessageRow* rowFor(const ChatMessagePtr& message) const { return m_rows.value(message.get()); }
    // Total height of the list's content.
    int contentHeight() const;
    // Measurements taken since the last call (rows built or changed); for tests and benchmarks.
    int takeMeasureCount() { return std::exchange(m_measures, 0); }
    // The one selection over the messages of the rows that exist (the user's texts and the
    // answers): a drag from one answer goes on into the next, and the menu and the keys copy the
    // whole range.
    TextSelection* selection() const { return m_selection; }

Q_SIGNALS:
    void selectionChanged(const QString& text);
    // A row changed its height by itself, or the list its size; the list's end may have moved.
    void rowResized();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Item {
        ChatMessagePtr message;
        int height = -1; // -1: not measured at the current width
    };
    int itemHeight(const Item& item) const { return item.height < 0 ? estimate : item.height; }
    void recomputeTops();
    void updateRange();
    // Builds the rows in view and near the end (all of the overscan when `all`), drops those
    // far from it and places them all; rows of the overscan still missing are built after the frame.
    void layoutRows(bool all = false);
    MessageRow* buildRow(int index);
    // Measures a row again after one of its parts changed its own height.
    int measure(MessageRow* row);
    int indexOf(const ChatMessage* message) const;
    // Measures the row at `index` again and moves the rows below; true when its height changed.
    bool remeasure(int index, MessageRow* row);
    // Hands the selection the texts of the rows that exist, top to bottom.
    void gatherTexts();

    AppState& m_state;
    std::vector<Item> m_items;
    std::vector<int> m_tops; // top of each row in content coordinates
    QHash<ChatMessage*, MessageRow*> m_rows;
    RowContext m_context;
    int m_width = -1;
    int m_measures = 0;
    bool m_laying = false;
    QTimer m_prefetch;
    TextSelection* m_selection;
    // Rows were built or dropped since the texts were last gathered.
    bool m_rowsChanged = false;
    // A row's texts changed (a streamed block, blocks built above): gathered on the next turn.
    QTimer m_gather;
};
