#pragma once

#include "base/Json.h"
#include "base/SseEvent.h"
#include "models/Approval.h"
#include "models/Attachment.h"
#include "models/BrowserStep.h"
#include "models/CardData.h"
#include "models/ClientAction.h"
#include "models/ConnectCard.h"
#include "models/Followup.h"
#include "models/InputRequest.h"
#include "models/Role.h"
#include "models/SentinelFlag.h"
#include "models/StepItem.h"
#include "models/TakeoverRequest.h"
#include "models/TodoItem.h"
#include "models/WorkItem.h"

#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class ChatMessage;

// The parts of a message that one event can change; a view of a streaming message redraws only
// the parts it shows.
enum class MessagePart : quint32 {
    text = 1u << 0,          // the text, its blank state and the acknowledgement
    reasoning = 1u << 1,     // the reasoning text and its times
    steps = 1u << 2,         // tool steps
    todos = 1u << 3,         // the plan
    followups = 1u << 4,     // suggested follow-up questions
    cards = 1u << 5,         // cards and connect cards
    workItems = 1u << 6,     // tasks, goals, watches and reminders made in the turn
    inputRequests = 1u << 7, // questions of waiting tasks
    browser = 1u << 8,       // browser steps, their end and the takeover
    approval = 1u << 9,      // the approval request
    actions = 1u << 10,      // client actions, their notes and the links
    flags = 1u << 11,        // sentinel flags
    status = 1u << 12,       // streaming, status, error, run id
    feedback = 1u << 13,     // rating and comment
};
Q_DECLARE_FLAGS(MessageParts, MessagePart)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageParts)

using ChatMessagePtr = std::shared_ptr<ChatMessage>;
using ChatMessageList = QList<ChatMessagePtr>;

// One message of the open thread: the user's text, or an answer with the whole visible state of
// the run that produced it.
//
// A message is a reference object: the open conversation and the record of a run that continues
// in the background hold the same message, so it lives behind a shared pointer and cannot be
// copied. The pointer is its identity.
//
// The text is reached through text()/setText()/appendText() so that whether it is blank is kept
// up to date as tokens arrive, without rescanning it on every event.
class ChatMessage {
public:
    static ChatMessagePtr assistant();
    static ChatMessagePtr user(const QString& text);

    ChatMessage(const ChatMessage&) = delete;
    ChatMessage& operator=(const ChatMessage&) = delete;

    Role role = Role::assistant;
    bool streaming = false;
    std::optional<QDateTime> createdAt;
    // Characters received in "token" events, in UTF-16 code units.
    qint64 streamedChars = 0;
    std::optional<QString> runId;
    std::optional<QString> category;
    // Events received while following; written by the run follower only.
    qint64 eventCount = 0;
    bool inBackground = false;
    std::optional<QString> status;
    std::optional<QString> error;
    QList<StepItem> steps;
    // The plan of the latest "todos" event.
    QList<TodoItem> todos;
    QList<Followup> followups;
    QList<CardData> cards;
    QList<ConnectCard> connectCards;
    QList<BrowserStep> browserSteps;
    // Tasks, goals, watches and reminders created or changed in the turn.
    QList<WorkItem> workItems;
    // Questions of tasks that wait for the user.
    QList<InputRequest> inputRequests;
    // Uploaded file records of a user message.
    QList<Attachment> attachments;
    std::optional<Approval> approval;
    std::optional<QString> ackText;
    bool browserDone = false;
    bool browserFailed = false;
    // The latest request to hand the live browser to the user.
    std::optional<TakeoverRequest> takeover;
    QString reasoning;
    std::optional<QDateTime> reasoningStartedAt;
    std::optional<QDateTime> reasoningEndedAt;
    QList<ClientAction> clientActions;
    QStringList actionNotes;
    // Web links the service asked to open, without duplicates.
    QStringList links;
    QList<SentinelFlag> sentinelFlags;
    std::optional<QString> rating;
    std::optional<QString> comment;
    bool edited = false;

    // One message's text is kept to this many characters; what comes after is dropped and the
    // text ends with cutNotice() instead, and a followed run's stream is read no further.
    static constexpr qsizetype kMaxTextChars = 8 * 1024 * 1024;
    static const QString& cutNotice();

    const QString& text() const { return text_; }
    void setText(const QString& text);
    // Amortised O(length of the piece).
    void appendText(const QString& piece);
    // True when the text reached kMaxTextChars and was cut.
    bool textCut() const { return textCut_; }
    // True when the text is empty or only white space.
    bool textBlank() const { return textBlank_; }

    // Folds one run event into the message; true when something visible changed, and then
    // `parts` (when given) says which. A key of the wrong kind throws json::TypeError at that key:
    // what the event changed before it stays.
    bool apply(const SseEvent& event, MessageParts* parts = nullptr);
    // Replays the stored events of an answer; results are ignored.
    void applyHistoryUi(const Json& items);
    // Whole seconds from the first reasoning to its end (or to now while it goes on).
    qint64 reasoningSeconds() const;

    // Turns the stored messages of a thread's history (its "messages" list) into messages
    // appended to `messages`: consecutive answers merge, tool calls become finished steps.
    // Throws json::TypeError on a key of the wrong kind; messages appended before it stay.
    static void appendHistory(ChatMessageList& messages, const Json& storedMessages);

private:
    ChatMessage() = default;

    bool applyKind(int kind, const SseEvent& event);
    bool applyToken(const QString& content);
    bool applyReasoning(const QString& content);
    bool applyClientAction(const Json& d);
    bool applyStep(const Json& d);
    bool applyCard(const Json& d);
    bool applyApproval(const Json& d);
    bool applyResult(const Json& d);
    void endReasoningIfAnswered();

    QString text_;
    bool textBlank_ = true;
    bool textCut_ = false;
};
