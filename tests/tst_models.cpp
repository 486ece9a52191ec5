/*
 * Checks how the app's record types are built from JSON, by feeding small JSON texts to each
 * builder and comparing the record, or the exception, that comes out. Tests with many cases come
 * as pairs: the slot ending in _data fills a table, and the slot of the same name runs once per
 * row and fetches the cells by column name. Strict builders throw json::TypeError for a wrong kind
 * or a missing required key, while lenient ones put a default in its place. Where a record falls
 * back to the current time, a FixedClock is set up before the builder runs. The class has no
 * fields of its own, so each slot makes its own input and clock.
 */
#include "models/AppNotification.h"
#include "models/Attachment.h"
#include "models/CategoryInfo.h"
#include "models/ClientAction.h"
#include "models/Idea.h"
#include "models/InputRequest.h"
#include "models/PhoneInfo.h"
#include "models/Profile.h"
#include "models/Reminder.h"
#include "models/SentinelFlag.h"
#include "models/SlashCommand.h"
#include "models/TakeoverRequest.h"
#include "models/Thread.h"
#include "models/TodoItem.h"
#include "models/WaitingTask.h"
#include "models/WorkItem.h"
#include "models/WorkLists.h"
#include "support/FixedClock.h"
#include "support/TestCase.h"

#include <QTimeZone>

// Lets these types travel in a QVariant, which is how a test table stores the cells that addColumn
// and QFETCH name. The macro specialises a Qt template, so it has to stand at global scope,
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(InputRequest)
Q_DECLARE_METATYPE(SentinelFlag)
Q_DECLARE_METATYPE(TakeoverRequest)
Q_DECLARE_METATYPE(TodoItem)
Q_DECLARE_METATYPE(WorkItem)

namespace {

// The inputs of the tests are well-formed JSON texts; what varies is the keys and the kinds of
// their values, so a failure points at a builder and not at the parser.
Json J(const QByteArray& text) {
    return json::parse(text);
}

// QDateTime compares by the moment and not by the written zone, so a value made here can be
// matched against a time that was parsed with another offset.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// A record with its defaults, then changed by `set`.
template <typename Record, typename Set> Record made(Set set) {
    // Record appears only in the return type, so a caller has to name it, as in
    // made<Profile>(...), while Set is deduced from the lambda. Fields the lambda leaves alone
    // keep their defaults, so a row states just what its input should change.
    Record record;
    set(record);
    return record;
}

} // namespace

// These too must come before the class, whose tables use the types as columns: the specialisation
// has to be declared before its first use.
Q_DECLARE_METATYPE(Profile)
Q_DECLARE_METATYPE(Goal)
Q_DECLARE_METATYPE(Watch)
Q_DECLARE_METATYPE(WorkTask)
Q_DECLARE_METATYPE(Reminder)

class TstModels : public TestCase {
    Q_OBJECT
private Q_SLOTS:
    // Every builder against malformed input: a wrong kind or a missing required key fails the
    // whole record; values that are merely odd are read by the record's rules.
    void typeFailures_data() {
        // The word in this column picks the builder. Each word used here needs its own branch in
        // typeFailures, because that branch is what runs the check.
        QTest::addColumn<QString>("record");
        // Cells for this column are wrapped in QByteArray because a bare literal is stored as a
        // QString, and a cell's type has to match the type of its column.
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("thread without id") << "thread" << QByteArray(R"({"title":"x"})");
        // A thread's id must be text, so 5 is refused here, whereas a reminder turns a numeric id
        // into text.
        QTest::newRow("thread with number id") << "thread" << QByteArray(R"({"id":5})");
        // threadDates shows that {"id":"t"} alone is accepted, so in this row and the next the
        // exception can come only from the added key.
        QTest::newRow("thread title number") << "thread" << QByteArray(R"({"id":"t","title":1})");
        QTest::newRow("thread kind number") << "thread" << QByteArray(R"({"id":"t","kind":1})");
        QTest::newRow("notification without title")
            << "notification" << QByteArray(R"({"id":"n","kind":"k"})");
        // "data" may be missing, but when it is present it has to be a map.
        QTest::newRow("notification data text")
            << "notification" << QByteArray(R"({"id":"n","kind":"k","title":"t","data":"x"})");
        QTest::newRow("reminder without id") << "reminder" << QByteArray(R"({"text":"x"})");
        // A number such as 2.9 is accepted and cut to 2, but a text holding a number is refused.
        // The lenient Reminder::fromWorkList reads the same "2" as missing.
        QTest::newRow("reminder attempts text") << "reminder" << QByteArray(R"({"id":1,"attempts":"2"})");
        QTest::newRow("reminder repeat number") << "reminder" << QByteArray(R"({"id":1,"repeat":3})");
        // Inside a connector the flag must be a real boolean. The category's own "coming_soon" is
        // more forgiving: there the text "true" reads as false and nothing is thrown.
        QTest::newRow("category connected as text")
            << "category"
            << QByteArray(
                   R"({"id":"c","title":"C","connectors":[{"id":"a","name":"A","connected":"true"}]})");
        // The wrong kind sits two lists deep, in an account of a connector, and still fails the
        // whole category: there is no partly read result.
        QTest::newRow("category account status number")
            << "category"
            << QByteArray(
                   R"({"id":"c","title":"C","connectors":[{"id":"a","name":"A","accounts":[{"status":1}]}]})");
        // A topic that is not a map throws, unlike a prompt of the wrong kind, which is left out
        // of its list.
        QTest::newRow("category topic not an object")
            << "category" << QByteArray(R"({"id":"c","title":"C","topics":["x"]})");
        QTest::newRow("category prompts not a list")
            << "category" << QByteArray(R"({"id":"c","title":"C","prompts":"x"})");
        // Once "group" is a map, its "order" must be a number. A "group" that is not a map at all
        // is read as no group instead of failing.
        QTest::newRow("category group order text")
            << "category" << QByteArray(R"({"id":"c","title":"C","group":{"order":"1"}})");
        QTest::newRow("phone number as number") << "phone" << QByteArray(R"({"phone":491234})");
        // Only a map will do for "args"; when the key is missing the record gets an empty map.
        QTest::newRow("client action args list") << "action" << QByteArray(R"({"action":"a","args":[]})");
        QTest::newRow("client action id number") << "action" << QByteArray(R"({"action":"a","id":4})");
        QTest::newRow("slash command skill list")
            << "command" << QByteArray(R"({"command":"/a","skill":[]})");
        QTest::newRow("slash command label number")
            << "command" << QByteArray(R"({"command":"/a","label":2})");
    }

