// Every screen, section and dialog against a service whose answers are far larger than any real
// one: lists longer than any view shows, texts longer than any view shows, one unbroken word. A
// screen builds widgets for what it shows, never one per entry of a list; holds no text longer
// than a text read from an answer may be; and takes memory that does not grow with the answer.
#include "base/TextCaps.h"
#include "state/AppState.h"
#include "support/EveryScreen.h"
#include "support/HostileRoutes.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/PeakMemory.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

enum class Shape { lists, texts, word };

// What one opened screen holds.
struct Opened {
    qsizetype widgets = 0;
    qsizetype longestText = 0;
    QString longestWhere;
    qint64 growthMb = -1; // -1 where the peak cannot be measured
};

QString where(const QWidget* widget) {
    QStringList path;
    for (const QObject* at = widget; at; at = at->parent())
        if (!at->objectName().isEmpty()) path.prepend(at->objectName());
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
           path.join(QLatin1Char('/'));
}

// The longest text a widget holds to show.
qsizetype heldText(const QWidget* widget) {
    qsizetype held = widget->toolTip().size();
    if (auto* label = qobject_cast<const QLabel*>(widget)) held = qMax(held, label->text().size());
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) held = qMax(held, button->text().size());
    if (auto* line = qobject_cast<const QLineEdit*>(widget)) held = qMax(held, line->text().size());
    if (auto* edit = qobject_cast<const QTextEdit*>(widget))
        held = qMax(held, qsizetype(edit->document()->characterCount()));
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        held = qMax(held, qsizetype(edit->document()->characterCount()));
    return held;
}

// A text of `chars` characters: one unbroken word, or words with a small fenced code block in
// their middle, as an answer quoting code has.
QString longText(qsizetype chars, bool word) {
    const QString unit = word ? QStringLiteral("abcdefghij") : QStringLiteral("Lorem ipsum dolor sit amet. ");
    QString out;
    out.reserve(chars + unit.size());
    while (out.size() < chars)
        out += unit;
    out.truncate(chars);
    if (word) return out;
    QString code = QStringLiteral("\n\n```cpp\n");
    for (int line = 0; line < 40; ++line)
        code += QStringLiteral("int value%1 = compute(%1); // a line of code\n").arg(line);
    code += QStringLiteral("```\n\n");
    return out.insert(chars / 2, code);
}

} // namespace

class TestHostileSizes : public TestCase {
    Q_OBJECT

    // Longer than any list a view shows whole (they show at most 50 entries), even the list of
    // the tasks waiting for an answer among all the tasks.
    static constexpr qsizetype shortList = 200;
    // Past the cut of every text read from an answer; the word as long as a reply's note can be.
    static constexpr qsizetype textChars = 2 * caps::paragraph;
    static constexpr qsizetype wordChars = 20000;
    // Far above what a screen with these answers takes, far below what one per entry or a text
    // laid out whole takes.
    static constexpr qint64 memoryBoundMb = 400;

    // The suite runs the screens in shards side by side ("MORVIK_TEST_SHARD=2/4").
    static bool inShard(int row) {
        const QStringList shard = qEnvironmentVariable("MORVIK_TEST_SHARD").split(QLatin1Char('/'));
        const int count = shard.size() == 2 ? shard[1].toInt() : 0;
        return count <= 1 || row % count == shard[0].toInt();
    }

