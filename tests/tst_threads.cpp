/*
 * Exercises AppState's thread and run operations over HTTP against a scripted fake service, with
 * the file picker and link opener replaced by fakes too. Before a test, initEach() builds the
 * fakes, starts the service with them and then creates the state. A test puts the state in place
 * through StateSetup, scripts the replies, calls one operation and waits for its callback or for a
 * visible change. It then checks two sides: what the state now shows and what the service
 * recorded. Replies have to be scripted before the call that needs them, and a reply given to
 * enqueue() is used ahead of a standing one given to route() for the same path.
 */
#include "api/KeltoApi.h"
#include "platform/PlatformRegistry.h"
#include "services/BrowserServices.h"
#include "state/AppState.h"
#include "state/ShareCalls.h"
#include "state/TakeoverCalls.h"
#include "support/FakeFilePicker.h"
#include "support/FakeLinkOpener.h"
#include "support/FakePreferenceStore.h"
#include "support/FakeService.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"

#include <QSignalSpy>
#include <memory>

namespace {

// An event stream with one piece per event.
FakeReply events(const QList<Json>& list, int delayMs = 0) {
    QList<FakeReply::Piece> pieces;
    // The blank line ends an event in the server-sent events format; without it, consecutive
    // events would run together as one. The delay is attached to each piece, so a test can slow
    // the stream down.
    for (const Json& e : list)
        pieces.append({"data: " + json::dump(e).toUtf8() + "\n\n", delayMs});
    return FakeReply::sse(pieces);
}

// One fragment of a streamed answer. Fragments are joined as they stand, so spaces belong inside
// them: "Trains " and "at 6" make "Trains at 6". The end of a run is a separate event of type
// "end".
Json token(const char* text) {
    return Json{{"type", "token"}, {"content", text}};
}

// A message as the history endpoint returns it, in JSON, unlike the ChatMessage objects that
// openConversation() puts straight into the state.
Json storedUser(const char* text) {
    return Json{{"role", "user"}, {"content", text}};
}

// Two of these in a row are shown as one answer; see openReplaysActiveRunFromFirstEvent().
Json storedAnswer(const char* text) {
    return Json{{"role", "assistant"}, {"content", text}};
}

// Leaving the title out gives a thread with no title at all, which is a different input from an
// empty title; chatFileNames() covers both.
Thread makeThread(const QString& id, const std::optional<QString>& title = std::nullopt) {
    Thread t;
    t.id = id;
    t.title = title;
    return t;
}

// Flattens a conversation so that one comparison covers order, role and text together. A role
// other than user gets the "a:" prefix.
QStringList texts(const ChatMessageList& messages) {
    QStringList out;
    for (const auto& m : messages)
        out << (m->role == Role::user ? QStringLiteral("u:") : QStringLiteral("a:")) + m->text();
    return out;
}

} // namespace

// Thread and run operations against the fake service.
class TstThreads : public TestCase, public StateTestBed {
    Q_OBJECT

    std::unique_ptr<FakeFilePicker> picker;
    // Both fakes are owned here and lent to start() as raw pointers, so they have to stay alive
    // until cleanup() has called stop(); the next initEach() then replaces them.
    std::unique_ptr<FakeLinkOpener> opener;

    // The operation receives the completion callback as its argument, so a caller binds the rest
    // in a lambda. The wait keeps the event loop running, which lets replies arrive, and gives up
    // after five seconds. A callback that runs before op returns is fine too, as the flag is then
    // already set.
    template <class Op> void awaitDone(Op op) {
        bool done = false;
        op([&] { done = true; });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
    }

    // An open thread t1 with the conversation u1, a1, u2, a2.
    void openConversation() {
        // Thread and messages are written directly into the state, so no request is made and tests
        // can count requests from zero afterwards.
        StateSetup::currentThread(*state) = makeThread(QStringLiteral("t1"), QStringLiteral("Trip"));
        for (const char* t : {"u1", "a1", "u2", "a2"}) {
            // The first letter picks the role. The factory for answers takes no text, so the text
            // is filled in below.
            ChatMessagePtr m =
                t[0] == 'u' ? ChatMessage::user(QString::fromLatin1(t)) : ChatMessage::assistant();
            // The answers are marked as finished, so the conversation starts with no live run;
            // resendRefusals() turns streaming back on to get one. The category is there for
            // editAndResendReplacesAnswerInPlace(), which checks that the new answer takes it
            // over.
            if (t[0] == 'a') {
                m->setText(QString::fromLatin1(t));
                m->streaming = false;
                m->status = QStringLiteral("done");
                m->category = QStringLiteral("travel");
            }
            StateSetup::messages(*state) << m;
        }
    }

    // With no matching request this returns a default one instead of calling last() on an empty
    // list, so the caller's comparison fails with a readable message.
    FakeRequest lastTo(const QByteArray& method, const QString& pattern) {
        const auto list = service->requestsTo(method, pattern);
        return list.isEmpty() ? FakeRequest{} : list.last();
    }

protected:
    void initEach() override {
        // The fakes come first because start() is handed their addresses.
        picker = std::make_unique<FakeFilePicker>();
        opener = std::make_unique<FakeLinkOpener>();
        QVERIFY(
            start({{PlatformNames::filePicker, picker.get()}, {PlatformNames::linkOpener, opener.get()}}));
        // A standing empty list answers thread list requests that a test does not script itself.
        // It is registered before the state exists, so that even an early request finds a reply.
        service->route("GET", QStringLiteral("/api/threads"), FakeReply::json(Json::array()));
        makeState();
    }

private Q_SLOTS:
    void cleanup() { stop(); }

