/*
 * Turns one chat message into a column of part views and keeps them matched to the message as it
 * changes. setMessage takes the wanted parts from partsFor, reuses the slot of a part that is
 * still there, and compares partContent with the text kept in the slot to decide whether the view
 * must be filled or made again. heightForWidth adds up the heights and layoutParts places the
 * views, both through the measures cached in the slots. A measured width of -1 marks a cache as
 * stale and has to be set before measuring changed content. When the row's height moves by itself,
 * heightChanged tells its owner, which resizes it.
 */
#include "MessageRow.h"

#include "AnswerActions.h"
#include "BackgroundNotice.h"
#include "BrowserStrip.h"
#include "ChatColumn.h"
#include "ConnectCardView.h"
#include "ErrorLine.h"
#include "ExecutionSteps.h"
#include "FollowupChips.h"
#include "LinkButtons.h"
#include "MarkdownView.h"
#include "NoteLines.h"
#include "ReasoningBlock.h"
#include "SentinelNotice.h"
#include "TypingIndicator.h"
#include "UserBubble.h"
#include "models/SendingStatus.h"
#include "screens/cards/ApprovalCard.h"
#include "screens/cards/CardParts.h"
#include "screens/cards/CardView.h"
#include "screens/cards/InputRequestCard.h"
#include "screens/cards/ScheduledCard.h"
#include "screens/cards/TodoList.h"
#include "theme/KeltoThemeX.h"
#include "ui/Avatar3D.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/SpecialistFull.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <climits>

namespace {

using Part = MessageRow::Part;
using PartSpec = MessageRow::PartSpec;

// The plain badge shown when portraits are switched off: a circle with a small sparkle.
class AvatarBadge : public QWidget {
public:
    explicit AvatarBadge(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("avatarBadge"));
        setFixedSize(MessageRow::badgeSize, MessageRow::badgeSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen one unit wide is centred on the outline, so the circle is drawn half a unit inside
        // the widget; on the bare rect the outer half of the line would be clipped at the edges.
        p.setPen(QPen(t.border, 1));
        p.setBrush(t.bg);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        // The colours are read at each paint, so a repaint after a theme change is enough. The
        // icon is made for the screen's pixel ratio, and naming its whole pixel rect as the source
        // fits all of it into the 14 by 14 target.
        const QPixmap sparkle =
            ui::iconPixmap(QStringLiteral("auto_awesome"), t.accent, 14, devicePixelRatioF());
        p.drawPixmap(QRectF(7, 7, 14, 14), sparkle, QRectF(sparkle.rect()));
    }
};

// A text part of the row. Parts whose own views are built elsewhere show a short plain summary
// in one of these until their view takes the slot.
class PartLabel : public ui::PlainLabel {
public:
    PartLabel(Part part, QWidget* parent)
        : ui::PlainLabel(parent)
        , m_part(part) {
        setWordWrap(true);
        // Content is shown literally: a text such as <b>x</b> keeps its brackets instead of being
        // taken for rich text.
        setTextFormat(Qt::PlainText);
        if (part == Part::answer || part == Part::userBubble || part == Part::ack)
            setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (part == Part::userBubble) setAlignment(Qt::AlignRight | Qt::AlignTop);
        restyle(false);
        // A theme change calls restyle with the remembered m_bodyAck, so an acknowledgement keeps
        // the form it was last given.
        ui::followTheme(this, [this] { restyle(m_bodyAck); });
    }