    // Opens `screen` over a window against a service answering `routes`, once everything the
    // state and the screen asked for is answered and the screen built what it builds.
    static Opened open(const QString& screen, const QByteArray& routes) {
        Opened out;
        StateTestBed bed;
        if (!bed.start()) return out;
        bed.service->setStrict(false);
        if (!bed.service->loadRoutes(routes)) return out;
        int answered = 0;
        QObject context;
        QObject::connect(bed.service.get(), &FakeService::replyFinished, &context,
                         [&answered] { ++answered; });
        // Every request answered, nothing more asked and no widget made or gone for a while.
        const auto settle = [&bed, &answered] {
            for (int quiet = 0, round = 0; quiet < 10 && round < 1000; ++round) {
                const qsizetype asked = bed.service->requests().size();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                const qsizetype widgets = QApplication::allWidgets().size();
                QTest::qWait(20);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                const bool still = bed.service->requests().size() == asked && answered >= asked &&
                                   QApplication::allWidgets().size() == widgets;
                quiet = still ? quiet + 1 : 0;
            }
        };
        const PeakMemory peak;
        AppState& state = *bed.makeState();
        state.refreshAll();
        settle();
        if (!state.threads().isEmpty()) state.openThread(state.threads().front());
        settle();
        {
            PageWindow window({1200, 900});
            if (!QTest::qWaitForWindowExposed(&window.window)) return out;
            for (const auto& [name, opener] : everyScreen())
                if (name == screen) opener(window.home, state);
            settle();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible()) (void)top->grab();
            settle();
            out.widgets = QApplication::allWidgets().size();
            for (QWidget* widget : QApplication::allWidgets()) {
                if (const qsizetype held = heldText(widget); held > out.longestText) {
                    out.longestText = held;
                    out.longestWhere = where(widget);
                }
            }
            if (peak.measurable()) out.growthMb = peak.growthMb();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bed.stop();
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        qputenv("MORVIK_TEST_MODE", "1");
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }

    void everyScreenStaysBounded_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("shape");
        int row = 0;
        for (const auto& [name, open] : everyScreen())
            for (const auto& [label, shape] :
                 {std::pair{"long lists", Shape::lists}, std::pair{"long texts", Shape::texts},
                  std::pair{"long word", Shape::word}})
                if (inShard(row++))
                    QTest::newRow(qPrintable(name + QStringLiteral(", ") + QLatin1String(label)))
                        << name << int(shape);
    }

    void everyScreenStaysBounded() {
        QFETCH(QString, screen);
        QFETCH(int, shape);
        switch (Shape(shape)) {
        case Shape::lists: {
            // Both lengths are past every list's cap: a view that makes widgets per entry has
            // many more at the longer one, a capped one the same.
            const Opened shorter = open(screen, hostile::routesWithLists(shortList));
            const Opened longer = open(screen, hostile::routesWithLists(2 * shortList));
            QVERIFY(shorter.widgets > 0 && longer.widgets > 0);
            QVERIFY2(longer.widgets - shorter.widgets < shortList / 2,
                     qPrintable(QStringLiteral("%1 widgets for lists of %2, %3 for lists of %4")
                                    .arg(shorter.widgets)
                                    .arg(shortList)
                                    .arg(longer.widgets)
                                    .arg(2 * shortList)));
            if (longer.growthMb >= 0)
                QVERIFY2(longer.growthMb < memoryBoundMb, qPrintable(QString::number(longer.growthMb)));
            break;
        }
        case Shape::texts:
        case Shape::word: {
            const bool word = Shape(shape) == Shape::word;
            const Opened opened =
                open(screen, hostile::routesWithTexts(longText(word ? wordChars : textChars, word),
                                                      hostile::Spread::textsOnly));
            QVERIFY(opened.widgets > 0);
            // No text is kept longer than a text read from an answer may be (with a line of the
            // view's own around it), let alone laid out.
            QVERIFY2(opened.longestText <= caps::paragraph + caps::line,
                     qPrintable(QStringLiteral("%1 holds %2 characters")
                                    .arg(opened.longestWhere)
                                    .arg(opened.longestText)));
            // A word that does not wrap is the wrapping checks' matter; here only the texts.
            if (!word && opened.growthMb >= 0)
                QVERIFY2(opened.growthMb < memoryBoundMb, qPrintable(QString::number(opened.growthMb)));
            break;
        }
        }
    }
};

QTEST_MAIN(TestHostileSizes)
#include "tst_hostile_sizes.moc"
