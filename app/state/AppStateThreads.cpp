/*
 * Carries out thread and run operations against the API and keeps the shared conversation state in
 * `d` in step with the replies. Because a reply can arrive after the user has moved on,
 * loadThreads, openThread and ensureThread compare what they captured at the request, such as the
 * conversation serial or the user, before they touch that state. New answers follow one pattern:
 * an empty assistant message goes into the list, then a run stream is attached to it. State is
 * changed first and announced through notify afterwards.
 */
#include "AppStatePrivate.h"
#include "CallAnswers.h"

#include "api/Endpoints.h"
#include "api/RunStream.h"
#include "services/BrowserServices.h"

// Thread and run operations: the thread list, opening a thread with its history, edits and
// regenerations, decisions, ratings, attachments and the browser takeover.

namespace {

const QString chatDownloadedNotice = QStringLiteral("Chat downloaded as Markdown");
const QString chatNotSavedNotice = QStringLiteral("The chat could not be saved");
const QString takeoverTaskAnswer = QStringLiteral("done \u2014 I cleared the browser check, continue");
const QString takeoverMessage =
    QStringLiteral("I cleared the check in the browser. Run the same browser task again.");

// Every run of characters other than A-Z, a-z, 0-9, ".", "_" and "-" becomes one "-". Works on
// UTF-16 units, so half of a cut surrogate pair is replaced like any other character.
QString fileNamePart(const QString& text) {
    // `inRun` records that the dash for the current run is already written. "Q3: plan (v2)"
    // becomes "Q3-plan-v2-". A dash in the text is kept and ends the run, so "a - b" becomes
    // "a---b".
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                          u == u'.' || u == u'_' || u == u'-';
        if (kept) {
            out += c;
            inRun = false;
        } else if (!inRun) {
            out += QLatin1Char('-');
            inRun = true;
        }
    }
    return out;
}

} // namespace

// --- The thread list ---------------------------------------------------------------------------

void AppState::newThread() {
    d->letGo();
    // A new serial makes replies still on their way for the old conversation, such as a history or
    // a thread being created, recognisable as stale.
    ++d->m_conversationSerial;
    // Has to be cleared here: the history handler in openThread returns early on a stale serial
    // and leaves the flag alone.
    d->m_historyLoading = false;
    d->m_currentThread.reset();
    d->m_messages.clear();
    notify(Change::conversation | Change::run);
}

void AppState::loadThreads(std::function<void()> done) {
    // Captured at the request, so a list fetched for one user is not installed after the session
    // has changed.
    const auto user = d->m_userId;
    using Loaded = std::optional<QList<Thread>>;
    // Read off the window's thread, where the parser left it. A malformed thread fails the whole
    // load and the old list stays.
    d->m_api->getRecord<Loaded>(
        endpoints::threads(), ApiQuery{{QStringLiteral("limit"), QStringLiteral("100")}}, this,
        [](const json::Answer& answer) -> Loaded {
            try {
                return answer.read([](const auto& list) -> Loaded {
                    if (!list.is_array()) return std::nullopt;
                    return calls::firstObjects<Thread>(
                        list, [](const auto& map) -> std::optional<Thread> { return Thread::fromJson(map); });
                });
            } catch (const json::TypeError&) {
                return std::nullopt;
            }
        },
        guarded<Loaded>([this, done, user](std::optional<Loaded> answer) {
            // The outer optional comes from guarded, the inner one from the parser. Both must hold
            // a value before the list is replaced; `done` runs either way.
            if (answer && *answer && d->sameSession(user)) {
                d->m_threads = std::move(**answer);
                notify(Change::threads);
            }
            if (done) done();
        }));
}