    void loadThreadsReplacesList() {
        service->enqueue("GET", QStringLiteral("/api/threads"),
                         FakeReply::json(Json::array({{{"id", "t2"}, {"title", "Two"}}, {{"id", "t1"}}})));
        awaitDone([&](auto d) { state->loadThreads(d); });
        // The limit is part of the request contract, so a changed page size shows up here.
        QCOMPARE(lastTo("GET", QStringLiteral("/api/threads")).queryValue(QStringLiteral("limit")),
                 std::optional<QString>(QStringLiteral("100")));
        QCOMPARE(state->threads().size(), 2);
        QCOMPARE(state->threads().first().title, std::optional<QString>(QStringLiteral("Two")));

        // A failure, or an unreadable list, keeps the list.
        service->enqueue("GET", QStringLiteral("/api/threads"), FakeReply::json({{"detail", "busy"}}, 503));
        awaitDone([&](auto d) { state->loadThreads(d); });
        // Status 200, but the entry has a title and no id, which makes the list unreadable.
        service->enqueue("GET", QStringLiteral("/api/threads"),
                         FakeReply::json(Json::array({{{"title", "x"}}})));
        awaitDone([&](auto d) { state->loadThreads(d); });
        QCOMPARE(state->threads().size(), 2);
        // The text comes from the 503 reply's detail; the unreadable list that followed did not
        // replace it.
        QCOMPARE(state->banner(), std::optional<QString>(QStringLiteral("busy")));
    }

    // A history that names an active run leads to a second request, which replays that run's
    // events into a new answer after the stored ones.
    void openReplaysActiveRunFromFirstEvent() {
        const Json history{{"messages", Json::array({storedUser("Plan Goa"), storedAnswer("Looking"),
                                                     storedAnswer("at trains"), Json{{"role", "system"}}})},
                           {"active_run_id", "r9"}};
        service->route("GET", QStringLiteral("/api/threads/t1/history"), FakeReply::json(history));
        // The delay spreads the three events out, so the replay is still going when its message
        // first appears.
        service->route("GET", QStringLiteral("/api/threads/t1/runs/r9/events"),
                       events({token("Trains "), token("at 6"), Json{{"type", "end"}}}, 20));
        state->openThread(makeThread(QStringLiteral("t1")));
        QCOMPARE(state->currentThread()->id, QStringLiteral("t1"));
        // The thread is switched at once, while the messages wait for the history reply.
        QVERIFY(state->messages().isEmpty());

        // Four stored entries give two shown messages: the two answers in a row are merged and the
        // system entry is left out. The answer being replayed is the third.
        QTRY_COMPARE(state->messages().size(), 3);
        QCOMPARE(state->messages().last()->runId, std::optional<QString>(QStringLiteral("r9")));
        QTRY_VERIFY(!state->messages().last()->streaming);
        // Merged answers are separated by a blank line, while the replayed run keeps a message of
        // its own.
        QCOMPARE(texts(state->messages()),
                 (QStringList{"u:Plan Goa", "a:Looking\n\nat trains", "a:Trains at 6"}));
        const auto replay = lastTo("GET", QStringLiteral("/api/threads/t1/runs/r9/events"));
        // Counting from 0 asks for the whole run; a later start would lose the beginning of the
        // answer.
        QCOMPARE(replay.rawQuery, QByteArray("after=0"));
    }

    // Opens a second thread while the first one's history is still held back, then lets the old
    // reply arrive.
    void lateHistoryIsDropped() {
        service->enqueue("GET", QStringLiteral("/api/threads/t1/history"),
                         FakeReply::json({{"messages", Json::array({storedUser("old")})}}).held());
        service->route(
            "GET", QStringLiteral("/api/threads/t2/history"),
            FakeReply::json({{"messages", Json::array({storedUser("new"), storedAnswer("fresh")})}}));
        bool firstDone = false;
        state->openThread(makeThread(QStringLiteral("t1")), [&] { firstDone = true; });
        // The request for t1 must have reached the service before t2 is opened, otherwise there
        // would be no late reply to drop.
        QVERIFY(service->waitForRequest(1));
        awaitDone([&](auto d) { state->openThread(makeThread(QStringLiteral("t2")), d); });
        QCOMPARE(texts(state->messages()), (QStringList{"u:new", "a:fresh"}));

        service->release();
        // The callback runs even for a reply that is dropped. Waiting for it proves that the late
        // history was handled before the messages are compared again.
        QTRY_VERIFY(firstDone);
        QCOMPARE(texts(state->messages()), (QStringList{"u:new", "a:fresh"}));
        QCOMPARE(state->currentThread()->id, QStringLiteral("t2"));

        // The same thread opened again: only the newest answer counts.
        service->enqueue("GET", QStringLiteral("/api/threads/t2/history"),
                         FakeReply::json({{"messages", Json::array({storedUser("stale")})}}).held());
        firstDone = false;
        // Both requests are now for t2, so comparing thread ids cannot tell the stale reply from
        // the new one; the state has to know which request is the newest.
        state->openThread(makeThread(QStringLiteral("t2")), [&] { firstDone = true; });
        // Requests so far are t1, t2 and the held t2. The fourth, sent below, gets the standing
        // reply with "new" and "fresh".
        QVERIFY(service->waitForRequest(3));
        awaitDone([&](auto d) { state->openThread(makeThread(QStringLiteral("t2")), d); });
        service->release();
        QTRY_VERIFY(firstDone);
        QCOMPARE(texts(state->messages()), (QStringList{"u:new", "a:fresh"}));
    }