    // An acknowledgement without an answer stands in for it, in the answer's style.
    void restyle(bool bodyAck) {
        m_bodyAck = bodyAck;
        const auto& t = KeltoThemeX::tokens();
        QColor color = t.textMuted;
        int px = 13;
        switch (m_part) {
        case Part::answer:
        case Part::userBubble:
            color = t.text;
            px = 16;
            break;
        case Part::ack:
            color = bodyAck ? t.text : t.textMuted;
            px = bodyAck ? 15 : 12;
            break;
        case Part::error:
            color = t.danger;
            break;
        default:
            break;
        }
        setFont(ui::textFont(px));
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        setPalette(palette);
    }

private:
    Part m_part;
    bool m_bodyAck = false;
};

// Two flags in a row stay distinguishable because each has its own letter: done and ok give "do",
// done alone gives "d", neither gives an empty string.
QString flag(bool on, const char* name) {
    return on ? QString::fromLatin1(name) : QString();
}

// The run ended in an error or was stopped: what its cards showed going on goes no further.
bool runHalted(const ChatMessage& m) {
    // A message that still streams is not halted, even when it already carries an error; its cards
    // change only once streaming ends.
    return !m.streaming &&
           (m.error || m.status == QLatin1String("error") || m.status == QLatin1String("cancelled"));
}

// A missing time gives an empty string. Milliseconds are kept so that two times within the same
// second still count as different content.
QString timeText(const std::optional<QDateTime>& time) {
    return time ? time->toString(Qt::ISODateWithMs) : QString();
}

// What a slot shows, as one text; the same content leaves the slot untouched, so a refresh of
// the whole list neither redraws nor measures rows that did not change.
QString partContent(const PartSpec& spec, const ChatMessage& m, bool isLast) {
    // The separator keeps neighbouring fields apart. Without it a label "ab" with tool "c" would
    // give the same text as "a" with "bc", and the change between them would go unnoticed.
    const QChar sep(0x1f);
    switch (spec.part) {
    // The marks make an edit or a change of the sending status alter the content while the text
    // itself stays the same, so the bubble is filled again.
    case Part::userBubble:
        return m.text() + (m.edited ? QStringLiteral("\x01edited") : QString()) +
               (m.status == sendingStatus ? QStringLiteral("\x01sending") : QString());
    case Part::answer:
        // The message's own text, shared rather than copied: a streaming answer changes every
        // frame. Whether it still streams is compared apart (Slot::streaming).
        return m.text();
    case Part::ack:
        // Whether the answer is empty is part of the content because it decides the label's style.
        // When the first text arrives the acknowledgement stays the same, but the mark goes, and
        // fillPartView restyles the label as secondary text.
        return m.ackText.value_or(QString()) + (m.text().isEmpty() ? QStringLiteral("\x01") : QString());
    case Part::steps: {
        // streamedChars is included so that the steps view is filled again as characters come in,
        // even when no step has changed.
        QString content = timeText(m.createdAt) + sep + QString::number(m.streamedChars);
        for (const StepItem& s : m.steps)
            content += sep + s.label + sep + s.tool + sep + s.detail + flag(s.done, "d") + flag(s.ok, "o") +
                       (s.elapsedSeconds ? QString::number(*s.elapsedSeconds) : QString()) + sep +
                       timeText(s.endedAt);
        return content;
    }
    case Part::reasoning: {
        // While the reasoning still goes on, a fixed word stands in for the seconds, so only new
        // reasoning text refills the view. Once it is over, the final number of seconds takes its
        // place and causes one more fill.
        const bool thinking = ReasoningBlock::thinking(m);
        return m.reasoning + sep +
               (thinking ? QStringLiteral("thinking") : QString::number(m.reasoningSeconds()));
    }
    case Part::background:
        return QStringLiteral("background");
    case Part::browser: {
        QString content = flag(m.browserDone, "done") + sep + flag(m.browserFailed, "failed");
        if (const auto& t = m.takeover) {
            content += sep +
                       QStringList{t->sessionId.value_or(QString()), t->url.value_or(QString()),
                                   t->reason.value_or(QString()), t->taskId.value_or(QString()),
                                   t->screenshotUrl.value_or(QString())}
                           .join(sep) +
                       sep + flag(t->cleared, "cleared");
        }
        for (const BrowserStep& s : m.browserSteps)
            content += sep + QString::number(s.step) + sep + s.url.value_or(QString()) + sep + s.summary +
                       sep + s.screenshotUrl.value_or(QString());
        return content;
    }
    case Part::plan: {
        QString content;
        for (const TodoItem& todo : m.todos)
            content += todo.text + sep + todo.status + sep;
        return content;
    }
    case Part::card: {
        // The index has to lie within the list, as at() requires. It does when the spec comes from
        // partsFor on this same message with nothing changed in between, which is how setMessage
        // calls this; the other parts that are looked up by index rely on the same.
        const CardData& card = m.cards.at(spec.index);
        // The payload's hash rather than its text: writing out a chart of many points would cost
        // each refresh of the row far more than the card takes to draw.
        return flag(runHalted(m), "halted") + sep + card.kind + sep + card.id.value_or(QString()) + sep +
               flag(card.interactive, "interactive") + sep +
               QString::number(std::hash<Json>{}(card.payload), 16);
    }
    case Part::typing:
        return QStringLiteral("…");
    case Part::scheduled: {
        const WorkItem& w = m.workItems.at(spec.index);
        return QStringList{
            w.type,  w.action, w.title, w.at, w.condition.value_or(QString()), w.cadence.value_or(QString()),
            w.status}
            .join(sep);
    }
    case Part::inputRequest: {
        const InputRequest& r = m.inputRequests.at(spec.index);
        return QStringLiteral("Input request · ") + r.title +
               (r.answered ? QStringLiteral(" · answered") : QString());
    }
    case Part::connect: {
        const ConnectCard& card = m.connectCards.at(spec.index);
        return QStringList{card.app, card.url, card.reason}.join(QChar(0x1f));
    }
    case Part::links:
        return m.links.join(sep);
    case Part::note:
        return m.actionNotes.at(spec.index);
    case Part::sentinel: {
        QString flags;
        for (const SentinelFlag& flag : m.sentinelFlags)
            flags += flag.pattern + sep + flag.tool + sep + flag.snippet + sep;
        return flags;
    }
    case Part::approval:
        // The last piece changes exactly when partInteractive changes its answer for an approval.
        // An approval that was decided becomes inert once a newer message follows it, and the
        // changed content makes setMessage pass that on to the card.
        return QStringLiteral("Approval") +
               (m.approval->decision ? QStringLiteral(" · ") + *m.approval->decision : QString()) +
               ((isLast || !m.approval->decision) ? QString() : QStringLiteral(" · inert"));
    case Part::error:
        return m.error.value_or(QString());
    case Part::more:
        // For this part the index is not a position in a list but the number of items left out by
        // partsFor.
        return cards::moreText(spec.index);
    case Part::actions:
        return QStringLiteral("Answer actions") + (m.rating ? QStringLiteral(" · ") + *m.rating : QString());
    case Part::followups: {
        QString content;
        for (const Followup& f : m.followups)
            content += f.label + sep + f.prompt + sep;
        return content;
    }
    }
    return {};
}

// Views that take their content only when made; a new content makes a new view.
bool madeWithContent(Part part) {
    // fillPartView does nothing for these parts, so setMessage deletes the old view when the
    // content differs and makes another. A part whose fill does nothing must be listed here,
    // unless its content is constant as for the typing and background parts; otherwise it would go
    // on showing its first content.
    return part == Part::links || part == Part::note || part == Part::error || part == Part::followups ||
           part == Part::plan || part == Part::scheduled;
}

// The one place where a part's view is made. Parts without a view of their own yet show a plain
// summary in a label.
QWidget* makePartView(AppState& state, const PartSpec& spec, const ChatMessagePtr& message,
                      MessageRow* parent) {
    // The view comes back as a child of the row, neither shown nor filled; setMessage does both.
    // The type made for each part is the one fillPartView casts to without a check, so the two
    // switches have to change together.
    const ChatMessage& m = *message;
    QWidget* view = nullptr;
    switch (spec.part) {
    case Part::steps:
        view = new ExecutionSteps(parent);
        break;
    case Part::reasoning: {
        auto* reasoning = new ReasoningBlock(message, parent);
        QObject::connect(reasoning, &ReasoningBlock::selectionChanged, parent, &MessageRow::selectionChanged);
        view = reasoning;
        break;
    }
    case Part::background:
        view = new BackgroundNotice(parent);
        break;
    case Part::browser:
        view = new BrowserStrip(state, parent);
        break;
    case Part::card:
        view = new CardView(state, m.cards.at(spec.index), parent);
        break;
    case Part::answer: {
        // The conversation selects across its messages; the row passes the texts on.
        MarkdownStyle style = MarkdownStyle::answer();
        style.sharedSelection = true;
        auto* answerView = new MarkdownView(state, style, parent);
        QObject::connect(answerView, &MarkdownView::textsChanged, parent, &MessageRow::textsChanged);
        view = answerView;
        break;
    }
    case Part::typing:
        view = new TypingIndicator(parent);
        break;
    case Part::links:
        view = new LinkButtons(state, m.links, parent);
        break;
    case Part::note:
        view = new NoteLines({m.actionNotes.at(spec.index)}, parent);
        break;
    case Part::error:
        view = new ErrorLine(m.error.value_or(QString()), parent);
        break;
    case Part::followups:
        view = new FollowupChips(state, m.followups, parent);
        break;
    case Part::userBubble: {
        auto* bubble = new UserBubble(state, parent);
        // The bubble and the answer's actions report a new height through a signal, which lays the
        // row out at once in partResized. Other views reach the row through the layout request
        // handled in event().
        QObject::connect(bubble, &UserBubble::heightChanged, parent, &MessageRow::partResized);
        view = bubble;
        break;
    }
    case Part::plan:
        view = new TodoList(m.todos, parent);
        break;
    case Part::scheduled:
        view = new ScheduledCard(m.workItems.at(spec.index), parent);
        break;
    case Part::inputRequest: {
        const InputRequest& r = m.inputRequests.at(spec.index);
        view = new InputRequestCard(state, r.taskId.value_or(QString()), r.title, r.question, r.answered, {},
                                    parent);
        break;
    }
    case Part::approval:
        view = new ApprovalCard(state, message, true, parent);
        break;
    case Part::connect:
        view = new ConnectCardView(state, m.connectCards.at(spec.index), parent);
        break;
    case Part::sentinel:
        view = new SentinelNotice(m.sentinelFlags, parent);
        break;
    case Part::actions: {
        auto* actions = new AnswerActions(state, message, parent);
        QObject::connect(actions, &AnswerActions::heightChanged, parent, &MessageRow::partResized);
        view = actions;
        break;
    }
    // The acknowledgement and the line for left-out items end up here; both are plain text.
    default:
        view = new PartLabel(spec.part, parent);
        break;
    }
    view->setObjectName(MessageRow::partName(spec.part));
    return view;
}

// Brings a part's view up to date with its content.
void fillPartView(QWidget* view, const PartSpec& spec, const ChatMessagePtr& message, const QString& content,
                  bool interactive) {
    const ChatMessage& m = *message;
    // Set on each fill, and for every kind of part: setMessage takes a view without this property
    // for one that was never filled.
    view->setProperty("interactive", interactive);
    switch (spec.part) {
    case Part::steps:
        static_cast<ExecutionSteps*>(view)->setMessage(m);
        return;
    case Part::reasoning:
        static_cast<ReasoningBlock*>(view)->refresh();
        return;
    case Part::browser:
        static_cast<BrowserStrip*>(view)->setMessage(message);
        return;
    case Part::card: {
        auto* card = static_cast<CardView*>(view);
        card->setRunHalted(runHalted(m));
        card->setCard(m.cards.at(spec.index));
        return;
    }
    case Part::answer:
        // The list already takes at most one update per frame, so the text is shown at once and
        // the row is measured with it.
        // A long answer shows its end first, where the list opens; the blocks above follow.
        static_cast<MarkdownView*>(view)->setMarkdown(m.text(), MarkdownView::Build::endFirst, m.streaming);
        return;
    case Part::userBubble:
        static_cast<UserBubble*>(view)->setMessage(message);
        return;
    case Part::inputRequest: {
        static_cast<InputRequestCard*>(view)->setAnswered(m.inputRequests.at(spec.index).answered);
        return;
    }
    case Part::approval:
        static_cast<ApprovalCard*>(view)->setInteractive(interactive);
        return;
    case Part::plan:
    // Nothing to do: a changed plan or scheduled item has already been given a new view, made with
    // its content.
    case Part::scheduled:
        return;
    case Part::connect:
        static_cast<ConnectCardView*>(view)->setCard(m.connectCards.at(spec.index));
        return;
    case Part::sentinel:
        static_cast<SentinelNotice*>(view)->setFlags(m.sentinelFlags);
        return;
    case Part::actions:
        static_cast<AnswerActions*>(view)->refresh();
        return;
    case Part::background:
    case Part::typing:
    case Part::links:
    case Part::note:
    case Part::error:
    case Part::followups:
        return;
    default:
        break;
    }
    auto* label = static_cast<PartLabel*>(view);
    // The stored content cannot be shown as it is, since it may carry the mark for an empty
    // answer; the label gets the acknowledgement itself.
    if (spec.part == Part::ack) {
        label->restyle(m.text().isEmpty());
        label->setText(m.ackText.value_or(QString()));
    } else {
        label->setText(content);
    }
}

// Cards carry their own flag, set by setMessage before this is asked. An approval stays open to
// input in an older message as long as it has no decision. Both states are also part of
// partContent, since a change that did not show there would not reach the view.
bool partInteractive(const PartSpec& spec, const ChatMessage& m, bool isLast) {
    if (spec.part == Part::card) return m.cards.at(spec.index).interactive;
    if (spec.part == Part::approval) return isLast || !m.approval->decision.has_value();
    return true;
}

} // namespace

