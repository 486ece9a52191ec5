#include "AppStatePrivate.h"

#include "api/Endpoints.h"
#include "api/RunStream.h"
#include "base/Clock.h"
#include "models/SendingStatus.h"
#include "services/BrowserServices.h"
#include "state/CategoryInference.h"

#include <QTimer>
#include <cmath>

// The road of a sent message: the send queue, the followed run, and runs that continue in the
// background.

namespace {

const QString backgroundEnding =
    QStringLiteral(" in the background. Keep chatting; I will notify you when it is done.");

// A thread is titled after the first 60 UTF-16 units of its first text.
QString titleFor(const QString& text) {
    return text.size() > 60 ? text.left(60) : text;
}

bool stillRunning(const QString& status) {
    return status == QLatin1String("running") || status == QLatin1String("queued");
}

QString statusOf(const Json& answer) {
    return json::optAnyText(answer, "status").value_or(QString());
}

// A user message shown while its text is on its way; none for no text.
ChatMessagePtr sendingMessage(const QString& text) {
    if (text.isEmpty()) return nullptr;
    ChatMessagePtr message = ChatMessage::user(text);
    message->status = sendingStatus;
    return message;
}

QString pad(qint64 value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

// --- Derived values ----------------------------------------------------------------------------

ChatMessagePtr AppState::live() const {
    for (auto it = d->m_messages.crbegin(); it != d->m_messages.crend(); ++it) {
        const ChatMessage& m = **it;
        if (m.role == Role::assistant && m.streaming && !m.inBackground) return *it;
    }
    return nullptr;
}

// --- Sending -----------------------------------------------------------------------------------

void AppState::send(const QString& text) {
    d->sendText(text, false);
}

void AppState::Private::sendText(const QString& text, bool fromQueue) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && m_pendingAttachments.isEmpty()) return;
    // While a thread is being created for a send, that send's run is as good as live: a second
    // text would otherwise create a second thread.
    if (q->live() || m_creatingThread) {
        if (!trimmed.isEmpty()) {
            if (fromQueue)
                m_sendQueue.prepend(trimmed);
            else
                m_sendQueue.append(trimmed);
        }
        q->notify(Change::queue);
        return;
    }
    if (const auto guess = CategoryInference::guessCategoryAndTopic(trimmed, m_categories))
        q->setActiveCategory(guess->category, guess->topic);
    if (m_currentThread) return sendInThread(trimmed);

    // The text shows at once as a message being sent while the thread is made: a service that
    // takes its time must not leave what the user wrote out of sight. Once the thread is there
    // (or not), the sent message (or the composer, or the queue) takes its place in the same turn.
    const ChatMessagePtr sending = sendingMessage(trimmed);
    if (sending) {
        m_messages << sending;
        q->notify(Change::conversation);
    }
    m_creatingThread = true;
    createThread(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(titleFor(trimmed)),
                 [this, trimmed, fromQueue, sending](bool created) {
                     m_creatingThread = false;
                     if (sending && m_messages.removeOne(sending)) q->notify(Change::conversation);
                     if (!created) return keepUnsent(trimmed, fromQueue);
                     sendInThread(trimmed);
                 });
}

void AppState::Private::createThread(const std::optional<QString>& title, std::function<void(bool)> then) {
    Json body = Json::object();
    body["title"] = title ? Json(json::toStd(*title)) : Json(nullptr);
    // A service that accepts the connection but never answers would hold the first message
    // forever: past the limit the creation fails and the text returns to the composer.
    m_api->postWithin(
        endpoints::threads(), body, m_threadCreationLimitMs, q,
        q->guarded<Json>([this, then = std::move(then)](std::optional<Json> answer) {
            // Signed out meanwhile: the thread belongs to a session that is gone.
            if (!answer || !m_api->accessToken()) return then(false);
            std::optional<Thread> thread;
            try {
                if (answer->is_object()) thread = Thread::fromJson(*answer);
            } catch (const std::exception&) {
            }
            if (!thread) {
                q->guardFailed(ApiException::format(QStringLiteral("The new conversation could not be read")),
                               {});
                return then(false);
            }
            m_currentThread = *thread;
            m_threads.prepend(*thread);
            then(true);
        }));
}