    void replayOfLeftThreadStaysOffScreen() {
        // There is no end event and the connection stays open, so this run is still unfinished
        // when the user moves to another thread.
        FakeReply endless = events({token("half")});
        endless.keepOpen = true;
        service->route(
            "GET", QStringLiteral("/api/threads/t1/history"),
            FakeReply::json({{"messages", Json::array({storedUser("go")})}, {"active_run_id", "r1"}}));
        service->route("GET", QStringLiteral("/api/threads/t1/runs/r1/events"), endless);
        service->route("GET", QStringLiteral("/api/threads/t2/history"),
                       FakeReply::json({{"messages", Json::array({storedUser("other")})}}));
        state->openThread(makeThread(QStringLiteral("t1")));
        QTRY_COMPARE(state->messages().size(), 2);
        // The shared pointer keeps the message reachable after the list on screen has been
        // replaced by the other thread's.
        const ChatMessagePtr replayed = state->messages().last();
        // Waits until the replay has really delivered text, so that the switch happens in the
        // middle of a run.
        QTRY_COMPARE(replayed->text(), QStringLiteral("half"));

        awaitDone([&](auto d) { state->openThread(makeThread(QStringLiteral("t2")), d); });
        QCOMPARE(texts(state->messages()), QStringList{"u:other"});
        QVERIFY(replayed->inBackground); // watched by the background poll, not drawn here
        QCOMPARE(state->backgroundCount(), 1);
        // The unfinished run counts as a background run and no longer makes the open thread live.
        QVERIFY(!state->live());
    }

    // Unencoded, the slash would add a path segment, and the question mark and hash would start a
    // query and a fragment. The raw path is compared because a decoded one would hide the
    // difference.
    void historyPathEncodesId() {
        // The reply is an object without a messages key, which has to give an empty conversation
        // and still complete.
        service->route("GET", QStringLiteral("/api/threads/*/history"), FakeReply::json(Json::object()));
        awaitDone([&](auto d) { state->openThread(makeThread(QStringLiteral("a/b?c#d")), d); });
        QCOMPARE(service->requests().last().rawPath, QByteArray("/api/threads/a%2Fb%3Fc%23d/history"));
        QVERIFY(state->messages().isEmpty());
    }

    // Editing the first message replaces just the answer that belongs to it; the later question
    // and answer stay where they are.
    void editAndResendReplacesAnswerInPlace() {
        openConversation();
        service->route("POST", QStringLiteral("/api/threads/t1/runs/stream"),
                       events({token("New "), token("answer"), Json{{"type", "end"}}}, 20));
        const ChatMessagePtr first = state->messages().at(0);
        // Kept as a pointer, so the check below proves that the later answer is the same object
        // and not a copy with equal text.
        const ChatMessagePtr laterAnswer = state->messages().at(3);
        // The spaces around the text are there to be trimmed, both in the message and in the
        // request.
        state->editAndResend(first, QStringLiteral("  u1 edited "));

        // The event loop has not run since the call, so these checks see what editAndResend() sets
        // up by itself before any reply: a streaming answer in the old one's slot, with the old
        // one's category.
        QCOMPARE(state->messages().size(), 4);
        const ChatMessagePtr fresh = state->messages().at(1);
        QVERIFY(fresh->streaming);
        QCOMPARE(fresh->category, std::optional<QString>(QStringLiteral("travel")));
        QCOMPARE(first->text(), QStringLiteral("u1 edited"));
        QVERIFY(first->edited);
        QCOMPARE(state->messages().at(3), laterAnswer);

        QTRY_VERIFY(!fresh->streaming);
        QCOMPARE(texts(state->messages()), (QStringList{"u:u1 edited", "a:New answer", "u:u2", "a:a2"}));
        const Json body = lastTo("POST", QStringLiteral("/api/threads/t1/runs/stream")).json();
        QCOMPARE(json::text(body, "input"), QStringLiteral("u1 edited"));
        // An edit sends both flags, whereas a plain regenerate leaves "edited" out;
        // regenerateAttachmentsOnlyMessage() checks the other half.
        QVERIFY(json::onlyTrue(body, "regenerate"));
        QVERIFY(json::onlyTrue(body, "edited"));
        QVERIFY(json::find(body, "context"));
    }

