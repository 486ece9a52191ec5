#include "api/SseParser.h"
#include "support/TestCase.h"

class TstSse : public TestCase {
    Q_OBJECT
private Q_SLOTS:
    void smoke()
    {
        SseParser p;
        auto ev = p.feed(QStringLiteral("event: token\ndata: {\"text\":\"hi\"}\n\n"));
        QCOMPARE(ev.size(), size_t(1));
    }
};

QTEST_GUILESS_MAIN(TstSse)
#include "tst_sse.moc"