void AppState::openThread(const Thread& thread, std::function<void()> done) {
    d->letGo();
    // Each opening gets its own number. Opening the same thread twice therefore makes the first
    // reply stale, which the thread id alone would not show.
    const quint64 serial = ++d->m_conversationSerial;
    d->m_currentThread = thread;
    d->m_messages.clear();
    d->m_historyLoading = true;
    // Shows the thread at once, empty and loading, before the history has been requested.
    notify(Change::conversation | Change::run);

    const QString threadId = thread.id;
    const auto user = d->m_userId;
    d->m_api->get(
        endpoints::threadHistory(threadId), this,
        guarded<Json>([this, done, serial, threadId, user](std::optional<Json> answer) {
            const auto finish = [done] {
                if (done) done();
            };
            // Another conversation was opened meanwhile: this history is no longer on screen.
            if (serial != d->m_conversationSerial || !d->m_currentThread ||
                d->m_currentThread->id != threadId || !d->sameSession(user))
                return finish();
            // Cleared only after the stale check, because for an outdated reply the flag belongs
            // to the conversation opened later.
            d->m_historyLoading = false;
            // A failed history leaves the thread open with an empty conversation.
            if (!answer || !answer->is_object()) {
                notify(Change::conversation);
                return finish();
            }

            ChatMessageList opened;
            try {
                if (const Json* stored = json::find(*answer, "messages"))
                    ChatMessage::appendHistory(opened, *stored);
            } catch (const json::TypeError&) {
                // What was read before the bad message stays.
            }
            d->m_messages << opened;

            const Json* activeRun = json::find(*answer, "active_run_id");
            // A non-empty run id means the stored history lacks an answer that has to be followed:
            // an empty assistant message is added to receive it and the replay stream is attached.
            if (activeRun && activeRun->is_string() && !activeRun->get_ref<const std::string&>().empty()) {
                ChatMessagePtr answerMessage = ChatMessage::assistant();
                // Must be set before the replayRun call below, which dereferences it.
                answerMessage->runId = json::anyText(*activeRun);
                d->m_messages << answerMessage;
                d->attachRun(d->m_api->replayRun(threadId, *answerMessage->runId, 0), answerMessage);
            }
            notify(Change::conversation | Change::run);
            finish();
        }));
}

void AppState::deleteThread(const Thread& thread, std::function<void()> done) {
    // Copied because the handler runs later and removes entries from the thread list, so the
    // caller's reference may no longer be valid by then.
    const QString threadId = thread.id;
    d->m_api->del(endpoints::thread(threadId), this,
                  guarded<Json>([this, done, threadId](std::optional<Json>) {
                      // Gone from the list whatever the service said, until the next load.
                      d->m_threads.removeIf([&threadId](const Thread& t) { return t.id == threadId; });
                      // If the deleted thread is the open one, the window falls back to a blank
                      // conversation. newThread also raises the serial, so a history still loading
                      // for it is ignored.
                      if (d->m_currentThread && d->m_currentThread->id == threadId) newThread();
                      notify(Change::threads);
                      if (done) done();
                  }));
}

void AppState::renameThread(const Thread& thread, const QString& title, std::function<void()> done) {
    const QString threadId = thread.id;
    d->m_api->patch(endpoints::thread(threadId), Json{{"title", json::toStd(title)}}, this,
                    guarded<Json>([this, done, threadId](std::optional<Json> answer) {
                        if (answer && answer->is_object()) {
                            const Json* given = json::find(*answer, "title");
                            // The title shown is the one in the reply, not the text that was sent.
                            // A reply without the field leaves the thread untitled, and a failed
                            // request changes nothing.
                            const std::optional<QString> newTitle =
                                given ? std::optional<QString>(json::anyText(*given)) : std::nullopt;
                            for (Thread& t : d->m_threads) {
                                if (t.id == threadId) t.title = newTitle;
                            }
                            // The open thread is a separate copy of the list entry, so both need
                            // the new title.
                            if (d->m_currentThread && d->m_currentThread->id == threadId)
                                d->m_currentThread->title = newTitle;
                            notify(Change::threads | Change::conversation);
                        }
                        if (done) done();
                    }));
}

// Builds a name from the title and the last six characters of the id, which keeps chats with equal
// titles apart. Title "Trip plan" with id "thr_8842ab19" gives "Trip-plan-42ab19.md".
QString AppState::chatFileName(const Thread& thread) {
    QString name = fileNamePart(thread.title.value_or(QString()));
    if (name.isEmpty()) name = QStringLiteral("chat");
    // The id comes from the service: it must not be able to steer the suggested name elsewhere.
    const QString tail = fileNamePart(thread.id.size() > 6 ? thread.id.right(6) : thread.id);
    return name + QLatin1Char('-') + tail + QStringLiteral(".md");
}

