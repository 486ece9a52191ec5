#include "api/SseParser.h"
#include "support/TestCase.h"

namespace {

// Events rendered as "type|data-json" lines, so a table row states its expectation in one text.
QStringList render(const std::vector<SseEvent>& events) {
    QStringList out;
    for (const auto& e : events)
        out << e.type + QLatin1Char('|') + json::dump(e.data);
    return out;
}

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
        QTest::newRow("null type is message")
            << QByteArray("data: {\"type\":null}\n\n") << QStringList{"message|{\"type\":null}"};
        QTest::newRow("two data lines are not JSON")
            << QByteArray("data: a\ndata: b\n\n") << QStringList{"message|{\"raw\":\"a\\nb\"}"};
        QTest::newRow("multi-line JSON data")
            << QByteArray("event: x\ndata: {\"a\":\ndata: 1}\n\n") << QStringList{"x|{\"a\":1}"};
        QTest::newRow("all leading blanks removed")
            << QByteArray("data:     {}\n\n") << QStringList{"message|{}"};
        QTest::newRow("unicode blanks removed")
            << QByteArray("data:\xc2\xa0\xe3\x80\x80hi\n\n") << QStringList{"message|{\"raw\":\"hi\"}"};
        QTest::newRow("empty event name wins over data type")
            << QByteArray("event:\ndata: {\"type\":\"token\"}\n\n") << QStringList{"|{\"type\":\"token\"}"};
        QTest::newRow("later event line replaces")
            << QByteArray("event: a\nevent:  b \n\n") << QStringList{"b|{}"};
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
        for (qsizetype cut = 1; cut < stream.size(); ++cut) {
            const QStringList got = feedPieces(stream, {cut});
            if (got != events) QFAIL(qPrintable(QStringLiteral("split at byte %1 differs").arg(cut)));
        }
        QList<qsizetype> everyByte;
        for (qsizetype cut = 1; cut < stream.size(); ++cut)
            everyByte << cut;
        QCOMPARE(feedPieces(stream, everyByte), events);
    }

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
        QCOMPARE(render(parser.feed(QStringLiteral("\nevent: end\n\n"))),
                 (QStringList{"token|{\"text\":\"hi\"}", "end|{}"}));
    }

    void nonTextTypeFails() {
        SseParser parser;
        QVERIFY_THROWS_EXCEPTION(json::TypeError, parser.feed(QStringLiteral("data: {\"type\":5}\n\n")));
    }

    void longBlockInSmallChunksStaysLinear() {
        // A 4 MB data line fed in 1 KB pieces must not be rescanned from its start each time.
        const QByteArray payload(4 << 20, 'x');
        const QByteArray stream = "data: " + payload + "\n\n";
        SseParser parser;
        size_t events = 0;
        for (qsizetype at = 0; at < stream.size(); at += 1024) {
            const qsizetype n = qMin<qsizetype>(1024, stream.size() - at);
            events += parser.feed(std::string_view(stream.constData() + at, size_t(n))).size();
        }
        QCOMPARE(events, size_t(1));
    }
};

QTEST_GUILESS_MAIN(TstSse)
#include "tst_sse.moc"
