/*
 * Folds the events of a run into one chat message. apply() looks up the event's type, hands the
 * event to applyKind(), and reports through partsOf() what a view may have to redraw. Text goes
 * through setText() and appendText(), which keep the length cap and the blank flag; the reasoning
 * clock and the use of a result's final text both depend on that flag. applyHistoryUi() sends
 * stored events down the same path, so a reloaded answer follows the same rules as a live one.
 */
#include "ChatMessage.h"

#include "base/Clock.h"
#include "models/DescribeClientAction.h"

#include <QHash>
#include <cmath>

namespace {

// The class declaration cannot name this local type, so applyKind() takes it as an int. A new
// enumerator also needs a row in kindOf() and a case in both partsOf() and applyKind().
enum class Kind {
    metadata,
    token,
    ack,
    reasoning,
    clientAction,
    contentReset,
    step,
    todos,
    followups,
    card,
    connectCard,
    workItem,
    inputRequired,
    browserStep,
    browserDone,
    browserHumanCheck,
    browserTakeover,
    approvalRequired,
    sentinel,
    result,
    error,
    end,
};

// Types are matched exactly, case included; an unknown one gives nullopt and apply() then ignores
// the event. Tasks, goals, watches and reminders share one kind, and applyKind() passes the type
// text on to WorkItem::fromJson().
std::optional<Kind> kindOf(const QString& type) {
    static const QHash<QString, Kind> kinds = {
        {QStringLiteral("metadata"), Kind::metadata},
        {QStringLiteral("token"), Kind::token},
        {QStringLiteral("ack"), Kind::ack},
        {QStringLiteral("reasoning"), Kind::reasoning},
        {QStringLiteral("client_action"), Kind::clientAction},
        {QStringLiteral("content_reset"), Kind::contentReset},
        {QStringLiteral("step"), Kind::step},
        {QStringLiteral("todos"), Kind::todos},
        {QStringLiteral("followups"), Kind::followups},
        {QStringLiteral("card"), Kind::card},
        {QStringLiteral("connect_card"), Kind::connectCard},
        {QStringLiteral("task"), Kind::workItem},
        {QStringLiteral("goal"), Kind::workItem},
        {QStringLiteral("watch"), Kind::workItem},
        {QStringLiteral("reminder"), Kind::workItem},
        {QStringLiteral("input_required"), Kind::inputRequired},
        {QStringLiteral("browser_step"), Kind::browserStep},
        {QStringLiteral("browser_done"), Kind::browserDone},
        {QStringLiteral("browser_human_check"), Kind::browserHumanCheck},
        {QStringLiteral("browser_takeover"), Kind::browserTakeover},
        {QStringLiteral("approval_required"), Kind::approvalRequired},
        {QStringLiteral("sentinel"), Kind::sentinel},
        {QStringLiteral("result"), Kind::result},
        {QStringLiteral("error"), Kind::error},
        {QStringLiteral("end"), Kind::end},
    };
    const auto it = kinds.constFind(type);
    if (it == kinds.constEnd()) return std::nullopt;
    return *it;
}

// What an event of the kind may change when it changes anything.
MessageParts partsOf(Kind kind) {
    // There is no default case, so a compiler can warn when a kind is missing here.
    switch (kind) {
    case Kind::metadata:
        return MessagePart::status;
    // A token can also stop the reasoning clock, hence both parts.
    case Kind::token:
        return MessagePart::text | MessagePart::reasoning;
    case Kind::ack:
    case Kind::contentReset:
        return MessagePart::text;
    case Kind::reasoning:
        return MessagePart::reasoning;
    case Kind::clientAction:
        return MessagePart::actions;
    case Kind::step:
        return MessagePart::steps;
    case Kind::todos:
        return MessagePart::todos;
    case Kind::followups:
        return MessagePart::followups;
    case Kind::card:
    case Kind::connectCard:
        return MessagePart::cards;
    case Kind::workItem:
        return MessagePart::workItems;
    case Kind::inputRequired:
        return MessagePart::inputRequests;
    case Kind::browserStep:
    case Kind::browserDone:
    case Kind::browserHumanCheck:
    case Kind::browserTakeover:
        return MessagePart::browser;
    case Kind::approvalRequired:
        return MessagePart::approval;
    case Kind::sentinel:
        return MessagePart::flags;
    case Kind::result:
        return MessagePart::status | MessagePart::text | MessagePart::reasoning | MessagePart::browser;
    case Kind::error:
    case Kind::end:
        return MessagePart::status;
    }
    return {};
}

// Stops at the first visible character, so ordinary text costs very little; an empty view gives
// false.
bool hasNonSpace(QStringView text) {
    for (const QChar c : text) {
        if (!c.isSpace()) return true;
    }
    return false;
}

QString anyTextOrEmpty(const Json& map, std::string_view key) {
    return json::optAnyText(map, key).value_or(QString());
}

} // namespace