    // The prompt has no words of the user's own beyond the line naming its file, so the new run
    // depends on the attachment being sent again.
    void regenerateAttachmentsOnlyMessage() {
        StateSetup::currentThread(*state) = makeThread(QStringLiteral("t1"));
        ChatMessagePtr prompt = ChatMessage::user(QStringLiteral("Attached report.pdf"));
        prompt->attachments << Attachment::fromJson(Json{{"id", "f1"}, {"name", "report.pdf"}});
        ChatMessagePtr answer = ChatMessage::assistant();
        answer->streaming = false;
        answer->category = QStringLiteral("money");
        StateSetup::messages(*state) << prompt << answer;
        service->route("POST", QStringLiteral("/api/threads/t1/runs/stream"),
                       events({token("Summary"), Json{{"type", "end"}}}));
        // The caller passes the answer, and the prompt is found from the user message before it.
        state->regenerate(answer);
        QCOMPARE(state->messages().size(), 2);
        // The count is still two because a new message object took the old answer's place; the
        // local pointer keeps the old one valid for this check.
        QVERIFY(!state->messages().contains(answer));
        QCOMPARE(state->messages().last()->category, std::optional<QString>(QStringLiteral("money")));
        QTRY_COMPARE(state->messages().last()->text(), QStringLiteral("Summary"));
        const Json body = lastTo("POST", QStringLiteral("/api/threads/t1/runs/stream")).json();
        QCOMPARE(json::text(body, "input"), QStringLiteral("Attached report.pdf"));
        // Attachments go out as a list of ids, without their names.
        QCOMPARE(json::dump(body["attachments"]), QStringLiteral(R"(["f1"])"));
        QVERIFY(json::onlyTrue(body, "regenerate"));
        QVERIFY(!json::find(body, "edited"));
    }