void AppState::Private::keepUnsent(const QString& text, bool fromQueue) {
    // The failure is already in the banner; the text goes back where it came from. Nothing of a
    // session that ended meanwhile is kept for the next one.
    if (!m_api->accessToken()) return;
    if (!text.isEmpty()) {
        if (fromQueue)
            m_sendQueue.prepend(text);
        else
            m_unsentText = text;
    }
    // Texts queued behind it must not overtake it.
    if (!m_sendQueue.isEmpty()) m_queuePaused = true;
    q->notify(Change::queue);
}

void AppState::Private::sendInThread(const QString& text) {
    // The attachments are read only now: they may have changed while the thread was made.
    if (text.isEmpty() && m_pendingAttachments.isEmpty()) return;
    const QList<Attachment> attachments = std::exchange(m_pendingAttachments, {});
    QString shown = text;
    if (shown.isEmpty()) {
        shown = attachments.size() == 1
                    ? QStringLiteral("Attached ") + attachments.first().name.value_or(QString())
                    : QStringLiteral("Attached %1 files").arg(attachments.size());
    }
    ChatMessagePtr question = ChatMessage::user(shown);
    question->attachments = attachments;
    ChatMessagePtr answer = ChatMessage::assistant();
    m_messages << question << answer;
    q->notify(Change::conversation | Change::run);

    RunStream* stream = m_api->streamRun(m_currentThread->id, text, Attachment::ids(attachments),
                                         q->clientContext(), m_mind, BrowserServices::timeZone());
    attachRun(stream, answer, !attachments.isEmpty());
}

void AppState::sendBackground(const QString& text, std::function<void()> done) {
    const QString trimmed = text.trimmed();
    auto finish = [done = std::move(done)] {
        if (done) done();
    };
    if (trimmed.isEmpty()) return finish();

    // Shown at once as being sent, as a typed text is, until the service took the run.
    const ChatMessagePtr sending = sendingMessage(trimmed);
    d->m_messages << sending;
    notify(Change::conversation);
    const auto unsent = [this, trimmed, sending] {
        if (d->m_messages.removeOne(sending)) notify(Change::conversation);
        d->keepUnsent(trimmed, false);
    };
    auto start = [this, trimmed, finish, sending, unsent](const QString& threadId) {
        const Json body =
            KeltoApi::runBody(trimmed, {}, clientContext(), d->m_mind, BrowserServices::timeZone());
        d->m_api->post(
            endpoints::threadRuns(threadId), body, this,
            guarded<Json>([this, trimmed, threadId, finish, sending, unsent](std::optional<Json> answer) {
                if (!answer) {
                    unsent();
                    return finish();
                }
                const std::optional<QString> runId = json::optAnyText(*answer, "run_id");
                if (!runId || runId->isEmpty()) {
                    // Without a run id the run can neither be followed nor asked about.
                    guardFailed(ApiException::format(QStringLiteral("The service started no run")), {});
                    unsent();
                    return finish();
                }
                // The sent message takes its place at the end, where the run's answer
                // follows it.
                if (d->m_messages.removeOne(sending)) notify(Change::conversation);
                ChatMessagePtr answerMessage = ChatMessage::assistant();
                answerMessage->runId = runId;
                if (!d->m_currentThread || d->m_currentThread->id != threadId) {
                    // Another conversation was opened meanwhile: watch the run from afar so
                    // its end is still announced.
                    answerMessage->inBackground = true;
                    d->m_backgroundRuns.append({*runId, BackgroundRun{answerMessage, threadId}});
                    notify(Change::run);
                    d->startPolling();
                    return finish();
                }
                d->m_messages << ChatMessage::user(trimmed) << answerMessage;
                notify(Change::conversation | Change::run);
                d->attachRun(d->m_api->replayRun(threadId, *runId, 0), answerMessage);
                finish();
            }));
    };
    if (d->m_currentThread) return start(d->m_currentThread->id);
    d->createThread(titleFor(trimmed), [this, start, finish, unsent](bool created) {
        if (!created) {
            unsent();
            return finish();
        }
        start(d->m_currentThread->id);
    });
}

// --- Following a run ---------------------------------------------------------------------------

