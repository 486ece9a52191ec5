/*
 * Tests the conversions between shortcut text such as "Meta+K", key presses and printed labels.
 * Text goes through parseShortcut to a key with modifiers and through shortcutLabel to symbols; a
 * key event goes through shortcutFromEvent to text, and matches() compares a parsed combination
 * with an event. The recording test closes the circle: what a press records is parsed again and
 * must match that press. In the texts "Meta" stands for Qt::ControlModifier and "Control" for
 * Qt::MetaModifier, the swap Qt makes on macOS.
 */
#include "models/KeyCombination.h"
#include "support/TestCase.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

// Records the combination text of each key press it gets.
class Recorder : public QWidget {
public:
    // One entry per press, in the order of arrival; an entry without a value is a press that gives
    // no combination, such as a modifier going down.
    QList<std::optional<QString>> recorded;

protected:
    void keyPressEvent(QKeyEvent* event) override { recorded.append(shortcutFromEvent(*event)); }
};

} // namespace

// recording() passes Qt::Key through a test data column, which needs a metatype. The macro
// specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Qt::Key)

class TstKeyCombinations : public TestCase {
    Q_OBJECT

private Q_SLOTS:
    void parsing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers"); // Qt modifiers the combination needs
        const int none = int(Qt::NoModifier);
        const int command = int(Qt::ControlModifier);
        QTest::newRow("empty") << "" << false << 0 << none;
        QTest::newRow("lone plus") << "+" << false << 0 << none;
        QTest::newRow("modifier only") << "Meta" << false << 0 << none;
        QTest::newRow("Meta+k") << "Meta+k" << true << int(Qt::Key_K) << command;
        QTest::newRow("key first") << "k+Meta" << true << int(Qt::Key_K) << command;
        QTest::newRow("blanks around")
            << "Control + Shift + V" << true << int(Qt::Key_V) << int(Qt::MetaModifier | Qt::ShiftModifier);
        // A later key replaces an earlier one: X wins over K. The next row shows that an unknown
        // last part fails the whole text instead of falling back to K.
        QTest::newRow("last key decides") << "Meta+K+X" << true << int(Qt::Key_X) << command;
        QTest::newRow("last key unknown") << "Meta+K+F1" << false << 0 << none;
        // Modifier names are case-sensitive, so "meta" adds no modifier and, not being the last
        // part, does no harm. Letters are accepted in either case, named keys are not: see
        // "Meta+enter" below.
        QTest::newRow("lower-case meta is a key") << "meta+k" << true << int(Qt::Key_K) << none;
        QTest::newRow("Enter") << "Enter" << true << int(Qt::Key_Return) << none;
        QTest::newRow("Alt+digit") << "Alt+7" << true << int(Qt::Key_7) << int(Qt::AltModifier);
        QTest::newRow("backslash") << "Meta+\\" << true << int(Qt::Key_Backslash) << command;
        QTest::newRow("backquote") << "Meta+`" << true << int(Qt::Key_QuoteLeft) << command;
        QTest::newRow("arrow") << "Shift+ArrowDown" << true << int(Qt::Key_Down) << int(Qt::ShiftModifier);
        QTest::newRow("accented letter") << "Meta+é" << false << 0 << none;
        QTest::newRow("named key in lower case") << "Meta+enter" << false << 0 << none;
    }
    void parsing() {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const auto combination = parseShortcut(text);
        QCOMPARE(combination.has_value(), parses);
        // Rows that must not parse carry 0 as a filler key, and there is no value to read from the
        // optional.
        if (!parses) return;
        QCOMPARE(combination->key, key);
        QCOMPARE(int(combination->modifiers()), modifiers);
    }

    void labels_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        // Shift is printed before command although the text has them the other way round: the
        // label has its own order.
        QTest::newRow("shift command") << "Meta+Shift+k" << QStringLiteral("⇧⌘K");
        QTest::newRow("control enter") << "Control+Enter" << QStringLiteral("^⏎");
        QTest::newRow("slash") << "Meta+/" << QStringLiteral("⌘/");
        QTest::newRow("arrow spelled out") << "Meta+ArrowUp" << QStringLiteral("⌘ARROWUP");
        QTest::newRow("fixed modifier order") << "Control+Alt+Delete" << QStringLiteral("^⌥DELETE");
        QTest::newRow("repeated modifier once") << "Shift+Meta+Shift+K" << QStringLiteral("⇧⌘K");
        // Unlike parsing, where the last key decides, the label prints all four keys in the order
        // of the text.
        QTest::newRow("escape backspace space tab") << "Escape+Backspace+Space+Tab" << QStringLiteral("⎋⌫␣⇥");
        QTest::newRow("empty") << "" << QString();
    }
    void labels() {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QCOMPARE(shortcutLabel(text), label);
    }

    void recording_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text"); // empty: none
        QTest::newRow("command K") << Qt::Key_K << int(Qt::ControlModifier) << "Meta+K";
        QTest::newRow("shift command K")
            << Qt::Key_K << int(Qt::ShiftModifier | Qt::ControlModifier) << "Shift+Meta+K";
        QTest::newRow("all four in order")
            << Qt::Key_K << int(Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier)
            << "Control+Alt+Shift+Meta+K";
        QTest::newRow("Enter alone") << Qt::Key_Return << 0 << "Enter";
        // Both Enter keys record the same text, which parses to Key_Return. The check at the end
        // of recording() therefore needs matches() to accept Key_Enter for it too.
        QTest::newRow("keypad Enter alone") << Qt::Key_Enter << 0 << "Enter";
        QTest::newRow("Escape alone") << Qt::Key_Escape << 0 << "Escape";
        QTest::newRow("K alone") << Qt::Key_K << 0 << "";
        QTest::newRow("Tab alone") << Qt::Key_Tab << 0 << "";
        QTest::newRow("Space alone") << Qt::Key_Space << 0 << "";
        QTest::newRow("Shift alone") << Qt::Key_Shift << int(Qt::ShiftModifier) << "";
        QTest::newRow("Control alone") << Qt::Key_Control << int(Qt::ControlModifier) << "";
        QTest::newRow("command F1") << Qt::Key_F1 << int(Qt::ControlModifier) << "";
        QTest::newRow("command slash") << Qt::Key_Slash << int(Qt::ControlModifier) << "Meta+/";
        QTest::newRow("command digit") << Qt::Key_5 << int(Qt::ControlModifier) << "Meta+5";
        QTest::newRow("command arrow") << Qt::Key_Up << int(Qt::ControlModifier) << "Meta+ArrowUp";
    }
    void recording() {
        QFETCH(Qt::Key, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        Recorder recorder;
        recorder.show();
        // With "command K" this leaves two entries, one without a value for the modifier and then
        // "Meta+K"; with all four modifiers it leaves five.
        QTest::keyClick(&recorder, key, Qt::KeyboardModifiers(modifiers));
        // The held modifiers go down first and record nothing; the last press is the key.
        QVERIFY(!recorder.recorded.isEmpty());
        for (qsizetype i = 0; i + 1 < recorder.recorded.size(); ++i)
            QVERIFY(!recorder.recorded.at(i));
        // A press without a combination becomes the empty text that the rows use for "none".
        QCOMPARE(recorder.recorded.last().value_or(QString()), text);
        // What is recorded parses back to a combination that the same press matches.
        if (text.isEmpty()) return;
        const auto combination = parseShortcut(text);
        QVERIFY(combination);
        QKeyEvent again(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QVERIFY(combination->matches(again));
    }

    void matchingNeedsExactModifiers_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("matches");
        QTest::newRow("exact") << int(Qt::ControlModifier) << true;
        // Arrow and keypad keys can carry the keypad flag on some platforms, so it must not count
        // as a further modifier.
        QTest::newRow("keypad state ignored") << int(Qt::ControlModifier | Qt::KeypadModifier) << true;
        QTest::newRow("one more held") << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("none held") << 0 << false;
        QTest::newRow("the other control") << int(Qt::MetaModifier) << false;
    }
    void matchingNeedsExactModifiers() {
        QFETCH(int, modifiers);
        QFETCH(bool, matches);
        const auto combination = parseShortcut(QStringLiteral("Meta+K"));
        QVERIFY(combination);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(combination->matches(press), matches);
    }
};

QTEST_MAIN(TstKeyCombinations)
#include "tst_key_combinations.moc"