// Uses new because the constructor is private and std::make_shared could not reach it.
ChatMessagePtr ChatMessage::assistant() {
    ChatMessagePtr m(new ChatMessage);
    m->role = Role::assistant;
    m->streaming = true;
    m->createdAt = Clock::now();
    return m;
}

ChatMessagePtr ChatMessage::user(const QString& text) {
    ChatMessagePtr m(new ChatMessage);
    m->role = Role::user;
    m->setText(text);
    return m;
}

const QString& ChatMessage::cutNotice() {
    static const QString notice = QStringLiteral("\n\n*The rest of this answer was too long to show.*");
    return notice;
}

// Both flags are reset first: appendText() returns at once while textCut_ is set, so a cut text
// could otherwise not be replaced.
void ChatMessage::setText(const QString& text) {
    text_.clear();
    textCut_ = false;
    textBlank_ = true;
    appendText(text);
}

void ChatMessage::appendText(const QString& piece) {
    // Later pieces are dropped, so the notice appears once and stays last.
    if (textCut_) return;
    QStringView kept(piece);
    // With room for 10 characters, a piece of 10 fits whole, while one of 11 is cut to 10 and gets
    // the notice, or to 9 if the tenth is the first half of a surrogate pair.
    if (piece.size() > kMaxTextChars - text_.size()) {
        qsizetype room = kMaxTextChars - text_.size();
        // A surrogate pair is kept whole or not at all.
        if (room > 0 && piece.at(room - 1).isHighSurrogate()) --room;
        kept = kept.left(room);
        textCut_ = true;
    }
    // The text grows by doubling until room for half the cap would not do, and then takes room
    // for the whole cut text at once: grown further by doubling, the last steps would copy all
    // of a text near the cap into room for twice the cap.
    const qsizetype most = kMaxTextChars + cutNotice().size();
    const qsizetype needed = text_.size() + kept.size() + (textCut_ ? cutNotice().size() : 0);
    if (needed > text_.capacity()) {
        const qsizetype room = qMax(needed, 2 * text_.capacity());
        // At a capacity of 1,000,000, one character more asks for 2,000,000. At 3,000,000,
        // doubling gives 6,000,000, which is over half of most, so room for most is requested.
        text_.reserve(room > most / 2 ? most : room);
    }
    text_.append(kept);
    // Only the new piece is scanned, and only while the text is still blank. The notice is added
    // afterwards, so it does not make a blank text count as visible.
    if (textBlank_ && hasNonSpace(kept)) textBlank_ = false;
    if (textCut_) text_.append(cutNotice());
}

// The clock stops once, at the first token that finds visible text in the message; white space
// alone lets it run on.
void ChatMessage::endReasoningIfAnswered() {
    if (reasoningStartedAt && !textBlank_ && !reasoningEndedAt) reasoningEndedAt = Clock::now();
}

// parts is written only when the result is true; on false, or when a handler throws, the caller's
// value stays as it was.
bool ChatMessage::apply(const SseEvent& event, MessageParts* parts) {
    const std::optional<Kind> kind = kindOf(event.type);
    if (!kind) return false;
    const bool changed = applyKind(int(*kind), event);
    if (changed && parts) *parts = partsOf(*kind);
    return changed;
}