// Used as the object name of the part's view. Parts of the same kind share one name, so several
// cards in a row cannot be told apart by it; slot() also takes the index.
QString MessageRow::partName(Part part) {
    switch (part) {
    case Part::userBubble:
        return QStringLiteral("userBubble");
    case Part::steps:
        return QStringLiteral("executionSteps");
    case Part::reasoning:
        return QStringLiteral("reasoningBlock");
    case Part::background:
        return QStringLiteral("backgroundNotice");
    case Part::browser:
        return QStringLiteral("browserStrip");
    case Part::plan:
        return QStringLiteral("todoList");
    case Part::card:
        return QStringLiteral("cardView");
    case Part::answer:
        return QStringLiteral("answerText");
    case Part::ack:
        return QStringLiteral("ackText");
    case Part::typing:
        return QStringLiteral("typingIndicator");
    case Part::scheduled:
        return QStringLiteral("scheduledCard");
    case Part::inputRequest:
        return QStringLiteral("inputRequestCard");
    case Part::connect:
        return QStringLiteral("connectCard");
    case Part::links:
        return QStringLiteral("linkButtons");
    case Part::note:
        return QStringLiteral("noteLine");
    case Part::sentinel:
        return QStringLiteral("sentinelNotice");
    case Part::approval:
        return QStringLiteral("approvalCard");
    case Part::error:
        return QStringLiteral("errorLine");
    case Part::actions:
        return QStringLiteral("answerActions");
    case Part::followups:
        return QStringLiteral("followupChips");
    case Part::more:
        return QStringLiteral("moreParts");
    }
    return {};
}

