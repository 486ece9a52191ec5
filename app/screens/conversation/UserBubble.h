#pragma once

#include "models/ChatMessage.h"

#include <QWidget>

class AppState;
class GrowingTextEdit;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QToolButton;
class RoundedPanel;
class SelectableText;
class ViewBinding;

// A message the user sent: its attachments, its text and an "edited" mark (or "Sending…" while it
// is on its way) in a tinted bubble at the right edge. While the pointer is over the row and no run streams
// in the foreground, a pencil lets the user change the text in place and send it again, which reruns the
// answer after it. Children: "editMessage", "bubble", "bubbleText", "editedMark", "sendingMark", "editBox",
// "editField", "cancelEdit", "saveEdit"; one "attachmentChip" per attachment.
class UserBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxBubbleWidth = 560;
    static constexpr int fadeMs = 120;

    explicit UserBubble(AppState& state, QWidget* parent = nullptr);

    void setMessage(const ChatMessagePtr& message);
    const ChatMessagePtr& message() const { return m_message; }
    bool editing() const { return m_editing; }
    bool hovered() const { return m_hover; }
    // The edit button takes presses and is fully visible.
    bool editOffered() const;

    // The bubble's width for content of natural width `content` in `available` pixels.
    static int bubbleWidth(int content, int available);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // The message text, which the conversation's selection selects in with the answers.
    SelectableText* selectableText() const;

Q_SIGNALS:
    // The bubble's height changed on its own (editing began or ended, the edit field grew).
    void heightChanged();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refreshLive();
    void showEditButton();
    void startEditing();
    void cancelEditing();
    void save();
    void setEditing(bool editing);
    void fillChips();
    void restyle();
    void ensureEditBox();
    void styleEditBox();
    void place();
    void reportHeight();
    // The widest line of the content, without the bubble's padding.
    int naturalWidth() const;

    AppState& m_state;
    ViewBinding* m_binding;
    ChatMessagePtr m_message;
    QList<Attachment> m_chipsShown;
    bool m_hover = false;
    bool m_editing = false;
    bool m_live = false;
    int m_reportedHeight = -1;
    mutable int m_natural = -1; // naturalWidth() until the content changes
    QToolButton* m_editButton;
    QGraphicsOpacityEffect* m_editOpacity;
    QPropertyAnimation* m_fade;
    RoundedPanel* m_bubble;
    QWidget* m_chipsRow;
    QWidget* m_chips;
    QLabel* m_text;
    QLabel* m_edited;
    QLabel* m_sending;
    // The edit box and its children, made with the first edit and kept with the row.
    RoundedPanel* m_editBox = nullptr;
    GrowingTextEdit* m_field = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};
