/*
 * Checks how a chat message takes shape from streamed events, from stored history and from plain
 * text, and how client actions are put into words. Most cases are table rows: earlier events are
 * applied to a new assistant message, one more event follows, and the resulting state is turned
 * into JSON and compared with the members the row names. Failing events are checked the same way,
 * so the state left behind by a type failure is part of what is fixed here. Tests that depend on
 * time create a FixedClock before the message, because timestamps are compared with that clock.
 */
#include "models/ChatMessage.h"
#include "models/DescribeClientAction.h"
#include "support/FixedClock.h"
#include "support/TestCase.h"

namespace {

// The text must end in a zero byte, because the string view finds its length by scanning for it.
Json J(const char* text) {
    return json::parse(std::string_view(text));
}

// An absent value becomes null rather than "", so a row can tell "no id" from "an id that is
// empty".
Json opt(const std::optional<QString>& v) {
    return v ? Json(json::toStd(*v)) : Json(nullptr);
}

// Starting from an explicit array makes an empty list come out as [], which is what rows such as
// the mail link one expect for "links".
Json texts(const QStringList& items) {
    Json out = Json::array();
    for (const QString& s : items)
        out.push_back(json::toStd(s));
    return out;
}

// Everything apply can change, as one JSON value, so a table row can state what it expects.
Json snapshot(const ChatMessage& m) {
    Json s = Json::object();
    s["text"] = json::toStd(m.text());
    // The count is kept apart from the text on purpose: after a content reset the text is empty
    // while the count stays, so neither can be worked out from the other.
    s["streaming"] = m.streaming;
    s["streamedChars"] = m.streamedChars;
    s["runId"] = opt(m.runId);
    s["status"] = opt(m.status);
    s["error"] = opt(m.error);
    Json steps = Json::array();
    for (const StepItem& st : m.steps) {
        // The end time is reduced to a yes or no, which keeps clock values out of the table rows;
        // stepTimes compares the actual times.
        Json e = {{"tool", json::toStd(st.tool)},
                  {"label", json::toStd(st.label)},
                  {"detail", json::toStd(st.detail)},
                  {"done", st.done},
                  {"ok", st.ok},
                  {"ended", st.endedAt.has_value()}};
        // This is the duration the event reported, not one worked out from the clock. A step can
        // therefore be ended and still have null here.
        e["elapsed"] = st.elapsedSeconds ? Json(*st.elapsedSeconds) : Json(nullptr);
        steps.push_back(e);
    }
    s["steps"] = steps;
    Json todos = Json::array();
    for (const TodoItem& t : m.todos)
        todos.push_back({json::toStd(t.text), json::toStd(t.status)});
    s["todos"] = todos;
    Json followups = Json::array();
    for (const Followup& f : m.followups)
        followups.push_back({json::toStd(f.label), json::toStd(f.prompt)});
    s["followups"] = followups;
    Json cards = Json::array();
    for (const CardData& c : m.cards) {
        cards.push_back({{"kind", json::toStd(c.kind)}, {"id", opt(c.id)}, {"payload", c.payload}});
    }
    s["cards"] = cards;
    Json connect = Json::array();
    for (const ConnectCard& c : m.connectCards) {
        connect.push_back({json::toStd(c.app), json::toStd(c.url), json::toStd(c.reason)});
    }
    s["connectCards"] = connect;
    Json browser = Json::array();
    for (const BrowserStep& b : m.browserSteps) {
        browser.push_back({b.step, opt(b.url), json::toStd(b.summary), opt(b.screenshotUrl)});
    }
    s["browserSteps"] = browser;
    Json work = Json::array();
    for (const WorkItem& w : m.workItems) {
        work.push_back({json::toStd(w.type), json::toStd(w.action), json::toStd(w.title), json::toStd(w.at),
                        opt(w.condition), opt(w.cadence), json::toStd(w.status)});
    }
    s["workItems"] = work;
    Json requests = Json::array();
    for (const InputRequest& r : m.inputRequests) {
        requests.push_back({{"task_id", opt(r.taskId)},
                            {"title", json::toStd(r.title)},
                            {"question", json::toStd(r.question)},
                            {"answered", r.answered}});
    }
    s["inputRequests"] = requests;
    // Null stands for "no approval asked for", which differs from an approval with an empty action
    // list. The failure rows rely on this to show that nothing half read was stored.
    if (m.approval) {
        Json actions = Json::array();
        for (const ActionRequest& a : m.approval->actions) {
            Json scopes = Json::array();
            for (const GrantScope& g : a.scopes)
                scopes.push_back({json::toStd(g.scope), json::toStd(g.label)});
            actions.push_back({{"name", json::toStd(a.name)},
                               {"args", a.args},
                               {"target", opt(a.target)},
                               {"description", json::toStd(a.description)},
                               {"scopes", scopes}});
        }
        s["approval"] = {{"runId", json::toStd(m.approval->runId)},
                         {"actions", actions},
                         {"allowed", texts(m.approval->allowedDecisions)},
                         {"tainted", m.approval->tainted}};
    } else {
        s["approval"] = nullptr;
    }
    s["ackText"] = opt(m.ackText);
    s["browserDone"] = m.browserDone;
    s["browserFailed"] = m.browserFailed;
    // Members that the event left out stay visible as null inside the object, so a row can prove
    // that a second takeover did not inherit values from the first.
    if (m.takeover) {
        s["takeover"] = {{"session_id", opt(m.takeover->sessionId)},
                         {"url", opt(m.takeover->url)},
                         {"reason", opt(m.takeover->reason)},
                         {"task_id", opt(m.takeover->taskId)},
                         {"screenshot_url", opt(m.takeover->screenshotUrl)},
                         {"cleared", m.takeover->cleared}};
    } else {
        s["takeover"] = nullptr;
    }
    s["reasoning"] = json::toStd(m.reasoning);
    // Presence is enough for the rows; the length of the reasoning is covered by reasoningSeconds.
    s["reasoningStarted"] = m.reasoningStartedAt.has_value();
    s["reasoningEnded"] = m.reasoningEndedAt.has_value();
    Json actions = Json::array();
    for (const ClientAction& a : m.clientActions)
        actions.push_back(json::toStd(a.action));
    s["clientActions"] = actions;
    s["actionNotes"] = texts(m.actionNotes);
    s["links"] = texts(m.links);
    Json flags = Json::array();
    for (const SentinelFlag& f : m.sentinelFlags)
        flags.push_back({json::toStd(f.pattern), json::toStd(f.tool), json::toStd(f.snippet)});
    s["sentinelFlags"] = flags;
    return s;
}

// Expects an array of [type, data] pairs and applies them in order. The return values are dropped,
// and a failure in one of these events leaves the function and fails the test, so setup events
// must be valid.
void applyAll(ChatMessage& m, const Json& events) {
    for (const Json& e : events)
        m.apply(SseEvent{json::toQString(e.at(0).get<std::string>()), e.at(1)});
}

// Top-level members that the row does not name are ignored, but a named member is compared whole:
// a row that lists "steps" must give each step with all its members. The checks return from this
// helper and not from the test that called it, so the call belongs at the end of a test, as in
// apply.
void compareSubset(const Json& actual, const Json& expected) {
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // Checking for the key first makes a misspelt member name fail the row under that name
        // instead of being looked up.
        QVERIFY2(actual.contains(it.key()), it.key().c_str());
        // Comparing the dumped text makes the match exact in kind as well as value, so the number
        // 7 does not match the string "7".
        const QString got = json::dump(actual[it.key()]);
        const QString want = json::dump(it.value());
        if (got != want) {
            QFAIL(
                qPrintable(QStringLiteral("%1: got %2, want %3").arg(json::toQString(it.key()), got, want)));
        }
    }
}

} // namespace