void AppState::Private::attachRun(RunStream* stream, const ChatMessagePtr& message, bool backgroundAtOnce,
                                  bool reconnecting, const std::optional<QString>& threadId) {
    // Only one stream is followed. The run of the open thread followed so far would be left
    // streaming with nothing feeding it (holding the composer and the queue, or never ending in
    // the background): the poll takes it over, or, when it cannot be asked about (no run id yet),
    // it stops here.
    if (ChatMessagePtr previous = m_followed.lock();
        previous && previous != message && previous->streaming && m_messages.contains(previous)) {
        if (!previous->runId || !m_followedThread) {
            previous->streaming = false;
            q->notifyMessage(previous, MessagePart::status);
            q->notify(Change::run);
        } else if (!previous->inBackground) {
            toBackground(previous, *m_followedThread);
        } else if (!stillInBackground(*previous->runId, previous)) {
            // A finished background run being replayed: the next poll replays the rest.
            m_backgroundRuns.append({*previous->runId, BackgroundRun{previous, *m_followedThread}});
            startPolling();
        }
    }
    if (m_runSubscription) m_runSubscription->cancel();
    m_runSubscription = nullptr;
    stopStallTimer();

    const std::optional<QString> runThread = threadId          ? threadId
                                             : m_currentThread ? std::optional<QString>(m_currentThread->id)
                                                               : std::nullopt;

    if (!message->inBackground) {
        // Measured from the start of following, not from the last event.
        m_stallTimer = new QTimer(q);
        m_stallTimer->setSingleShot(true);
        QObject::connect(m_stallTimer, &QTimer::timeout, q, [this, message, runThread] {
            if (!message->streaming || message->inBackground || !runThread || !message->textBlank())
                return stopStallTimer();
            // Without a run id there is nothing to poll yet; look again once more of the stream
            // had time to arrive, so a slow start cannot leave the run streaming for good.
            if (!message->runId) return m_stallTimer->start(m_durations.stall);
            stopStallTimer();
            toBackground(message, *runThread, true);
        });
        m_stallTimer->start(m_durations.stall);
    }

    m_followed = message;
    m_followedThread = runThread;
    m_runSubscription = stream;
    stream->follow(
        q,
        [this, message, backgroundAtOnce, runThread](const SseEvent& event) {
            onRunEvent(event, message, backgroundAtOnce, runThread);
        },
        [this, message, reconnecting, runThread](const ApiException& error) {
            takeBackDecision(message, error);
            onRunError(error, message, reconnecting, runThread);
        },
        [this, message, reconnecting, runThread] {
            // A body that stops before the run told its end was cut (a dropped connection can
            // look like a normal end): recover it like any other broken stream.
            if (message->streaming && !message->inBackground) {
                return onRunError(
                    ApiException::network(QNetworkReply::RemoteHostClosedError,
                                          QStringLiteral("Connection closed before the run ended")),
                    message, reconnecting, runThread);
            }
            onRunEnd(message);
        });
}

void AppState::Private::onRunEvent(const SseEvent& event, ChatMessagePtr message, bool backgroundAtOnce,
                                   std::optional<QString> threadId) {
    // Runs once per streamed token: nothing here may walk the messages or the text. The message
    // and thread id are copies: moving the run to the background ends the stream, and with it the
    // handler that holds the originals.
    try {
        ++message->eventCount;
        // The map is asked for only by the kinds below: most events are tokens, kept without it.
        const QString& type = event.type;

        if (type == QLatin1String("metadata") && backgroundAtOnce && threadId) {
            message->apply(event);
            return toBackground(message, *threadId, true);
        }
        if (type == QLatin1String("category")) {
            const std::optional<QString> id = json::optText(event.data(), "id");
            q->setActiveCategory(id, json::optText(event.data(), "topic"), true);
            if (id) {
                message->category = id;
                q->notifyMessage(message, MessagePart::status);
            }
        } else if (type == QLatin1String("step") &&
                   json::optText(event.data(), "event") == QLatin1String("tool_start")) {
            const QString tool = json::text(event.data(), "tool");
            if (const auto category =
                    CategoryInference::categoryFromStep(tool, json::text(event.data(), "detail")))
                q->setActiveCategory(category);
            if (!message->category) message->category = CategoryInference::categoryForTool(tool);
        } else if (type == QLatin1String("background")) {
            if (threadId && message->runId && !message->inBackground)
                return toBackground(message, *threadId, true, json::optAnyText(event.data(), "reason"));
        } else if (type == QLatin1String("client_action")) {
            const qsizetype notesBefore = message->actionNotes.size();
            MessageParts parts;
            if (!message->apply(event, &parts)) return;
            q->notifyMessage(message, parts);
            // The action's own note, if it left one, is the one its result may replace.
            std::optional<qsizetype> noteIndex;
            if (message->actionNotes.size() > notesBefore) noteIndex = message->actionNotes.size() - 1;
            return runClientAction(message, message->clientActions.last(), noteIndex);
        }

        // A token touches only its message; the end of streaming also changes the live run.
        if (MessageParts parts; message->apply(event, &parts)) {
            q->notifyMessage(message, parts);
            if (parts.testFlag(MessagePart::status)) q->notify(Change::run);
        }
        // The answer reached what a message keeps: the rest of it is not read. The stream is
        // closed and the run ends here, its text ending in the cut notice.
        if (message->textCut() && message->streaming) {
            if (m_runSubscription) m_runSubscription->cancel();
            m_runSubscription = nullptr;
            return onRunEnd(message);
        }

        if (type == QLatin1String("result")) {
            stopStallTimer();
            if (q->autoRead() && !message->textBlank()) q->readAloud(message->text());
            q->loadNotifications();
            q->loadDashboards();
            if (!message->workItems.isEmpty()) {
                q->loadThreads();
                q->loadWork();
            }
        }
    } catch (const std::exception&) {
        // An event with a key of the wrong kind is dropped where it failed; what it changed before
        // stays, and the stream goes on with the next event.
    }
}

