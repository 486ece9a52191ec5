// Long list answers are read where the parser left them (json::Node) instead of through the generic
// value. Both readers must give the same records for the same answer, odd answers included.
#include "base/Clock.h"
#include "base/JsonNode.h"
#include "models/AuditEntry.h"
#include "models/Campaign.h"
#include "models/CampaignSummary.h"
#include "models/CategoryInfo.h"
#include "models/ComputerRecords.h"
#include "models/DashboardSummary.h"
#include "models/Goal.h"
#include "models/Reminder.h"
#include "models/ReviewItem.h"
#include "models/Thread.h"
#include "models/TodayPick.h"
#include "models/TripsReply.h"
#include "models/WaitingTask.h"
#include "models/Watch.h"
#include "models/WorkTask.h"
#include "state/CallAnswers.h"
#include "support/PeakMemory.h"
#include "support/TestCase.h"

#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <variant>

namespace {

// The quotes keep a present text apart from an absent one: a text that reads none shows as "none"
// in quotes, while a missing value shows as the bare word.
QString shown(const std::optional<QString>& text) {
    return text ? QLatin1Char('"') + *text + QLatin1Char('"') : QStringLiteral("none");
}

// Dates are compared as UTC instants down to the millisecond, so 09:10:00.123+05:30 shows as
// 03:40:00.123Z. Two readers that keep the same instant with different offsets count as alike
// here.
QString shown(const std::optional<QDateTime>& at) {
    return at ? at->toUTC().toString(Qt::ISODateWithMs) : QStringLiteral("none");
}

// Takes the remaining optional kinds, such as numbers. The two overloads above win for texts and
// dates because a plain function is preferred over a template on an equal match.
template <typename T> QString shown(const std::optional<T>& value) {
    return value ? QString::number(*value) : QStringLiteral("none");
}

// What a read gives, or the failure it raises.
template <typename Read> QString outcome(Read&& read) {
    // Only json::TypeError becomes part of the outcome. Any other exception passes through and
    // ends the test, so a reader cannot hide an unexpected failure behind a matching text.
    try {
        return read();
    } catch (const json::TypeError& failure) {
        // The message is part of the result, so both kinds of map must fail with the same words
        // and not merely both fail. The prefix keeps a failure apart from a text that was read.
        return QStringLiteral("TypeError: ") + QString::fromUtf8(failure.what());
    }
}

// Every helper a record reader uses, on one key of a map of either kind.
template <typename Map> QStringList readings(const Map& map, std::string_view key) {
    // Shows only the kind of the map or list found, and an empty text when there is none. The
    // contents are left to the other readings.
    const auto kinds = [](const auto& value) {
        return value ? QString::fromUtf8(value->type_name()) : QString();
    };
    // Each reading has its own outcome call, so a helper that raises does not stop those after it.
    // The order is fixed, which lets the lists from two kinds of map be compared place by place.
    return {
        outcome([&] { return QString::number(json::absent(map, key)); }),
        outcome([&] { return json::requiredText(map, key); }),
        outcome([&] { return shown(json::optText(map, key)); }),
        outcome([&] { return json::text(map, key, QStringLiteral("fallback")); }),
        outcome([&] { return shown(json::optAnyText(map, key)); }),
        outcome([&] { return shown(json::optPlainText(map, key)); }),
        outcome([&] { return json::requiredAnyText(map, key); }),
        outcome([&] { return shown(json::textOrNone(map, key)); }),
        outcome([&] { return shown(json::optValueText(map, key)); }),
        outcome([&] { return QString::number(json::onlyTrue(map, key)); }),
        outcome([&] {
            const std::optional<bool> value = json::optBool(map, key);
            return value ? QString::number(*value) : QStringLiteral("none");
        }),
        outcome([&] { return QString::number(json::boolean(map, key, true)); }),
        outcome([&] { return shown(json::optNumber(map, key)); }),
        outcome([&] { return QString::number(json::number(map, key, -1.5)); }),
        outcome([&] { return shown(json::optInteger(map, key)); }),
        outcome([&] { return QString::number(json::integer(map, key, 42)); }),
        outcome([&] { return kinds(json::optObject(map, key)); }),
        outcome([&] { return kinds(json::optArray(map, key)); }),
        outcome([&] { return QString::number(json::objectList(map, key).size()); }),
        outcome([&] { return json::textList(map, key).join(QLatin1Char('|')); }),
        outcome([&] {
            // Nothing is taken from this call, so the only thing that can differ between the two
            // maps is whether it raises and with which message. The next reading repeats it with a
            // whole number as the given kind, so each key is tried against both.
            json::readNotKept(map, key, Json::value_t::string);
            return QStringLiteral("kept out");
        }),
        outcome([&] {
            json::readNotKept(map, key, Json::value_t::number_integer);
            return QStringLiteral("kept out");
        }),
        outcome([&] { return shown(json::optDate(map, key)); }),
        outcome([&] { return shown(json::dateOrNone(map, key)); }),
    };
}

// The answer read in place; fails the test when the fast reader declined it.
template <typename Use> void inPlace(const QByteArray& text, Use&& use) {
    // Stays false when the text cannot be parsed or the callback is left early, which the check at
    // the end turns into a failure. Without it a test whose comparisons were never reached would
    // pass.
    bool read = false;
    QVERIFY(json::readAnswer(std::string_view(text.constData(), size_t(text.size())), false,
                             [&](const json::Answer& answer) {
                                 // Inside a lambda this macro returns from the lambda only. The
                                 // function goes on to its last check, and the calling test goes
                                 // on after inPlace returns.
                                 QVERIFY(answer.inPlace());
                                 answer.read([&](const auto& root) {
                                     // The visitor has to compile for both kinds of root, but the
                                     // callers' lambdas take a json::Node. The constexpr test
                                     // drops the call for the generic value, and the decay strips
                                     // the const reference that decltype would otherwise report.
                                     if constexpr (std::is_same_v<std::decay_t<decltype(root)>, json::Node>) {
                                         use(root);
                                         // Set after the callback returns. A comparison that fails
                                         // inside it also returns normally, so that failure is
                                         // reported once and not a second time by the final check.
                                         read = true;
                                     }
                                 });
                             }));
    QVERIFY(read);
}

// The records of a list answer, or the failure reading them raised.
template <typename T> using Records = std::variant<QList<T>, QString>;

// The return type is spelled out because the two returns give different types, a list and a text,
// and both must convert to the variant. The element type comes from the list that the read
// returns, so a read must return something with a value_type. Two variants are equal only when
// both hold records or both hold a failure.
template <typename Read> auto orFailure(Read&& read) -> Records<typename decltype(read())::value_type> {
    try {
        return read();
    } catch (const json::TypeError& failure) {
        return QString::fromUtf8(failure.what());
    }
}

// The same answer read both ways by `read` (a generic lambda over either kind of root) gives the
// same records, or the same failure.
template <typename Read> bool readAlike(const QByteArray& text, Read read, bool& tookInPlace) {
    // The view does not own the bytes. Callers may pass a joined temporary, since it lives until
    // the whole call expression has ended.
    const std::string_view view(text.constData(), size_t(text.size()));
    const Json generic = json::tryParse(view);
    // The type is worked out from the generic read without running it. The optional stays empty
    // until the callback below has stored a result, so a callback that did not run cannot pass for
    // an empty list.
    std::optional<decltype(orFailure([&] { return read(generic); }))> fast;
    const bool parsed = json::readAnswer(view, false, [&](const json::Answer& answer) {
        // Written only when the callback runs. For a text that does not parse, the caller's flag
        // keeps the value it had, so callers start it at false.
        tookInPlace = answer.inPlace();
        // The result is stored outside the callback and compared after readAnswer has returned, so
        // a read must hand back finished records and not nodes of the parsed answer.
        fast = answer.read([&](const auto& root) { return orFailure([&] { return read(root); }); });
    });
    // The two sides are equal exactly when the readers disagree: parsed while the generic value
    // was discarded, or not parsed while the generic value is good. Both refusing the text counts
    // as alike on the next line.
    if (parsed == generic.is_discarded()) return false;
    if (!parsed) return true;
    // The generic read is run here outside the callback, on the value parsed at the top. It serves
    // as the yardstick even when the fast reader handed the answer over and both sides read a
    // generic value.
    return fast && *fast == orFailure([&] { return read(generic); });
}

// A list long enough to be read in parts side by side.
constexpr int kLongList = 40000;

template <typename T> auto objects() {
    // The record type is fixed when the lambda is made and the root type when it is called, so one
    // object can read both kinds of root inside readAlike.
    return [](const auto& root) { return calls::objectsOf<T>(root); };
}

// Today's picks of a reply; a reply that is no map reads as none.
const auto todayPicks = [](const auto& root) {
    // The single reply is wrapped in a list because readAlike compares lists of records. Both arms
    // name the same list type, which the conditional needs.
    return root.is_object() ? QList<TodayPicks>{TodayPicks::read(root)} : QList<TodayPicks>{};
};

// A campaign's or the trips' reply; a reply that is no map reads as none.
template <typename T> auto mapRecord() {
    return [](const auto& root) { return root.is_object() ? QList<T>{T::fromJson(root)} : QList<T>{}; };
}

// The review queue of a reply; a refused reply reads as none.
const auto reviewQueue = [](const auto& root) {
    // A refused reply gives a list of no queues, and a reply with no items in it gives a list of
    // one empty queue. The two therefore stay apart in the comparison.
    const std::optional<ReviewQueue> queue = ReviewQueue::read(root);
    return queue ? QList<ReviewQueue>{*queue} : QList<ReviewQueue>{};
};

} // namespace