// Qt Test runs each slot as a test and calls the slot of the same name ending in _data first to
// get its rows, so the two names must be changed together.
class TstChatMessage : public TestCase {
    Q_OBJECT
private Q_SLOTS:
    // An assistant message starts out streaming and stamped with the current time, since events
    // will fill it. A user message is complete at once and has no creation time.
    void builders() {
        FixedClock clock;
        const ChatMessagePtr a = ChatMessage::assistant();
        QCOMPARE(a->role, Role::assistant);
        QVERIFY(a->streaming);
        QCOMPARE(a->createdAt, std::optional<QDateTime>(clock.now()));
        QVERIFY(a->text().isEmpty());
        const ChatMessagePtr u = ChatMessage::user(QStringLiteral("hi"));
        QCOMPARE(u->role, Role::user);
        QVERIFY(!u->streaming);
        QVERIFY(!u->createdAt);
        QCOMPARE(u->text(), QStringLiteral("hi"));
    }

    // Each row: events applied first, then one event; what apply returned (or that it failed
    // with a type failure) and the members the row cares about afterwards.
    void apply_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("outcome"); // 1 changed, 0 unchanged, -1 type failure
        QTest::addColumn<QByteArray>("expected");

        // The values must be streamed in the order of the addColumn calls above and with the same
        // types, which is why the literals are wrapped in QByteArray and QString.
        const auto row = [](const char* name, const char* before, const char* type, const char* data,
                            int outcome, const char* expected) {
            QTest::newRow(name) << QByteArray(before) << QString::fromLatin1(type) << QByteArray(data)
                                << outcome << QByteArray(expected);
        };