void AppState::Private::onRunError(const ApiException& error, const ChatMessagePtr& message,
                                   bool reconnecting, const std::optional<QString>& threadId) {
    // The run had already ended through its own events; only the tail of the stream was lost.
    if (!message->streaming) return onRunEnd(message);

    const QString errorText = error.detail();
    if (reconnecting || !message->runId || !threadId) return failRun(message, errorText);

    // The end handler waits for this answer: the same message must go on as the live run when
    // the run is replayed, and the queue must not advance in between.
    const QString runId = *message->runId;
    const QString thread = *threadId;
    m_api->get(endpoints::run(thread, runId), q,
               q->guarded<Json>([this, message, runId, thread, errorText](std::optional<Json> answer) {
                   if (message->inBackground) return; // moved meanwhile: the poll watches it now
                   if (!message->streaming) return onRunEnd(message);
                   // The rest of the run is replayed whenever the service knows it: also when it
                   // ended while the stream was down, or its final answer would be lost.
                   if (answer && answer->is_object() && !statusOf(*answer).isEmpty()) {
                       return attachRun(m_api->replayRun(thread, runId, message->eventCount), message, false,
                                        true, thread);
                   }
                   failRun(message, errorText);
               }));
}

void AppState::Private::failRun(const ChatMessagePtr& message, const QString& errorText) {
    message->streaming = false;
    message->error = errorText;
    message->status = QStringLiteral("error");
    q->notifyMessage(message, MessagePart::status | MessagePart::text);
    onRunEnd(message);
}

void AppState::Private::onRunEnd(const ChatMessagePtr& message) {
    stopStallTimer();
    message->streaming = false;
    q->notifyMessage(message, MessagePart::status);
    q->notify(Change::run);
    if (m_api->accessToken()) q->loadThreads();
    if (message->status == QLatin1String("error")) m_queuePaused = !m_sendQueue.isEmpty();
    flushQueue();
}

void AppState::Private::stopStallTimer() {
    if (!m_stallTimer) return;
    m_stallTimer->stop();
    m_stallTimer->deleteLater();
    m_stallTimer = nullptr;
}

void AppState::Private::flushQueue() {
    if (m_queuePaused || m_creatingThread || m_sendQueue.isEmpty() || q->live()) return;
    const QString next = m_sendQueue.takeFirst();
    q->notify(Change::queue);
    sendText(next, true);
}

void AppState::Private::letGo() {
    ChatMessagePtr target = q->live();
    if (!target && !m_messages.isEmpty()) target = m_messages.last();
    if (target && target->streaming && !target->inBackground && target->runId && m_currentThread)
        return toBackground(target, m_currentThread->id);
    if (m_runSubscription) m_runSubscription->cancel();
    m_runSubscription = nullptr;
    stopStallTimer();
}

// --- Background runs ---------------------------------------------------------------------------

