/*
 * Checks the reading of a server-sent event stream, from raw bytes to the state of a chat message.
 * Bytes go into SseParser in pieces, and the events it returns are rendered as text and compared
 * with expected lines. The parser keeps an unfinished block between feed calls, so several tests
 * vary where the input is cut and demand the same events. Others compare the direct reading of
 * content events with the general JSON one, cut up input for the UTF-8 validator, and pin down the
 * limits on nesting and held bytes.
 */
#include "api/SseParser.h"
#include "api/Utf8Validator.h"
#include "models/ChatMessage.h"
#include "support/TestCase.h"

namespace {

// Events rendered as "type|data-json" lines, so a table row states its expectation in one text.
QStringList render(const std::vector<SseEvent>& events) {
    QStringList out;
    for (const auto& e : events)
        out << e.type + QLatin1Char('|') + json::dump(e.data());
    return out;
}

// Feeds text to one parser in pieces that end at the given offsets, which must be ascending and
// within the text. With 10 bytes and a cut at 3 the pieces are bytes 0 to 2 and 3 to 9; without
// cuts the text goes in whole. Nothing is flushed at the end, so a block lacking its blank line
// gives no event.
QStringList feedPieces(const QByteArray& text, const QList<qsizetype>& cuts) {
    SseParser parser;
    std::vector<SseEvent> all;
    qsizetype from = 0;
    QList<qsizetype> bounds = cuts;
    bounds << text.size();
    for (qsizetype to : bounds) {
        auto events = parser.feed(std::string_view(text.constData() + from, size_t(to - from)));
        std::move(events.begin(), events.end(), std::back_inserter(all));
        from = to;
    }
    return render(all);
}

} // namespace

// The tests share no state. A new stream gets a new parser or validator, because both carry
// unfinished bytes from one feed to the next.
class TstSse : public TestCase {
    Q_OBJECT
private Q_SLOTS:
    void blocks_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("events");