void AppState::downloadChat(const Thread& thread, std::function<void()> done) {
    // Worked out before the request, so the handler does not depend on the caller's thread.
    const QString fileName = chatFileName(thread);
    d->m_api->getText(
        endpoints::threadExport(thread.id), this, [this, done, fileName](ApiResult<QString> result) {
            if (!result.ok()) {
                // Only an HTTP error carries a detail for the banner. Other errors leave the
                // banner as it is, and `done` runs in both cases.
                if (result.error().isHttp()) {
                    d->m_banner = result.error().detail();
                    notify(Change::banner);
                }
                if (done) done();
                return;
            }
            // The notice follows the file: a cancelled dialog says nothing, a failed
            // write says so.
            d->m_services->downloadText(fileName, result.value(), QStringLiteral("text/markdown"), this,
                                        [this, done](BrowserServices::SaveOutcome outcome) {
                                            if (outcome == BrowserServices::SaveOutcome::Saved)
                                                Q_EMIT notices(chatDownloadedNotice);
                                            else if (outcome == BrowserServices::SaveOutcome::Failed)
                                                Q_EMIT notices(chatNotSavedNotice);
                                            // Runs once the save has an outcome, not when the text
                                            // has arrived, so the caller's wait includes the file
                                            // dialog.
                                            if (done) done();
                                        });
        });
}

// --- Running an answer again -------------------------------------------------------------------

void AppState::editAndResend(const ChatMessagePtr& message, const QString& text) {
    const QString trimmed = text.trimmed();
    // Together with the index check below, this refuses blank text, a missing thread, a live run
    // and a message no longer in the list. All of it happens before the message is altered, so a
    // refused edit leaves it untouched.
    if (trimmed.isEmpty() || !d->m_currentThread || live() || !message) return;
    const qsizetype index = d->m_messages.indexOf(message);
    if (index < 0) return;
    message->setText(trimmed);
    message->edited = true;
    ChatMessagePtr oldAnswer;
    // Only an assistant message directly after the prompt counts as its answer. If another user
    // message follows, nothing is removed and the new answer is simply inserted.
    if (index + 1 < d->m_messages.size() && d->m_messages.at(index + 1)->role == Role::assistant)
        oldAnswer = d->m_messages.at(index + 1);
    d->resend(message, oldAnswer, true);
}

// Walks back from the answer to the nearest user message. For an answer not in the list indexOf
// gives -1, the loop starts at -2 and does not run, and the result is null.
ChatMessagePtr AppState::Private::promptFor(const ChatMessagePtr& answer) const {
    const qsizetype index = m_messages.indexOf(answer);
    for (qsizetype i = index - 1; i >= 0; --i) {
        if (m_messages.at(i)->role == Role::user) return m_messages.at(i);
    }
    return nullptr;
}

void AppState::regenerate(const ChatMessagePtr& answer) {
    const ChatMessagePtr prompt = d->promptFor(answer);
    // Covers an unknown or null answer too, since promptFor finds no prompt for it.
    if (!prompt || !d->m_currentThread || live()) return;
    d->resend(prompt, answer, false);
}

// Replaces the answer to a prompt and starts the run for it. Callers check that no run is live;
// this method checks only that the prompt and the thread are still there.
void AppState::Private::resend(const ChatMessagePtr& prompt, const ChatMessagePtr& oldAnswer, bool edited) {
    if (!m_messages.contains(prompt) || !m_currentThread) return;
    if (oldAnswer) m_messages.removeAll(oldAnswer);
    ChatMessagePtr fresh = ChatMessage::assistant();
    // The replacement keeps the category of the answer it takes over from.
    if (oldAnswer) fresh->category = oldAnswer->category;
    // The position is looked up after the removal. Regenerating A1 in [U1, A1, U2, A2] first
    // leaves [U1, U2, A2], then puts the new answer at index 1, so the later exchange stays in
    // place.
    m_messages.insert(m_messages.indexOf(prompt) + 1, fresh);
    q->notify(Change::conversation | Change::run);
    RunStream* stream =
        m_api->streamRun(m_currentThread->id, prompt->text(), Attachment::ids(prompt->attachments),
                         q->clientContext(), m_mind, deviceTz(), true, edited);
    attachRun(stream, fresh);
}