void AppState::Private::toBackground(const ChatMessagePtr& message, const QString& threadId, bool announce,
                                     const std::optional<QString>& reason) {
    if (!message->runId || message->inBackground) return;
    stopStallTimer();
    if (m_runSubscription) m_runSubscription->cancel();
    m_runSubscription = nullptr;

    message->inBackground = true;
    const QString runId = *message->runId;
    BackgroundRun run{message, threadId};
    auto it = std::find_if(m_backgroundRuns.begin(), m_backgroundRuns.end(),
                           [&runId](const auto& entry) { return entry.first == runId; });
    if (it != m_backgroundRuns.end())
        it->second = run;
    else
        m_backgroundRuns.append({runId, run});

    if (announce) {
        if (reason)
            Q_EMIT q->notices(*reason + backgroundEnding);
        else if (message->eventCount > 2)
            Q_EMIT q->notices(QStringLiteral("Taking a while \u2014 moved to the background.") +
                              QStringLiteral(" Keep chatting; I will notify you when it is done."));
        else
            Q_EMIT q->notices(QStringLiteral("Reading your files") + backgroundEnding);
    }
    q->notify(Change::run);
    startPolling();
    // The run no longer holds the composer, so texts queued behind it go now rather than after
    // it ends, before anything typed from here on. (A silent move is a change of thread; the
    // queue waits for the next run there.)
    if (announce) flushQueue();
}

void AppState::Private::startPolling() {
    if (m_backgroundPollTimer) return;
    m_backgroundPollTimer = new QTimer(q);
    QObject::connect(m_backgroundPollTimer, &QTimer::timeout, q, [this] { pollBackground(); });
    m_backgroundPollTimer->start(m_durations.backgroundPoll);
}

void AppState::Private::pollBackground() {
    if (!m_api->accessToken()) return;
    // A tick while the previous poll still waits for the service is skipped: two polls would
    // both see a finished run and announce and replay it twice.
    if (m_polling) return;
    m_polling = true;
    pollNext(std::make_shared<QList<std::pair<QString, BackgroundRun>>>(m_backgroundRuns), 0);
}

bool AppState::Private::stillInBackground(const QString& runId, const ChatMessagePtr& message) const {
    return std::any_of(m_backgroundRuns.cbegin(), m_backgroundRuns.cend(), [&](const auto& entry) {
        return entry.first == runId && entry.second.message == message;
    });
}

void AppState::Private::pollNext(std::shared_ptr<QList<std::pair<QString, BackgroundRun>>> snapshot,
                                 qsizetype index) {
    if (index >= snapshot->size()) {
        m_polling = false;
        if (m_backgroundRuns.isEmpty() && m_backgroundPollTimer) {
            m_backgroundPollTimer->stop();
            m_backgroundPollTimer->deleteLater();
            m_backgroundPollTimer = nullptr;
        }
        return;
    }
    const QString runId = (*snapshot)[index].first;
    const BackgroundRun run = (*snapshot)[index].second;
    auto next = [this, snapshot, index] { pollNext(snapshot, index + 1); };
    if (!stillInBackground(runId, run.message)) return next();

    m_api->get(endpoints::run(run.threadId, runId), q, [this, runId, run, next](ApiResult<Json> result) {
        // Signed out, or finished by another way, while the request was out.
        if (!stillInBackground(runId, run.message)) return next();
        if (!result.ok()) {
            const ApiException& error = result.error();
            if (error.isHttp() && (error.status() == 404 || error.status() == 410)) {
                // The service no longer knows the run: asking again would never end.
                finishBackgroundRun(runId, run, QStringLiteral("error"), error.detail());
                return next();
            }
            return q->guardFailed(error, next); // kept for the next tick
        }
        q->guardSucceeded();
        if (!result.value().is_object()) return next();
        const QString status = statusOf(result.value());
        if (stillRunning(status)) return next();
        // One replay at a time: a second one would end the stream of the first. The next tick
        // takes this run.
        const ChatMessagePtr followed = m_followed.lock();
        const bool replaying = followed && followed->inBackground && followed->streaming && m_runSubscription;
        // Nor while a run of that thread is live: following the replay would take the live
        // run's stream away from it. The tick after that run ends takes this one.
        if ((replaying || q->live()) && m_currentThread && m_currentThread->id == run.threadId) return next();
        finishBackgroundRun(runId, run, status, std::nullopt);
        next();
    });
}

