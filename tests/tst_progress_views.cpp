/*
 * Tests the progress card and the typing indicator in two ways. Calculations such as the
 * percentage, the bar rectangles, the line cutting and the dot positions are called as static
 * functions and compared as values, some of them fed row by row from a _data slot. What depends on
 * visibility, width or animation is checked on a widget that is really shown, whose parts are
 * found by object name. Results that arrive through the event loop are waited for instead of read
 * at once.
 */
#include "screens/cards/ProgressCard.h"
#include "screens/conversation/TypingIndicator.h"
#include "support/TestCase.h"

#include <QLabel>
#include <QVariant>

namespace {

Json payload(const char* text) {
    return json::parse(std::string_view(text));
}

// The icons come in the order the items are found, so a caller can compare the whole list by
// position. Each progressItem needs a descendant named mark, because the result of the search is
// used directly.
QStringList markIcons(const QWidget* card) {
    QStringList icons;
    for (const QWidget* item : card->findChildren<QWidget*>(QStringLiteral("progressItem")))
        icons << item->findChild<QWidget*>(QStringLiteral("mark"))->property("icon").toString();
    return icons;
}

// The card in a window of its own, shown.
struct Shown {
    QWidget window;
    // A child of the window, which deletes it when Shown goes out of scope.
    ProgressCard* card;

    explicit Shown(const Json& payload) {
        auto* layout = new QVBoxLayout(&window);
        // The offscreen platform warns about size constraints on windows.
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        card = new ProgressCard(payload, &window);
        layout->addWidget(card);
        window.resize(300, 300);
        window.show();
    }
};

} // namespace

class TestProgressViews : public TestCase {
    Q_OBJECT

private Q_SLOTS:
    void percentage_data() {
        QTest::addColumn<QString>("payload");
        // An invalid QVariant stands for no percentage, as percentage() compares isValid with
        // whether percentOf gave a value. An empty text in the next column means that the label
        // does not exist at all.
        QTest::addColumn<QVariant>("percent");
        QTest::addColumn<QString>("text");

        QTest::newRow("empty") << "{}" << QVariant() << "";
        QTest::newRow("plain") << R"({"percent": 40})" << QVariant(40.0) << "40%";
        QTest::newRow("above 100") << R"({"percent": 150})" << QVariant(100.0) << "100%";
        QTest::newRow("below 0") << R"({"percent": -5})" << QVariant(0.0) << "0%";
        // The value keeps its fraction and the label alone is rounded: 12.5 stays 12.5 and reads
        // 13%, while 12.49 reads 12%.
        QTest::newRow("half rounds up") << R"({"percent": 12.5})" << QVariant(12.5) << "13%";
        QTest::newRow("below half rounds down") << R"({"percent": 12.49})" << QVariant(12.49) << "12%";
        QTest::newRow("done without percent") << R"({"done": true})" << QVariant(100.0) << "100%";
        QTest::newRow("done beats percent")
            << R"({"done": true, "percent": 30})" << QVariant(100.0) << "100%";
        // Only the JSON value true counts as done, so the string leaves the 30 in charge.
        QTest::newRow("done as text is not done")
            << R"({"done": "true", "percent": 30})" << QVariant(30.0) << "30%";
        QTest::newRow("percent as text") << R"({"percent": "40"})" << QVariant() << "";
    }

    void percentage() {
        QFETCH(QString, payload);
        QFETCH(QVariant, percent);
        QFETCH(QString, text);

        // The leading :: reaches the helper above, which the fetched variable of the same name
        // hides. The UTF-8 temporary lives until the end of the statement, so the pointer stays
        // valid during the parse.
        const Json p = ::payload(payload.toUtf8().constData());
        const std::optional<double> got = ProgressCard::percentOf(p);
        QCOMPARE(got.has_value(), percent.isValid());
        if (got) QCOMPARE(*got, percent.toDouble());

        ProgressCard card(p);
        auto* label = card.findChild<QLabel*>(QStringLiteral("progressPercent"));
        QCOMPARE(label != nullptr, !text.isEmpty());
        if (label) QCOMPARE(label->text(), text);
    }

