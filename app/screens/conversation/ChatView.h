#pragma once

#include "MessageRow.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class AppState;
class Opener;
class MessageList;
class QBoxLayout;
class QPropertyAnimation;
class QStackedWidget;
class QToolButton;

// What the conversation view reads of the application state on each refresh.
struct ChatViewState {
    ChatMessageList messages;
    bool dashboardsLoaded = false;
    bool historyLoading = false;
    bool hasDashboards = false;
    RowContext rows;

    static ChatViewState read(const AppState& state);
};

// The conversation area: the open thread's messages in one scrolling list that follows its end
// while the user stays near it, a button back to the latest message, the empty state when the
// thread has none, and the composer under the list. It records the window's size and the
// selected text in the state for the next run's screen context.
class ChatView : public QWidget {
    Q_OBJECT
public:
    static constexpr int followDistance = 200;
    static constexpr int scrollMs = 300;
    static constexpr int frameMs = 16;
    // Streamed text is shown at least this often, however long the answer.
    static constexpr int maxStreamFrameMs = 250;

    ChatView(AppState& state, Opener& opener, QWidget* parent = nullptr);

    // Re-reads the state now (state changes arrive coalesced, one refresh per frame).
    void refresh();
    MessageList* list() const { return m_list; }
    bool showJump() const { return m_showJump; }
    // Animates the list to its start (`top`) or its end; nothing without messages.
    void scrollToEnd(bool top = false);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRefresh();
    void onFrame();
    void onScroll();
    // The end moved without a scroll (rows came or went, the list was resized): the button goes
    // once the end is near again.
    void onRangeChanged();
    void autoscroll();
    void placeOverlays();
    void showEmptyState(const ChatViewState& view);

    AppState& m_state;
    Opener& m_opener;
    QWidget* m_area;
    QStackedWidget* m_layers;
    MessageList* m_list;
    QWidget* m_empty;
    QBoxLayout* m_emptyColumn;
    QWidget* m_emptyContent = nullptr;
    QToolButton* m_jump;
    QWidget* m_dropOverlay;
    QWidget* m_composer;
    QTimer m_frame;
    // A refresh of the whole view is due; else only the rows of `m_streamed`.
    bool m_stale = true;
    ChatMessageList m_streamed;
    bool m_showJump = false;
    // The first message shown, to tell another thread from more of the same one.
    ChatMessagePtr m_firstShown;
    bool m_dragHover = false;
    QPointer<QPropertyAnimation> m_scroll;
    std::optional<QString> m_lastSelection;
};