bool ChatMessage::applyKind(int kindValue, const SseEvent& event) {
    // Token and reasoning events mostly come as their content alone: read without a map.
    if (const std::string* content = event.content()) {
        if (Kind(kindValue) == Kind::token) return applyToken(json::toQString(*content));
        if (Kind(kindValue) == Kind::reasoning) return applyReasoning(json::toQString(*content));
    }
    // Token and reasoning events without bare content arrive here too and end in the same
    // handlers.
    const Json& d = event.data();
    switch (Kind(kindValue)) {
    case Kind::metadata:
        // The id is stored for applyApproval(), but false is returned because nothing visible
        // changes.
        runId = json::optText(d, "run_id");
        return false;
    case Kind::token:
        return applyToken(json::text(d, "content"));
    case Kind::ack:
        // An acknowledgement is taken only before any text has arrived, even white space; a later
        // one leaves ackText alone.
        if (text_.isEmpty()) {
            const std::optional<QString> ack = json::optText(d, "text");
            ackText = ack ? std::optional<QString>(ack->trimmed()) : std::nullopt;
        }
        return true;
    case Kind::reasoning:
        return applyReasoning(json::text(d, "content"));
    case Kind::clientAction:
        return applyClientAction(d);
    case Kind::contentReset:
        // This also clears the cut flag, so the tokens that follow are kept again. The reasoning
        // and streamedChars stay.
        setText(QString());
        return true;
    case Kind::step:
        return applyStep(d);
    case Kind::todos: {
        // The list is read before the old plan is cleared, so a throw here leaves that plan in
        // place. An event without items empties it.
        const Json* items = json::optArray(d, "items");
        todos.clear();
        if (items) {
            todos.reserve(qsizetype(items->size()));
            for (const Json& item : *items)
                todos << TodoItem::fromJson(item);
        }
        return true;
    }
    case Kind::followups: {
        const Json* questions = json::optArray(d, "questions");
        followups.clear();
        if (questions) {
            // Questions are added one at a time, so a throw at the third leaves the first two in
            // the list.
            for (const Json& q : *questions) {
                Followup f;
                f.label = json::requiredText(q, "label");
                f.prompt = json::requiredText(q, "prompt");
                followups << f;
            }
        }
        return true;
    }
    case Kind::card:
        return applyCard(d);
    case Kind::connectCard: {
        ConnectCard c;
        c.app = json::requiredText(d, "app");
        c.url = json::text(d, "url");
        c.reason = json::text(d, "reason");
        connectCards << c;
        return true;
    }
    case Kind::workItem:
        workItems << WorkItem::fromJson(d, event.type);
        return true;
    case Kind::inputRequired:
        inputRequests << InputRequest::fromJson(d);
        return true;
    case Kind::browserStep: {
        BrowserStep s;
        const std::optional<qint64> number = json::optInteger(d, "step");
        s.url = json::optText(d, "url");
        s.summary = json::text(d, "summary");
        s.screenshotUrl = json::optText(d, "screenshot_url");
        // A step without a number takes its position: with two steps held, the next one becomes 3.
        s.step = number.value_or(browserSteps.size() + 1);
        browserSteps << s;
        // A further step shows that browsing goes on, so an earlier done mark is withdrawn.
        browserDone = false;
        return true;
    }
    case Kind::browserDone: {
        browserDone = true;
        const Json* ok = json::find(d, "ok");
        // Only an explicit false is a failure; a missing value or one of another type is not.
        browserFailed = ok && ok->is_boolean() && !ok->get<bool>();
        return true;
    }
    case Kind::browserHumanCheck:
        // Nothing is stored, but true makes apply() report the browser part.
        return true;
    case Kind::browserTakeover:
        takeover = TakeoverRequest::fromJson(d);
        return true;
    case Kind::approvalRequired:
        return applyApproval(d);
    case Kind::sentinel: {
        const Json* flags = json::optArray(d, "flags");
        sentinelFlags.clear();
        if (flags) {
            for (const Json& flag : *flags) {
                if (flag.is_object()) sentinelFlags << SentinelFlag::fromJson(flag);
            }
        }
        return true;
    }
    case Kind::result:
        return applyResult(d);
    case Kind::error: {
        streaming = false;
        // A status set earlier, for example by a result, is kept.
        if (!status) status = QStringLiteral("error");
        const std::optional<QString> message = json::optText(d, "message");
        const std::optional<QString> code = json::optText(d, "code");
        // The message wins over the code, even when it is empty, and the plain word is the last
        // resort, so error is set in each case.
        error = message ? *message : code ? *code : QStringLiteral("error");
        return true;
    }
    case Kind::end:
        streaming = false;
        return true;
    }
    return false;
}