// The order of the list is the order on screen, top to bottom. A user's message is its bubble and
// nothing else, whatever other fields it has. The result depends only on the message and isLast,
// so the same input gives the same specs and setMessage can match them to its slots.
QList<PartSpec> MessageRow::partsFor(const ChatMessage& m, bool isLast) {
    QList<PartSpec> parts;
    if (m.role == Role::user) {
        parts.append({Part::userBubble});
        return parts;
    }
    const bool streaming = m.streaming;
    const bool hasAck = m.ackText && !m.ackText->isEmpty();
    qsizetype hidden = 0;
    // Adds one part for each of the first maxEachPart items and counts the rest in hidden. The
    // limit holds for each kind apart, while the count is shared: two cards and one note over the
    // limit leave hidden at 3, and a single line for left-out items stands for all three.
    auto each = [&](Part part, qsizetype n, int above, int below = 0) {
        const int shown = int(std::min(n, qsizetype(maxEachPart)));
        hidden += n - shown;
        for (int i = 0; i < shown; ++i)
            parts.append({part, i, above, below});
    };
    if (streaming && m.textBlank()) parts.append({Part::steps});
    if (!m.reasoning.isEmpty()) parts.append({Part::reasoning, 0, 0, 10});
    if (m.inBackground && streaming) parts.append({Part::background, 0, 6, 6});
    if (!m.browserSteps.isEmpty()) parts.append({Part::browser});
    if (!m.todos.isEmpty()) parts.append({Part::plan});
    each(Part::card, m.cards.size(), 0, 12);
    if (!m.text().isEmpty()) parts.append({Part::answer});
    if (hasAck) parts.append({Part::ack, 0, 0, 8});
    // The typing indicator goes as soon as there is a step, reasoning, an acknowledgement or any
    // text to show.
    if (streaming && m.text().isEmpty() && m.steps.isEmpty() && m.reasoning.isEmpty() && !hasAck)
        parts.append({Part::typing});
    each(Part::scheduled, m.workItems.size(), 10);
    each(Part::inputRequest, m.inputRequests.size(), 10);
    each(Part::connect, m.connectCards.size(), 10);
    if (!m.links.isEmpty()) parts.append({Part::links, 0, 8});
    each(Part::note, m.actionNotes.size(), 6);
    if (!m.sentinelFlags.isEmpty()) parts.append({Part::sentinel, 0, 8});
    if (m.approval) parts.append({Part::approval, 0, 12});
    // The count travels in the index, which is an int, so it is capped rather than allowed to
    // overflow.
    if (hidden > 0) parts.append({Part::more, int(std::min(hidden, qsizetype(INT_MAX))), 6});
    if (m.error) parts.append({Part::error, 0, 8});
    if (!streaming && (!m.text().isEmpty() || !m.cards.isEmpty())) parts.append({Part::actions});
    // Suggestions belong to the end of the thread: they leave an answer once another message
    // follows it, because setMessage then runs with isLast false.
    if (!m.followups.isEmpty() && isLast && !streaming) parts.append({Part::followups, 0, 12});
    return parts;
}