    void typeFailures() {
        // Runs one row. Every branch compares the word, and since a row holds one word, exactly
        // one builder is called.
        QFETCH(QString, record);
        QFETCH(QByteArray, input);
        // Parsed ahead of the checks, so an exception thrown by the parser would fail the test and
        // could not pass for the builder's refusal.
        const Json map = J(input);
        if (record == QLatin1String("thread"))
            QVERIFY_THROWS_EXCEPTION(json::TypeError, Thread::fromJson(map));
        // The macro passes only if the call throws json::TypeError; returning normally or throwing
        // an unrelated type fails the row.
        if (record == QLatin1String("notification")) {
            QVERIFY_THROWS_EXCEPTION(json::TypeError, AppNotification::fromJson(map));
        }
        if (record == QLatin1String("reminder"))
            QVERIFY_THROWS_EXCEPTION(json::TypeError, Reminder::fromJson(map));
        if (record == QLatin1String("category")) {
            QVERIFY_THROWS_EXCEPTION(json::TypeError, CategoryInfo::fromJson(map));
        }
        if (record == QLatin1String("phone"))
            QVERIFY_THROWS_EXCEPTION(json::TypeError, PhoneInfo::fromJson(map));
        if (record == QLatin1String("action"))
            QVERIFY_THROWS_EXCEPTION(json::TypeError, ClientAction::fromJson(map));
        if (record == QLatin1String("command"))
            QVERIFY_THROWS_EXCEPTION(json::TypeError, SlashCommand::fromJson(map));
    }

    void threadDates_data() {
        QTest::addColumn<QByteArray>("input");
        // True when the record is expected to take the clock's time. The updatedAt cell is not
        // compared in that case, so those rows leave it null.
        QTest::addColumn<bool>("loadTime");
        QTest::addColumn<QDateTime>("updatedAt");
        QTest::newRow("missing") << QByteArray(R"({"id":"t"})") << true << QDateTime();
        // Text that is no date counts as missing, although a title of the wrong kind fails the
        // whole thread.
        QTest::newRow("not a date") << QByteArray(R"({"id":"t","updated_at":"yesterday"})") << true
                                    << QDateTime();
        // The fraction is kept: .250 has to arrive as 250 milliseconds.
        QTest::newRow("utc") << QByteArray(R"({"id":"t","updated_at":"2026-03-01T10:20:30.250Z"})") << false
                             << utc(2026, 3, 1, 10, 20, 30, 250);
        // 12:20:30 at two hours ahead of UTC is 10:20:30 UTC, so this row fails if the offset is
        // dropped.
        QTest::newRow("offset") << QByteArray(R"({"id":"t","updated_at":"2026-03-01T12:20:30+02:00"})")
                                << false << utc(2026, 3, 1, 10, 20, 30);
    }

    void threadDates() {
        QFETCH(QByteArray, input);
        QFETCH(bool, loadTime);
        QFETCH(QDateTime, updatedAt);
        // The clock is not handed to the builder, so it has to exist before fromJson is called for
        // the builder to read it.
        FixedClock clock;
        const Thread t = Thread::fromJson(J(input));
        QCOMPARE(t.id, QStringLiteral("t"));
        // A missing title stays absent and is not turned into an empty text.
        QVERIFY(!t.title);
        // For a dated row the conditional does not evaluate clock.now(), so the read count checked
        // below is the builder's alone.
        QCOMPARE(t.updatedAt, loadTime ? clock.now() : updatedAt);
        // The time is read only for a record without a date: reading it takes a process-wide lock,
        // which a long list read on several threads would queue on.
        QCOMPARE(clock.reads() > 0, loadTime);
    }

    void notification() {
        FixedClock clock;
        // Has an explicit null for "read_at" and no "created_at", so one input covers both an
        // unread notification and the fallback to the clock.
        const AppNotification n = AppNotification::fromJson(J(
            R"({"id":"n","kind":"alarm","title":"T","read_at":null,"data":{"z":1,"channel":"alarm","run_id":"r"}})"));
        QVERIFY(!n.readAt);
        QVERIFY(!n.body);
        QCOMPARE(n.createdAt, clock.now());
        // The keys must come back in the order they were sent. With sorted keys "channel" would
        // stand before "z" and this comparison would fail.
        QCOMPARE(json::dump(*n.data), QStringLiteral(R"({"z":1,"channel":"alarm","run_id":"r"})"));
        // An unreadable "read_at" leaves the notification unread; it neither throws nor takes the
        // current time as "created_at" does.
        const AppNotification bad =
            AppNotification::fromJson(J(R"({"id":"n","kind":"k","title":"T","read_at":"soon"})"));
        QVERIFY(!bad.readAt);
        QVERIFY(!bad.data);
        // The two records above had no date and have already used the clock, so the count is taken
        // here and compared before and after, not with zero.
        const int reads = clock.reads();
        const AppNotification dated = AppNotification::fromJson(
            J(R"({"id":"n","kind":"k","title":"T","created_at":"2026-03-01T10:20:30Z"})"));
        QCOMPARE(dated.createdAt, utc(2026, 3, 1, 10, 20, 30));
        QCOMPARE(clock.reads(), reads);
    }