        // The run id is stored and apply still returns false, so the return value does not mean
        // that no member was touched.
        row("metadata sets run id", "[]", "metadata", R"({"run_id":"r1"})", 0, R"({"runId":"r1"})");
        // Leaving out run_id clears the stored one. A result event differs: without a run_id it
        // keeps the id it finds.
        row("metadata without run id clears it", R"([["metadata",{"run_id":"r1"}]])", "metadata", "{}", 0,
            R"({"runId":null})");
        // The count adds up over the tokens: 2 + 3 + 1 = 6, with the blank one included.
        row("tokens append and count", R"([["token",{"content":"ab"}],["token",{"content":"cde"}]])", "token",
            R"({"content":" "})", 1, R"({"text":"abcde ","streamedChars":6})");
        // The letter is one unit and the emoji a surrogate pair of two, which gives 3.
        row("token counts UTF-16 units", "[]", "token", R"({"content":"a\ud83d\ude00"})", 1,
            R"({"streamedChars":3})");
        // Whitespace is added to the text but does not count as the start of the answer, so
        // reasoning stays open.
        row("blank token keeps reasoning open", R"([["reasoning",{"content":"hmm"}]])", "token",
            R"({"content":"  \n"})", 1, R"({"reasoningStarted":true,"reasoningEnded":false})");
        // The blank that came earlier is kept, so the text is " x"; it is the non-blank token that
        // ends reasoning.
        row("first real token ends reasoning",
            R"([["reasoning",{"content":"hmm"}],["token",{"content":" "}]])", "token", R"({"content":"x"})",
            1, R"({"text":" x","reasoningEnded":true})");
        // The acknowledgement is trimmed before it is stored.
        row("ack on empty text", "[]", "ack", R"({"text":"  On it  "})", 1, R"({"ackText":"On it"})");
        // An ack without text is not ignored: it removes the earlier one.
        row("ack without text", R"([["ack",{"text":"a"}]])", "ack", "{}", 1, R"({"ackText":null})");
        row("ack after first token", R"([["token",{"content":"x"}]])", "ack", R"({"text":"late"})", 1,
            R"({"ackText":null})");
        row("reasoning appends", R"([["reasoning",{"content":"a"}]])", "reasoning", R"({"content":"b"})", 1,
            R"({"reasoning":"ab","reasoningStarted":true})");
        // In JSON \/ is just a slash, so the stored link has plain slashes. A web link is listed
        // in links and yields no note.
        row("client action web link", "[]", "client_action",
            R"({"id":"c1","action":"open_url","args":{"url":"https:\/\/x.org/a"}})", 1,
            R"({"clientActions":["open_url"],"links":["https:\/\/x.org/a"],"actionNotes":[]})");
        // Both actions are recorded, but the link is listed once.
        row("same web link twice",
            R"([["client_action",{"action":"open_url","args":{"url":"https:\/\/x.org"}}]])", "client_action",
            R"({"action":"open_url","args":{"url":"https:\/\/x.org"}})", 1,
            R"({"clientActions":["open_url","open_url"],"links":["https:\/\/x.org"]})");
        // Links that are not web links stay out of links and leave a general note in their place.
        row("client action mail link is a note", "[]", "client_action",
            R"({"action":"open_url","args":{"url":"mailto:a@b.org"}})", 1,
            R"({"links":[],"actionNotes":["Opened a link"]})");
        // The note uses display names: the target work reads "Tasks & goals", and the id due_today
        // becomes "Due Today".
        row("client action navigate", "[]", "client_action",
            R"({"action":"navigate","args":{"to":"work","id":"due_today"}})", 1,
            R"({"actionNotes":["Opened Tasks & goals → Due Today"]})");
        // A missing action name counts as nothing to do and returns false, whereas args of the
        // wrong kind, further down, is a type failure.
        row("client action without name", "[]", "client_action", R"({"args":{"x":1}})", 0,
            R"({"clientActions":[]})");
        // The count covers what was streamed in total, so it outlives the text it counted.
        row("content reset keeps count", R"([["token",{"content":"abc"}]])", "content_reset", "{}", 1,
            R"({"text":"","streamedChars":3})");
        // Without a label the step gets "Working on it". It starts with ok true, and that holds
        // until an end event says otherwise.
        row("step start", "[]", "step", R"({"tool":"web","event":"tool_start","detail":"d"})", 1,
            R"({"steps":[{"tool":"web","label":"Working on it","detail":"d","done":false,"ok":true,"ended":false,"elapsed":null}]})");
        // With two open steps of the same tool, the end goes to the most recent one. The first
        // stays open, waiting for an end of its own.
        row("step end closes the later open step",
            R"([["step",{"tool":"a","event":"tool_start","label":"1"}],["step",{"tool":"a","event":"tool_start","label":"2"}]])",
            "step", R"({"tool":"a","event":"tool_end","ok":false,"elapsed_s":1.5})", 1,
            R"({"steps":[{"tool":"a","label":"1","detail":"","done":false,"ok":true,"ended":false,"elapsed":null},)"
            R"({"tool":"a","label":"2","detail":"","done":true,"ok":false,"ended":true,"elapsed":1.5}]})");
        // An end that matches no open step is not lost: it adds a step that is already finished,
        // with "tool" standing in for both name and label.
        row("step end without open step", "[]", "step", R"({"event":"tool_end"})", 1,
            R"({"steps":[{"tool":"tool","label":"tool","detail":"","done":true,"ok":true,"ended":true,"elapsed":null}]})");
        row("todos", "[]", "todos", R"({"items":[{"status":"done","content":"a"},3]})", 1,
            R"({"todos":[["a","done"],["3",""]]})");
        row("todos without items", R"([["todos",{"items":[1]}]])", "todos", "{}", 1, R"({"todos":[]})");
        row("followups replace", R"([["followups",{"questions":[{"label":"a","prompt":"b"}]}]])", "followups",
            R"({"questions":[{"label":"c","prompt":"d"}]})", 1, R"({"followups":[["c","d"]]})");
        // The new card takes the place of the old one with the same id, so the order on display
        // does not change. The id is also written into the payload, while the card without an id
        // keeps an empty payload.
        row("card with same id replaced in place",
            R"([["card",{"id":"k","kind":"a"}],["card",{"kind":"b"}]])", "card",
            R"({"id":"k","kind":"c","payload":{"v":1}})", 1,
            R"({"cards":[{"kind":"c","id":"k","payload":{"v":1,"id":"k"}},{"kind":"b","id":null,"payload":{}}]})");
        // A number is accepted as id and stored as the string "7", in the payload too. The kind
        // falls back to "summary".
        row("card with number id", "[]", "card", R"({"id":7,"payload":{"a":1}})", 1,
            R"({"cards":[{"kind":"summary","id":"7","payload":{"a":1,"id":"7"}}]})");
        row("connect card", "[]", "connect_card", R"({"app":"composio:gmail"})", 1,
            R"({"connectCards":[["composio:gmail","",""]]})");
        // A type in the data wins over the event name: the item is an x and not a goal. When the
        // data has none, as in the next row, the event name is used.
        row("work item keeps type first", "[]", "goal", R"({"title":"Run","type":"x","id":1})", 1,
            R"({"workItems":[["x","","x","",null,null,""]]})");
        row("task", "[]", "task", R"({"id":"t1"})", 1,
            R"({"workItems":[["task","","task","",null,null,""]]})");
        row("watch after reminder", R"([["reminder",{"at":"9"}]])", "watch", "{}", 1,
            R"({"workItems":[["reminder","","reminder","",null,null,""],["watch","","watch","",null,null,""]]})");
        // The numeric task id becomes a string, the missing title becomes "Task", and the unknown
        // key is dropped.
        row("input required", "[]", "input_required", R"({"question":"Why?","task_id":4,"extra":1})", 1,
            R"({"inputRequests":[{"task_id":"4","title":"Task","question":"Why?","answered":false}]})");
        // A missing number is filled in from the position in the list: one step is already there,
        // so this one is 2, although the earlier step calls itself 5. The new step also sets
        // browserDone back to false, since the browser is at work again.
        row("browser step numbered when absent",
            R"([["browser_step",{"step":5}],["browser_done",{"ok":true}]])", "browser_step",
            R"({"url":"https:\/\/a.org","screenshot_url":"/s.png"})", 1,
            R"({"browserSteps":[[5,null,"",null],[2,"https:\/\/a.org","","/s.png"]],"browserDone":false})");
        row("browser done failed", "[]", "browser_done", R"({"ok":false})", 1,
            R"({"browserDone":true,"browserFailed":true})");
        // Leaving out ok means success; the row above needs an explicit false to report a failure.
        row("browser done ok absent", "[]", "browser_done", "{}", 1,
            R"({"browserDone":true,"browserFailed":false})");
        row("browser human check", "[]", "browser_human_check", "{}", 1, R"({"browserDone":false})");
        // The second takeover replaces the first as a whole, so members missing from it are null
        // rather than carried over.
        row("browser takeover", R"([["browser_takeover",{"session_id":"old"}]])", "browser_takeover",
            R"({"url":"https:\/\/a.org","session_id":"s","x":1})", 1,
            R"({"takeover":{"session_id":"s","url":"https:\/\/a.org","reason":null,"task_id":null,"screenshot_url":null,"cleared":false}})");
        // The single grant option goes to the first request, so "pay" has no target and no scopes.
        // The scope entry 5 is skipped, and s1 without a label uses its own name. The string
        // "true" does not count as tainted; only a real boolean does. The run id comes from the
        // earlier metadata, and with no review config the decisions are approve and reject.
        row("approval two requests one option", R"([["metadata",{"run_id":"r9"}]])", "approval_required",
            R"({"action_requests":[{"name":"send","args":{"to":"a"}},{"name":"pay"}],)"
            R"("grant_options":[{"target":"a@b","description":"mail","scopes":[{"scope":"s1"},5,{"scope":"s2","label":"L"}]}],"tainted":"true"})",
            1,
            R"({"approval":{"runId":"r9","actions":[)"
            R"({"name":"send","args":{"to":"a"},"target":"a@b","description":"mail","scopes":[["s1","s1"],["s2","L"]]},)"
            R"({"name":"pay","args":{},"target":null,"description":"","scopes":[]}],"allowed":["approve","reject"],"tainted":false}})");
        // With neither requests nor a run id the approval still exists, holding an empty list and
        // an empty run id.
        row("approval decisions from review config", "[]", "approval_required",
            R"({"review_configs":[{"allowed_decisions":["approve","edit"]}],"tainted":true})", 1,
            R"({"approval":{"runId":"","actions":[],"allowed":["approve","edit"],"tainted":true}})");
        // The new flags replace the earlier ones, the string "x" is skipped, and missing members
        // become empty strings.
        row("sentinel keeps objects", R"([["sentinel",{"flags":[{"a":1}]}]])", "sentinel",
            R"({"flags":[{"tool":"web"},"x"]})", 1, R"({"sentinelFlags":[["","web",""]]})");
        // A result closes whatever is still open: streaming, reasoning and the browser run. The
        // browser is marked done here because a step exists; the row with no browser steps below
        // expects false.
        row("result fills empty text", R"([["reasoning",{"content":"r"}],["browser_step",{}]])", "result",
            R"({"status":"done","run_id":"r2","final_text":"Final"})", 1,
            R"({"streaming":false,"status":"done","runId":"r2","text":"Final","reasoningEnded":true,"browserDone":true})");
        // The text left after the reset is a lone tab, which counts as blank, so the final text
        // replaces it. The count is 3 + 1 = 4 and does not include the final text.
        row("result replaces blank text",
            R"([["token",{"content":"abc"}],["content_reset",{}],["token",{"content":"\t"}]])", "result",
            R"({"final_text":"Final"})", 1, R"({"text":"Final","streamedChars":4})");
        // Streamed text wins over the final text. The error event set the status to "error", and a
        // result without a status clears it.
        row("result keeps text and clears status",
            R"([["metadata",{"run_id":"r1"}],["token",{"content":"Mine"}],["error",{}]])", "result",
            R"({"final_text":"Final"})", 1,
            R"({"text":"Mine","status":null,"runId":"r1","browserDone":false})");
        // An error that arrives after the run was done is recorded without changing the status.
        // With no message, the code serves as the error text.
        row("error after done", R"([["result",{"status":"done"}]])", "error", R"({"code":"E42"})", 1,
            R"({"status":"done","error":"E42"})");
        row("error without message or code", "[]", "error", "{}", 1,
            R"({"streaming":false,"status":"error","error":"error"})");
        row("end", "[]", "end", "{}", 1, R"({"streaming":false})");
        row("category is not applied", "[]", "category", R"({"id":"finance"})", 0, R"({"streaming":true})");