// Qt Test calls each slot once per row that the slot of the same name ending in _data has added.
// Most tests build an answer, send it through readAlike to compare the two readers, then check
// counts and ids against known numbers, since two readers that are wrong in the same way would
// still agree.
class TstAnswerRecords : public TestCase {
    Q_OBJECT
private Q_SLOTS:
    // Each helper reads a key of a node exactly as it reads the same key of the generic value.
    void helpersReadNodesLikeValues_data() {
        QTest::addColumn<QByteArray>("key");
        // Each name but the last is a key of the map in the test below, and "missing" must stay
        // out of it to cover an absent key. A new key belongs in both places.
        for (const char* key :
             {"text",           "escaped", "unicode",   "empty",      "null",      "true",   "false",
              "zero",           "whole",   "negative",  "real",       "wholeReal", "huge",   "hugeNegative",
              "max64",          "tiny",    "list",      "texts",      "objects",   "map",    "repeated",
              "repeatedToNull", "date",    "zonedDate", "numberDate", "badDate",   "missing"})
            QTest::newRow(key) << QByteArray(key);
    }
    void helpersReadNodesLikeValues() {
        QFETCH(QByteArray, key);
        // The values sit on the edges of the number kinds: max64 is the largest unsigned 64-bit
        // number and does not fit a signed one, tiny is the smallest double above zero, and
        // wholeReal is a whole amount written as a real. A repeated key must give its last value,
        // so "repeated" is the number 3 and "repeatedToNull" is null.
        const QByteArray text =
            "{ \"text\": \"plain words\", \"escaped\": \"a\\\"b\\\\c\\/d\\n\\t\\u00e9\\ud83d\\ude00\", "
            "\"unicode\": \"caf\\u00e9 ✓ 😀\", \"empty\": \"\", \"null\": null, \"true\": true, \"false\": "
            "false, \"zero\": 0, \"whole\": 7, \"negative\": -12, \"real\": 2.75, \"wholeReal\": 7.0, "
            "\"huge\": 1e300, \"hugeNegative\": -1e300, \"max64\": 18446744073709551615, \"tiny\": 5e-324, "
            "\"list\": [1, \"a\", null, {\"k\": [true]}], \"texts\": [\"a\", \"b\"], \"objects\": [{}, "
            "{\"a\": 1}], \"map\": {\"b\": 2, \"a\": [1, 2.5]}, \"repeated\": \"first\", \"repeated\": 3, "
            "\"repeatedToNull\": \"x\", \"repeatedToNull\": null, \"date\": \"2026-12-14T09:10:00\", "
            "\"zonedDate\": \"2026-12-14T09:10:00.123+05:30\", \"numberDate\": 2026, \"badDate\": "
            "\"2026-13-45\" }";
        const std::string_view name(key.constData(), size_t(key.size()));
        const QStringList generic = readings(json::parse(text), name);
        // When the lists differ, the report gives the index of the first difference, counted from
        // 0 in the list that readings builds. Index 2, for example, is optText.
        inPlace(text, [&](const json::Node& map) { QCOMPARE(readings(map, name), generic); });
    }