// Records the decision on the approval, adds a message for the resumed answer and resumes the run.
// The decision is marked before anything is sent, and that mark is what stops a second press.
void AppState::decide(const ChatMessagePtr& asking, const QList<Json>& decisions, const QString& decision,
                      const std::optional<QString>& grant) {
    // One decision per approval: a second press while the first is on its way sends nothing.
    if (!d->m_currentThread || !asking || !asking->approval || asking->approval->decision) return;
    Approval& approval = *asking->approval;
    // Kept so that takeBackDecision can restore the earlier grant if the resume fails.
    const std::optional<QString> grantBefore = approval.grant;
    approval.decision = decision;
    Json sent = Json::array();
    if (grant) approval.grant = grant;
    // Inside this loop `d` is one decision and hides the pointer to the private data.
    for (const Json& d : decisions) {
        const auto type = d.is_object() ? json::optAnyText(d, "type") : std::nullopt;
        // The grant goes only into approve and edit entries. With a grant and the decisions
        // [approve, reject], the first is sent with a "grant" field and the second unchanged.
        if (grant && (type == QLatin1String("approve") || type == QLatin1String("edit"))) {
            Json granted = d;
            granted["grant"] = json::toStd(*grant);
            sent.push_back(std::move(granted));
        } else {
            sent.push_back(d);
        }
    }
    ChatMessagePtr fresh = ChatMessage::assistant();
    d->m_messages << fresh;
    // Only the latest decision can be taken back. Its record is tied to `fresh`, the message whose
    // run would report the failure.
    d->m_pendingDecision.reset();
    // Only an approval of the open conversation can be taken back.
    if (d->m_messages.contains(asking))
        d->m_pendingDecision = Private::PendingDecision{fresh, asking, grantBefore};
    notify(Change::conversation | Change::run);
    d->attachRun(d->m_api->resumeRun(d->m_currentThread->id, approval.runId, sent), fresh);
}

// Reopens an approval when the run resumed by it fails. Acts only if `resumed` is the message
// created by the latest decide; failures of other runs leave the record alone.
void AppState::Private::takeBackDecision(const ChatMessagePtr& resumed, const ApiException& error) {
    if (!m_pendingDecision || m_pendingDecision->resumed.lock() != resumed) return;
    // Emptied before the checks below, so whatever they decide, a second error for the same run
    // finds nothing to undo.
    const PendingDecision pending = *std::exchange(m_pendingDecision, std::nullopt);
    // Once the resumed run has sent an event, or its answer arrived but could not be read, the
    // service has the decision; a refusal or a connection that never carried an event leaves the
    // approval open, so the user can decide again.
    if (resumed->eventCount > 0 || !(error.isHttp() || error.isNetwork())) return;
    const ChatMessagePtr asking = pending.asking.lock();
    // The approval may be gone by now, for instance because another conversation was opened and
    // the list was cleared.
    if (!asking || !asking->approval || !m_messages.contains(asking)) return;
    asking->approval->decision.reset();
    asking->approval->grant = pending.grantBefore;
    q->notifyMessage(asking, MessagePart::approval);
    q->notify(Change::conversation);
}

void AppState::sendFeedback(const ChatMessagePtr& message, const QString& rating,
                            const std::optional<QString>& comment) {
    // Applied and shown before the request. The reply is ignored, so a failed request does not
    // take the rating back.
    message->rating = rating;
    if (comment) message->comment = comment;
    notifyMessage(message, MessagePart::feedback);
    // Without an open thread or a run id the rating stays local, as the service needs both to
    // place it.
    if (!d->m_currentThread || !message->runId) return;
    // A rating given without a comment sends the comment stored earlier along with it.
    d->m_api->sendFeedback(d->m_currentThread->id, *message->runId, rating,
                           comment ? comment : message->comment, this, [](ApiResult<Json>) {});
}

// --- Attachments --------------------------------------------------------------------------------

