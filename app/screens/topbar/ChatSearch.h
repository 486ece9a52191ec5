#pragma once

#include "models/Thread.h"

#include <QDialog>
#include <QList>
#include <QRect>
#include <functional>
#include <optional>

class AppState;
class QLabel;
class QLineEdit;
class QListWidget;

// The first `limit` threads, in list order, whose title ("Untitled" without one) holds the query,
// ignoring letter case. An empty query matches every thread.
QList<Thread> chatSearchResults(const QList<Thread>& threads, const QString& query, int limit = 6);
// Where the search sits in a window: at most 560 wide, centred, raised above the middle.
QRect chatSearchGeometry(const QSize& window, int height);

// The quick chat search over a list of threads; it closes with the chosen thread or with none.
// Children: "chatSearchField", "chatResults", "chatNoResults".
class ChatSearchDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 560;
    static constexpr int maxResults = 6;
    static constexpr double verticalAlignment = -0.6;

    ChatSearchDialog(const QList<Thread>& threads, QWidget* parent);

    const std::optional<Thread>& chosen() const { return m_chosen; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void recompute();
    void choose(int row);

    QList<Thread> m_threads;
    QList<Thread> m_results;
    std::optional<Thread> m_chosen;
    QLineEdit* m_field;
    QListWidget* m_list;
    QLabel* m_empty;
};

// Opens the chat search over the window of `context`; a chosen thread is opened. `done` runs after
// that, or when the search closed without a choice.
void showChatSearch(QWidget* context, AppState& state, std::function<void()> done = {});