// The first piece starts the clock, even if it is empty. A piece that comes after the end time
// extends the text without reopening the clock.
bool ChatMessage::applyReasoning(const QString& content) {
    reasoning.append(content);
    if (!reasoningStartedAt) reasoningStartedAt = Clock::now();
    return true;
}

// The text must grow first, because endReasoningIfAnswered() looks at its blank flag.
// streamedChars counts the whole piece, including what the cap drops, so it can exceed the length
// of text().
bool ChatMessage::applyToken(const QString& content) {
    appendText(content);
    streamedChars += content.size();
    endReasoningIfAnswered();
    return true;
}

// An action with a name is recorded in clientActions and also becomes either a link or a note, not
// both. One without a name is ignored.
bool ChatMessage::applyClientAction(const Json& d) {
    ClientAction action = ClientAction::fromJson(d);
    if (action.action.isEmpty()) return false;
    clientActions << action;
    const QString url = anyTextOrEmpty(action.args, "url");
    // The scheme is compared in lower case only; open_url with any other scheme falls through and
    // becomes a note.
    if (action.action == QLatin1String("open_url") &&
        (url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://")))) {
        if (!links.contains(url)) links << url;
        return true;
    }
    actionNotes << describeClientAction(action.action, action.args);
    return true;
}

// A tool_start event opens a step; any other phase, or none, closes one.
bool ChatMessage::applyStep(const Json& d) {
    const QString tool = json::text(d, "tool", QStringLiteral("tool"));
    const std::optional<QString> phase = json::optText(d, "event");
    if (phase == QLatin1String("tool_start")) {
        const QString label = json::text(d, "label", QStringLiteral("Working on it"));
        steps << StepItem(label, tool, json::text(d, "detail"));
        return true;
    }
    qsizetype target = -1;
    // Start and end are matched by tool name alone. The search runs from the newest step, so of
    // two open steps of one tool the later is closed first.
    for (qsizetype i = steps.size() - 1; i >= 0; --i) {
        if (steps[i].tool == tool && !steps[i].done) {
            target = i;
            break;
        }
    }
    // An end without an open start still gets its own step, which is finished below.
    if (target < 0) {
        steps << StepItem(json::text(d, "label", tool), tool);
        target = steps.size() - 1;
    }
    // The reference is taken after the append, since growing the list may move its elements.
    StepItem& step = steps[target];
    step.done = true;
    step.endedAt = Clock::now();
    step.ok = json::boolean(d, "ok", true);
    step.elapsedSeconds = json::optNumber(d, "elapsed_s");
    return true;
}

// A card whose id is already listed replaces the old one in place, so an update keeps its
// position; a card without an id is always appended.
bool ChatMessage::applyCard(const Json& d) {
    const std::optional<QString> id = json::optAnyText(d, "id");
    const Json* payload = json::optObject(d, "payload");
    CardData card;
    card.kind = json::text(d, "kind", QStringLiteral("summary"));
    card.payload = payload ? *payload : Json::object();
    // The id overwrites any id inside the payload copy, so both places agree.
    if (id) card.payload["id"] = json::toStd(*id);
    card.id = id;
    card.interactive = true;
    if (id) {
        for (CardData& existing : cards) {
            if (existing.id == id) {
                existing = std::move(card);
                // card has been moved from, so the search must end here.
                return true;
            }
        }
    }
    cards << std::move(card);
    return true;
}

// Everything is collected in locals and stored at the end, so a throw on a malformed request
// leaves the earlier approval untouched.
bool ChatMessage::applyApproval(const Json& d) {
    const Json* grantOptions = json::optArray(d, "grant_options");
    const Json* requests = json::optArray(d, "action_requests");
    static const Json noOption = Json::object();

    QList<ActionRequest> actions;
    if (requests) {
        for (size_t i = 0; i < requests->size(); ++i) {
            const Json& request = (*requests)[i];
            // A malformed request rejects the whole event, whereas options and scopes that are not
            // objects are passed over.
            if (!request.is_object()) {
                throw json::TypeError("key \"action_requests\" must be a list of objects, got " +
                                      std::string(request.type_name()));
            }
            const Json* option = &noOption;
            // Options belong to requests by position. With three requests and two options, the
            // third gets no target, an empty description and no scopes.
            if (grantOptions && i < grantOptions->size() && (*grantOptions)[i].is_object()) {
                option = &(*grantOptions)[i];
            }
            ActionRequest a;
            a.name = json::requiredText(request, "name");
            if (const Json* args = json::optObject(request, "args")) a.args = *args;
            a.target = json::optAnyText(*option, "target");
            a.description = anyTextOrEmpty(*option, "description");
            if (const Json* scopes = json::optArray(*option, "scopes")) {
                for (const Json& s : *scopes) {
                    if (!s.is_object()) continue;
                    GrantScope scope;
                    scope.scope = anyTextOrEmpty(s, "scope");
                    scope.label = json::optAnyText(s, "label").value_or(scope.scope);
                    a.scopes << scope;
                }
            }
            actions << std::move(a);
        }
    }

    // These defaults hold when there is no config or the first one has no list. Only the first
    // config is read, and an empty list in it is taken as it is.
    QStringList allowed{QStringLiteral("approve"), QStringLiteral("reject")};
    const Json* configs = json::optArray(d, "review_configs");
    if (configs && !configs->empty()) {
        const Json& first = configs->front();
        if (!first.is_object()) {
            throw json::TypeError("key \"review_configs\" must be a list of objects, got " +
                                  std::string(first.type_name()));
        }
        if (json::optArray(first, "allowed_decisions")) allowed = json::textList(first, "allowed_decisions");
    }

    Approval approvalRecord;
    // The id comes from the message, not from this event, so it is empty unless something earlier
    // supplied one.
    approvalRecord.runId = runId.value_or(QString());
    approvalRecord.actions = std::move(actions);
    approvalRecord.allowedDecisions = allowed;
    approvalRecord.tainted = json::onlyTrue(d, "tainted");
    approval = std::move(approvalRecord);
    return true;
}

bool ChatMessage::applyResult(const Json& d) {
    streaming = false;
    // A run that reasoned but wrote no visible text still has an open clock; left open,
    // reasoningSeconds() would go on counting.
    if (reasoningStartedAt && !reasoningEndedAt) reasoningEndedAt = Clock::now();
    browserDone = browserDone || !browserSteps.isEmpty();
    // The status is overwritten even when the result carries none, while the run id is replaced
    // only by another id.
    status = json::optText(d, "status");
    if (std::optional<QString> id = json::optText(d, "run_id")) runId = std::move(id);
    const std::optional<QString> finalText = json::optText(d, "final_text");
    // The final text is a fallback: once visible text has arrived it is ignored, so streamed text
    // is not replaced.
    if (textBlank_ && finalText && !finalText->isEmpty()) setText(*finalText);
    if (approval) json::readNotKept(d, "approval_id", Json::value_t::string);
    return true;
}

// Items that are not objects or have no type are skipped. Times set by the handlers are those of
// the replay, and a throw in one item ends it.
void ChatMessage::applyHistoryUi(const Json& items) {
    if (!items.is_array()) return;
    for (const Json& item : items) {
        if (!item.is_object()) continue;
        const std::optional<QString> type = json::optAnyText(item, "type");
        if (!type) continue;
        SseEvent event{*type, item};
        apply(event);
    }
}

qint64 ChatMessage::reasoningSeconds() const {
    if (!reasoningStartedAt) return 0;
    const QDateTime end = reasoningEndedAt.value_or(Clock::now());
    const qint64 ms = reasoningStartedAt->msecsTo(end);
    // Rounds to the nearest second: 1499 ms gives 1 and 1500 ms gives 2.
    return qint64(std::round(double(ms) / 1000.0));
}