    void reminderDefaults() {
        // Only the id is required. The 2.9 shows that attempts are cut and not rounded, since
        // rounding would give 3.
        const Reminder r = Reminder::fromJson(J(R"({"id":7,"attempts":2.9})"));
        QCOMPARE(r.id, QStringLiteral("7"));
        QCOMPARE(r.attempts, 2);
        QCOMPARE(r.status, QStringLiteral("pending"));
        QCOMPARE(r.chase, QStringLiteral("normal"));
        // Both answers follow from the default status: a pending reminder is active but is not
        // being chased.
        QVERIFY(r.active());
        QVERIFY(!r.chasing());
        // In Qt a null string equals an empty one, so this holds whichever of the two the builder
        // leaves.
        QCOMPARE(r.text, QString());
    }

    void reminderStatus_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("chaseLabel");
        // A chased reminder's line is put together from parts: the attempt count, then the last
        // channel if there is one. A known channel is shown by its display name, so "whatsapp"
        // becomes "WhatsApp".
        QTest::newRow("chasing with channel")
            << QByteArray(
                   R"({"id":"r","status":"chasing","attempts":3,"last_channel":"whatsapp","chase":"hard"})")
            << "Chasing \u00b7 attempt 3 \u00b7 last: WhatsApp"
            << "Hard";
        // A channel without a display name is shown as it was sent, and missing attempts count as
        // 0.
        QTest::newRow("chasing unknown channel")
            << QByteArray(R"({"id":"r","status":"chasing","last_channel":"pigeon","chase":"gentle"})")
            << "Chasing \u00b7 attempt 0 \u00b7 last: pigeon"
            << "Gentle";
        // Without a channel the "last:" part is left out together with its separator. The unknown
        // chase value "loud" is shown unchanged, where "gentle" and "hard" have labels.
        QTest::newRow("chasing without channel")
            << QByteArray(R"({"id":"r","status":"chasing","chase":"loud"})") << "Chasing \u00b7 attempt 0"
            << "loud";
        // The clock stands at 2026-03-14 09:30 local time.
        QTest::newRow("snoozed past the due time")
            << QByteArray(R"({"id":"r","at":"2026-03-14T08:00:00","next_attempt_at":"2026-03-15T08:00:00"})")
            << "Snoozed until 2026-03-15 08:00"
            << "Normal";
        // The next attempt on the 15th is still ahead, but the reminder is due only on the 16th.
        // It has not been put off past its due time, so it reads as pending and not as snoozed.
        QTest::newRow("next attempt before due time")
            << QByteArray(R"({"id":"r","at":"2026-03-16T08:00:00","next_attempt_at":"2026-03-15T08:00:00"})")
            << "Pending"
            << "Normal";
        // 09:00 is half an hour before the clock's 09:30, so the snooze is over.
        QTest::newRow("next attempt passed")
            << QByteArray(R"({"id":"r","next_attempt_at":"2026-03-14T09:00:00"})") << "Pending"
            << "Normal";
        // With no due time to compare with, lying ahead of the clock is enough: 10:00 is after
        // 09:30.
        QTest::newRow("snoozed without due time")
            << QByteArray(R"({"id":"r","next_attempt_at":"2026-03-14T10:00:00"})")
            << "Snoozed until 2026-03-14 10:00"
            << "Normal";
        // The label differs from the status word here: "acked" is shown as "Done".
        QTest::newRow("acked") << QByteArray(R"({"id":"r","status":"acked"})") << "Done"
                               << "Normal";
        QTest::newRow("expired") << QByteArray(R"({"id":"r","status":"expired"})") << "Expired"
                                 << "Normal";
        QTest::newRow("cancelled") << QByteArray(R"({"id":"r","status":"cancelled"})") << "Cancelled"
                                   << "Normal";
        QTest::newRow("sent") << QByteArray(R"({"id":"r","status":"sent"})") << "Sent"
                              << "Normal";
        // A status without a label falls through to its own text, so a new one from the server
        // still shows something.
        QTest::newRow("unknown status") << QByteArray(R"({"id":"r","status":"parked"})") << "parked"
                                        << "Normal";
    }

    void reminderStatus() {
        QFETCH(QByteArray, input);
        QFETCH(QString, line);
        QFETCH(QString, chaseLabel);
        // Has to stand through statusLine as well, because whether a reminder is snoozed depends
        // on the current time.
        FixedClock clock;
        const Reminder r = Reminder::fromJson(J(input));
        // The caller supplies the date format, so the test passes a fixed one. The times in the
        // rows carry no offset and must come back with the same wall-clock digits, which keeps the
        // rows independent of the machine's time zone.
        QCOMPARE(
            r.statusLine([](const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm")); }),
            line);
        QCOMPARE(r.chaseLabel(), chaseLabel);
    }

    void category() {
        // Packs several odd but accepted values into one category: a number among the prompts, a
        // text as the group and a text for a flag. None of them may throw.
        const CategoryInfo c = CategoryInfo::fromJson(J(R"({"id":"money","title":"Money",
            "prompts":["Find money",5,"Owed?"],"more":{},"group":"life","coming_soon":"true",
            "topics":[{"label":"Refunds"}],
            "connectors":[{"id":"composio:gmail","name":"Gmail","accounts":[{"label":"me"}]}]})"));
        QCOMPARE(c.icon, QStringLiteral("\u2022"));
        // The 5 is dropped and the order of the remaining prompts is kept.
        QCOMPARE(c.prompts, (QStringList{"Find money", "Owed?"}));
        // An empty map is enough for hasMore; what it lacks is only the query, which then reads
        // empty. The second category below has a text under "more", and that does not count.
        QVERIFY(c.hasMore);
        QCOMPARE(c.moreQuery, QString());
        // "group" is a text here, so the order falls back to 99 and the group's id stays empty.
        QCOMPARE(c.order, 99);
        QCOMPARE(c.groupId, QString());
        // Only a real boolean turns the flag on, as the second category does; the text "true"
        // leaves it off.
        QVERIFY(!c.comingSoon);
        QCOMPARE(c.rollout, QStringLiteral("live"));
        QCOMPARE(c.topics.size(), 1);
        QCOMPARE(c.topics[0].icon, QStringLiteral("\u2022"));
        QCOMPARE(c.topics[0].prompt, QString());
        // Refers into c, which must therefore outlive k. The connector was sent with only an id, a
        // name and accounts, so the checks below show its defaults.
        const ConnectorInfo& k = c.connectors.at(0);
        QCOMPARE(k.auth, QStringLiteral("oauth"));
        QCOMPARE(k.status, QStringLiteral("available"));
        QVERIFY(!k.connected && !k.builtin() && !k.comingSoon() && !k.awaitingApproval());
        QCOMPARE(k.accounts.at(0).label, QStringLiteral("me"));
        QCOMPARE(k.accounts.at(0).id, QString());

        // The counterpart with a proper group map and a real boolean. The order 2.7 is cut to 2.
        const CategoryInfo g = CategoryInfo::fromJson(J(R"({"id":"a","title":"A","more":"x",
            "group":{"id":"life","title":"Life","icon":"L","order":2.7},"coming_soon":true,"rollout":"testing"})"));
        QVERIFY(!g.hasMore);
        QCOMPARE(g.order, 2);
        QCOMPARE(g.groupTitle, QStringLiteral("Life"));
        QVERIFY(g.comingSoon);
    }

    void connectorStates_data() {
        // Each row names one status and the three answers expected for it, so a word that switched
        // on a second state would be caught.
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("builtin");
        QTest::addColumn<bool>("comingSoon");
        QTest::addColumn<bool>("awaiting");
        QTest::newRow("builtin") << "builtin" << true << false << false;
        QTest::newRow("coming soon") << "coming_soon" << false << true << false;
        QTest::newRow("awaiting approval") << "awaiting_approval" << false << false << true;
    }

    void connectorStates() {
        QFETCH(QString, status);
        QFETCH(bool, builtin);
        QFETCH(bool, comingSoon);
        QFETCH(bool, awaiting);
        // The id and name are the same for every row, so the status alone decides the three
        // answers.
        Json map = {{"id", "a"}, {"name", "A"}, {"status", json::toStd(status)}};
        const ConnectorInfo k = ConnectorInfo::fromJson(map);
        QCOMPARE(k.builtin(), builtin);
        QCOMPARE(k.comingSoon(), comingSoon);
        QCOMPARE(k.awaitingApproval(), awaiting);
    }

    void smallRecords() {
        // Every key is optional, so an empty map gives a record with no phone and its flags off.
        const PhoneInfo empty = PhoneInfo::fromJson(Json::object());
        QVERIFY(!empty.phone && !empty.verified && !empty.whatsappEnabled);
        // Flags of the wrong kind, a text and a list here, do not throw and the text reads as
        // false. A phone of the wrong kind does throw, as typeFailures checks.
        const PhoneInfo phone = PhoneInfo::fromJson(
            J(R"({"phone":"+91","verified":true,"whatsapp_enabled":"true","call_enabled":[]})"));
        QVERIFY(phone.verified);
        QVERIFY(!phone.whatsappEnabled);

        // An action without a name is still a record, and its args are an empty map and not null,
        // so they can be used without a check.
        const ClientAction bare = ClientAction::fromJson(J(R"({"id":"c"})"));
        QCOMPARE(bare.action, QString());
        QCOMPARE(json::dump(bare.args), QStringLiteral("{}"));

        // Without a prompt of its own the command text serves as the prompt, so "/plan" is what
        // would be sent. With neither key, as in the last check, the prompt is empty.
        const SlashCommand noPrompt = SlashCommand::fromJson(J(R"({"command":"/plan","skill":"planner"})"));
        QCOMPARE(noPrompt.prompt, QStringLiteral("/plan"));
        QCOMPARE(noPrompt.label, QString());
        const SlashCommand withPrompt =
            SlashCommand::fromJson(J(R"({"command":"/p","prompt":"Plan my day"})"));
        QCOMPARE(withPrompt.prompt, QStringLiteral("Plan my day"));
        QCOMPARE(SlashCommand::fromJson(Json::object()).prompt, QString());
    }

    // Ideas and waiting tasks are read once: missing keys take their defaults, ids of any plain
    // kind become texts, values of the wrong shape count as missing.
    void ideaAndWaitingTaskRecords() {
        // The optional fields stay absent, while kind and severity get fixed defaults.
        const Idea bare = Idea::fromJson(Json::object());
        QVERIFY(!bare.id && !bare.why && !bare.category && !bare.status);
        QCOMPARE(bare.title, QString());
        QCOMPARE(bare.kind, QStringLiteral("task"));
        QCOMPARE(bare.severity, QStringLiteral("medium"));
        QVERIFY(bare.evidence.isEmpty());

        // Two of the three evidence entries survive: the one without a source keeps its label and
        // gets an empty source, and the one that is not a map is skipped.
        const Idea full =
            Idea::fromJson(J(R"({"id":7,"title":"Pay the bill","why":"due Friday","kind":"prompt",
            "severity":"high","category":"Money","status":"new",
            "evidence":[{"source":"Mail","label":"Invoice"},{"label":"only a label"},"not a map"]})"));
        // The expected value is wrapped in an optional so that an absent id compares unequal
        // instead of being unwrapped.
        QCOMPARE(full.id, std::optional<QString>(QStringLiteral("7")));
        QCOMPARE(full.kind, QStringLiteral("prompt"));
        QCOMPARE(full.severity, QStringLiteral("high"));
        QCOMPARE(full.status, std::optional<QString>(QStringLiteral("new")));
        QCOMPARE(full.evidence, (QList<Idea::Evidence>{{QStringLiteral("Mail"), QStringLiteral("Invoice")},
                                                       {QString(), QStringLiteral("only a label")}}));

        // A map cannot become an id, so it counts as none. A single map under "evidence" is not
        // taken as a list of one, and an explicit null for kind gives the default just like a
        // missing key.
        const Idea odd =
            Idea::fromJson(J(R"({"id":{"x":1},"title":["t"],"kind":null,"evidence":{"source":"x"}})"));
        QVERIFY(!odd.id);
        QCOMPARE(odd.title, QString());
        QCOMPARE(odd.kind, QStringLiteral("task"));
        QVERIFY(odd.evidence.isEmpty());

        // Fields stand in the order id, title, question. The default title is "Task", and the id
        // is absent rather than empty.
        QCOMPARE(WaitingTask::fromJson(Json::object()),
                 (WaitingTask{std::nullopt, QStringLiteral("Task"), QString()}));
        QCOMPARE(WaitingTask::fromJson(J(R"({"id":12,"title":"Book","question":"Which day?"})")),
                 (WaitingTask{QStringLiteral("12"), QStringLiteral("Book"), QStringLiteral("Which day?")}));
        // Every key is present but unusable, and the result must equal the one from an empty map.
        QCOMPARE(WaitingTask::fromJson(J(R"({"id":[1],"title":{"a":1},"question":null})")),
                 (WaitingTask{std::nullopt, QStringLiteral("Task"), QString()}));
    }

    // An upload's answer: wrong-typed keys count as missing, sizes truncate, and the map a sent
    // message keeps has only the keys that were read.
    void attachmentRecord() {
        // The numeric id becomes the text "9" and the size 2048.7 is cut to 2048.
        const Attachment full =
            Attachment::fromJson(J(R"({"id":9,"name":"a.pdf","kind":"pdf","size":2048.7,"url":"/f/a"})"));
        QCOMPARE(full, (Attachment{QStringLiteral("9"), QStringLiteral("a.pdf"), QStringLiteral("pdf"), 2048,
                                   QStringLiteral("/f/a")}));
        // Writing the record out gives the normalised values, the id as text and the size whole,
        // not what was received. The keys are compared in order too.
        QCOMPARE(json::dump(full.toJson()),
                 QStringLiteral(R"({"id":"9","name":"a.pdf","kind":"pdf","size":2048,"url":"/f/a"})"));
        // A size sent as text is not converted: "12" counts as missing, not as 12.
        const Attachment odd =
            Attachment::fromJson(J(R"({"id":{"x":1},"name":["n"],"size":"12","url":null})"));
        QCOMPARE(odd, Attachment{});
        // Fields without a value are left out altogether, not written as null.
        QCOMPARE(json::dump(odd.toJson()), QStringLiteral("{}"));
    }

    // The profile is read once: wrong kinds count as missing, ids and the texts that may be any
    // value take their text form, the hidden features and languages stay as the device keeps them.
    void profileRecord_data() {
        // Input and expected record stand side by side, and profileRecord compares whole records.
        // A row must therefore set every field that should differ from a default Profile and can
        // leave the rest out.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<Profile>("expected");
        QTest::newRow("empty: defaults") << QByteArray("{}") << Profile{};
        // The last key, "name", is not one the record reads, so it must leave no trace in the
        // result.
        QTest::newRow("every key")
            << QByteArray(R"({"id":"u1","username":"asha","email":"a@x.in","display_name":"Asha",
                "avatar":"data:image/png;base64,AA==","created_at":"2026-03-01T10:00:00Z","tier":"byok",
                "plan":{"id":"pro","name":"Pro","tagline":"More"},"byok_providers":["openai","google"],
                "has_password":true,"totp_enabled":true,"zapier_connected":true,"features_hidden":["share"],
                "languages":[{"code":"en","label":"English"}],"tz":"Asia/Kolkata","name":"not kept"})")
            << made<Profile>([](Profile& p) {
                   p.id = QStringLiteral("u1");
                   p.username = QStringLiteral("asha");
                   p.email = QStringLiteral("a@x.in");
                   p.displayName = QStringLiteral("Asha");
                   p.avatar = QStringLiteral("data:image/png;base64,AA==");
                   p.createdAt = utc(2026, 3, 1, 10, 0);
                   p.tier = QStringLiteral("byok");
                   p.plan =
                       Profile::Plan{QStringLiteral("pro"), QStringLiteral("Pro"), QStringLiteral("More")};
                   p.byokProviders = {QStringLiteral("openai"), QStringLiteral("google")};
                   p.hasPassword = p.totpEnabled = p.zapierConnected = true;
                   p.featuresHidden = {QStringLiteral("share")};
                   p.languages = J(R"([{"code":"en","label":"English"}])");
                   p.tz = QStringLiteral("Asia/Kolkata");
               });
        // The id, username, email and tz accept numbers and take their text form, so 1.5 becomes
        // "1.5". A plan with only an id is kept, its name and tagline absent.
        QTest::newRow("numeric ids and any-value texts")
            << QByteArray(R"({"id":42,"username":7,"email":1.5,"tz":3,"plan":{"id":2}})")
            << made<Profile>([](Profile& p) {
                   p.id = QStringLiteral("42");
                   p.username = QStringLiteral("7");
                   p.email = QStringLiteral("1.5");
                   p.plan = Profile::Plan{QStringLiteral("2"), std::nullopt, std::nullopt};
                   p.tz = QStringLiteral("3");
               });
        // The other side of that rule: a number is no display name, tier or date, 1 and "true" are
        // not booleans, and a list is no time zone. All of it together must equal an empty
        // profile.
        QTest::newRow("wrong kinds count as missing")
            << QByteArray(R"({"id":{"a":1},"display_name":5,"avatar":[],"tier":1,"plan":"pro",
                "created_at":20260301,"byok_providers":"openai","has_password":"true","totp_enabled":1,
                "zapier_connected":null,"features_hidden":"share","languages":{"en":"English"},"tz":["UTC"]})")
            << Profile{};
        // The two lists differ on purpose in what they keep: providers drop whatever is not text,
        // while hidden features turn each element into text, so null becomes "null".
        QTest::newRow("list elements")
            << QByteArray(R"({"byok_providers":["openai",3,null,"google"],"features_hidden":["share",7,null],
                "languages":["en","hi"],"plan":{"name":5},"created_at":"soon"})")
            << made<Profile>([](Profile& p) {
                   // The plan's only key is unusable, yet because a map was sent the plan is
                   // present and empty, not absent.
                   p.plan = Profile::Plan{};
                   p.byokProviders = {QStringLiteral("openai"), QStringLiteral("google")};
                   p.featuresHidden = {QStringLiteral("share"), QStringLiteral("7"), QStringLiteral("null")};
                   // A list of languages is kept as raw JSON whatever its elements are; the row
                   // above shows that a map in its place is dropped.
                   p.languages = J(R"(["en","hi"])");
               });
    }
    void profileRecord() {
        QFETCH(QByteArray, input);
        QFETCH(Profile, expected);
        QCOMPARE(Profile::fromJson(J(input)), expected);
    }

    // The work lists' records never fail: wrong kinds count as missing, ids and texts that come
    // as numbers take their text form, unreadable times are none.
    void goalRecord_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<Goal>("expected");
        QTest::newRow("empty: defaults") << QByteArray("{}") << Goal{};
        // The expected fields stand in the order id, title, cadence, status, next check. The
        // numeric id 5 turns into the text "5".
        QTest::newRow("every key") << QByteArray(
                                          R"({"id":5,"title":"Run 5k","cadence":"daily","status":"active",
                "next_check_at":"2026-03-15T07:00:00Z"})")
                                   << Goal{QStringLiteral("5"), QStringLiteral("Run 5k"),
                                           QStringLiteral("daily"), QStringLiteral("active"),
                                           utc(2026, 3, 15, 7, 0)};
        // Only the status survives, since 3 has a text form. The number 20260315 may look like a
        // date but is not read as one.
        QTest::newRow("wrong kinds")
            << QByteArray(R"({"id":[1],"title":{"t":1},"cadence":null,"status":3,"next_check_at":20260315})")
            << made<Goal>([](Goal& g) { g.status = QStringLiteral("3"); });
        QTest::newRow("unreadable time") << QByteArray(R"({"next_check_at":"x"})") << Goal{};
    }
    void goalRecord() {
        QFETCH(QByteArray, input);
        QFETCH(Goal, expected);
        QCOMPARE(Goal::fromJson(J(input)), expected);
    }

    void watchRecord_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<Watch>("expected");
        QTest::newRow("empty: defaults") << QByteArray("{}") << Watch{};
        // The cadence stays a number, 90 read as 90.0, but the last value is kept as text, so 4200
        // becomes "4200".
        QTest::newRow("every key") << QByteArray(
                                          R"({"id":"w1","target":"Flight BLR-GOI","condition":"below 4000",
                "cadence_minutes":90,"status":"active","last_value":4200,
                "next_check_at":"2026-03-15T07:00:00Z"})")
                                   << Watch{QStringLiteral("w1"),         QStringLiteral("Flight BLR-GOI"),
                                            QStringLiteral("below 4000"), 90.0,
                                            QStringLiteral("active"),     QStringLiteral("4200"),
                                            utc(2026, 3, 15, 7, 0)};
        // The conversion goes one way only: numbers become text where text is wanted, but the text
        // "90" does not become a number of minutes.
        QTest::newRow("wrong kinds")
            << QByteArray(R"({"id":{"x":1},"target":["x"],"cadence_minutes":"90","last_value":{"p":1},
                "next_check_at":"later"})")
            << Watch{};
    }
    void watchRecord() {
        QFETCH(QByteArray, input);
        QFETCH(Watch, expected);
        QCOMPARE(Watch::fromJson(J(input)), expected);
    }

    void workTaskRecord_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<WorkTask>("expected");
        QTest::newRow("empty: defaults") << QByteArray("{}") << WorkTask{};
        // 2.9 attempts are cut to 2, as in the strict reminder builder.
        QTest::newRow("every key, attempts truncated")
            << QByteArray(R"({"id":3,"title":"Scrape prices","status":"paused","attempts":2.9,
                "note":"rate limited","question":"Which shop?","next_run_at":"2026-03-15T07:00:00Z"})")
            << WorkTask{QStringLiteral("3"),
                        QStringLiteral("Scrape prices"),
                        QStringLiteral("paused"),
                        2,
                        QStringLiteral("rate limited"),
                        QStringLiteral("Which shop?"),
                        utc(2026, 3, 15, 7, 0)};
        // With every value unusable the task must equal a default one; the boolean in place of a
        // time gives no time.
        QTest::newRow("wrong kinds")
            << QByteArray(R"({"id":null,"title":[],"attempts":"2","note":{"a":1},"question":["q"],
                "next_run_at":true})")
            << WorkTask{};
    }
    void workTaskRecord() {
        QFETCH(QByteArray, input);
        QFETCH(WorkTask, expected);
        QCOMPARE(WorkTask::fromJson(J(input)), expected);
    }

    // A reminder of the work lists reads what the strict builder would refuse.
    void workReminderRecord_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<Reminder>("expected");
        // The strict builder throws on this same input because the id is missing. Here the id is
        // just left empty.
        QTest::newRow("empty: defaults, empty id") << QByteArray("{}") << Reminder{};
        // The strict builder is not used here, but the id and attempts follow the same rules: 7
        // becomes "7" and 3.7 is cut to 3.
        QTest::newRow("every key")
            << QByteArray(R"({"id":7,"text":"Call Sam","at":"2026-03-15T07:00:00Z","status":"chasing",
                "chase":"hard","deadline_at":"2026-03-16T07:00:00Z","attempts":3.7,
                "next_attempt_at":"2026-03-15T08:00:00Z","last_channel":"call","repeat":"daily"})")
            << Reminder{QStringLiteral("7"),
                        QStringLiteral("Call Sam"),
                        utc(2026, 3, 15, 7, 0),
                        QStringLiteral("chasing"),
                        QStringLiteral("hard"),
                        utc(2026, 3, 16, 7, 0),
                        3,
                        utc(2026, 3, 15, 8, 0),
                        QStringLiteral("call"),
                        QStringLiteral("daily")};
        // Wrong kinds fall back to the record's own defaults, so a list holding "chasing" does not
        // set the status. The "thread_id" key has no effect on the result.
        QTest::newRow("wrong kinds")
            << QByteArray(R"({"id":{"x":1},"text":["t"],"at":"soon","status":["chasing"],"chase":null,
                "attempts":"2","deadline_at":5,"thread_id":5})")
            << Reminder{};
    }
    void workReminderRecord() {
        QFETCH(QByteArray, input);
        QFETCH(Reminder, expected);
        // Calls fromWorkList and not fromJson, which is the whole difference between this test and
        // the strict ones above.
        QCOMPARE(Reminder::fromWorkList(J(input)), expected);
    }

    // Plan entries show text forms: "content" before "title", and an entry that is not a map is
    // an open step showing its own text form.
    void todoItem_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<TodoItem>("expected");
        // Both texts are given, so the row shows which one wins.
        QTest::newRow("content and status")
            << QByteArray(R"({"content":"a","title":"b","status":"completed"})")
            << TodoItem{QStringLiteral("a"), QStringLiteral("completed")};
        // A null counts as absent, so the title is used and the text is not left empty.
        QTest::newRow("null content falls to title")
            << QByteArray(R"({"content":null,"title":"b"})") << TodoItem{QStringLiteral("b"), QString()};
        // The text form keeps the fraction, so 2.0 reads "2.0" and not "2".
        QTest::newRow("numbers as text") << QByteArray(R"({"content":2.0,"status":1})")
                                         << TodoItem{QStringLiteral("2.0"), QStringLiteral("1")};
        QTest::newRow("empty map") << QByteArray("{}") << TodoItem{};
        // A bare text is shown without its JSON quotes, and its status stays empty, which marks an
        // open step.
        QTest::newRow("loose text") << QByteArray(R"("Call")") << TodoItem{QStringLiteral("Call"), QString()};
        // A bare null gives an empty text, not the word "null".
        QTest::newRow("loose null") << QByteArray("null") << TodoItem{};
    }
    void todoItem() {
        QFETCH(QByteArray, entry);
        QFETCH(TodoItem, expected);
        const TodoItem item = TodoItem::fromJson(J(entry));
        // Compared field by field, so a failure names the field that differs.
        QCOMPARE(item.text, expected.text);
        QCOMPARE(item.status, expected.status);
    }

    // A scheduled item: the data's own "type" replaces the event's name, and the item's fields
    // come from the map under that name; anything but a map there counts as empty.
    void workItem_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("event");
        QTest::addColumn<WorkItem>("expected");
        // Condition and cadence are optional, so absent is kept apart from empty. Expected items
        // list type, action, title, at, condition, cadence and status, in that order.
        const std::optional<QString> none;
        QTest::newRow("reminder") << QByteArray(
                                         R"({"action":"created","reminder":{"title":"Call","at":"9:00"}})")
                                  << "reminder"
                                  << WorkItem{"reminder", "created", "Call", "9:00", none, none, {}};
        // The title is looked for under three keys in turn: "title", then "text", then "target".
        // The next row leaves out the first to show the second step.
        QTest::newRow("title over text and target")
            << QByteArray(R"({"task":{"target":"c","text":"b","title":"a","status":"running"}})") << "task"
            << WorkItem{"task", {}, "a", {}, none, none, "running"};
        // A numeric condition takes its text form, 500 becoming "500".
        QTest::newRow("text over target")
            << QByteArray(R"({"watch":{"target":"c","text":"b","condition":500}})") << "watch"
            << WorkItem{"watch", {}, "b", {}, "500", none, {}};
        // The event says "task", but the type in the data is "goal", so the fields are read from
        // the map under "goal" and the target "Run" becomes the title.
        QTest::newRow("own type replaces the event's")
            << QByteArray(R"({"type":"goal","goal":{"target":"Run","cadence":"weekly"}})") << "task"
            << WorkItem{"goal", {}, "Run", {}, none, "weekly", {}};
        // A type that is present but null still replaces the event's name. The type is then empty,
        // and so is the title that would fall back to it.
        QTest::newRow("own type null")
            << QByteArray(R"({"type":null})") << "task" << WorkItem{{}, {}, {}, {}, none, none, {}};
        // The text "Run" is not used as a title. The item counts as an empty map, so the title
        // falls back to the type, "goal", while the action is still read from the data.
        QTest::newRow("item not a map") << QByteArray(R"({"action":7,"goal":"Run"})") << "goal"
                                        << WorkItem{"goal", "7", "goal", {}, none, none, {}};
        QTest::newRow("item null") << QByteArray(R"({"watch":null})") << "watch"
                                   << WorkItem{"watch", {}, "watch", {}, none, none, {}};
        // With no map to read from, the event's name supplies both the type and the title.
        QTest::newRow("data not a map")
            << QByteArray("[1]") << "task" << WorkItem{"task", {}, "task", {}, none, none, {}};
    }
    void workItem() {
        QFETCH(QByteArray, data);
        QFETCH(QString, event);
        QFETCH(WorkItem, expected);
        // The event name is passed separately because it is only a fallback for the type found in
        // the data.
        const WorkItem item = WorkItem::fromJson(J(data), event);
        QCOMPARE(item.type, expected.type);
        QCOMPARE(item.action, expected.action);
        QCOMPARE(item.title, expected.title);
        QCOMPARE(item.at, expected.at);
        QCOMPARE(item.condition, expected.condition);
        QCOMPARE(item.cadence, expected.cadence);
        QCOMPARE(item.status, expected.status);
    }

    // A task's question arrives unanswered whatever the event says; ids of any plain kind become
    // texts, and the title and question are shown in their text forms.
    void inputRequest_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<InputRequest>("expected");
        QTest::newRow("full") << QByteArray(R"({"task_id":"t1","title":"Trip","question":"Which day?"})")
                              << InputRequest{"t1", "Trip", "Which day?", false};
        QTest::newRow("defaults") << QByteArray("{}") << InputRequest{};
        // The null title becomes "Task", the same word WaitingTask uses, while the numeric
        // question is shown as "2.5".
        QTest::newRow("numeric id, null title") << QByteArray(R"({"task_id":4,"title":null,"question":2.5})")
                                                << InputRequest{"4", "Task", "2.5", false};
        // The map is no usable id, and the "answered" sent with it is ignored: the result must
        // equal a default request.
        QTest::newRow("id of the wrong kind")
            << QByteArray(R"({"task_id":{"a":1},"answered":true})") << InputRequest{};
        // A list is accepted and read like an empty map, so a malformed event does not throw.
        QTest::newRow("not a map") << QByteArray("[1]") << InputRequest{};
    }
    void inputRequest() {
        QFETCH(QByteArray, data);
        QFETCH(InputRequest, expected);
        const InputRequest request = InputRequest::fromJson(J(data));
        QCOMPARE(request.taskId, expected.taskId);
        QCOMPARE(request.title, expected.title);
        QCOMPARE(request.question, expected.question);
        QCOMPARE(request.answered, expected.answered);
    }

    // A takeover arrives not cleared whatever the event says; ids of any plain kind become texts,
    // the other keys are read as any value's text.
    void takeoverRequest_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<TakeoverRequest>("expected");
        // Stands for an absent value, so a row can tell a missing url or reason from an empty one.
        const std::optional<QString> none;
        // The escaped slashes are plain JSON spelling and must be gone from the url.
        QTest::newRow("full")
            << QByteArray(
                   R"({"session_id":"s1","url":"https:\/\/a.org","reason":"a captcha","task_id":"t1","screenshot_url":"/s.png"})")
            << TakeoverRequest{"s1", "https://a.org", "a captcha", "t1", "/s.png", false};
        QTest::newRow("empty") << QByteArray("{}") << TakeoverRequest{};
        // Both ids become text, and a null reason counts as absent, not as the word "null".
        QTest::newRow("numeric ids, nulls") << QByteArray(R"({"session_id":12,"task_id":7,"reason":null})")
                                            << TakeoverRequest{"12", none, none, "7", none, false};
        // The "cleared" in the data has no say, so the takeover still arrives as not cleared;
        // neither a list nor a map gives an id.
        QTest::newRow("ids of the wrong kind, cleared sent")
            << QByteArray(R"({"session_id":["s"],"task_id":{"a":1},"cleared":true})") << TakeoverRequest{};
        QTest::newRow("not a map") << QByteArray(R"("s1")") << TakeoverRequest{};
    }
    void takeoverRequest() {
        QFETCH(QByteArray, data);
        QFETCH(TakeoverRequest, expected);
        const TakeoverRequest takeover = TakeoverRequest::fromJson(J(data));
        QCOMPARE(takeover.sessionId, expected.sessionId);
        QCOMPARE(takeover.url, expected.url);
        QCOMPARE(takeover.reason, expected.reason);
        QCOMPARE(takeover.taskId, expected.taskId);
        QCOMPARE(takeover.screenshotUrl, expected.screenshotUrl);
        QCOMPARE(takeover.cleared, expected.cleared);
    }

    // A cut passage keeps the text forms of its three keys; anything missing reads empty.
    void sentinelFlag_data() {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<SentinelFlag>("expected");
        // The extra key "x" is ignored.
        QTest::newRow("full") << QByteArray(R"({"pattern":"ignore","tool":"web","snippet":"do it","x":1})")
                              << SentinelFlag{"ignore", "web", "do it"};
        QTest::newRow("empty") << QByteArray("{}") << SentinelFlag{};
        // The text form of a list is not its JSON: the elements are joined with a comma and a
        // space, and the text inside loses its quotes. A null gives an empty text.
        QTest::newRow("other kinds as text") << QByteArray(R"({"pattern":null,"tool":7,"snippet":[1,"a"]})")
                                             << SentinelFlag{{}, "7", "[1, a]"};
    }
    void sentinelFlag() {
        QFETCH(QByteArray, map);
        QFETCH(SentinelFlag, expected);
        const SentinelFlag flag = SentinelFlag::fromJson(J(map));
        QCOMPARE(flag.pattern, expected.pattern);
        QCOMPARE(flag.tool, expected.tool);
        QCOMPARE(flag.snippet, expected.snippet);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include below is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstModels)
#include "tst_models.moc"
