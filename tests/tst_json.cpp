/*
 * Checks the JSON helpers against small fixed texts: lenient and strict lookups in a map, date
 * reading, and the fast reader side by side with the full parser. The full parser serves as the
 * reference, so most comparison tests hold no expected tree; they parse the same bytes both ways
 * and compare the dumps and the value kinds. Nodes handed to a callback are walked as well, since
 * they answer for their kinds without building a tree. The last tests look at the parser's own
 * buffer, whose size depends on what was read before, so the order of the reads inside them
 * matters.
 */
#include "base/Json.h"
#include "base/JsonNode.h"
#include "base/JsonTree.h"
#include "support/SameKinds.h"
#include "support/TestCase.h"

#include <thread>

namespace {

// The kinds a node tells for itself and its elements, all the way down, against the full parser's.
bool sameNodeKinds(const json::Node& node, const Json& full) {
    // The kind comes first because the branches below index or look up in full, which needs it to
    // be the same sort of container.
    if (node.type() != full.type()) return false;
    if (node.is_array()) {
        const std::vector<json::Node> items = node.items();
        for (size_t i = 0; i < items.size(); ++i)
            if (!sameNodeKinds(items[i], full[i])) return false;
    } else if (node.is_object()) {
        // at() throws on a key the full tree lacks, so an invented key ends the test with an
        // exception instead of passing unnoticed.
        for (const auto& [key, value] : node.fields())
            if (!sameNodeKinds(value, full.at(std::string(key)))) return false;
    } else if (!node.is_string() && node.scalar() != full) {
        // Strings pass on their kind alone here; their contents are covered where the caller
        // compares dumps.
        return false;
    }
    // Equality between JSON numbers goes by value: a signed 0 equals an unsigned 0. The scalar's
    // own type is therefore compared too, or a "-0" turned into a plain 0 would pass.
    return !node.is_number() || node.scalar().type() == full.type();
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and the
// slot of the same name then runs once per row, picking up the columns with QFETCH by name and
// type.
class TstJson : public TestCase {
    Q_OBJECT
private Q_SLOTS:
    void anyText_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole number") << QByteArray("7") << QStringLiteral("7");
        QTest::newRow("negative") << QByteArray("-12") << QStringLiteral("-12");
        QTest::newRow("fraction") << QByteArray("2.5") << QStringLiteral("2.5");
        // A real without a fractional part loses its ".0": 7.0 reads as "7", the same as the whole
        // number.
        QTest::newRow("whole written as real") << QByteArray("7.0") << QStringLiteral("7");
        // This is 2^64 - 1, above the signed 64-bit range; a detour through a signed integer would
        // turn it into -1.
        QTest::newRow("big unsigned")
            << QByteArray("18446744073709551615") << QStringLiteral("18446744073709551615");
        // A text on its own comes back bare, while the same kind of value inside a list keeps its
        // quotes, because the list is written out as JSON.
        QTest::newRow("text") << QByteArray("\"abc\"") << QStringLiteral("abc");
        QTest::newRow("true") << QByteArray("true") << QStringLiteral("true");
        QTest::newRow("list") << QByteArray("[1,\"a\"]") << QStringLiteral("[1,\"a\"]");
    }
    void anyText() {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        QCOMPARE(json::anyText(json::parse(value)), text);
    }

    void optionalKeys() {
        // One key per case: plain values, a null, a text that spells "true", and containers that
        // are present but empty.
        const Json m =
            json::parse(QByteArray(R"({"s":"x","n":null,"i":3,"f":-2.9,"b":true,"t":"true","o":{},"l":[]})"));
        QCOMPARE(json::text(m, "missing", QStringLiteral("pending")), QStringLiteral("pending"));
        // A null counts as missing, so the fallback "d" comes back and no error is raised for the
        // wrong kind.
        QCOMPARE(json::text(m, "n", QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(json::requiredText(m, "s"), QStringLiteral("x"));
        QCOMPARE(json::integer(m, "f", 0), -2); // toward zero
        QCOMPARE(json::integer(m, "missing", 99), 99);
        QVERIFY(json::onlyTrue(m, "b"));
        // Neither the text "true" nor the number 3 passes for true, and they are turned down
        // without throwing, unlike optBool on a text in the next test.
        QVERIFY(!json::onlyTrue(m, "t"));
        QVERIFY(!json::onlyTrue(m, "i"));
        // An empty object still counts as present, whereas the null under "n" does not. The result
        // tells presence, not whether there is content.
        QVERIFY(json::optObject(m, "o"));
        QVERIFY(!json::optObject(m, "n"));
        QVERIFY(json::objectList(m, "l").empty());
    }

    void wrongKindsFail_data() {
        // The number is an index into the reads array of the test below, so rows and lambdas must
        // stay in the same order and number.
        QTest::addColumn<int>("reader");
        QTest::newRow("number as text") << 0;
        QTest::newRow("required text missing") << 1;
        QTest::newRow("text as number") << 2;
        QTest::newRow("text as bool") << 3;
        QTest::newRow("map as list") << 4;
        QTest::newRow("list with a non-object") << 5;
        QTest::newRow("read-not-kept of wrong kind") << 6;
    }
    void wrongKindsFail() {
        QFETCH(int, reader);
        // The list starts with a proper object and fails on its second element, 1, so objectList
        // has to check past the first item.
        const Json m = json::parse(QByteArray(R"({"i":3,"s":"x","o":{},"l":[{},1]})"));
        // The lambdas hold m by reference and run later, one per row, so building the array throws
        // nothing itself.
        const std::function<void()> reads[] = {
            [&] { json::optText(m, "i"); },
            [&] { json::requiredText(m, "nope"); },
            [&] { json::optInteger(m, "s"); },
            [&] { json::optBool(m, "s"); },
            [&] { json::optArray(m, "o"); },
            [&] { json::objectList(m, "l"); },
            [&] { json::readNotKept(m, "s", Json::value_t::number_integer); },
        };
        // The macro fails both when nothing is thrown and when the exception is of another type,
        // so an error from the underlying library in place of TypeError would show.
        QVERIFY_THROWS_EXCEPTION(json::TypeError, reads[reader]());
    }

    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc"); // empty: unreadable
        QTest::addColumn<bool>("local");
        // Digits past the milliseconds are cut: .123456 becomes .123.
        QTest::newRow("zulu with micros") << "2024-03-05T10:20:30.123456Z"
                                          << "2024-03-05T10:20:30.123Z" << false;
        QTest::newRow("offset") << "2024-03-05T10:20:30+02:00"
                                << "2024-03-05T08:20:30.000Z" << false;
        // A negative offset is added to reach UTC: 10:20:30 plus 1:30 gives 11:50:30.
        QTest::newRow("compact offset") << "2024-03-05T10:20:30-0130"
                                        << "2024-03-05T11:50:30.000Z" << false;
        QTest::newRow("blank separator") << "2024-03-05 10:20:30Z"
                                         << "2024-03-05T10:20:30.000Z" << false;
        // The UTC column stays empty for local rows, since the moment meant depends on the time
        // zone of the machine running the test.
        QTest::newRow("date only is local") << "2024-03-05"
                                            << "" << true;
        QTest::newRow("no zone is local") << "2024-03-05T10:20"
                                          << "" << true;
        QTest::newRow("garbage") << "yesterday"
                                 << "" << false;
        QTest::newRow("bad month") << "2024-13-05T10:20:30Z"
                                   << "" << false;
        // Forms the quick reader leaves to the full grammar, and near misses of its own shape.
        QTest::newRow("compact date and time") << "20240305T102030Z"
                                               << "2024-03-05T10:20:30.000Z" << false;
        QTest::newRow("edge blanks") << " 2024-03-05T10:20:30Z "
                                     << "2024-03-05T10:20:30.000Z" << false;
        // The single digit is a tenth of a second, not one millisecond: .5 becomes .500. Taking
        // 5:30 off 10:20:30 gives 04:50:30.
        QTest::newRow("short fraction, colon offset") << "2024-03-05T10:20:30.5+05:30"
                                                      << "2024-03-05T04:50:30.500Z" << false;
        QTest::newRow("hour 24 is next midnight") << "2024-03-05T24:00:00Z"
                                                  << "2024-03-06T00:00:00.000Z" << false;
        QTest::newRow("no minutes in the time") << "2024-03-05T10Z"
                                                << "2024-03-05T10:00:00.000Z" << false;
        // The "-03" follows minutes without seconds, and must be taken as an offset of three
        // hours: 10:20 becomes 13:20.
        QTest::newRow("hour-only offset") << "2024-03-05T10:20-03"
                                          << "2024-03-05T13:20:00.000Z" << false;
        QTest::newRow("dot without fraction") << "2024-03-05T10:20:30.Z"
                                              << "" << false;
        QTest::newRow("cut offset") << "2024-03-05T10:20:30+05:3"
                                    << "" << false;
        QTest::newRow("minute 60") << "2024-03-05T10:60:00Z"
                                   << "" << false;
    }
    void dates() {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        QFETCH(bool, local);
        const auto parsed = json::parseIsoDate(text);
        // Local rows are settled before the empty UTC text is looked at; otherwise that empty text
        // would be taken to mean unreadable.
        if (local) {
            QVERIFY(parsed);
            QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
            return;
        }
        if (utc.isEmpty()) {
            QVERIFY(!parsed);
            return;
        }
        QVERIFY(parsed);
        // Both sides are brought to UTC with milliseconds, so the offset the parsed value carries
        // does not affect the comparison.
        QCOMPARE(parsed->toUTC().toString(Qt::ISODateWithMs), utc);
    }

    // The fast reader must agree with the full parser on every input, including the ones it hands
    // over to it.
    void readsLikeTheFullParser_data() {
        QTest::addColumn<QByteArray>("text");
        // Beside ordinary maps, the rows cover number edges (18446744073709551616 is one past the
        // unsigned 64-bit range, -9223372036854775809 one below the signed), malformed UTF-8,
        // halves of surrogate pairs, repeated keys, bad number spellings and cut-off texts. Good
        // and bad texts are mixed freely, as the full parser decides for each which it is.
        const char* rows[] = {
            "{\"type\":\"token\",\"text\":\"hi\"}",
            "  { \"a\" : 1 , \"b\":-2,\"c\":2.50,\"d\":1e3,\"e\":-0,\"f\":0.0 }  ",
            "{\"big\":18446744073709551615,\"neg\":-9223372036854775808}",
            "{\"over\":18446744073709551616,\"under\":-9223372036854775809}",
            "{\"t\":true,\"f\":false,\"n\":null}",
            "{\"esc\":\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\",\"u\":\"\\u00e9\\u20ac\\ud83d\\ude00\"}",
            "{\"raw\":\"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"}",
            "{\"bad\":\"\xc0\xaf\"}",
            "{\"bad\":\"\xed\xa0\x80\"}",
            "{\"bad\":\"\xf4\x90\x80\x80\"}",
            "{\"lone\":\"\\ud83d\"}",
            "{\"lone\":\"\\ude00x\"}",
            "{\"dup\":1,\"dup\":2}",
            "{\"nested\":{\"a\":[1,2]}}",
            "{}",
            "{\"a\":1,}",
            "{\"a\":01}",
            "{\"a\":1.}",
            "{\"a\":.5}",
            "{\"a\":1e}",
            "{\"a\":+1}",
            "{\"a\":tru}",
            "{\"ctl\":\"a\tb\"}",
            "{\"a\":1} x",
            "[1,2]",
            "\"text\"",
            "{\"a\":1",
            "{\"a\" 1}",
            "{\"x\":\"\\q\"}",
            "{\"x\":1E+2,\"y\":1e-2,\"z\":123456789012345678901234567890}",
            "[{\"a\":[-0,0,-0.0,1e400,-1e400]},{\"b\":{\"c\":[18446744073709551616,-9223372036854775809]}}]",
            "[[\"\\ud83d\"]]",
            "{\"k\":[\"\\udc00\"]}",
            "{\"k\":{\"dup\":[1],\"dup\":{\"x\":null}},\"z\":[true,false,\"\\u0000\"]}",
            "[1, 2.5, -3, 4e2, 9223372036854775807, 9223372036854775808]",
            "-0",
            " -0 ",
            "[\"2026-01-05\", -0, -0.5, -0e1, 0]",
            "{\"date\":\"2026-01-05T10:00:00-05:00\",\"n\":-0}",
            "0.1",
            "1e400",
            "18446744073709551616",
            "null",
            "  ",
            "",
            "[",
            "[]]",
            "{\"a\":[1,{\"b\":2]}}",
        };
        // Each text doubles as its row name, and is taken up to its terminating zero. A row with a
        // raw NUL would be cut short here, so those have a test of their own with explicit
        // lengths.
        for (const char* row : rows)
            QTest::newRow(row) << QByteArray(row);
        // Large maps find repeated keys another way than small ones.
        QByteArray large = "{";
        // Each turn leaves a trailing comma, which the repeated keys appended below then need.
        for (int i = 0; i < 40; ++i)
            large += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
        // The repeats change kind, k5 from number to text and k39 from number to list, so keeping
        // the earlier value would show in the dump.
        QTest::newRow("large map with repeated keys") << large + "\"k5\":\"again\",\"k39\":[1]}";
    }
    void readsLikeTheFullParser() {
        QFETCH(QByteArray, text);
        const std::string_view view(text.constData(), size_t(text.size()));
        const Json fast = json::tryParse(view);
        // The last argument turns exceptions off: a bad text gives a discarded value, the same
        // signal tryParse uses.
        const Json full = Json::parse(view.begin(), view.end(), nullptr, false);
        QCOMPARE(fast.is_discarded(), full.is_discarded());
        if (full.is_discarded()) return;
        // The dump covers values and key order, but a signed and an unsigned 0 are both written
        // "0", so the kinds need the separate check that follows.
        QCOMPARE(json::dump(fast), json::dump(full));
        QVERIFY(sameKinds(fast, full));
    }

    // A "-0" keeps a long answer on the fast reader, read in place as the full parser reads it (a
    // signed whole zero); a bad escape is refused there, as the full parser refuses it.
    void negativeZeroAndBadEscapesOnTheFastReader_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("reads");
        QTest::newRow("alone") << QByteArray("-0") << true;
        // Four spellings of zero fall into three kinds: -0 is signed whole, 0 unsigned, -0.0 and
        // -0e1 real. The quoted "-0" is a text and must stay one.
        QTest::newRow("among the other zeros")
            << QByteArray(R"({"a":-0,"b":0,"c":-0.0,"d":-0e1,"e":[1, -0 ,2.5,-0],"f":"-0"})") << true;
        // The first text goes on past an escaped quote, so its "-0" are characters, not numbers.
        // The lone backslash text ends in a quote that is not escaped, so the -0 after it is a
        // number again.
        QTest::newRow("texts holding quotes and -0 around it")
            << QByteArray(
                   "{\"s\":\"x\\\" -0, [-0\",\"n\":[-0,0,\"\\\\\",-0],\"t\":\"2026-01-05T10:00:00-05:00\"}")
            << true;
        // The later value wins: k ends as an unsigned 0 and j as a signed one, which covers both
        // directions of replacement.
        QTest::newRow("repeated key") << QByteArray(R"({"k":-0,"k":0,"j":0,"j":-0})") << true;
        QByteArray list = "[";
        // Of the 5000 items, the one at index 2500 holds -0; the closing item added below holds
        // another.
        for (int i = 0; i < 5000; ++i)
            list += "{\"id\":" + QByteArray::number(i) + ",\"n\":" + (i == 2500 ? "-0" : "0") + "},";
        QTest::newRow("one in a long list") << list + "{\"n\":-0}]" << true;
        QTest::newRow("lone high surrogate") << QByteArray("{\"a\":\"\\ud83d\"}") << false;
        QTest::newRow("lone low surrogate") << QByteArray("[1,\"\\udc00x\"]") << false;
        QTest::newRow("two high surrogates") << QByteArray("[\"\\ud83d\\ud83d\"]") << false;
        QTest::newRow("unknown escape") << QByteArray("{\"a\":\"\\q\"}") << false;
    }
    void negativeZeroAndBadEscapesOnTheFastReader() {
        QFETCH(QByteArray, text);
        QFETCH(bool, reads);
        const std::string_view view(text.constData(), size_t(text.size()));
        const Json full = Json::parse(view.begin(), view.end(), nullptr, false);
        // Checks the table itself first: the reads column has to match what the full parser says
        // of the text.
        QCOMPARE(!full.is_discarded(), reads);
        const Json fast = json::tryParse(view);
        QCOMPARE(!fast.is_discarded(), reads);
        // These start at values the callback has to change: inPlace stays false and read stays
        // null if no node arrives, and the checks at the end then fail.
        bool inPlace = false;
        Json read;
        bool nodeKinds = true;
        QCOMPARE(
            json::readAnswer(view, false,
                             [&](const json::Answer& answer) {
                                 inPlace = answer.inPlace();
                                 answer.read([&](const auto& root) {
                                     // The visitor is compiled for each type of root it may be
                                     // given. The constexpr test drops this body for roots other
                                     // than Node, which need not offer toJson.
                                     if constexpr (std::is_same_v<std::decay_t<decltype(root)>, json::Node>) {
                                         read = root.toJson();
                                         nodeKinds = sameNodeKinds(root, full);
                                     }
                                 });
                             }),
            reads);
        if (!reads) return;
        QVERIFY(inPlace);
        // The tree from tryParse and the one copied out of the nodes are held to the same
        // reference, so the two ways of reading cannot drift apart.
        for (const Json* got : std::initializer_list<const Json*>{&fast, &read}) {
            QCOMPARE(json::dump(*got), json::dump(full));
            QVERIFY(sameKinds(*got, full));
        }
        QVERIFY(nodeKinds);
    }