void AppState::Private::ensureThread(std::function<void()> done) {
    const auto finish = [done] {
        if (done) done();
    };
    if (m_currentThread) return finish();
    const quint64 serial = m_conversationSerial;
    const auto user = m_userId;
    m_api->post(endpoints::threads(), Json::object(), q,
                q->guarded<Json>([this, finish, serial, user](std::optional<Json> answer) {
                    if (!answer || !answer->is_object()) return finish();
                    std::optional<Thread> thread;
                    try {
                        thread = Thread::fromJson(*answer);
                    } catch (const json::TypeError&) {
                        return finish();
                    }
                    // A conversation opened meanwhile keeps its place.
                    if (m_currentThread || serial != m_conversationSerial || !sameSession(user))
                        return finish();
                    // The serial is not raised: this is still the same conversation, which has
                    // just received its thread.
                    m_currentThread = *thread;
                    m_threads.prepend(*thread);
                    q->notify(Change::threads | Change::conversation);
                    finish();
                }));
}

void AppState::attach(const QString& fileName, const QByteArray& bytes,
                      const std::optional<QString>& contentType,
                      std::function<void(std::optional<ApiException>)> done) {
    // The upload is addressed by thread id, so a first attachment in a blank conversation creates
    // the thread before anything is sent.
    d->ensureThread([this, fileName, bytes, contentType, done] {
        if (!d->m_currentThread) {
            if (done) done(std::nullopt);
            return;
        }
        d->m_uploading = true;
        notify(Change::attachments);
        d->m_api->uploadFile(d->m_currentThread->id, fileName, bytes, contentType, this,
                             [this, done](ApiResult<Json> result) {
                                 // Holds only failures that are not HTTP errors. An HTTP error
                                 // goes to the banner and `done` gets nullopt, so nullopt does not
                                 // prove that the file was attached.
                                 std::optional<ApiException> passOn;
                                 if (result.ok()) {
                                     // An upload of a session that ended meanwhile must not reach the next
                                     // one.
                                     if (result.value().is_object() && d->m_api->accessToken())
                                         d->m_pendingAttachments << Attachment::fromJson(result.value());
                                 } else if (result.error().isHttp()) {
                                     d->m_banner = result.error().detail();
                                 } else {
                                     passOn = result.error();
                                 }
                                 d->m_uploading = false;
                                 notify(Change::attachments | Change::banner);
                                 if (done) done(passOn);
                             });
    });
}

// Changes the local list only; no request is sent.
void AppState::removePending(const QString& id) {
    d->m_pendingAttachments.removeIf([&id](const Attachment& a) { return a.id == id; });
    notify(Change::attachments);
}

// --- Browser takeover ------------------------------------------------------------------------------

void AppState::takeoverDone(const ChatMessagePtr& message, std::function<void()> done) {
    if (!message || !message->takeover || message->takeover->cleared) {
        if (done) done();
        return;
    }
    // Set before anything is sent, so a second press ends at the check above.
    message->takeover->cleared = true;
    const QString taskId = message->takeover->taskId.value_or(QString());
    notifyMessage(message, MessagePart::browser);
    notify(Change::conversation);
    // The id can also be the text "null", which is treated like a missing one.
    if (!taskId.isEmpty() && taskId != QLatin1String("null")) {
        answerTask(taskId, takeoverTaskAnswer, [done](bool) {
            if (done) done();
        });
        return;
    }
    // With no task to answer, the request goes out as an ordinary chat message. `done` follows the
    // call directly and does not wait for the reply.
    send(takeoverMessage);
    if (done) done();
}

// --- Screen and links ------------------------------------------------------------------------------

void AppState::setScreen(const QString& name, const std::optional<QString>& dashboard,
                         const std::optional<QString>& settingsSection) {
    // Each detail is kept only for the screen it belongs to, so none lingers from an earlier one.
    // Name "settings" with both details given stores the section and drops the dashboard.
    d->m_screen = name;
    d->m_screenDashboard = name == QLatin1String("dashboard") ? dashboard : std::nullopt;
    d->m_screenSettingsSection = name == QLatin1String("settings") ? settingsSection : std::nullopt;
}

bool AppState::openUrl(const QString& url) {
    return d->m_services->openUrl(url);
}