MessageRow::MessageRow(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    setObjectName(QStringLiteral("messageRow"));
    // A row draws nothing itself: one that grows leaves what it shows where it was.
    setAttribute(Qt::WA_StaticContents);
}

// The texts come top to bottom, since the slots keep the order of partsFor. The pointers belong to
// the part views and may be gone after the next update, so they have to be gathered again on
// textsChanged.
QList<SelectableText*> MessageRow::selectableTexts() const {
    QList<SelectableText*> out;
    for (const Slot& s : m_slots) {
        if (s.spec.part == Part::answer) out += static_cast<MarkdownView*>(s.view)->selectableTexts();
        if (s.spec.part == Part::userBubble) out << static_cast<UserBubble*>(s.view)->selectableText();
    }
    return out;
}

// Gives null when the message has no such part at the moment. The index matters only for kinds
// that can occur several times; for the left-out line it is the count.
QWidget* MessageRow::slot(Part part, int index) const {
    for (const Slot& s : m_slots)
        if (s.spec.part == part && s.spec.index == index) return s.view;
    return nullptr;
}

bool MessageRow::setMessage(const ChatMessagePtr& message, bool isLast, const RowContext& context) {
    // A new message, position or context counts as a change even if every part stays the same,
    // because the width of the column and the avatar may depend on them.
    bool changed = message != m_message || isLast != m_isLast || context != m_context;
    m_message = message;
    m_isLast = isLast;
    m_context = context;
    ChatMessage& m = *message;

    // Only the newest settled answer takes input on its cards.
    const bool cardsInteractive = isLast && !m.streaming;
    // This writes into the message itself and has to come before partContent, which reads the
    // flag. When a newer message arrives, isLast turns false, the content of each card that took
    // input differs, and its view is filled again as inactive.
    for (CardData& card : m.cards)
        card.interactive = cardsInteractive;

    const QList<PartSpec> specs = partsFor(m, isLast);
    QHash<quint64, Slot> old;
    for (const Slot& s : std::as_const(m_slots))
        old.insert(key(s.spec), s);
    QList<Slot> next;
    next.reserve(specs.size());
    for (const PartSpec& spec : specs) {
        // Taking the slot out of the hash leaves behind only the parts that are no longer wanted,
        // which are deleted further down. A part that was not there before gives an empty slot
        // without a view.
        Slot s = old.take(key(spec));
        QString content = partContent(spec, m, isLast);
        // The slot is reset along with its view, so the old content and measure are not mistaken
        // for those of the new one.
        if (s.view && content != s.content && madeWithContent(spec.part)) {
            delete s.view;
            s = Slot{};
        }
        if (!s.view) {
            s.view = makePartView(m_state, spec, message, this);
            s.view->installEventFilter(this);
            // A row not placed yet shows its new parts once they have their place: shown now,
            // they would be sized and laid out at a made-up width first.
            if (testAttribute(Qt::WA_Resized))
                s.view->show();
            else
                s.view->ensurePolished();
            changed = true;
        }
        if (s.spec != spec) changed = true;
        s.spec = spec;
        // A text that stops streaming is shown as a settled one, though its letters stay.
        const bool streaming = spec.part == Part::answer && m.streaming;
        // The property covers a new view whose content is empty: an error with an empty text
        // equals the empty content of a fresh slot, and would otherwise never be filled.
        if (content != s.content || streaming != s.streaming || s.view->property("interactive").isNull()) {
            fillPartView(s.view, spec, message, content, partInteractive(spec, m, isLast));
            s.measuredWidth = -1;
            s.content = std::move(content);
            s.streaming = streaming;
            changed = true;
        }
        next.append(std::move(s));
    }
    bool textsGone = false;
    for (const Slot& gone : std::as_const(old)) {
        textsGone = textsGone || gone.spec.part == Part::answer || gone.spec.part == Part::userBubble;
        delete gone.view;
        changed = true;
    }
    m_slots = std::move(next);
    // Sent only after m_slots holds the new list, so a listener that calls selectableTexts() at
    // once does not meet a deleted view.
    if (textsGone) Q_EMIT textsChanged();
    if (syncAvatar(isLast, context)) changed = true;
    if (changed) {
        m_measuredWidth = -1;
        // A row not placed yet is laid out when it gets its width; text laid out at the default
        // width would be laid out again, and at no width would wrap after every character.
        if (testAttribute(Qt::WA_Resized)) layoutParts();
    }
    return changed;
}