    // A NUL byte ends the text for the full parser, which would read "8\0garbage" as 8; no JSON
    // text holds one, and every reader refuses it, wherever the fast reader stops.
    void aNulByteIsNoJson_data() {
        QTest::addColumn<QByteArray>("text");
        // The length is given in each row because the constructor would otherwise stop at the
        // first NUL, leaving just a valid "8" here.
        QTest::newRow("before a raw control character") << QByteArray("8\0\0\t[[\"\x14 token\"", 15);
        QTest::newRow("before garbage") << QByteArray("8\0garbage", 9);
        QTest::newRow("after a whole map") << QByteArray("{\"a\":1}\0", 8);
        // The blank after \0 matters to C++ as well: written together, \02 would be a single octal
        // escape and the text would hold no NUL.
        QTest::newRow("inside a list") << QByteArray("[1,\0 2]", 7);
        QTest::newRow("before a number too long for the fast reader")
            << QByteArray("[1]\0[123456789012345678901234567890]", 36);
    }
    void aNulByteIsNoJson() {
        QFETCH(QByteArray, text);
        const std::string_view view(text.constData(), size_t(text.size()));
        QVERIFY(json::tryParse(view).is_discarded());
        // The callback does nothing, as the returned false is what counts.
        QVERIFY(!json::readAnswer(view, false, [](const json::Answer&) {}));
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, json::parse(view));
    }

    // Nesting is refused past the limit while reading, on the fast path and on the full parser's
    // (a number out of the fast reader's range sends the text there).
    void nestingLimit_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("reads");
        // Builds depth lists around inner; depth 2 gives [[1]]. Another inner value lets the same
        // shape be sent to the full parser.
        const auto lists = [](int depth, const QByteArray& inner = "1") {
            return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
        };
        const auto maps = [](int depth) {
            QByteArray out;
            for (int i = 0; i < depth; ++i)
                out += "{\"k\":";
            return out + "1" + QByteArray(depth, '}');
        };
        // The limit is inclusive: kMaxDepth levels are read, one more is refused. Lists, maps and
        // the full parser are each tried on both sides of that edge.
        QTest::newRow("lists at the limit") << lists(json::kMaxDepth) << true;
        QTest::newRow("lists one deeper") << lists(json::kMaxDepth + 1) << false;
        QTest::newRow("maps at the limit") << maps(json::kMaxDepth) << true;
        QTest::newRow("maps one deeper") << maps(json::kMaxDepth + 1) << false;
        QTest::newRow("full parser at the limit") << lists(json::kMaxDepth, "18446744073709551616") << true;
        QTest::newRow("full parser one deeper")
            << lists(json::kMaxDepth + 1, "18446744073709551616") << false;
        // Far past the limit, where a reader that recursed without a bound could run out of stack.
        QTest::newRow("100000 levels") << lists(100000) << false;
        QTest::newRow("100000 levels, never closed") << QByteArray(100000, '[') << false;
        // The text is one list deep. An escaped quote and a brace follow the 5000 brackets, so a
        // count that left the text at that quote would go wrong.
        QTest::newRow("brackets inside texts do not count")
            << "[\"" + QByteArray(5000, '[') + "\\\"{\"]" << true;
    }
    void nestingLimit() {
        QFETCH(QByteArray, text);
        QFETCH(bool, reads);
        const std::string_view view(text.constData(), size_t(text.size()));
        QCOMPARE(!json::tryParse(view).is_discarded(), reads);
        // Where tryParse hands back a discarded value, parse has to throw. Any std::exception will
        // do, as the rows fail for different reasons.
        if (reads)
            QVERIFY(!json::parse(view).is_null());
        else
            QVERIFY_THROWS_EXCEPTION(std::exception, json::parse(view));
    }

    // A parser gives back the room it took for a long text once the text is read, whichever way
    // it was read; a short text's room is kept for the next.
    void longTextsRoomIsGivenBack() {
        // An item takes 100 letters, two quotes and, except for the first, a comma, so the whole
        // is 103 * items + 1 bytes: 103001 for 1000 items and 6180001 for 60000.
        const auto text = [](int items) {
            std::string out = "[";
            for (int i = 0; i < items; ++i)
                out += (i ? ",\"" : "\"") + std::string(100, 'x') + "\"";
            return out + "]";
        };
        const std::string shortText = text(1000);
        const std::string longText = text(60000);
        QVERIFY(!json::tryParse(shortText).is_discarded());
        // The short text goes first, to show that its room outlives the reading; the long one then
        // has to grow the buffer and give that room back.
        const std::size_t kept = json::detail::parser()->capacity();
        QVERIFY(kept >= shortText.size());
        QVERIFY(!json::tryParse(longText).is_discarded());
        QVERIFY(json::detail::parser()->capacity() < longText.size());
        bool read = false;
        QVERIFY(json::readAnswer(longText, false, [&read](const json::Answer& answer) {
            // During the callback the answer is still being read from the parser, so the room must
            // be there in full, just over 6 million bytes. It is checked again after the call,
            // when it must have shrunk.
            read = answer.inPlace();
            QVERIFY(json::detail::parser()->capacity() >= 6000000);
        }));
        QVERIFY(read);
        QVERIFY(json::detail::parser()->capacity() < longText.size());
    }

    void aWorkersRoomIsKeptBetweenLongTexts() {
        // A worker keeps its parser's room, asked for in huge pages, from one long text to the
        // next: each is read whole and right, and the room stays once the texts are read.
        const auto text = [](int items, char fill) {
            std::string out = "[";
            for (int i = 0; i < items; ++i)
                out += (i ? ",\"" : "\"") + std::string(100, fill) + "\"";
            return out + "]";
        };
        const std::string first = text(60000, 'x');
        const std::string second = text(50000, 'y');
        // Filled in by the worker as item count and last text per reading, and checked in the
        // test's own thread after the join.
        std::vector<std::pair<std::size_t, QString>> seen;
        bool inPlace = true;
        std::size_t keptAfter = 0;
        std::thread worker([&] {
            // Asked for before the first reading, so that the room taken for that text is already
            // kept.
            json::keepParserRoom();
            // The shorter text of y follows the longer one of x in the same room. Leftovers of the
            // first would show as a count above 50000 or a last item made of x.
            for (const std::string* read : {&first, &second, &first})
                json::readAnswer(*read, false, [&](const json::Answer& answer) {
                    inPlace = inPlace && answer.inPlace();
                    answer.read([&seen](const auto& list) {
                        std::size_t count = 0;
                        QString last;
                        for (const auto& item : json::elements(list)) {
                            ++count;
                            last = json::textOf(item);
                        }
                        seen.emplace_back(count, last);
                    });
                });
            // Taken inside the worker, since it is this thread's parser that was told to keep its
            // room.
            keptAfter = json::detail::parser()->capacity();
        });
        // The join has to come before the checks: until then the worker may still be writing to
        // seen, inPlace and keptAfter.
        worker.join();
        QVERIFY(inPlace);
        QCOMPARE(seen.size(), std::size_t(3));
        QCOMPARE(seen[0], std::make_pair(std::size_t(60000), QString(100, QLatin1Char('x'))));
        QCOMPARE(seen[1], std::make_pair(std::size_t(50000), QString(100, QLatin1Char('y'))));
        QCOMPARE(seen[2], seen[0]);
        // The reverse of the previous test, where the room falls below the long text's size once
        // it is read.
        QVERIFY(keptAfter >= first.size());
    }

    void keyOrderKept() {
        // The keys are in neither rising nor falling order, so a map that sorted them would give
        // a, m, z and fail.
        const Json m = json::parse(QByteArray(R"({"z":1,"a":2,"m":3})"));
        QCOMPARE(json::dump(m), QStringLiteral(R"({"z":1,"a":2,"m":3})"));
        // The round trip through QVariant has to keep the kinds apart: 1 stays whole, true does
        // not become 1, and null keeps its place in the list.
        QCOMPARE(json::dump(
                     json::fromVariant(json::toVariant(json::parse(QByteArray(R"([1,2.5,"x",true,null])"))))),
                 QStringLiteral(R"([1,2.5,"x",true,null])"));
    }
};

// Supplies a main() that runs the tests without a GUI application. The .moc include after it is
// needed because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TstJson)
#include "tst_json.moc"