    void resendRefusals_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("blank text") << 0;
        QTest::newRow("no open thread") << 1;
        QTest::newRow("run is live") << 2;
        QTest::newRow("message not shown") << 3;
        QTest::newRow("regenerate without a prompt") << 4;
    }
    // Whatever the reason for refusing, the call must leave nothing behind: no changed text, no
    // edited mark, no change signal and no request.
    void resendRefusals() {
        QFETCH(int, kind);
        openConversation();
        const ChatMessagePtr first = state->messages().at(0);
        // The messages stay on screen here, so the missing thread is the sole reason to refuse.
        if (kind == 1) StateSetup::currentThread(*state).reset();
        // One streaming message anywhere makes the run live; it is the last answer, not the one
        // belonging to the edited message.
        if (kind == 2) state->messages().last()->streaming = true;
        QSignalSpy changed(state.get(), &AppState::changed);
        if (kind == 4) {
            // With u1 gone, a1 leads the list and has no user message before it to send again.
            StateSetup::messages(*state).removeFirst();
            state->regenerate(state->messages().first());
        } else {
            // The foreign message comes with valid text, and the blank text with a shown message,
            // so each case tests one reason alone.
            const ChatMessagePtr target = kind == 3 ? ChatMessage::user(QStringLiteral("x")) : first;
            state->editAndResend(target, kind == 0 ? QStringLiteral("   ") : QStringLiteral("changed"));
        }
        QVERIFY(settled());
        // In the last case this message is no longer in the list, but the local pointer still
        // holds it.
        QCOMPARE(first->text(), QStringLiteral("u1"));
        QVERIFY(!first->edited);
        QCOMPARE(changed.count(), 0);
        QVERIFY(service->requests().isEmpty());
    }

    void decideAddsGrant_data() {
        QTest::addColumn<QString>("grant"); // "" none
        QTest::newRow("with a scope") << "gmail.send";
        QTest::newRow("without") << "";
    }
    // Answers a run that waits for approval with one decision of each type, and checks that a
    // grant is added to the approving ones.
    void decideAddsGrant() {
        QFETCH(QString, grant);
        openConversation();
        ChatMessagePtr asking = state->messages().last();
        asking->approval = Approval{};
        // The slash in the run id must be encoded in the resume path, as r%2F1, or it would split
        // into two segments.
        asking->approval->runId = QStringLiteral("r/1");
        service->route("POST", QStringLiteral("/api/threads/t1/runs/*/resume"),
                       events({token("Sent."), Json{{"type", "end"}}}));
        const QList<Json> decisions{
            Json{{"type", "approve"}},
            Json{{"type", "edit"}, {"edited_action", {{"name", "send"}, {"args", {{"to", "a@b.c"}}}}}},
            Json{{"type", "reject"}, {"message", "not this one"}}};
        // An empty cell stands for no grant, which must leave the decisions exactly as they were
        // passed in.
        const std::optional<QString> scope = grant.isEmpty() ? std::nullopt : std::optional<QString>(grant);
        state->decide(asking, decisions, QStringLiteral("approved"), scope);

        QCOMPARE(asking->approval->decision, std::optional<QString>(QStringLiteral("approved")));
        QCOMPARE(asking->approval->grant, scope);
        // The resumed run writes into a fifth message; the one that asked stays in place with its
        // decision noted.
        QCOMPARE(state->messages().size(), 5);
        QTRY_COMPARE(state->messages().last()->text(), QStringLiteral("Sent."));
        const auto resume = lastTo("POST", QStringLiteral("/api/threads/t1/runs/*/resume"));
        QCOMPARE(resume.rawPath, QByteArray("/api/threads/t1/runs/r%2F1/resume"));
        const Json sent = resume.json()["decisions"];
        QCOMPARE(sent.size(), size_t(3));
        for (size_t i = 0; i < 3; ++i) {
            Json expected = decisions.at(qsizetype(i));
            // Approve and edit let the action run, so they carry the scope; the reject at index 2
            // does not. With "gmail.send", the first becomes
            // {"type":"approve","grant":"gmail.send"}.
            if (scope && i < 2) expected["grant"] = json::toStd(grant);
            QCOMPARE(json::dump(sent[i]), json::dump(expected));
        }
    }

    // The resume path needs a thread id. Without one the decision must stay unset, or the message
    // would look answered although nothing was sent.
    void decideWithoutThreadDoesNothing() {
        ChatMessagePtr asking = ChatMessage::assistant();
        asking->approval = Approval{};
        const Approval& approval = *asking->approval;
        state->decide(asking, {Json{{"type", "approve"}}}, QStringLiteral("approved"));
        QVERIFY(!approval.decision);
        QVERIFY(state->messages().isEmpty());
    }

    // The rating shows at once and stays even when the service refuses it.
    void feedback() {
        openConversation();
        ChatMessagePtr answer = state->messages().at(1);
        answer->runId = QStringLiteral("r1");
        answer->comment = QStringLiteral("earlier note");
        service->route("POST", QStringLiteral("/api/threads/t1/runs/r1/feedback"),
                       FakeReply::json({{"detail", "nope"}}, 500));
        state->sendFeedback(answer, QStringLiteral("down"));
        // Checked before waiting for the request, so the rating cannot come from the reply.
        QCOMPARE(answer->rating, std::optional<QString>(QStringLiteral("down")));
        QVERIFY(service->waitForRequest(1));
        const Json body = service->requests().last().json();
        // No comment was passed with the rating, so the one already on the message is sent along
        // rather than lost.
        QCOMPARE(json::text(body, "comment"), QStringLiteral("earlier note"));
        QVERIFY(settled());
        QVERIFY(!state->banner()); // failures are silent
        QCOMPARE(answer->rating, std::optional<QString>(QStringLiteral("down")));

        // Without a run id nothing is sent.
        state->sendFeedback(state->messages().at(3), QStringLiteral("up"), QStringLiteral("great"));
        // This answer has no run id, yet the comment is still kept on the message; the request
        // count below stays at one.
        QCOMPARE(state->messages().at(3)->comment, std::optional<QString>(QStringLiteral("great")));
        QVERIFY(settled());
        QCOMPARE(service->requests().size(), 1);
    }

    void deleteThread_data() {
        QTest::addColumn<bool>("deleteOpen");
        QTest::addColumn<int>("status");
        QTest::newRow("open thread") << true << 200;
        QTest::newRow("open thread, request fails") << true << 500;
        QTest::newRow("another thread") << false << 200;
    }
    void deleteThread() {
        QFETCH(bool, deleteOpen);
        QFETCH(int, status);
        openConversation();
        StateSetup::threads(*state) = {makeThread(QStringLiteral("t1")), makeThread(QStringLiteral("t2"))};
        service->route("DELETE", QStringLiteral("/api/threads/*"), FakeReply::json(Json::object(), status));
        // A separate Thread object with the same id, so the list entry has to be found by its id.
        const Thread target = makeThread(deleteOpen ? QStringLiteral("t1") : QStringLiteral("t2"));
        awaitDone([&](auto d) { state->deleteThread(target, d); });
        // Holds for the status 500 row as well: the thread leaves the list even if the service
        // fails to delete it.
        QCOMPARE(state->threads().size(), 1);
        QVERIFY(state->threads().first().id != target.id);
        // Deleting the open thread also closes it and clears its four messages; deleting another
        // one leaves the conversation alone.
        QCOMPARE(state->currentThread().has_value(), !deleteOpen);
        QCOMPARE(state->messages().size(), deleteOpen ? 0 : 4);
    }

    void rename() {
        StateSetup::threads(*state) = {makeThread(QStringLiteral("t1"), QStringLiteral("Old"))};
        // The list and the open thread hold separate copies, so a rename has to reach both.
        StateSetup::currentThread(*state) = state->threads().first();
        service->enqueue("PATCH", QStringLiteral("/api/threads/t1"), FakeReply::json({{"title", "New"}}));
        awaitDone([&](auto d) { state->renameThread(state->threads().first(), QStringLiteral("New"), d); });
        QCOMPARE(json::text(service->requests().last().json(), "title"), QStringLiteral("New"));
        QCOMPARE(state->threads().first().title, std::optional<QString>(QStringLiteral("New")));
        QCOMPARE(state->currentThread()->title, std::optional<QString>(QStringLiteral("New")));

        service->enqueue("PATCH", QStringLiteral("/api/threads/t1"),
                         FakeReply::json({{"detail", "no"}}, 400));
        awaitDone([&](auto d) { state->renameThread(state->threads().first(), QStringLiteral("Newer"), d); });
        // After a refusal the list still shows the last title the service accepted.
        QCOMPARE(state->threads().first().title, std::optional<QString>(QStringLiteral("New")));
    }

    void share_data() {
        QTest::addColumn<QByteArray>("answer"); // "" a failed request
        QTest::addColumn<QString>("link");      // "-" none; "{base}" stands for the base URL
        // A url wins over the token next to it, and JSON's escaped slashes come out as plain ones.
        QTest::newRow("url") << QByteArray(R"({"url":"https:\/\/share.example\/s\/1","token":"t"})")
                             << "https://share.example/s/1";
        QTest::newRow("token only") << QByteArray(R"({"token":"abc"})") << "{base}/?share=abc";
        // An empty url counts as missing. In the token, & and = must be encoded, since a&b=c would
        // otherwise read as a second query parameter.
        QTest::newRow("empty url, token")
            << QByteArray(R"({"url":"","token":"a&b=c"})") << "{base}/?share=a%26b%3Dc";
        QTest::newRow("token that looks like a host")
            << QByteArray(R"({"token":"@evil.example"})") << "{base}/?share=%40evil.example";
        QTest::newRow("nothing to share") << QByteArray(R"({"url":null})") << "-";
        QTest::newRow("failed") << QByteArray() << "-";
    }
    void share() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, link);
        service->route("POST", QStringLiteral("/api/threads/t1/share"),
                       answer.isEmpty() ? FakeReply::json({{"detail", "no"}}, 500)
                                        : FakeReply::json(json::parse(answer)));
        // The outer optional tells that the callback ran, the inner one whether there is a link; a
        // failed request sets the first and leaves the second empty.
        std::optional<std::optional<QString>> got;
        sharing::shareThread(*state, makeThread(QStringLiteral("t1")),
                             [&](std::optional<QString> l) { got = l; });
        QTRY_VERIFY(got);
        // The base address is known once the service runs, so the table can hold just a
        // placeholder.
        link.replace(QStringLiteral("{base}"), service->baseUrl());
        QCOMPARE(got->value_or(QStringLiteral("-")), link);
    }

    // The names are built from the title, a dash and the last six characters of the id.
    void chatFileNames_data() {
        QTest::addColumn<QString>("title"); // "-" none
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        // A run of other characters becomes a single dash, so ": " and " / " give one each, and
        // th_00a1b2c3 is cut to a1b2c3.
        QTest::newRow("title") << "Trip: Goa / Jan"
                               << "th_00a1b2c3"
                               << "Trip-Goa-Jan-a1b2c3.md";
        // With no title the name starts with "chat"; the next row expects the same for an empty
        // one.
        QTest::newRow("untitled") << "-"
                                  << "x-a1b2c3"
                                  << "chat-a1b2c3.md";
        QTest::newRow("empty title") << ""
                                     << "a1b2c3"
                                     << "chat-a1b2c3.md";
        // The title shrinks to one dash, and the separator before the id adds the second. It is
        // not empty, so "chat" does not step in.
        QTest::newRow("symbols only") << "?!*"
                                      << "a1b2c3"
                                      << "--a1b2c3.md";
        // An id shorter than six characters is used whole.
        QTest::newRow("short id") << "Notes"
                                  << "42"
                                  << "Notes-42.md";
        // The last six characters are b/../x. Both slashes turn into dashes while the dots stay,
        // so the result is a single file name without folders.
        QTest::newRow("id with a slash") << "Notes"
                                         << "ab/../x"
                                         << "Notes-b-..-x.md";
        // The emoji takes two UTF-16 units, which makes the id seven long. Cutting at six leaves
        // half of the pair in front of xyzwv, and that half has to become a dash, giving Hi, the
        // separator and then -xyzwv.
        QTest::newRow("cut through a surrogate pair")
            << "Hi" << QString::fromUtf8("\xF0\x9F\x98\x80xyzwv") << "Hi--xyzwv.md";
    }
    void chatFileNames() {
        QFETCH(QString, title);
        QFETCH(QString, id);
        QFETCH(QString, name);
        const auto t =
            makeThread(id, title == QLatin1String("-") ? std::nullopt : std::optional<QString>(title));
        QCOMPARE(AppState::chatFileName(t), name);
    }

    void downloadNoticeFollowsTheFile_data() {
        QTest::addColumn<int>("outcome");    // FilePicker::SaveOutcome, or -1 for a failed export
        QTest::addColumn<QString>("notice"); // "-" none
        QTest::newRow("saved") << int(FilePicker::SaveOutcome::Saved) << "Chat downloaded as Markdown";
        QTest::newRow("cancelled") << int(FilePicker::SaveOutcome::Cancelled) << "-";
        QTest::newRow("write failed")
            << int(FilePicker::SaveOutcome::Failed) << "The chat could not be saved";
        QTest::newRow("export refused") << -1 << "-";
    }
    // Runs the export and the save in a row; the notice has to match how the save ended, not
    // merely that the download worked.
    void downloadNoticeFollowsTheFile() {
        QFETCH(int, outcome);
        QFETCH(QString, notice);
        // The value -1 is no outcome of the picker, so it must not be cast to one.
        if (outcome >= 0) picker->saveAnswer = FilePicker::SaveOutcome(outcome);
        service->route("GET", QStringLiteral("/api/threads/t1/export.md"),
                       outcome < 0 ? FakeReply::json({{"detail", "Export is off"}}, 403)
                                   : FakeReply::text("# Trip\n\nhello", 200, "text/markdown"));
        QSignalSpy notices(state.get(), &AppState::notices);
        awaitDone([&](auto d) {
            state->downloadChat(makeThread(QStringLiteral("t1"), QStringLiteral("Trip")), d);
        });
        QCOMPARE(notices.isEmpty() ? QStringLiteral("-") : notices.first().first().toString(), notice);
        // Cancelling is the user's own choice and gives no notice, and a refused export reports
        // through the banner instead.
        QCOMPARE(notices.size(), notice == QLatin1String("-") ? 0 : 1);
        // The picker is not opened at all when there is nothing to save.
        QCOMPARE(picker->saves, outcome < 0 ? 0 : 1);
        if (outcome < 0) {
            QCOMPARE(state->banner(), std::optional<QString>(QStringLiteral("Export is off")));
            // No file reached the picker in this case, so there is no name, type or content to
            // compare.
            return;
        }
        QCOMPARE(picker->suggestedName, QStringLiteral("Trip-t1.md"));
        QCOMPARE(picker->mimeType, QStringLiteral("text/markdown"));
        QCOMPARE(picker->bytes, QByteArray("# Trip\n\nhello"));
    }

    // Attaching without an open thread first creates one, which then becomes the open thread and
    // the first in the list.
    void attachCreatesThreadOnceAndUploads() {
        service->enqueue("POST", QStringLiteral("/api/threads"), FakeReply::json({{"id", "t9"}}));
        service->route("POST", QStringLiteral("/api/threads/t9/files"),
                       FakeReply::json({{"id", "f1"}, {"name", "a.txt"}}));
        // The outer optional tells that the callback ran, the inner one holds an exception if
        // there was one.
        std::optional<std::optional<ApiException>> result;
        // By the time the callback has run the upload is over, so the flag is recorded at every
        // change signal to catch it while it is on.
        QList<bool> uploadingSeen;
        // Serves as the connection's context: the state outlives this function, and the watcher is
        // destroyed before the list above, which ends the connection while the list still exists.
        QObject watcher;
        connect(state.get(), &AppState::changed, &watcher, [&] { uploadingSeen << state->uploading(); });
        state->attach(QStringLiteral("a.txt"), "hello", QStringLiteral("text/plain"),
                      [&](std::optional<ApiException> e) { result = e; });
        QTRY_VERIFY(result);
        QVERIFY(!result->has_value());
        QCOMPARE(state->currentThread()->id, QStringLiteral("t9"));
        QCOMPARE(state->threads().first().id, QStringLiteral("t9"));
        // The new thread is requested with an empty object, so no title is made up from the file
        // name.
        QCOMPARE(json::dump(service->requestsTo("POST", QStringLiteral("/api/threads")).first().json()),
                 QStringLiteral("{}"));
        const auto upload = lastTo("POST", QStringLiteral("/api/threads/t9/files"));
        QCOMPARE(upload.parts.size(), 1);
        QCOMPARE(upload.parts.first().filename, QStringLiteral("a.txt"));
        QCOMPARE(upload.parts.first().data, QByteArray("hello"));
        QCOMPARE(state->pendingAttachments().size(), 1);
        QVERIFY(uploadingSeen.contains(true));
        QVERIFY(!state->uploading());

        // A second file goes to the same thread; a refused one shows in the banner.
        service->enqueue("POST", QStringLiteral("/api/threads/t9/files"),
                         FakeReply::json({{"detail", "Too large"}}, 413));
        // Without this the wait below would succeed at once on the first upload's result.
        result.reset();
        state->attach(QStringLiteral("b.bin"), "x", std::nullopt,
                      [&](std::optional<ApiException> e) { result = e; });
        QTRY_VERIFY(result);
        // A refusal by the service counts as handled: it goes to the banner and not to the
        // callback. Compare attachPassesOnNetworkFailure().
        QVERIFY(!result->has_value());
        QCOMPARE(state->banner(), std::optional<QString>(QStringLiteral("Too large")));
        // Still the single creation from the first attach, so the second file reused t9.
        QCOMPARE(service->count("POST", QStringLiteral("/api/threads")), 1);
        QCOMPARE(state->pendingAttachments().size(), 1);

        QSignalSpy changed(state.get(), &AppState::changed);
        state->removePending(QStringLiteral("nope"));
        QCOMPARE(state->pendingAttachments().size(), 1);
        state->removePending(QStringLiteral("f1"));
        QVERIFY(state->pendingAttachments().isEmpty());
        // Both calls signal a change, including the one whose id matched nothing.
        QCOMPARE(changed.count(), 2);
    }

    // Here the connection breaks without an HTTP answer, so there is no detail to show and the
    // caller gets the exception itself.
    void attachPassesOnNetworkFailure() {
        StateSetup::currentThread(*state) = makeThread(QStringLiteral("t1"));
        service->route("POST", QStringLiteral("/api/threads/t1/files"), FakeReply::dropped());
        std::optional<std::optional<ApiException>> result;
        state->attach(QStringLiteral("a.txt"), "x", std::nullopt,
                      [&](std::optional<ApiException> e) { result = e; });
        QTRY_VERIFY_WITH_TIMEOUT(result, 10000);
        QVERIFY(result->has_value());
        // The flag has to be cleared on failure too, or the state would go on showing an upload.
        QVERIFY(!state->uploading());
        QVERIFY(state->pendingAttachments().isEmpty());
    }

    void takeoverDone_data() {
        QTest::addColumn<QByteArray>("takeover");
        QTest::addColumn<bool>("toTask");
        QTest::newRow("task") << QByteArray(R"({"session_id":"s1","task_id":"k7"})") << true;
        // A number is accepted as a task id as well as a string.
        QTest::newRow("numeric task id") << QByteArray(R"({"task_id":12})") << true;
        QTest::newRow("no task id") << QByteArray(R"({"session_id":"s1"})") << false;
        QTest::newRow("empty task id") << QByteArray(R"({"task_id":""})") << false;
        // The word null as a string counts as no id, just like an empty one.
        QTest::newRow("task id null text") << QByteArray(R"({"task_id":"null"})") << false;
    }
    // With a usable task id the answer goes to that task; otherwise the open thread gets a new run
    // that asks for the browser task again.
    void takeoverDone() {
        QFETCH(QByteArray, takeover);
        QFETCH(bool, toTask);
        StateSetup::currentThread(*state) = makeThread(QStringLiteral("t1"));
        // Both paths have a reply ready, so a call that takes the wrong one fails in the checks
        // below and not for lack of an answer.
        service->route("POST", QStringLiteral("/api/tasks/*/answer"), FakeReply::json({{"ok", true}}));
        service->route("POST", QStringLiteral("/api/threads/t1/runs/stream"),
                       events({Json{{"type", "end"}}}));
        ChatMessagePtr message = ChatMessage::assistant();
        message->takeover = TakeoverRequest::fromJson(json::parse(takeover));
        awaitDone([&](auto d) { state->takeoverDone(message, d); });
        // The request is marked as cleared whichever path is taken.
        QVERIFY(message->takeover->cleared);
        QVERIFY(service->waitForRequest(1));
        if (toTask) {
            const auto answer = service->requestsTo("POST", QStringLiteral("/api/tasks/*/answer"));
            QCOMPARE(answer.size(), 1);
            QCOMPARE(json::text(answer.first().json(), "answer"),
                     QStringLiteral("done \u2014 I cleared the browser check, continue"));
        } else {
            const auto run = service->requestsTo("POST", QStringLiteral("/api/threads/t1/runs/stream"));
            QCOMPARE(run.size(), 1);
            QCOMPARE(json::text(run.first().json(), "input"),
                     QStringLiteral("I cleared the check in the browser. Run the same browser task again."));
        }
    }

    void takeoverCalls() {
        service->route("GET", QStringLiteral("/api/browser/sessions/*/screenshot"),
                       FakeReply::json({{"png_base64", "AAA"}, {"width", 800}}));
        // Three replies for three calls, used in this order: a boolean true, the text "true" and a
        // server error.
        service->enqueue("POST", QStringLiteral("/api/browser/sessions/*/input"),
                         FakeReply::json({{"ok", true}}));
        service->enqueue("POST", QStringLiteral("/api/browser/sessions/*/input"),
                         FakeReply::json({{"ok", "true"}}));
        service->enqueue("POST", QStringLiteral("/api/browser/sessions/*/input"),
                         FakeReply::json({{"detail", "x"}}, 500));
        std::optional<std::optional<Json>> shot;
        takeover::screenshot(*state, QStringLiteral("s 1"), [&](std::optional<Json> s) { shot = s; });
        QTRY_VERIFY(shot);
        QCOMPARE(json::text(**shot, "png_base64"), QStringLiteral("AAA"));
        // The space in the session id has to arrive encoded as %20.
        QCOMPARE(service->requests().last().rawPath, QByteArray("/api/browser/sessions/s%201/screenshot"));
        QList<bool> took;
        const Json click{{"kind", "click"}, {"x", 10}, {"y", 20}};
        for (int i = 0; i < 3; ++i) {
            takeover::input(*state, QStringLiteral("s1"), click, [&](bool ok) { took << ok; });
            // Waiting for each result before the next call keeps the calls paired with the queued
            // replies.
            QTRY_COMPARE(took.size(), i + 1);
        }
        // Success needs a real boolean, so the text "true" counts as a failure, as does the error.
        QCOMPARE(took, (QList<bool>{true, false, false}));
        QCOMPARE(json::dump(service->requests().last().json()), json::dump(click));
        // These failures are reported through the callback alone, even the one with a detail.
        QVERIFY(!state->banner());
    }

    void screenAndLinks() {
        QSignalSpy changed(state.get(), &AppState::changed);
        // A section is passed as well, to show that the dashboard screen ignores it.
        state->setScreen(QStringLiteral("dashboard"), QStringLiteral("money"), QStringLiteral("voice"));
        QCOMPARE(state->screenDashboard(), std::optional<QString>(QStringLiteral("money")));
        QVERIFY(!state->screenSettingsSection());
        state->setScreen(QStringLiteral("work"), QStringLiteral("money"));
        QCOMPARE(state->screen(), QStringLiteral("work"));
        // Moving to another screen drops the dashboard name, even when one is passed along.
        QVERIFY(!state->screenDashboard());
        state->setScreen(QStringLiteral("settings"), std::nullopt, QStringLiteral("voice"));
        QCOMPARE(state->screenSettingsSection(), std::optional<QString>(QStringLiteral("voice")));
        // Recording the current screen sends no change signal in any of the three calls.
        QCOMPARE(changed.count(), 0);

        QVERIFY(!state->openUrl(QStringLiteral("not a uri at all")));
        QVERIFY(!state->openUrl(QStringLiteral("file:///etc/passwd")));
        // A refused address must return false without reaching the opener; the https one below is
        // passed on.
        QVERIFY(opener->opened.isEmpty());
        QVERIFY(state->openUrl(QStringLiteral("https://example.com/a")));
        QCOMPARE(opener->opened.size(), 1);
    }

    // Starting a new thread clears the conversation but not what the user has yet to send: the
    // queued text and the uploaded file are still there.
    void newThreadKeepsQueueAndAttachments() {
        openConversation();
        StateSetup::sendQueue(*state) << QStringLiteral("later");
        StateSetup::pendingAttachments(*state) << Attachment::fromJson(Json{{"id", "f1"}});
        state->newThread();
        QVERIFY(!state->currentThread());
        QVERIFY(state->messages().isEmpty());
        QCOMPARE(state->sendQueue().size(), 1);
        QCOMPARE(state->pendingAttachments().size(), 1);
    }
};

// The GUI-less main is enough because the picker and the link opener are fakes. The moc file has
// to be included after it since the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TstThreads)
#include "tst_threads.moc"