// Picks the avatar for the row and replaces it only if its kind or height differs. The 3D one
// needs its setting, the last row and a wide window; failing any of these, the portrait is used if
// switched on, else the badge. True means the avatar came, went or was replaced, so the row must
// be measured again.
bool MessageRow::syncAvatar(bool isLast, const RowContext& context) {
    if (m_message->role == Role::user) {
        if (!m_avatar) return false;
        delete m_avatar;
        return true;
    }
    const bool wide = ChatColumn::wide(context.windowWidth);
    QString kind;
    int height = 0;
    if (context.avatars3d && isLast && wide) {
        kind = QStringLiteral("3d");
        height = Avatar3D::height;
    } else if (context.avatars) {
        kind = QStringLiteral("portrait");
        height = avatarHeight(wide, false);
    } else {
        kind = QStringLiteral("badge");
        height = badgeSize;
    }
    if (m_avatar && kind == m_avatarKind && height == m_avatarHeight) {
        // A portrait that stays is given the message's current category, which may have changed
        // since it was made.
        if (auto* portrait = qobject_cast<SpecialistFull*>(m_avatar.data()))
            portrait->setCategory(m_message->category);
        return false;
    }
    delete m_avatar;
    if (kind == QLatin1String("3d"))
        m_avatar = new Avatar3D(m_message->category, this);
    else if (kind == QLatin1String("portrait"))
        m_avatar = new SpecialistFull(m_message->category, height, this);
    else
        m_avatar = new AvatarBadge(this);
    m_avatar->show();
    m_avatarKind = kind;
    m_avatarHeight = height;
    return true;
}

