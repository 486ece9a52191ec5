#pragma once

#include "models/ChatMessage.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class AppState;
class QLabel;
class SelectableText;

// What a row needs besides its message; read once per refresh by the conversation view.
struct RowContext {
    AppState* state = nullptr; // for the parts that act on the state
    int windowWidth = 0;
    bool avatars = true;
    bool avatars3d = false;
    bool operator==(const RowContext&) const = default;
};

// One message of the conversation across the whole width of the list: the user's bubble, or the
// specialist's avatar beside the column of an answer's parts. Each part lives in its own slot,
// keyed by kind and position, so an update touches only the slots whose content changed.
class MessageRow : public QWidget {
    Q_OBJECT
public:
    enum class Part {
        userBubble,
        steps,
        reasoning,
        background,
        browser,
        plan,
        card,
        answer,
        ack,
        typing,
        scheduled,
        inputRequest,
        connect,
        links,
        note,
        sentinel,
        approval,
        error,
        actions,
        followups,
        more, // how many parts of the kinds above were left out; `index` holds the count
    };
    struct PartSpec {
        Part part;
        int index = 0; // position among parts of the same kind
        int above = 0;
        int below = 0;
        bool operator==(const PartSpec&) const = default;
    };

    static constexpr int rowPadding = 10;
    // Of the parts a message can have any number of (cards, scheduled items, input requests,
    // connect cards, notes) a row shows this many of each kind.
    static constexpr int maxEachPart = 20;
    static constexpr int avatarGap = 12;
    static constexpr int badgeSize = 28;
    static constexpr int badgeTop = 2;
    // No row is shorter (a bubble's gaps and its pencil, an answer's padding and avatar); the list
    // counts on it to know the end is far without building the rows before it.
    static constexpr int minimumHeight = 48;

    // The parts of a message, in the order they are shown, each only when its condition holds.
    static QList<PartSpec> partsFor(const ChatMessage& message, bool isLast);
    // The object name of a part's slot ("executionSteps", "cardView", …).
    static QString partName(Part part);
    // Height of the portrait: 180 for the 3D stand-in, else 96 wide and 44 narrow.
    static int avatarHeight(bool wide, bool threeD) { return threeD ? 180 : (wide ? 96 : 44); }
    // Horizontal offset of the hanging avatar from the column's left edge.
    static qreal hangingOffset(bool threeD) { return -(0.55 * (threeD ? 180 : 96) + 10); }

    explicit MessageRow(AppState& state, QWidget* parent = nullptr);

    // Shows `message`; true when anything shown changed, so its height must be measured again.
    // Writes the cards' interactive flags into the message.
    bool setMessage(const ChatMessagePtr& message, bool isLast, const RowContext& context);
    const ChatMessagePtr& message() const { return m_message; }
    const RowContext& context() const { return m_context; }
    // Measures the row again after a part changed its own height (an edit box opened).
    void partResized();
    // The slot of a part, or none.
    QWidget* slot(Part part, int index = 0) const;
    // The texts that the conversation's selection spans, top to bottom: the user's message, or
    // the answer's paragraphs and code.
    QList<SelectableText*> selectableTexts() const;
    // The answer's height changed above the blocks it shows since the last call (a long answer
    // built upward from its end).
    bool takeGrewAbove() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }

Q_SIGNALS:
    // The text selected in one of the row's texts; empty when cleared.
    void selectionChanged(const QString& text);
    // A part changed its own height (unfolded, loaded a picture); the row needs measuring again.
    void heightChanged();
    // The texts of `selectableTexts` are others now.
    void textsChanged();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slot {
        PartSpec spec;
        QWidget* view = nullptr;
        QString content;        // what the slot shows, compared to skip untouched slots
        bool streaming = false; // an answer whose text is still to come
        mutable int measuredWidth = -1;
        mutable int measuredHeight = 0;
    };
    int partHeight(const Slot& slot, int width) const;
    static quint64 key(const PartSpec& spec) { return (quint64(spec.part) << 32) | quint32(spec.index); }
    bool syncAvatar(bool isLast, const RowContext& context);
    // The rectangles of the avatar and of the parts' column for a row `width` wide.
    QRect columnRect(int width) const;
    bool avatarHangs(int width) const;
    int avatarSpace(int width) const;
    void layoutParts();

    AppState& m_state;
    ChatMessagePtr m_message;
    bool m_isLast = false;
    RowContext m_context;
    QList<Slot> m_slots;
    QPointer<QWidget> m_avatar;
    QString m_avatarKind;
    int m_avatarHeight = 0;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};
