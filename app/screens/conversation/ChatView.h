#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class AppState;
class QTextBrowser;

// What the conversation view reads of the state.
struct ChatViewState {
    QStringList lines; // one per message of the open thread

    static ChatViewState read(const AppState& state);
    bool operator==(const ChatViewState&) const = default;
};

// The conversation area below the top bar. It records the window's content size and the selected
// text for the run context, and scrolls on the state's scroll commands.
class ChatView : public QWidget {
    Q_OBJECT
public:
    static constexpr int scrollMs = 300;

    explicit ChatView(AppState* state, QWidget* parent = nullptr);

    void refresh();
    QTextBrowser* messageArea() const { return m_area; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scrollTo(const QString& where);

    AppState* m_state;
    QTextBrowser* m_area;
    std::optional<ChatViewState> m_shown;
};