// False for a row without an answer: slot() gives null, and the cast passes null on.
bool MessageRow::takeGrewAbove() const {
    auto* answer = qobject_cast<MarkdownView*>(slot(Part::answer));
    return answer && answer->takeGrewAbove();
}

// The parts are placed at once, so those below the changed one move before the list has resized
// the row. The signal is sent each time, without comparing heights.
void MessageRow::partResized() {
    m_measuredWidth = -1;
    for (const Slot& slot : std::as_const(m_slots))
        slot.measuredWidth = -1;
    layoutParts();
    Q_EMIT heightChanged();
}

bool MessageRow::avatarHangs(int width) const {
    // The portrait hangs left of the column in the wide layout, unless the area beside the column
    // is too small to hold it (a wide window with the side panel open); then it sits beside.
    if (!m_avatar || !ChatColumn::wide(m_context.windowWidth)) return false;
    const QRect content = ChatColumn::contentRect(QRect(0, 0, width, 0), m_context.windowWidth);
    // The offset is added to the column's left edge. With the edge at 100, an offset of -80 puts
    // the avatar at 20 and it hangs; an offset of -120 would put it at -20, cut off by the row, so
    // it sits beside the text instead.
    return content.left() + hangingOffset(m_avatarKind == QLatin1String("3d")) >= 0;
}

// A hanging avatar takes nothing from the column, as it lies in the free area to its left.
int MessageRow::avatarSpace(int width) const {
    if (!m_avatar || avatarHangs(width)) return 0;
    return m_avatar->width() + avatarGap;
}

QRect MessageRow::columnRect(int width) const {
    QRect content = ChatColumn::contentRect(QRect(0, 0, width, 0), m_context.windowWidth);
    // Only the left edge moves, so the column gets narrower by the avatar's space and its right
    // edge stays put.
    content.setLeft(content.left() + avatarSpace(width));
    return content;
}