        // A key of the wrong kind: what came before the key stays.
        row("token content of wrong kind", R"([["token",{"content":"a"}]])", "token", R"({"content":5})", -1,
            R"({"text":"a","streamedChars":1})");
        // The old list is cleared first and each question is added as it is read. The second one
        // lacks its prompt and fails, so just c and d remain.
        row("followups cleared before a bad question",
            R"([["followups",{"questions":[{"label":"a","prompt":"b"}]}]])", "followups",
            R"({"questions":[{"label":"c","prompt":"d"},{"label":"e"}]})", -1,
            R"({"followups":[["c","d"]]})");
        // The step is marked done and ended before ok is read, so the bad "yes" leaves ok at true
        // and elapsed_s unread. Data without an event key is treated as an end.
        row("step end marked done before bad ok", R"([["step",{"tool":"a","event":"tool_start"}]])", "step",
            R"({"tool":"a","ok":"yes","elapsed_s":2})", -1,
            R"({"steps":[{"tool":"a","label":"Working on it","detail":"","done":true,"ok":true,"ended":true,"elapsed":null}]})");
        // Streaming stops and the status is set before the message is read, so a malformed error
        // event cannot leave the message looking busy. The error text itself stays empty.
        row("error stops streaming before bad message", "[]", "error", R"({"message":5,"code":"c"})", -1,
            R"({"streaming":false,"status":"error","error":null})");
        // The failure on status comes after streaming and the browser run are closed but before
        // the final text is used, so the text stays empty.
        row("result with bad status", R"([["browser_step",{}]])", "result",
            R"({"status":3,"final_text":"F"})", -1,
            R"({"streaming":false,"browserDone":true,"status":null,"text":""})");
        // The approval is stored once it has been read completely. A failure part way leaves null
        // and not a request with missing actions.
        row("approval request not an object", "[]", "approval_required", R"({"action_requests":["send"]})",
            -1, R"({"approval":null})");
        row("approval review config not an object", "[]", "approval_required",
            R"({"review_configs":["approve"]})", -1, R"({"approval":null})");
        // Cards, connect cards and browser steps are read in full before they join their list, so
        // a failure adds no entry.
        row("card with bad kind", "[]", "card", R"({"id":"k","kind":1})", -1, R"({"cards":[]})");
        row("connect card without app", "[]", "connect_card", R"({"url":"u"})", -1, R"({"connectCards":[]})");
        row("browser step with bad url", "[]", "browser_step", R"({"url":3})", -1, R"({"browserSteps":[]})");
        // The new id is read before the old one is replaced, so r1 survives.
        row("metadata with bad run id", R"([["metadata",{"run_id":"r1"}]])", "metadata", R"({"run_id":1})",
            -1, R"({"runId":"r1"})");
        row("client action with bad args", "[]", "client_action", R"({"action":"copy_text","args":[1]})", -1,
            R"({"clientActions":[]})");
    }

    void apply() {
        QFETCH(QByteArray, before);
        QFETCH(QString, type);
        QFETCH(QByteArray, data);
        QFETCH(int, outcome);
        QFETCH(QByteArray, expected);

        // The clock has to exist before the message is created and outlive the events, since both
        // take times from it.
        FixedClock clock;
        ChatMessagePtr m = ChatMessage::assistant();
        applyAll(*m, json::parse(before));
        const SseEvent event{type, json::parse(data)};
        // After an expected failure the test goes on to compare the snapshot, which fixes how far
        // the event got before it failed.
        if (outcome < 0) {
            QVERIFY_THROWS_EXCEPTION(json::TypeError, m->apply(event));
        } else {
            QCOMPARE(m->apply(event), outcome == 1);
        }
        compareSubset(snapshot(*m), json::parse(expected));
    }

    // A long answer is kept to the cap and ends with the notice; what streams after it is dropped
    // while the run's other events still apply.
    void longTextIsCutWithANotice_data() {
        QTest::addColumn<qsizetype>("pieceChars");
        QTest::addColumn<bool>("pairAtCut");
        QTest::newRow("pieces of 1 MiB") << qsizetype(1 << 20) << false;
        // Here the very first piece is already too long, which checks the cut inside one call; the
        // row above crosses the cap after several calls.
        QTest::newRow("one piece past the cap") << ChatMessage::kMaxTextChars + 10 << false;
        // The piece length is not used in this case, because the test builds its own two pieces.
        QTest::newRow("a surrogate pair across the cap") << qsizetype(0) << true;
    }

    void longTextIsCutWithANotice() {
        QFETCH(qsizetype, pieceChars);
        QFETCH(bool, pairAtCut);
        const qsizetype cap = ChatMessage::kMaxTextChars;
        ChatMessagePtr m = ChatMessage::assistant();
        // The first piece leaves room for one unit. The emoji needs two, so cutting exactly at the
        // cap would keep half of the pair.
        if (pairAtCut) {
            m->appendText(QString(cap - 1, QLatin1Char('a')));
            m->appendText(QStringLiteral("\U0001F600b"));
        } else {
            // The limit of 20 rounds ends the loop if the text is never cut, so the check below
            // fails instead of the test running on. The cap must be less than 20 pieces of the
            // first row for that row to pass.
            for (int i = 0; i < 20 && !m->textCut(); ++i)
                m->appendText(QString(pieceChars, QLatin1Char('a')));
        }
        QVERIFY(m->textCut());
        QVERIFY(m->text().endsWith(ChatMessage::cutNotice()));
        const QString kept = m->text().chopped(ChatMessage::cutNotice().size());
        // The kept text is one unit shorter than the cap in the pair case, as the whole emoji is
        // left out rather than split.
        QCOMPARE(kept.size(), pairAtCut ? cap - 1 : cap);
        QVERIFY(!kept.back().isHighSurrogate());
        // The length is taken after the cut, so an equal length later shows that neither the token
        // nor a second notice was added.
        const qsizetype shown = m->text().size();
        applyAll(*m, J(R"([["token",{"content":"more"}],["end",{}]])"));
        QCOMPARE(m->text().size(), shown);
        QVERIFY(!m->streaming);
        // A stored text past the cap is cut the same way.
        ChatMessagePtr stored = ChatMessage::user(QString(cap + 5, QLatin1Char('b')));
        QVERIFY(stored->textCut());
        // The notice comes on top of the cap and does not use up part of it.
        QCOMPARE(stored->text().size(), cap + ChatMessage::cutNotice().size());
    }

    void stepTimes() {
        FixedClock clock;
        ChatMessagePtr m = ChatMessage::assistant();
        m->apply({QStringLiteral("step"), J(R"({"tool":"a","event":"tool_start"})")});
        // The start time is saved before the clock moves on, as clock.now() gives a later time
        // afterwards. The end must then be 2500 ms later.
        const QDateTime started = clock.now();
        clock.advanceMs(2500);
        m->apply({QStringLiteral("step"), J(R"({"tool":"a","event":"tool_end"})")});
        QCOMPARE(m->steps[0].startedAt, started);
        QCOMPARE(m->steps[0].endedAt, std::optional<QDateTime>(clock.now()));
    }

    void reasoningSeconds_data() {
        QTest::addColumn<qint64>("reasoningMs");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<qint64>("seconds");
        // A negative length means that no reasoning event is sent at all, which differs from
        // reasoning that lasted 0 ms.
        QTest::newRow("never started") << qint64(-1) << false << qint64(0);
        // 1500 ms is 1.5 s and becomes 2, while 2499 ms in the next row also gives 2. Together
        // they fix rounding to the nearest second with halves going up.
        QTest::newRow("half rounds up") << qint64(1500) << true << qint64(2);
        QTest::newRow("just below half") << qint64(2499) << true << qint64(2);
        // No token follows, so the time runs up to the current clock: 3.6 s becomes 4.
        QTest::newRow("ongoing counts to now") << qint64(3600) << false << qint64(4);
    }

    void reasoningSeconds() {
        QFETCH(qint64, reasoningMs);
        QFETCH(bool, ended);
        QFETCH(qint64, seconds);
        FixedClock clock;
        ChatMessagePtr m = ChatMessage::assistant();
        if (reasoningMs >= 0) {
            m->apply({QStringLiteral("reasoning"), J(R"({"content":"thinking"})")});
            clock.advanceMs(reasoningMs);
            // The token needs visible text, since a blank one would leave reasoning open.
            if (ended) m->apply({QStringLiteral("token"), J(R"({"content":"Answer"})")});
        }
        QCOMPARE(m->reasoningSeconds(), seconds);
    }

    void historyUi() {
        ChatMessagePtr m = ChatMessage::assistant();
        // Stored events carry their type next to their data instead of as a pair. The string and
        // the object without a type are skipped, which is why "b" does not reach the text.
        m->applyHistoryUi(J(R"([{"type":"token","content":"a"},"junk",{"content":"b"},
                               {"type":"goal","title":"g"},{"type":"result","status":"done"}])"));
        QCOMPARE(m->text(), QStringLiteral("a"));
        QCOMPARE(m->workItems.size(), 1);
        QCOMPARE(m->workItems.value(0).type, QStringLiteral("goal"));
        QCOMPARE(m->status, std::optional<QString>(QStringLiteral("done")));
        QVERIFY(!m->streaming);
        // A bad stored event passes its failure to whoever opens the thread.
        QVERIFY_THROWS_EXCEPTION(json::TypeError, m->applyHistoryUi(J(R"([{"type":"token","content":1}])")));
    }

    void history() {
        // The clock is needed because steps loaded from history take the load time as their start.
        FixedClock clock;
        ChatMessageList messages;
        ChatMessage::appendHistory(messages, J(R"([
            {"role":"user","content":"Hi","attachments":[{"id":"f1","name":"a.pdf"},"x"]},
            {"role":"assistant","content":"A","run_id":"r1",
             "ui":[{"type":"followups","questions":[{"label":"old","prompt":"old"}]}]},
            {"role":"assistant","content":"  ","tool_calls":[],"ui":[]},
            {"role":"assistant","content":"B","run_id":"r2",
             "tool_calls":[{"name":"wealth_get_net_worth"},{"name":"GMAIL_SEND","label":"Mailing","detail":"to x"},7],
             "feedback":{"rating":"up"},
             "followups":[{"label":"Next?","prompt":"Tell me next"},"skip",{"label":"Only label"}]},
            {"role":"system","content":"ignored"},
            {"role":"user","content":42},
            {"role":"assistant","content":"","tool_calls":[{"name":"read_file"}]}
        ])"));
        // Seven entries give four messages. The three assistant entries in a row merge into one,
        // and the system entry is left out.
        QCOMPARE(messages.size(), 4);

        const ChatMessage& user = *messages[0];
        QCOMPARE(user.role, Role::user);
        QCOMPARE(user.text(), QStringLiteral("Hi"));
        QCOMPARE(user.attachments.size(), 1);
        QCOMPARE(user.attachments.first(), Attachment::fromJson(J(R"({"id":"f1","name":"a.pdf"})")));

        const ChatMessage& answer = *messages[1];
        QCOMPARE(answer.role, Role::assistant);
        // The texts are joined by a blank line, and the blank entry between them adds no gap of
        // its own.
        QCOMPARE(answer.text(), QStringLiteral("A\n\nB"));
        QVERIFY(!answer.streaming);
        QCOMPARE(answer.status, std::optional<QString>(QStringLiteral("done")));
        // The first run id is kept for the merged answer, while the rating comes from the later
        // entry.
        QCOMPARE(answer.runId, std::optional<QString>(QStringLiteral("r1")));
        QCOMPARE(answer.rating, std::optional<QString>(QStringLiteral("up")));
        QVERIFY(!answer.comment);
        // The entry 7 is not an object and is skipped, so two of the three tool calls become
        // steps.
        QCOMPARE(answer.steps.size(), 2);
        QCOMPARE(answer.steps[0].label, QStringLiteral("wealth get net worth"));
        QCOMPARE(answer.steps[0].tool, QStringLiteral("wealth_get_net_worth"));
        // Tool calls from history count as finished and successful but have no end time, because
        // the stored call gives none.
        QVERIFY(answer.steps[0].done && answer.steps[0].ok && !answer.steps[0].endedAt);
        QCOMPARE(answer.steps[0].startedAt, clock.now());
        QCOMPARE(answer.steps[1].label, QStringLiteral("Mailing"));
        QCOMPARE(answer.steps[1].detail, QStringLiteral("to x"));
        // The first tool with a category gives it; later ones do not replace it.
        QCOMPARE(answer.category, std::optional<QString>(QStringLiteral("finance")));
        // The follow-ups stored with the last entry replace the older ones from the ui events. The
        // string is skipped, and a question with just a label is accepted here, although the live
        // followups event fails without a prompt.
        QCOMPARE(answer.followups.size(), 2);
        QCOMPARE(answer.followups[0].label, QStringLiteral("Next?"));
        QCOMPARE(answer.followups[0].prompt, QStringLiteral("Tell me next"));
        QCOMPARE(answer.followups[1].prompt, QString());

        // A stored number is turned into text, unlike in a token event, where it is a type
        // failure.
        QCOMPARE(messages[2]->text(), QStringLiteral("42"));
        // An answer after a user message starts anew; a tool without prefix gives no category.
        QCOMPARE(messages[3]->steps.size(), 1);
        QCOMPARE(messages[3]->steps[0].label, QStringLiteral("read file"));
        QVERIFY(!messages[3]->category);
    }

    void historyLowerCasesUnlabelledTools() {
        ChatMessageList messages;
        ChatMessage::appendHistory(
            messages, J(R"([{"role":"assistant","tool_calls":[{"name":"GOOGLECALENDAR_List_Events"}]}])"));
        QCOMPARE(messages.size(), 1);
        // Without a label the name is lower-cased and its underscores become spaces. The category
        // is found although the prefix is in capitals.
        QCOMPARE(messages[0]->steps[0].label, QStringLiteral("googlecalendar list events"));
        QCOMPARE(messages[0]->category, std::optional<QString>(QStringLiteral("calendar")));
    }

    void historyKeepsWhatCameBeforeAFailure() {
        ChatMessageList messages;
        // The user message was already in the list when the bad run_id failed, and the answer
        // being read is not added. A caller that catches the failure must expect a partly filled
        // list.
        QVERIFY_THROWS_EXCEPTION(json::TypeError,
                                 ChatMessage::appendHistory(messages, J(R"([{"role":"user","content":"q"},
                                     {"role":"assistant","content":"a","run_id":5}])")));
        QCOMPARE(messages.size(), 1);
    }

    void describe_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("args");
        QTest::addColumn<QString>("note");
        // The note names just the host, in lower case; the path is dropped.
        QTest::newRow("open url") << "open_url" << QByteArray(R"({"url":"https:\/\/www.Example.org/x"})")
                                  << "Opened www.example.org";
        QTest::newRow("open mail link")
            << "open_url" << QByteArray(R"({"url":"mailto:a@b.org"})") << "Opened a link";
        QTest::newRow("open without url") << "open_url" << QByteArray("{}") << "Opened a link";
        QTest::newRow("navigate with id") << "navigate" << QByteArray(R"({"to":"work","id":"due_today"})")
                                          << "Opened Tasks & goals \u2192 Due Today";
        // An unknown target is shown as it was given, and an empty id adds no arrow part.
        QTest::newRow("navigate unknown target")
            << "navigate" << QByteArray(R"({"to":"Network","id":""})") << "Opened Network";
        QTest::newRow("appearance") << "set_appearance" << QByteArray(R"({"value":"dark"})")
                                    << "Switched to dark appearance";
        QTest::newRow("copy") << "copy_text" << QByteArray("{}") << "Copied to clipboard";
        QTest::newRow("download") << "download_text" << QByteArray(R"({"filename":"a.md"})")
                                  << "Downloaded a.md";
        // Dashes and underscores each become one space, so the double underscore leaves two spaces
        // before the X.
        QTest::newRow("highlight") << "highlight_category" << QByteArray(R"({"id":"elder-care__x"})")
                                   << "Highlighted Elder Care  X in the panel";
        QTest::newRow("read aloud") << "read_aloud" << QByteArray("{}") << "Read aloud";
        QTest::newRow("scroll") << "scroll_to" << QByteArray(R"({"target":"top"})") << "Scrolled to the top";
        // A number is accepted as the toast text and written out as 12.
        QTest::newRow("toast number") << "show_toast" << QByteArray(R"({"text":12})") << "Showed: 12";
        // An unknown action gets a note saying it could not be done, with the underscores of its
        // name turned into spaces, so it does not pass silently.
        QTest::newRow("unknown") << "launch_rocket_now" << QByteArray("{}")
                                 << "Couldn't do launch rocket now";
    }

    void describe() {
        QFETCH(QString, action);
        QFETCH(QByteArray, args);
        QFETCH(QString, note);
        // The wording depends on the action name and its arguments alone, so no message or clock
        // is set up here.
        QCOMPARE(describeClientAction(action, json::parse(args)), note);
    }
};

// The guiless main starts a core application without a display. The moc include after it is needed
// because the Q_OBJECT class is declared in a source file, and it must come after the class.
QTEST_GUILESS_MAIN(TstChatMessage)
#include "tst_chatmessage.moc"