        QTest::newRow("comment only") << QByteArray(": keep-alive\n:another\n\n") << QStringList{};
        QTest::newRow("event without data") << QByteArray("event: ping\n\n") << QStringList{"ping|{}"};
        QTest::newRow("type from data") << QByteArray("data: {\"type\":\"token\",\"text\":\"a\"}\n\n")
                                        << QStringList{"token|{\"type\":\"token\",\"text\":\"a\"}"};
        QTest::newRow("no type is message")
            << QByteArray("data: {\"b\":1,\"a\":2}\n\n") << QStringList{"message|{\"b\":1,\"a\":2}"};
        // A null type counts as absent, though the null itself stays in the map. A number as type
        // throws instead, as nonTextTypeFails shows.
        QTest::newRow("null type is message")
            << QByteArray("data: {\"type\":null}\n\n") << QStringList{"message|{\"type\":null}"};
        // Data lines are joined with a newline. Here that gives a, newline, b, which is not JSON,
        // so the text is kept under raw; in the next row the joined lines form a valid map.
        QTest::newRow("two data lines are not JSON")
            << QByteArray("data: a\ndata: b\n\n") << QStringList{"message|{\"raw\":\"a\\nb\"}"};
        QTest::newRow("multi-line JSON data")
            << QByteArray("event: x\ndata: {\"a\":\ndata: 1}\n\n") << QStringList{"x|{\"a\":1}"};
        QTest::newRow("all leading blanks removed")
            << QByteArray("data:     {}\n\n") << QStringList{"message|{}"};
        QTest::newRow("unicode blanks removed")
            << QByteArray("data:\xc2\xa0\xe3\x80\x80hi\n\n") << QStringList{"message|{\"raw\":\"hi\"}"};
        // An event line that is present but empty still sets the type, here to the empty string,
        // so the type in the data is not used.
        QTest::newRow("empty event name wins over data type")
            << QByteArray("event:\ndata: {\"type\":\"token\"}\n\n") << QStringList{"|{\"type\":\"token\"}"};
        QTest::newRow("later event line replaces")
            << QByteArray("event: a\nevent:  b \n\n") << QStringList{"b|{}"};
        // Valid JSON that is not a map leaves an empty map and its value is dropped; raw is only
        // for text that is not JSON.
        QTest::newRow("list data gives empty map")
            << QByteArray("data: [1,2]\n\n") << QStringList{"message|{}"};
        QTest::newRow("text data gives empty map")
            << QByteArray("data: \"hi\"\n\n") << QStringList{"message|{}"};
        QTest::newRow("number data gives empty map")
            << QByteArray("event: n\ndata: 42\n\n") << QStringList{"n|{}"};
        QTest::newRow("not JSON is raw")
            << QByteArray("data: {oops\n\n") << QStringList{"message|{\"raw\":\"{oops\"}"};
        QTest::newRow("id, retry and bare fields ignored")
            << QByteArray("id: 7\nretry: 100\nfield\nevent: x\n\n") << QStringList{"x|{}"};
        QTest::newRow("crlf line ends")
            << QByteArray("event: a\r\ndata: {\"k\":\"v\"}\r\n\r\n") << QStringList{"a|{\"k\":\"v\"}"};
        // A carriage return ends a line only together with a newline. Alone it stays in the value,
        // so the whole first line, "data: x" included, becomes the event's type.
        QTest::newRow("lone cr is no separator")
            << QByteArray("event: a\r\rdata: x\n\nevent: b\n\n") << QStringList{"a\r\rdata: x|{}", "b|{}"};
        QTest::newRow("unterminated tail dropped")
            << QByteArray("event: a\n\nevent: b\ndata: {}\n") << QStringList{"a|{}"};
        QTest::newRow("several events and blank runs")
            << QByteArray("event: a\n\n\n\nevent: b\ndata: {\"t\":\"\xe2\x82\xac \xf0\x9f\x98\x80\"}\n\n")
            << QStringList{"a|{}", QStringLiteral("b|{\"t\":\"\u20ac \U0001F600\"}")};
        QTest::newRow("number kinds kept") << QByteArray("data: {\"i\":7,\"f\":2.5,\"w\":7.0}\n\n")
                                           << QStringList{"message|{\"i\":7,\"f\":2.5,\"w\":7.0}"};
    }

    // Any split of the same bytes gives the same events as the whole text.
    void blocks() {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, events);

        QCOMPARE(feedPieces(stream, {}), events);
        // An n-byte stream is tried with its n - 1 single cuts, then below with those cuts all at
        // once. QFAIL names the cut, which a plain comparison would not.
        for (qsizetype cut = 1; cut < stream.size(); ++cut) {
            const QStringList got = feedPieces(stream, {cut});
            if (got != events) QFAIL(qPrintable(QStringLiteral("split at byte %1 differs").arg(cut)));
        }
        QList<qsizetype> everyByte;
        for (qsizetype cut = 1; cut < stream.size(); ++cut)
            everyByte << cut;
        QCOMPARE(feedPieces(stream, everyByte), events);
    }

    // Events whose data is only a content text are read directly, without the general JSON
    // reading; both readings give the same events, and the same message when applied. `direct`
    // says whether the first event takes the direct reading: any doubt must leave it to the
    // general one.
    void contentEventsReadDirectlyAsInGeneral_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("direct");
        // direct is the expectation for the stream's first event only; later events are covered by
        // comparing both readings in full.
        const auto row = [](const char* name, const QByteArray& stream, bool direct) {
            QTest::newRow(name) << stream << direct;
        };
        row("token with its type first", "data: {\"type\":\"token\",\"content\":\"Hello \"}\n\n", true);
        row("token with its type last", "data: {\"content\":\"Hello \",\"type\":\"token\"}\n\n", true);
        row("named reasoning", "event: reasoning\ndata: {\"content\":\"Checking\"}\n\n", true);
        row("content without a type is a message", "data: {\"content\":\"x\"}\n\n", true);
        row("named event keeps its own data type",
            "event: token\ndata: {\"type\":\"other\",\"content\":\"x\"}\n\n", true);
        row("blanks between the parts", "data: { \"type\" :\t\"token\" , \"content\": \"a b\" } \n\n", true);
        row("empty content", "data: {\"type\":\"token\",\"content\":\"\"}\n\n", true);
        row("simple escapes", "data: {\"type\":\"token\",\"content\":\"a\\\"b\\\\c\\/d\\n\\t\\r\\b\\f\"}\n\n",
            true);
        row("escaped letters and a pair",
            "data: {\"type\":\"token\",\"content\":\"\\u00e9\\u20AC\\ud83d\\ude00\"}\n\n", true);
        // The escape yields a real zero character, so the text must be kept by length and not end
        // there.
        row("escaped zero", "data: {\"type\":\"token\",\"content\":\"a\\u0000b\"}\n\n", true);
        row("escaped key", "data: {\"type\":\"token\",\"\\u0063ontent\":\"x\"}\n\n", true);
        // The tail of this key looks like content and its closing quote. The missing opening quote
        // makes the data invalid JSON, so the direct reading must check that quote too.
        row("key without its opening quote", "data: {\"type\":\"token\",xcontent\":\"x\"}\n\n", false);
        row("raw UTF-8", "data: {\"type\":\"token\",\"content\":\"\xc3\xa9 \xf0\x9f\x98\x80\"}\n\n", true);
        row("content over two data lines", "event: token\ndata: {\"content\":\ndata: \"x\"}\n\n", true);
        row("then a step",
            "data: {\"type\":\"token\",\"content\":\"a\"}\n\n"
            "event: step\ndata: {\"id\":\"s1\",\"event\":\"tool_start\",\"tool\":\"web\"}\n\n"
            "data: {\"type\":\"token\",\"content\":\"b\"}\n\n",
            true);
        row("lone high surrogate", "data: {\"type\":\"token\",\"content\":\"\\ud83d\"}\n\n", false);
        row("lone low surrogate", "data: {\"type\":\"token\",\"content\":\"\\ude00x\"}\n\n", false);
        row("bad escape", "data: {\"type\":\"token\",\"content\":\"\\q\"}\n\n", false);
        row("short unicode escape", "data: {\"type\":\"token\",\"content\":\"\\u12\"}\n\n", false);
        row("control character", "data: {\"type\":\"token\",\"content\":\"a\tb\"}\n\n", false);
        // With a repeated key the outcome depends on which value wins, so the direct reading steps
        // aside and lets the general one decide.
        row("repeated content", "data: {\"type\":\"token\",\"content\":\"a\",\"content\":\"b\"}\n\n", false);
        row("repeated type", "data: {\"type\":\"token\",\"type\":\"x\",\"content\":\"a\"}\n\n", false);
        row("another key", "data: {\"type\":\"token\",\"content\":\"a\",\"index\":3}\n\n", false);
        row("number content", "data: {\"type\":\"token\",\"content\":3}\n\n", false);
        row("null content", "data: {\"type\":\"token\",\"content\":null}\n\n", false);
        row("type alone", "data: {\"type\":\"token\"}\n\n", false);
        row("unterminated", "data: {\"type\":\"token\",\"content\":\"a\"\n\n", false);
        row("text after the map", "data: {\"type\":\"token\",\"content\":\"a\"} x\n\n", false);
        row("trailing comma", "data: {\"type\":\"token\",\"content\":\"a\",}\n\n", false);
        row("malformed UTF-8", "data: {\"type\":\"token\",\"content\":\"\xc3(\"}\n\n", false);
        // Texts are scanned eight bytes at a time: stops and malformed bytes past the first eight.
        row("long text with late escapes",
            "data: {\"type\":\"token\",\"content\":\"abcdefghijklmno\\\"pqrstuvw\\u00e9xyz\"}\n\n", true);
        row("malformed UTF-8 past eight bytes",
            "data: {\"type\":\"token\",\"content\":\"abcdefghijk\xc3(\"}\n\n", false);
        row("malformed UTF-8 in the type", "data: {\"type\":\"tok\xff\",\"content\":\"a\"}\n\n", false);
        row("control character past eight bytes",
            "data: {\"type\":\"token\",\"content\":\"abcdefghijk\x01\"}\n\n", false);
        // Blocks around the two common shapes, which are read in one pass.
        row("form feed and tab before the map", "data:\f\t{\"content\":\"x\"}\n\n", true);
        row("blanks after the map", "data: {\"content\":\"x\"} \t \n\n", true);
        row("event name between blanks", "event:  reasoning \ndata: {\"content\":\"x\"}\n\n", true);
        row("empty event name", "event:\ndata: {\"type\":\"token\",\"content\":\"x\"}\n\n", true);
        row("event name past ASCII", "event: r\xc3\xa9ponse\ndata: {\"content\":\"x\"}\n\n", true);
        row("event line after the data", "data: {\"type\":\"token\",\"content\":\"a\"}\nevent: reasoning\n\n",
            true);
        row("id line after the data", "data: {\"content\":\"a\"}\nid: 3\n\n", true);
        row("comment after the data", "data: {\"content\":\"a\"}\n: note\n\n", true);
        // Joined with a newline, the two maps are not one JSON value, so the content found in the
        // first line has to be given up again.
        row("second data line", "data: {\"content\":\"a\"}\ndata: {\"content\":\"b\"}\n\n", false);
        row("type again after the content", "data: {\"type\":\"token\",\"content\":\"a\",\"type\":\"b\"}\n\n",
            false);
        row("content again after the content", "data: {\"content\":\"a\",\"content\":\"b\"}\n\n", false);
    }
    // Reads the stream in both modes and compares the rendered events, then the chat messages
    // built from them. The parsers are temporaries, gone after their feed call, so the events must
    // not point into the parser that made them.
    void contentEventsReadDirectlyAsInGeneral() {
        QFETCH(QByteArray, stream);
        QFETCH(bool, direct);
        const std::string_view text(stream.constData(), size_t(stream.size()));
        const std::vector<SseEvent> fast = SseParser(SseParser::Reading::direct).feed(text);
        const std::vector<SseEvent> general = SseParser(SseParser::Reading::general).feed(text);
        QVERIFY(!fast.empty());
        // content() is non-null only on an event that took the direct reading; the general parser
        // has to leave it null for the same bytes.
        QCOMPARE(fast.front().content() != nullptr, direct);
        QVERIFY(general.front().content() == nullptr);
        QCOMPARE(render(fast), render(general));
        // Cut anywhere, the direct reading gives the same events.
        for (qsizetype cut = 1; cut < stream.size(); ++cut) {
            if (feedPieces(stream, {cut}) != render(general))
                QFAIL(qPrintable(QStringLiteral("split at byte %1 differs").arg(cut)));
        }

        ChatMessagePtr a = ChatMessage::assistant();
        ChatMessagePtr b = ChatMessage::assistant();
        for (const auto& [message, events] : {std::pair{a, &fast}, std::pair{b, &general}}) {
            for (const SseEvent& event : *events) {
                // A message without the event's kind, or a map it refuses, is the same either way.
                try {
                    message->apply(event);
                } catch (const json::TypeError&) {
                }
            }
        }
        QCOMPARE(a->text(), b->text());
        QCOMPARE(a->reasoning, b->reasoning);
        QCOMPARE(a->streamedChars, b->streamedChars);
        QCOMPARE(a->steps.size(), b->steps.size());
        // The start times come from separate apply calls and may differ, so only their presence is
        // compared.
        QCOMPARE(a->reasoningStartedAt.has_value(), b->reasoningStartedAt.has_value());
    }

    // The UTF-8 check hands on whole characters whatever the cuts, and refuses malformed bytes
    // even when a character is split between pieces.
    void utf8CheckAcrossCuts_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("data: hi\n\n") << true;
        QTest::newRow("two, three and four bytes") << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"
                                                                 "x")
                                                   << true;
        // No byte here is wrong, the last one is just missing. feed can accept the pieces, and it
        // takes atBoundary at the end to reject the input.
        QTest::newRow("ends inside a character") << QByteArray("ab\xf0\x9f\x98") << false;
        QTest::newRow("lead then ascii") << QByteArray("a\xe2\x82"
                                                       "(b")
                                         << false;
        // In this row and the next two the second byte is a proper continuation byte, but outside
        // the narrower range allowed after its lead byte. With a cut between the two, the
        // validator has to remember which lead it saw.
        QTest::newRow("overlong") << QByteArray("\xe0\x80\xafz") << false;
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80z") << false;
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80z") << false;
        // The literal is split because b is a hex digit: written together, \x80b would be read as
        // one escape.
        QTest::newRow("stray continuation") << QByteArray("a\x80"
                                                          "b")
                                            << false;
    }
    void utf8CheckAcrossCuts() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        // Every single cut, and a cut after every byte.
        QList<QList<qsizetype>> splits{{}};
        QList<qsizetype> everyByte;
        for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
            splits.append(QList<qsizetype>{cut});
            everyByte << cut;
        }
        // For three bytes the list now holds no cut, {1}, {2} and {1, 2}; the empty entry it
        // started with is the uncut input.
        splits.append(everyByte);
        for (const QList<qsizetype>& cuts : splits) {
            Utf8Validator utf8;
            std::string out;
            bool ok = true;
            qsizetype from = 0;
            QList<qsizetype> bounds = cuts;
            bounds << bytes.size();
            for (qsizetype to : bounds) {
                // Once a piece is refused, the short circuit keeps the validator from being fed
                // again. out is compared with the whole input at the end, so feed must append to
                // it.
                ok = ok && utf8.feed(QByteArrayView(bytes.constData() + from, to - from), out);
                from = to;
            }
            ok = ok && utf8.atBoundary();
            QCOMPARE(ok, valid);
            if (valid) QCOMPARE(QByteArray::fromStdString(out), bytes);
        }
    }

    // The blank line that ends a block can itself be torn apart, so the parser must recognise it
    // across as many as three feed calls and release the event once.
    void crlfSplitAcrossChunks() {
        // "\r\n\r\n" cut after each of its bytes, and between two whole line ends.
        const QList<QList<QByteArray>> splits = {
            {"event: a\r", "\n\r\n"},
            {"event: a\r\n", "\r\n"},
            {"event: a\r\n\r", "\n"},
            {"event: a\r", "\n\r", "\n"},
        };
        for (const auto& pieces : splits) {
            SseParser parser;
            std::vector<SseEvent> all;
            for (const QByteArray& p : pieces) {
                auto events = parser.feed(std::string_view(p.constData(), size_t(p.size())));
                std::move(events.begin(), events.end(), std::back_inserter(all));
            }
            QCOMPARE(render(all), QStringList{"a|{}"});
            QCOMPARE(parser.pending(), 0);
        }
    }

    void eventsArriveWhenTheirBlockEnds() {
        SseParser parser;
        QVERIFY(parser.feed(QStringLiteral("event: token\ndata: {\"text\":")).empty());
        QVERIFY(parser.feed(QStringLiteral("\"hi\"}\n")).empty());
        // This piece completes the first block with its leading newline and brings a whole second
        // one, so a single call returns two events, in stream order.
        QCOMPARE(render(parser.feed(QStringLiteral("\nevent: end\n\n"))),
                 (QStringList{"token|{\"text\":\"hi\"}", "end|{}"}));
    }

    // A type that is neither text nor null is an error for the caller: the exception leaves feed,
    // whereas data that is not JSON is kept as raw.
    void nonTextTypeFails() {
        SseParser parser;
        QVERIFY_THROWS_EXCEPTION(json::TypeError, parser.feed(QStringLiteral("data: {\"type\":5}\n\n")));
    }

    // Data nested past the limit is malformed data, never parsed into a value.
    void deepDataIsMalformed_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("parsed");
        QTest::newRow("at the limit") << json::kMaxDepth - 1 << true; // plus the event's own map
        QTest::newRow("one level more") << json::kMaxDepth << false;
        // Reading this by recursion without a limit could exhaust the stack, so the depth has to
        // be checked during parsing, not afterwards.
        QTest::newRow("100000 levels") << 100000 << false;
    }
    void deepDataIsMalformed() {
        QFETCH(int, depth);
        QFETCH(bool, parsed);
        const QByteArray data =
            "{\"type\":\"x\",\"v\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
        SseParser parser;
        // The joined string is a temporary that lives only until this statement ends, so the
        // events must not keep views into it.
        const auto events = parser.feed(std::string_view("data: " + data.toStdString() + "\n\n"));
        QCOMPARE(events.size(), size_t(1));
        QCOMPARE(events[0].data().contains("v"), parsed);
        QCOMPARE(events[0].data().contains("raw"), !parsed);
        if (!parsed) QCOMPARE(events[0].type, QStringLiteral("message"));
    }

    // A stream that never ends its event is cut at the cap with the held bytes freed; the memory
    // it holds never passes the cap by more than one piece.
    void pendingBytesAreCapped_data() {
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("no line ends") << QByteArray(64 * 1024, 'x') << QByteArray("data: ");
        QTest::newRow("lines but no blank line")
            << QByteArray("data: yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\n").repeated(2048) << QByteArray();
        QTest::newRow("crlf lines but no blank line")
            << QByteArray("data: zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\r\n").repeated(2048) << QByteArray();
    }
    void pendingBytesAreCapped() {
        QFETCH(QByteArray, piece);
        QFETCH(QByteArray, start);
        SseParser parser;
        parser.feed(std::string_view(start.constData(), size_t(start.size())));
        bool overflowed = false;
        // The count ends the loop if no overflow comes: 1000 pieces of 64 KiB are 62.5 MiB, so the
        // cap has to lie below that.
        for (int i = 0; i < 1000 && !overflowed; ++i) {
            try {
                parser.feed(std::string_view(piece.constData(), size_t(piece.size())));
            } catch (const SseParser::Overflow&) {
                overflowed = true;
            }
            // One piece of slack is allowed because a piece may be taken in before the total is
            // checked. The bound is tested after the throwing round as well.
            QVERIFY(parser.pending() <= SseParser::kMaxPending + piece.size());
        }
        QVERIFY(overflowed);
        QCOMPARE(parser.pending(), 0);
        // The parser reads on after the cut, from what comes next.
        QCOMPARE(render(parser.feed(QStringLiteral("\n\nevent: a\n\n"))), QStringList{"a|{}"});
    }

    // Rescanning from the start at each 1 KiB piece would read about 8 GiB in total, against 4 MiB
    // when the search resumes where it stopped. The payload must also fit under kMaxPending, or
    // feed would throw.
    void longBlockInSmallChunksStaysLinear() {
        // A 4 MB data line fed in 1 KB pieces must not be rescanned from its start each time.
        const QByteArray payload(4 << 20, 'x');
        const QByteArray stream = "data: " + payload + "\n\n";
        SseParser parser;
        size_t events = 0;
        for (qsizetype at = 0; at < stream.size(); at += 1024) {
            // The stream is 4,194,312 bytes long: 4096 full pieces and a last one of 8 bytes,
            // which carries the closing blank line and so releases the only event.
            const qsizetype n = qMin<qsizetype>(1024, stream.size() - at);
            events += parser.feed(std::string_view(stream.constData() + at, size_t(n))).size();
        }
        QCOMPARE(events, size_t(1));
    }
};

QTEST_GUILESS_MAIN(TstSse)
#include "tst_sse.moc"