// The measure is cached in the slot for one width at a time; another width, or the -1 set after a
// change, measures again. Views whose height does not depend on their width give their size hint.
int MessageRow::partHeight(const Slot& slot, int width) const {
    // Measuring a text lays it out; the row's measure and its layout share one.
    if (slot.measuredWidth != width) {
        slot.measuredWidth = width;
        slot.measuredHeight = slot.view->hasHeightForWidth() ? slot.view->heightForWidth(width)
                                                             : slot.view->sizeHint().height();
    }
    return slot.measuredHeight;
}

int MessageRow::heightForWidth(int width) const {
    // The cached height is returned without looking at the parts, so each change of content or
    // avatar has to reset m_measuredWidth first.
    if (width == m_measuredWidth) return m_measuredHeight;
    const QRect column = columnRect(width);
    int y = 0;
    for (const Slot& s : m_slots) {
        y += s.spec.above;
        y += partHeight(s, column.width());
        y += s.spec.below;
    }
    const bool assistant = m_message && m_message->role == Role::assistant;
    const int padding = assistant ? rowPadding : 0;
    int tallest = y;
    // The avatar is never cut: a short answer is at least as tall as its portrait.
    if (m_avatar)
        tallest = qMax(tallest, m_avatar->height() + (m_avatarKind == QLatin1String("badge") ? badgeTop : 0));
    m_measuredWidth = width;
    m_measuredHeight = qMax(int(minimumHeight), tallest + 2 * padding);
    return m_measuredHeight;
}

bool MessageRow::event(QEvent* event) {
    // Parts ask for a new layout when their own content changes size; the row tells the list only
    // when its height moves, so placing the parts again does not start another round.
    if (event->type() == QEvent::LayoutRequest && m_message) {
        m_measuredWidth = -1;
        for (const Slot& slot : std::as_const(m_slots))
            slot.measuredWidth = -1;
        // With a new height only the signal goes out, and resizeEvent places the parts once the
        // row has been resized. With the same height no resize will follow, so they are placed
        // here.
        if (heightForWidth(width()) != height())
            Q_EMIT heightChanged();
        else
            layoutParts();
        return true;
    }
    return QWidget::event(event);
}

// For a row filled before it had a size, this is where its parts are first placed and shown.
void MessageRow::resizeEvent(QResizeEvent*) {
    layoutParts();
}

// Walks the slots with the same spacing and the same cached heights as heightForWidth; the two
// must stay in step, or the last parts would be cut off or leave a gap.
void MessageRow::layoutParts() {
    if (!m_message) return;
    const QRect column = columnRect(width());
    const bool assistant = m_message->role == Role::assistant;
    int y = assistant ? rowPadding : 0;
    for (const Slot& s : std::as_const(m_slots)) {
        y += s.spec.above;
        const int h = partHeight(s, column.width());
        s.view->setGeometry(column.left(), y, column.width(), h);
        // Shows a view made before the row had its place, now that its geometry is set. A view
        // that was already shown or hidden on purpose is left as it is.
        if (!s.view->testAttribute(Qt::WA_WState_ExplicitShowHide)) s.view->show();
        y += h + s.spec.below;
    }
    if (m_avatar) {
        const QRect content = ChatColumn::contentRect(QRect(0, 0, width(), 0), m_context.windowWidth);
        const int top = rowPadding + (m_avatarKind == QLatin1String("badge") ? badgeTop : 0);
        if (avatarHangs(width())) {
            const qreal offset = hangingOffset(m_avatarKind == QLatin1String("3d"));
            m_avatar->move(qRound(content.left() + offset), top);
        } else {
            m_avatar->move(content.left(), top);
        }
    }
}

// Watches the part views themselves, not their children, and reports a label's selection when a
// mouse button or key is released. An empty text is reported too, which tells listeners that the
// selection was cleared. The event is not consumed, so the label still handles it.
bool MessageRow::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease) {
        if (auto* label = qobject_cast<QLabel*>(watched);
            label && label->textInteractionFlags() != Qt::NoTextInteraction)
            Q_EMIT selectionChanged(label->selectedText());
    }
    return QWidget::eventFilter(watched, event);
}
