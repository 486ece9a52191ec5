#pragma once

#include "models/ChatMessage.h"

#include <QWidget>
#include <optional>

class BusyRing;
class QLabel;
class QPushButton;
class RichTextBlock;

// The agent's reasoning above an answer: a header that says how long it thought, and the
// reasoning text below it while open. It opens by itself while the agent thinks and closes when
// the answer starts, until the user opens or closes it.
class ReasoningBlock : public QWidget {
    Q_OBJECT
public:
    explicit ReasoningBlock(ChatMessagePtr message, QWidget* parent = nullptr);

    // Shows the message as it is now (call on every change of a streaming message).
    void refresh();

    bool isOpen() const;
    QString label() const;

    // The agent thinks while the run streams and no answer text has come.
    static bool thinking(const ChatMessage& message);
    static QString labelFor(bool thinking, qint64 seconds);

Q_SIGNALS:
    // The selected reasoning text after a change of the selection; empty when cleared.
    void selectionChanged(const QString& text);

private:
    void applyTheme();

    ChatMessagePtr m_message;
    // Set once the user toggled the block; none while the automatic rule applies.
    std::optional<bool> m_expanded;
    QPushButton* m_header;
    QLabel* m_icon;
    BusyRing* m_spinner;
    QLabel* m_label;
    QLabel* m_chevron;
    RichTextBlock* m_text;
    QString m_shownReasoning;
};
