// The history form of ChatMessage: a thread's stored messages turned into messages.
#include "models/ChatMessage.h"

#include "models/ToolCategory.h"

namespace {

// A missing role, or one that is not a text, matches nothing, so appendHistory() skips that entry.
bool isRole(const Json& stored, const char* role) {
    const Json* v = json::find(stored, "role");
    return v && v->is_string() && v->get_ref<const std::string&>() == role;
}

QString anyTextOrEmpty(const Json& map, std::string_view key) {
    return json::optAnyText(map, key).value_or(QString());
}

bool isEmptyList(const Json* list) {
    return !list || list->empty();
}

// Answers that follow one another are merged into one message; a user message between them starts
// a new one.
void appendAnswer(ChatMessageList& messages, const Json& stored) {
    const QString content = anyTextOrEmpty(stored, "content");
    const Json* toolCalls = json::optArray(stored, "tool_calls");
    const Json* ui = json::optArray(stored, "ui");
    const bool contentBlank = content.trimmed().isEmpty();
    // An answer with nothing to show is dropped before its feedback and followups are read.
    if (contentBlank && isEmptyList(toolCalls) && isEmptyList(ui)) return;

    ChatMessagePtr target;
    if (!messages.isEmpty() && messages.last()->role == Role::assistant) {
        target = messages.last();
    } else {
        target = ChatMessage::assistant();
        target->streaming = false;
        target->status = QStringLiteral("done");
    }
    if (!contentBlank) {
        // Joined texts are separated by an empty line; a blank target is overwritten instead, so
        // no gap is left at the top.
        if (!target->textBlank()) {
            target->appendText(QStringLiteral("\n\n"));
            target->appendText(content);
        } else {
            target->setText(content);
        }
    }
    // Set before the replay, because an approval event copies the run id. An id from an earlier
    // merged answer is kept.
    if (!target->runId) target->runId = json::optText(stored, "run_id");
    if (!isEmptyList(ui)) target->applyHistoryUi(*ui);
    if (const Json* feedback = json::find(stored, "feedback"); feedback && feedback->is_object()) {
        target->rating = json::optText(*feedback, "rating");
        target->comment = json::optText(*feedback, "comment");
    }
    if (toolCalls) {
        for (const Json& call : *toolCalls) {
            if (!call.is_object()) continue;
            const QString name = anyTextOrEmpty(call, "name");
            // Without a label, the name Web_Search is shown as "web search". The replacement works
            // on a copy, since the step also needs the name unchanged.
            const QString label =
                json::optText(call, "label")
                    .value_or(QString(name).replace(QLatin1Char('_'), QLatin1Char(' ')).toLower());
            const QString detail = json::text(call, "detail");
            target->steps << StepItem(label, name, detail, true);
            if (!target->category) target->category = toolCategory(name);
        }
    }
    if (const Json* followups = json::optArray(stored, "followups"); !isEmptyList(followups)) {
        // A list given here replaces followups left by the replay or by an earlier merged answer;
        // an empty one leaves them.
        target->followups.clear();
        for (const Json& f : *followups) {
            if (!f.is_object()) continue;
            target->followups << Followup{anyTextOrEmpty(f, "label"), anyTextOrEmpty(f, "prompt")};
        }
    }
    // A new answer is added only when complete, so a throw above leaves no half-built message in
    // the list. A merged one is already there.
    if (messages.isEmpty() || messages.last() != target) messages << target;
}

} // namespace

// Entries with any other role are skipped.
void ChatMessage::appendHistory(ChatMessageList& messages, const Json& storedMessages) {
    if (!storedMessages.is_array()) return;
    for (const Json& stored : storedMessages) {
        if (!stored.is_object()) continue;
        if (isRole(stored, "user")) {
            ChatMessagePtr message = ChatMessage::user(anyTextOrEmpty(stored, "content"));
            if (const Json* attachments = json::optArray(stored, "attachments")) {
                for (const Json& a : *attachments) {
                    if (a.is_object()) message->attachments << Attachment::fromJson(a);
                }
            }
            messages << message;
        } else if (isRole(stored, "assistant")) {
            appendAnswer(messages, stored);
        }
    }
}
