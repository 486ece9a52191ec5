#pragma once

#include "models/ChatMessage.h"

#include <QWidget>

class AppState;
class QLabel;
class QLineEdit;
class QToolButton;

// The small buttons under a finished answer: copy, read aloud, regenerate, and the good and bad
// ratings; a bad rating opens a one-line comment field whose text goes with a second "down".
// A run that waits for an approval or was stopped says so at the end of the row.
class AnswerActions : public QWidget {
    Q_OBJECT
public:
    static constexpr int iconPx = 16;
    static constexpr int commentMaxWidth = 480;

    AnswerActions(AppState& state, ChatMessagePtr message, QWidget* parent = nullptr);

    // Shows the message as it is now; the comment field keeps its state.
    void refresh();
    bool commentOpen() const { return m_commentOpen; }

    // The word on how the run ended, or none.
    static QString statusText(const std::optional<QString>& status);

Q_SIGNALS:
    // The comment field opened or closed, so the row's height changed.
    void heightChanged();

private:
    void copy();
    void readAloud();
    void rate(const QString& rating);
    void sendComment();
    void setCommentOpen(bool open);
    void applyTheme();

    AppState& m_state;
    ChatMessagePtr m_message;
    QToolButton* m_copy;
    QToolButton* m_read;
    QToolButton* m_regenerate;
    QToolButton* m_good;
    QToolButton* m_bad;
    QLabel* m_status;
    QWidget* m_comment;
    QLineEdit* m_field;
    bool m_commentOpen = false;
};