void AppState::Private::finishBackgroundRun(const QString& runId, const BackgroundRun& run,
                                            const QString& status, const std::optional<QString>& errorText) {
    m_backgroundRuns.removeIf([&runId](const auto& entry) { return entry.first == runId; });
    const ChatMessagePtr& message = run.message;
    const bool onScreen =
        m_currentThread && m_currentThread->id == run.threadId && m_messages.contains(message);
    if (onScreen && !errorText) {
        attachRun(m_api->replayRun(run.threadId, runId, message->eventCount), message, false, true,
                  run.threadId);
    } else {
        message->streaming = false;
        message->status = status;
        if (errorText) message->error = errorText;
    }
    const QString title = threadTitle(run.threadId);
    if (status == QLatin1String("done"))
        Q_EMIT q->notices(QStringLiteral("Done: ") + title);
    else if (status == QLatin1String("waiting_approval"))
        Q_EMIT q->notices(QStringLiteral("Needs your approval: ") + title);
    else
        Q_EMIT q->notices(QStringLiteral("Stopped: ") + title);
    q->notify(Change::run | Change::conversation);
    q->loadThreads();
    q->loadNotifications();
}

QString AppState::Private::threadTitle(const QString& threadId) const {
    for (const Thread& thread : m_threads) {
        if (thread.id == threadId) {
            if (thread.title && !thread.title->isEmpty()) return *thread.title;
            break;
        }
    }
    return QStringLiteral("your task");
}

// --- Queue and cancel --------------------------------------------------------------------------

void AppState::cancel(std::function<void()> done) {
    ChatMessagePtr target = live();
    if (!target && !d->m_messages.isEmpty()) target = d->m_messages.last();
    if (!d->m_sendQueue.isEmpty()) {
        d->m_queuePaused = true;
        notify(Change::queue);
    }
    if (!d->m_currentThread || !target || !target->runId) {
        if (done) done();
        return;
    }
    // The stream stays: the run's end arrives through its own events.
    d->m_api->cancelRun(d->m_currentThread->id, *target->runId, this,
                        guarded<Json>([done = std::move(done)](auto) {
                            if (done) done();
                        }));
}

void AppState::resumeQueue() {
    d->m_queuePaused = false;
    notify(Change::queue);
    d->flushQueue();
}

void AppState::removeQueued(qsizetype index) {
    if (index >= 0 && index < d->m_sendQueue.size()) d->m_sendQueue.removeAt(index);
    if (d->m_sendQueue.isEmpty()) d->m_queuePaused = false;
    notify(Change::queue);
}

// --- Context of a run --------------------------------------------------------------------------

Json AppState::clientContext() const {
    const auto textOrNull = [](const std::optional<QString>& value) {
        return value ? Json(json::toStd(*value)) : Json(nullptr);
    };
    const QString language = d->m_preferences.find(prefs::language).value_or(QStringLiteral("en"));
    std::optional<QString> selection;
    if (d->m_selectedText) {
        const QString trimmed = d->m_selectedText->trimmed();
        if (!trimmed.isEmpty()) selection = trimmed.size() > 500 ? trimmed.left(500) : trimmed;
    }

    Json context = Json::object();
    context["app"] = "web";
    context["screen"] = json::toStd(d->m_screen);
    context["dashboard"] = textOrNull(d->m_screenDashboard);
    context["settings_section"] = textOrNull(d->m_screenSettingsSection);
    Json size = Json::object();
    size["w"] = std::lround(d->m_viewport.width());
    size["h"] = std::lround(d->m_viewport.height());
    context["viewport"] = std::move(size);
    context["unread_notifications"] = unread();
    context["appearance"] = json::toStd(resolvedAppearance());
    context["reply_language"] = json::toStd(language);
    context["local_time"] = json::toStd(isoWithOffset(Clock::now()));
    context["selected_text"] = textOrNull(selection);
    return context;
}

QString AppState::isoWithOffset(const QDateTime& time) {
    const QDateTime local = time.timeSpec() == Qt::UTC ? time.toLocalTime() : time;
    const QDate date = local.date();
    const QTime clock = local.time();
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return pad(date.year(), 4) + QLatin1Char('-') + pad(date.month(), 2) + QLatin1Char('-') +
           pad(date.day(), 2) + QLatin1Char('T') + pad(clock.hour(), 2) + QLatin1Char(':') +
           pad(clock.minute(), 2) + QLatin1Char(':') + pad(clock.second(), 2) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) + pad(minutes / 60, 2) + QLatin1Char(':') +
           pad(minutes % 60, 2);
}