    // The records of whole answers, odd ones included, read both ways. `inPlace` says whether the
    // fast reader must take the answer itself; the others it hands to the generic reader.
    void recordsReadAlike_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("inPlace");
        const auto row = [](const char* name, const char* answer, bool inPlace) {
            QTest::newRow(name) << QByteArray(answer) << inPlace;
        };
        row("ordinary",
            R"([{"ts":"2026-12-14T09:10:00","tool":"search","decision":"approved","result_summary":" found it "}])",
            true);
        // Each row is read as every record type in the test, so one entry carries the fields of
        // many types at once. It also holds values that need care: a real number of attempts, a
        // size past the signed 64-bit range, a date that is only a word, and "month" repeated
        // inside a nested map.
        row("every record's fields",
            "[{ \"id\":\"t1\",\"title\":\"Weekly "
            "summary\",\"status\":\"running\",\"attempts\":2.9,\"note\":\"from the agent\", "
            "\"next_run_at\":\"2026-12-15T10:00:00Z\",\"cadence\":\"daily\",\"next_check_at\":\"2026-12-16\","
            " \"target\":\"flights\",\"condition\":\"under 100\",\"cadence_minutes\":60,\"last_value\":41, "
            "\"text\":\"Call the "
            "dentist\",\"at\":\"2026-12-15T10:00:00+01:00\",\"chase\":\"hard\",\"deadline_at\":null, "
            "\"next_attempt_at\":\"2026-12-15T11:00:00Z\",\"last_channel\":\"push\",\"repeat\":\"weekly\","
            "\"thread_id\":\"x\", \"command\":\"ls "
            "-la\",\"exit_code\":-1,\"timed_out\":true,\"duration_ms\":1e3,\"started_at\":\"2026-12-14T09:12:"
            "00Z\", "
            "\"stdout\":\"a\\tb\\n\",\"stderr\":\"\",\"source\":\"user\",\"name\":\"report.md\",\"path\":"
            "\"docs/report.md\", \"dir\":false,\"size\":18446744073709551615,\"description\":\"Sums "
            "receipts\",\"language\":\"python\",\"uses\":3, "
            "\"last_run_at\":\"yesterday\",\"last_exit_code\":0, \"args\":{\"month\":\"the "
            "month\",\"limit\":5,\"opts\":[1,{\"a\":null}],\"flag\":true,\"month\":\"again\"}, "
            "\"mode\":\"copilot\",\"people\":40,\"reached\":12.5,\"replied\":0,\"reply_rate\":null}]",
            true);
        row("missing and null fields",
            R"([{}, {"ts":null,"tool":null,"decision":null,"result_summary":null}])", true);
        // Fields hold a kind other than the one their reader expects, such as numbers given as
        // texts and texts given as maps. A record type may refuse such an entry with a failure,
        // and the row passes as long as both readers raise the same one.
        row("wrong kinds",
            R"([{"ts":5,"tool":{"a":1},"decision":[1],"result_summary":true,"id":7,"title":2.5,"status":false,
                 "text":3,"attempts":"2","cadence_minutes":"60","exit_code":"1","timed_out":"true","size":[1],
                 "args":["month"],"stdout":5,"people":{"n":1},"at":20261215,"thread_id":1}])",
            true);
        row("a pick's fields",
            R"([{"id":"c1","why":"Raised a round","opener":"Congrats!","contact":{"id":"c1","name":"Asha",
                 "title":"CEO","company":"Acme","city":"Pune","country":"India","picture_url":"/p.png",
                 "seniority_label":"C-level","facts":{"they_wrote_last":true}}},
                {"id":"c2","why":null,"opener":7,"contact":{"name":3,"facts":{"they_wrote_last":"yes"}}},
                {"id":"c3","contact":"Ravi"}, {"contact":[{"name":"x"}],"facts":{"they_wrote_last":true}}])",
            true);
        // Holds nested lists of maps and their odd forms: an empty map among the topics, a text or
        // a list where a map stands elsewhere, and a number past 32 bits for "actions".
        row("a catalogue's and dashboards' fields",
            R"([{"id":"money","title":"Money","icon":"$","prompts":["a",2,"b"],"more":{"query":"q","category":"c"},
                 "connectors":[{"id":"composio:gmail","name":"Gmail","auth":"composio","connected":true,
                   "status":"builtin","slug":"gmail","accounts":[{"id":"a1","label":"me","status":"ok"}]}],
                 "topics":[{"icon":"*","label":"Bills","prompt":"Show bills"},{}],"coming_soon":"true",
                 "group":{"id":"g","title":"Group","icon":"G","order":2.5},"category":"money","has_data":true,
                 "headline":"Up","empty_hint":"Add one","top":[{"text":"Rent due"}],"high":3.9,"actions":1e12,
                 "question":"Which?","updated_at":"2026-12-14T09:10:00Z","kind":"chat"},
                {"id":"x","title":"X","group":"text","more":[1],"top":["first no map"],"category":7,
                 "has_data":"true","high":"2"},
                {"id":"y","name":"Y","title":"Y","connectors":[{"id":"c"}],"top":[],"updated_at":"no date"}])",
            true);
        row("a text where a reminder needs its kind", R"([{"id":1,"status":5}])", true);
        row("a reminder without its id", R"([{"text":"no id"}])", true);
        row("numbers as texts", R"([{"tool":-3,"decision":18446744073709551615,"result_summary":1.5e3}])",
            true);
        row("escapes and unicode",
            "[{\"tool\":\"a\\\"b\\\\\\n\",\"result_summary\":\"caf\\u00e9 \\ud83d\\ude00 ✓\"}]", true);
        // The last value of a repeated key counts, so "tool" is "last" and "decision" is null
        // although a text came before it.
        row("repeated keys", R"([{"tool":"first","tool":"last","decision":"x","decision":null}])", true);
        row("review items",
            R"([{"enrollment_id":"e1","contact":{"id":"c1","name":"Ana","facts":{"they_wrote_last":true}},
                 "campaign":"Founders","draft":{"kind":"invite","text":" Hi ","note":""},"state":"ready",
                 "mode":"manual"}, {"enrollment_id":7,"draft":{"note":"why"}}, {"enrollment_id":"","draft":{}},
                 {"enrollment_id":"e4","draft":"text"}, {"contact":{"name":"Bo"},"state":"replied","sent":2.5,
                 "reply":{"summary":"Yes"},"last_error":"","brief":"Say hi","delay_days":3,"destination":"Pune",
                 "from_on":20270110,"total":4}])",
            true);
        // Four entries of other kinds stand before the only map. Reads that skip them must keep
        // just that one record, and reads that demand maps only must refuse the list, alike both
        // ways.
        row("not maps among the entries", R"([1, "x", null, [], {"tool":"kept"}])", true);
        row("no list", R"({"tool":"x"})", true);
        row("empty list", "[]", true);
        row("null", "null", true);
        // The number is about 1.2e29 while 64 bits end near 1.8e19. The fast reader is expected to
        // decline the answer, and the records must still agree once the generic reader has it.
        row("number past 64 bits", R"([{"tool":123456789012345678901234567890}])", false);
        row("negative zero", R"([{"tool":-0}])", true);
        // The first half of a surrogate pair without its second half, which the row with escapes
        // above does have. The readers must agree on whether this counts as an answer at all.
        row("escaped lone surrogate", "[{\"tool\":\"\\ud83d\"}]", false);
        // The closing bracket is left out. It stays unbalanced when the test wraps the answer in a
        // map, so those wrapped answers do not parse either.
        row("not JSON", R"([{"tool":"x"})", false);
    }
    void recordsReadAlike() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, inPlace);
        // A thread without its date takes now: the same now both ways.
        Clock::setSource([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 0)); });
        // The clock source is shared by the whole program. A failing check returns from the test
        // early, and the guard clears the source on that path too, so the fixed time does not leak
        // into later tests. It needs a name, since an unnamed guard would run at once.
        const auto restore = qScopeGuard([] { Clock::setSource({}); });
        bool took = false;
        QVERIFY(readAlike(answer, objects<AuditEntry>(), took));
        // Checked for the first read only, since the reads that follow pass the same bytes or the
        // same bytes wrapped in a map. Their took is overwritten and not looked at.
        QCOMPARE(took, inPlace);
        QVERIFY(readAlike(answer, objects<WorkTask>(), took));
        QVERIFY(readAlike(answer, objects<Goal>(), took));
        QVERIFY(readAlike(answer, objects<Watch>(), took));
        QVERIFY(readAlike(answer, objects<Reminder>(), took));
        // Reminders have a second way in, fromWorkList, which objectsOf applies to each element in
        // place of its default reader.
        QVERIFY(readAlike(
            answer,
            [](const auto& root) {
                return calls::objectsOf<Reminder>(
                    root, [](const auto& map) { return Reminder::fromWorkList(map); });
            },
            took));
        QVERIFY(readAlike(answer, objects<DashboardSummary>(), took));
        QVERIFY(readAlike(answer, objects<WaitingTask>(), took));
        QVERIFY(readAlike(answer, objects<Thread>(), took));
        QVERIFY(readAlike(answer, objects<ConnectorInfo>(), took));
        QVERIFY(readAlike(answer, objects<CategoryInfo>(), took));
        QVERIFY(readAlike(answer, objects<Receipt>(), took));
        QVERIFY(readAlike(answer, objects<FileEntry>(), took));
        QVERIFY(readAlike(answer, objects<SavedTool>(), took));
        QVERIFY(readAlike(
            answer,
            [](const auto& root) {
                // A refused list reads as one record no answer gives.
                CampaignSummary refused;
                refused.id = QStringLiteral("refused");
                // Without the marker a refused list and an empty list would both come out as no
                // records, and a reader that mixed them up would go unnoticed.
                return CampaignSummary::listOf(root).value_or(QList<CampaignSummary>{refused});
            },
            took));
        QVERIFY(readAlike("{\"picks\":" + answer + "}", todayPicks, took));
        QVERIFY(readAlike(answer, reviewQueue, took));
        // The same list stands under two keys, so one reply covers both the enrollments and the
        // steps. The trips reply below puts it one level deeper, inside the first trip.
        QVERIFY(readAlike("{\"enrollments\":" + answer + ",\"steps\":" + answer + "}", mapRecord<Campaign>(),
                          took));
        QVERIFY(readAlike("{\"trips\":[{\"contacts\":" + answer + "}]}", mapRecord<TripsReply>(), took));
    }

    // A long list read in place is read in parts side by side: its records come out in order and
    // alike both ways, with what is left out left out, and a failure in any part fails the read.
    void longListsAreReadInParts_data() {
        QTest::addColumn<QByteArray>("last"); // the list's last element
        QTest::newRow("all read") << QByteArray("{\"id\":\"end\",\"text\":\"last\"}");
        // An entry without an id is a failure for a reminder but still a record for a work task,
        // so the counts at the end of the test hold for both rows. Being the last element, it
        // falls in the last part read.
        QTest::newRow("the last part fails") << QByteArray("{\"text\":\"a reminder without its id\"}");
    }
    void longListsAreReadInParts() {
        QFETCH(QByteArray, last);
        const int count = 40000;
        // Guards the test itself: if the list were read in one piece, everything below would pass
        // without trying the joining of parts. A machine with fewer than two threads is let off.
        QVERIFY(json::partsToRead(count) > 1 || QThread::idealThreadCount() < 2);
        QByteArray answer = "[";
        for (int i = 0; i < count; ++i) {
            const QByteArray n = QByteArray::number(i);
            // Every seventh element is no map.
            answer += i % 7 == 3 ? QByteArray("7,")
                                 : "{\"id\":\"t" + n + "\",\"title\":\"Task " + n + "\",\"text\":\"Call " +
                                       n + "\",\"tool\":\"tool " + n + "\",\"destination\":\"City " + n +
                                       "\",\"contact\":{\"name\":\"P" + n + "\"},\"state\":\"ready\"},";
        }
        // Each element before it ended with a comma, so the last one can follow directly.
        answer += last + "]";
        bool took = false;
        QVERIFY(readAlike(answer, objects<WorkTask>(), took));
        QVERIFY(took);
        QVERIFY(readAlike(answer, objects<AuditEntry>(), took));
        QVERIFY(readAlike(answer, objects<Reminder>(), took));
        QVERIFY(readAlike("{\"enrollments\":" + answer + "}", mapRecord<Campaign>(), took));
        QVERIFY(readAlike("{\"trips\":" + answer + "}", mapRecord<TripsReply>(), took));
        json::readAnswer(
            std::string_view(answer.constData(), size_t(answer.size())), false,
            [&](const json::Answer& root) {
                const auto tasks = root.read([](const auto& r) { return calls::objectsOf<WorkTask>(r); });
                // The elements that are no map are 3, 10, 17 and so on, 5714 of them among 40000,
                // which is count / 7. With the one added last, 40000 - 5714 + 1 = 34287 tasks
                // remain.
                QCOMPARE(tasks.size(), count - count / 7 + 1);
                // Element 3 is a number and is left out, so the fourth task kept is number 4. This
                // shows that the gap closes and the order holds.
                QCOMPARE(tasks.at(3).title, QStringLiteral("Task 4"));
                // The element added last takes the final place, so the one before it is number
                // 39999. That is a map, as 39999 % 7 is 1.
                QCOMPARE(tasks.at(tasks.size() - 2).title, QStringLiteral("Task %1").arg(count - 1));
            });
    }

    // Parts of a long list join in order whichever of them keep records: none, one at either end,
    // a stretch, or all.
    void partsJoinWhateverEachKept_data() {
        QTest::addColumn<int>("from"); // the elements kept: from `from` up to `to`
        QTest::addColumn<int>("to");
        const int count = kLongList;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("only the first") << 0 << 1;
        QTest::newRow("only the last") << count - 1 << count;
        QTest::newRow("the first half") << 0 << count / 2;
        // With 40000 elements this keeps 13331 up to 13335, five records around the point a third
        // of the way in.
        QTest::newRow("a stretch across two parts") << count / 3 - 2 << count / 3 + 3;
        QTest::newRow("all") << 0 << count;
    }
    void partsJoinWhateverEachKept() {
        QFETCH(int, from);
        QFETCH(int, to);
        QVERIFY(json::partsToRead(kLongList) > 1 || QThread::idealThreadCount() < 2);
        QByteArray answer = "[";
        for (int i = 0; i < kLongList; ++i)
            answer += QByteArray(i ? "," : "") + "{\"id\":" + QByteArray::number(i) + "}";
        answer += "]";
        inPlace(answer, [&](const json::Node& list) {
            // The reader refuses an element by returning no record. Parts are read side by side,
            // so it may run on several threads at once and only reads the two bounds it holds by
            // value.
            const QList<WorkTask> kept = calls::objectsOf<WorkTask>(
                list, [from, to](const json::Node& map) -> std::optional<WorkTask> {
                    // A map without an id would read as -1, which lies below each range used here
                    // and so would be dropped.
                    const int n = int(json::integer(map, "id", -1));
                    if (n < from || n >= to) return std::nullopt;
                    return WorkTask::fromJson(map);
                });
            QCOMPARE(kept.size(), to - from);
            // The size alone would not show parts joined in the wrong order. Each id must equal
            // its place plus the start of the range; the id is a number in the answer and is read
            // as text.
            for (int i = 0; i < kept.size(); ++i)
                QCOMPARE(kept.at(i).id.value_or(QString()), QString::number(from + i));
        });
    }

    // Elements a reader refuses cost no room, however many: millions of empty maps read whole (in
    // parts side by side) or for their first records hold about nothing beyond the parsed answer.
    void refusedElementsCostNothing_data() {
        QTest::addColumn<bool>("first"); // read for the first records, else whole
        QTest::newRow("read whole") << false;
        QTest::newRow("read for the first records") << true;
    }
    void refusedElementsCostNothing() {
        QFETCH(bool, first);
        const int count = 3'000'000;
        QByteArray answer;
        // The first element takes two bytes, each further one three, and the brackets two: 3 *
        // count + 1 in all. The buffer therefore does not grow while the list is built.
        answer.reserve(3 * count + 2);
        answer += '[';
        for (int i = 0; i < count; ++i)
            answer += i ? ",{}" : "{}";
        answer += ']';
        // Atomic because the parts of the list may be read on several threads, each calling the
        // same reader.
        std::atomic<int> offered = 0;
        const auto refuse = [&offered](const json::Node&) -> std::optional<DashboardSummary> {
            ++offered;
            return std::nullopt;
        };
        inPlace(answer, [&](const json::Node& list) {
            // Only what reading takes counts, not the parsed answer.
            const PeakMemory peak;
            // A read for the first records stops once it has enough, but here none is accepted. It
            // has to offer all the elements just as the whole read does, which the count below
            // confirms.
            const QList<DashboardSummary> kept = first ? calls::firstObjects<DashboardSummary>(list, refuse)
                                                       : calls::objectsOf<DashboardSummary>(list, refuse);
            QVERIFY(kept.isEmpty());
            QCOMPARE(offered.load(), count);
            // The limit is low enough to catch room set aside per element: even 8 bytes for each
            // of 3 million would come to about 23 MiB. Where memory cannot be measured, only the
            // counts are checked.
            if (peak.measurable())
                QVERIFY2(peak.growthMb() < 16, qPrintable(QStringLiteral("%1 MiB").arg(peak.growthMb())));
        });
    }

    // A list read for its first records keeps the first ones the reader takes, alike both ways, and
    // reads nothing past the last one kept.
    void firstRecordsOnly() {
        const qsizetype keep = calls::keptRecords;
        QByteArray answer = "[";
        // Every third element is refused (no id), every seventh is no map.
        for (qsizetype i = 0; i < keep * 2; ++i)
            answer +=
                QByteArray(i ? "," : "") + (i % 7 == 5   ? QByteArray("5")
                                            : i % 3 == 1 ? QByteArray("{\"title\":\"no id\"}")
                                                         : "{\"id\":\"t" + QByteArray::number(i) + "\"}");
        answer += "]";
        const auto read = [](const auto& root) {
            return calls::firstObjects<WorkTask>(root, [](const auto& map) -> std::optional<WorkTask> {
                WorkTask task = WorkTask::fromJson(map);
                if (!task.id) return std::nullopt;
                return task;
            });
        };
        bool took = false;
        QVERIFY(readAlike(answer, read, took));
        QVERIFY(took);
        const QList<WorkTask> kept = read(json::parse(answer));
        QCOMPARE(kept.size(), keep);
        qsizetype last = -1;
        // Finds the expected last element by the same two rules that built the list. If 4 were
        // kept, they would be 0, 2, 3 and 6, and last would be 6.
        for (qsizetype i = 0, found = 0; found < keep; ++i)
            if (i % 7 != 5 && i % 3 != 1) last = i, ++found;
        QCOMPARE(kept.last().id.value_or(QString()), QStringLiteral("t%1").arg(last));
        // Nothing past the last one kept is read.
        qsizetype maps = 0;
        // Maps without an id count here, since the reader has to see them to refuse them, while
        // numbers are passed over without being offered. With last at 6, that is 6 maps out of 7
        // elements.
        for (qsizetype i = 0; i <= last; ++i)
            maps += i % 7 != 5;
        inPlace(answer, [&](const json::Node& list) {
            qsizetype offered = 0;
            calls::firstObjects<WorkTask>(list, [&offered](const json::Node& map) -> std::optional<WorkTask> {
                // Counted before the id is looked at, so refused maps are included and the total
                // can be compared with maps.
                ++offered;
                WorkTask task = WorkTask::fromJson(map);
                if (!task.id) return std::nullopt;
                return task;
            });
            QCOMPARE(offered, maps);
        });
    }

    // The generic value of an answer with its lists cut: alike from the text read in place and
    // from the generic value, at every depth, keys in their first place with their last value.
    void keptValuesCutEveryList_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("short list") << QByteArray("[1,2]") << QByteArray("[1,2]");
        QTest::newRow("long list") << QByteArray("[1,2,3,4,5]") << QByteArray("[1,2,3]");
        // The cut applies at each depth separately: the outer list drops its fourth map, "a" loses
        // its 4, and the list inside "c" loses its 8.
        QTest::newRow("lists in maps in lists")
            << QByteArray(R"([{"a":[1,2,3,4],"b":{"c":[[5,6,7,8]]}},{},{},{}])")
            << QByteArray(R"([{"a":[1,2,3],"b":{"c":[[5,6,7]]}},{},{}])");
        // The key "a" stays ahead of "b", where it first stood, but holds its later value, and
        // that value is cut like any other list.
        QTest::newRow("repeated key")
            << QByteArray(R"({"a":1,"b":2,"a":[3,4,5,6]})") << QByteArray(R"({"a":[3,4,5],"b":2})");
        QTest::newRow("plain values") << QByteArray(R"({"t":"x","n":-2,"r":1.5,"z":null,"f":false})")
                                      << QByteArray(R"({"t":"x","n":-2,"r":1.5,"z":null,"f":false})");
        QTest::newRow("text") << QByteArray(R"("x")") << QByteArray(R"("x")");
    }

    void keptValuesCutEveryList() {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, kept);
        // The expected text is parsed and written out again, so both sides come from the same
        // writer and spacing or number style cannot make them differ.
        const Json expected = json::parse(kept);
        QCOMPARE(json::keptJson(json::parse(answer), 3).dump(), expected.dump());
        inPlace(answer,
                [&](const json::Node& root) { QCOMPARE(json::keptJson(root, 3).dump(), expected.dump()); });
    }

    // A list that must hold only maps keeps its first records, alike both ways, and is refused as
    // a whole for one element that is no map, wherever it stands.
    void listsOfMapsOnly_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("kept"); // -1: refused
        // Left without its closing bracket so that two rows below can end it in different ways.
        QByteArray past = "[";
        for (qsizetype i = 0; i < calls::keptRecords + 3; ++i)
            past += QByteArray(i ? "," : "") + "{\"id\":\"k" + QByteArray::number(i) + "\"}";
        QTest::newRow("maps") << QByteArray(R"([{"id":"a"},{}])") << 2;
        QTest::newRow("empty") << QByteArray("[]") << 0;
        QTest::newRow("past the kept ones") << past + "]" << int(calls::keptRecords);
        // The number stands after the last record that is kept. A reader that stopped looking once
        // it had enough would accept this list, so the kind of the later elements has to be
        // checked too.
        QTest::newRow("a number past the kept ones") << past + ",1]" << -1;
        QTest::newRow("a null first") << QByteArray(R"([null,{"id":"a"}])") << -1;
        QTest::newRow("a map") << QByteArray(R"({"id":"a"})") << -1;
    }

    void listsOfMapsOnly() {
        QFETCH(QByteArray, answer);
        QFETCH(int, kept);
        const auto read = [](const auto& root) {
            const std::optional<QList<CampaignSummary>> list = calls::firstOfMaps<CampaignSummary>(
                root, [](const auto& map) { return CampaignSummary::fromJson(map); });
            if (list) return *list;
            // A refused list reads as one record no answer gives.
            CampaignSummary refused;
            refused.id = QStringLiteral("refused");
            return QList<CampaignSummary>{refused};
        };
        bool took = false;
        QVERIFY(readAlike(answer, read, took));
        QVERIFY(took);
        const QList<CampaignSummary> got = read(json::parse(answer));
        if (kept < 0) {
            QCOMPARE(got.size(), 1);
            // The size is not enough to prove a refusal, since a good list of one record has the
            // same size. The id tells them apart.
            QCOMPARE(got.first().id, QStringLiteral("refused"));
        } else {
            QCOMPARE(got.size(), kept);
        }
    }

    // Today's picks past the ones kept are counted, not read, alike both ways.
    void picksPastWhatIsKept() {
        QByteArray answer = "{\"picks\":[";
        for (int i = 0; i < TodayPicks::kept + 5; ++i)
            answer +=
                QByteArray(i ? "," : "") + "{\"id\":\"c" + QByteArray::number(i) + "\",\"why\":\"moved\"}";
        // Two elements that are no map close the list. They must not refuse the reply and must not
        // be counted, so the number of further picks below stays 5.
        answer += ",1,null]}";
        bool took = false;
        QVERIFY(readAlike(answer, todayPicks, took));
        QVERIFY(took);
        json::readAnswer(
            std::string_view(answer.constData(), size_t(answer.size())), false, [](const json::Answer& root) {
                const TodayPicks picks = root.read([](const auto& r) { return TodayPicks::read(r); });
                QCOMPARE(picks.picks.size(), TodayPicks::kept);
                QCOMPARE(picks.picks.last().id, QStringLiteral("c%1").arg(TodayPicks::kept - 1));
                QCOMPARE(picks.more, 5);
            });
    }

    // Review items past the ones kept are counted, not read: exactly those the reader would take,
    // alike both ways; a tail that is not all maps refuses the whole reply, as a read one does.
    void reviewQueuePastWhatIsKept_data() {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<int>("more"); // -1: the reply is refused
        // An id given as a number is accepted like a text, so both items count.
        QTest::newRow("items") << QByteArray(
                                      R"({"enrollment_id":"a","draft":{}},{"enrollment_id":9,"draft":{}})")
                               << 2;
        // Only the last of the six counts. The others have an empty id, no draft, a list as the
        // draft, a map as the id, and no id.
        QTest::newRow("items the reader refuses")
            << QByteArray(
                   R"({"enrollment_id":"","draft":{}},{"enrollment_id":"b"},{"enrollment_id":"c","draft":[]},)"
                   R"({"enrollment_id":{},"draft":{}},{"draft":{}},{"enrollment_id":"d","draft":{}})")
            << 1;
        QTest::newRow("not a map") << QByteArray(R"({"enrollment_id":"a","draft":{}},3)") << -1;
    }
    void reviewQueuePastWhatIsKept() {
        QFETCH(QByteArray, tail);
        QFETCH(int, more);
        QByteArray answer = "[";
        // Fills the queue exactly with items the reader accepts, so the tail added after it lies
        // wholly past what is kept.
        for (int i = 0; i < ReviewQueue::kept; ++i)
            answer += QByteArray(i ? "," : "") + "{\"enrollment_id\":\"e" + QByteArray::number(i) +
                      "\",\"draft\":{\"text\":\"Hi\"}}";
        answer += "," + tail + "]";
        bool took = false;
        QVERIFY(readAlike(answer, reviewQueue, took));
        QVERIFY(took);
        const std::optional<ReviewQueue> queue = ReviewQueue::read(json::parse(answer));
        // A refused reply has no queue to look into, so the test ends there once the refusal has
        // been confirmed.
        QCOMPARE(queue.has_value(), more >= 0);
        if (!queue) return;
        QCOMPARE(queue->items.size(), ReviewQueue::kept);
        QCOMPARE(queue->items.last().enrollmentId, QStringLiteral("e%1").arg(ReviewQueue::kept - 1));
        QCOMPARE(queue->more, more);
        // Counted as the reader takes them one by one.
        int taken = 0;
        // Runs the real item reader over the tail alone. This ties the counting to the reader: if
        // one of them changes what it accepts, the two totals no longer match.
        for (const Json& entry : json::parse("[" + tail + "]"))
            taken += ReviewItem::fromJson(entry).has_value();
        QCOMPARE(taken, more);
    }
};

// Supplies the main function that runs the slots of the class. The include after it brings in the
// code moc generates, which is needed here because the class with Q_OBJECT is declared in a source
// file and not in a header.
QTEST_MAIN(TstAnswerRecords)
#include "tst_answer_records.moc"