    void emptyPayloadShowsTitleSpinnerAndOpenBar() {
        Shown shown(Json::object());
        ProgressCard& card = *shown.card;
        QCOMPARE(card.findChild<QLabel*>(QStringLiteral("progressTitle"))->text(),
                 QStringLiteral("Working…"));
        QCOMPARE(card.findChild<QWidget*>(QStringLiteral("mark"))->property("icon").toString(),
                 QStringLiteral("spinner"));
        QVERIFY(!card.shownFraction().has_value());
        // The status label exists but is hidden, unlike the percentage label, which is missing
        // when there is no percentage.
        QVERIFY(!card.findChild<QLabel*>(QStringLiteral("progressStatus"))->isVisible());
        QVERIFY(card.findChildren<QWidget*>(QStringLiteral("progressItem")).isEmpty());
    }

    // Seven entries give six items: the loose string is skipped, and the last map, which has no
    // text, still gets a mark and an empty label. The unknown state "queued" borrows the icon of
    // "pending" but not its colour.
    void itemsShowMapsWithTheirMarks() {
        Shown shown(payload(R"({"done": true, "status": "Nearly", "items": [
            "loose text",
            {"text": "Fetch", "state": "done"},
            {"text": "Parse", "state": "failed"},
            {"text": "Write", "state": "running"},
            {"text": "Send", "state": "pending"},
            {"text": "Queue", "state": "queued"},
            {"state": "done"}]})"));
        ProgressCard& card = *shown.card;
        QCOMPARE(card.findChild<QWidget*>(QStringLiteral("mark"))->property("icon").toString(),
                 QStringLiteral("check_circle"));
        QCOMPARE(markIcons(&card), (QStringList{"check_circle", "cancel", "spinner", "radio_button_unchecked",
                                                "radio_button_unchecked", "check_circle"}));
        const QList<QLabel*> texts = card.findChildren<QLabel*>(QStringLiteral("itemText"));
        QCOMPARE(texts.size(), 6);
        QCOMPARE(texts[5]->text(), QString());
        // Only an item that says "pending" is muted; an unknown state keeps the body colour.
        const QColor pending = texts[3]->palette().color(QPalette::WindowText);
        const QColor queued = texts[4]->palette().color(QPalette::WindowText);
        QVERIFY(pending != queued);
        QCOMPARE(queued, texts[0]->palette().color(QPalette::WindowText));
        QCOMPARE(card.findChild<QLabel*>(QStringLiteral("progressStatus"))->text(), QStringLiteral("Nearly"));
    }

    void barMovesOnAChangeOnly() {
        Shown shown(payload(R"({"percent": 20})"));
        ProgressCard& card = *shown.card;
        // First shown: drawn at once.
        QVERIFY(!card.animating());
        QCOMPARE(*card.shownFraction(), 0.2);

        card.setPayload(payload(R"({"percent": 40})"));
        QVERIFY(card.animating());
        // shownFraction is what is drawn at this moment, on its way from 0.2, and not the target.
        QVERIFY(*card.shownFraction() < 0.4);
        QTRY_VERIFY_WITH_TIMEOUT(!card.animating(), ProgressCard::animationMs * 4);
        QCOMPARE(*card.shownFraction(), 0.4);

        // The same percentage sent again does not move it.
        card.setPayload(payload(R"({"percent": 40, "status": "still"})"));
        QVERIFY(!card.animating());

        // A percentage after an open-ended bar is a first percentage.
        card.setPayload(Json::object());
        QVERIFY(!card.shownFraction().has_value());
        card.setPayload(payload(R"({"percent": 70})"));
        QVERIFY(!card.animating());
        QCOMPARE(*card.shownFraction(), 0.7);
    }

    void barGeometry() {
        // A quarter of 200 is 50, at the bar's height of 4. In the next check 1.5 is held to a
        // full bar, so the width is 200 and not 300.
        QCOMPARE(ProgressCard::fillRect(200, 0.25), QRectF(0, 0, 50, 4));
        QCOMPARE(ProgressCard::fillRect(200, 1.5), QRectF(0, 0, 200, 4));
        // The open-ended part starts fully left of the bar and ends fully right of it.
        QCOMPARE(ProgressCard::sweepRect(300, 0).right(), 0.0);
        QCOMPARE(ProgressCard::sweepRect(300, 1).left(), 300.0);
    }

    void titleIsCutOnlyWhenTheCardIsNarrow() {
        Shown shown(payload(R"({"title": "Preparing the report"})"));
        auto* title = shown.card->findChild<QLabel*>(QStringLiteral("progressTitle"));
        // The layout has to have given the title its width before the uncut text says anything.
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QCOMPARE(title->text(), QStringLiteral("Preparing the report"));

        shown.window.resize(90, 300);
        QTRY_VERIFY(title->text().endsWith(QChar(0x2026)));
        QVERIFY(QFontMetrics(title->font()).horizontalAdvance(title->text()) <= title->width());

        shown.window.resize(500, 300);
        // The full title must be kept apart from the label's text, or widening could not bring it
        // back.
        QTRY_COMPARE(title->text(), QStringLiteral("Preparing the report"));
    }

    void statusIsCutAtTwoLines() {
        QFont font;
        // Two hundred words make 999 characters, far more than two lines of 200 pixels hold. The
        // cut result then has one line break and ends in an ellipsis.
        const QString longText = QStringLiteral("word ").repeated(200).trimmed();
        const QString cut = ProgressCard::elideLines(longText, font, 200, 2);
        QCOMPARE(cut.count(QLatin1Char('\n')), 1);
        QVERIFY(cut.endsWith(QChar(0x2026)));
        QCOMPARE(ProgressCard::elideLines(QStringLiteral("short"), font, 200, 2), QStringLiteral("short"));
    }

    void typingDots_data() {
        QTest::addColumn<qreal>("value");
        QTest::addColumn<int>("index");
        QTest::addColumn<qreal>("lift");
        QTest::addColumn<qreal>("opacity");

        QTest::newRow("rest") << 0.0 << 0 << 0.0 << 0.35;
        // Each further dot runs 0.18 ahead in the cycle, so three rows meet at the peak of 0.5:
        // 0.5 itself, 0.32 + 0.18 and 0.14 + 0.36. At 0.25 the dot is half way: a lift of 1.5 out
        // of 3, and an opacity of 0.35 + 0.65 / 2 = 0.675.
        QTest::newRow("top of the cycle") << 0.5 << 0 << 3.0 << 1.0;
        QTest::newRow("second dot is 0.18 later") << 0.32 << 1 << 3.0 << 1.0;
        QTest::newRow("third dot wraps around") << 0.14 << 2 << 3.0 << 1.0;
        QTest::newRow("quarter: eased half") << 0.25 << 0 << 1.5 << 0.675;
    }

    void typingDots() {
        QFETCH(qreal, value);
        QFETCH(int, index);
        QFETCH(qreal, lift);
        QFETCH(qreal, opacity);
        const TypingIndicator::Dot dot = TypingIndicator::dot(value, index);
        // An absolute tolerance, because a relative one leaves no room when the expected lift is
        // 0.
        QVERIFY2(qAbs(dot.lift - lift) < 1e-9, qPrintable(QString::number(dot.lift)));
        QVERIFY2(qAbs(dot.opacity - opacity) < 1e-9, qPrintable(QString::number(dot.opacity)));
        const QRectF box = TypingIndicator::dotRect(value, index, TypingIndicator::rowHeight);
        QCOMPARE(box.left(), qreal(index * 12));
        // At rest the top lies at 10.5 and a lift moves it up, so the peak of 3 gives 7.5.
        QCOMPARE(box.top(), 10.5 - lift);
    }

    // Showing or hiding the host reaches its child within the same call, so running() is read
    // without waiting.
    void typingIndicatorRunsOnlyWhileShown() {
        QWidget host;
        auto* dots = new TypingIndicator(&host);
        QCOMPARE(dots->accessibleName(), QStringLiteral("Assistant is thinking"));
        QCOMPARE(dots->height(), 28);
        QVERIFY(!dots->running());
        host.show();
        QVERIFY(dots->running());
        host.hide();
        QVERIFY(!dots->running());
    }
};

QTEST_MAIN(TestProgressViews)
#include "tst_progress_views.moc"
