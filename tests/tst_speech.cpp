/*
 * Checks how text is spoken and how speech becomes text, with fakes in place of the platform's
 * engines. The speaking tests call Speech::speak and read what the fake engine was handed: locale,
 * pitch, rate and cleaned text. They also move the speaking flag by emitting the engine's signals
 * by hand. The dictation tests call Dictation::start, wait in the event loop for the outcome
 * callback, and then push results or errors through the fake recognizer. A function ending in
 * _data fills the rows that Qt Test feeds to its namesake.
 */
#include <QSignalSpy>

#include "services/Dictation.h"
#include "services/Speech.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/FakeTextToSpeech.h"
#include "support/TestCase.h"

// The fakes are locals passed by raw pointer, so Speech and Dictation must not delete them. A fake
// is declared before the object that uses it, because locals are destroyed in reverse order and
// the user has to go first.
class TstSpeech : public TestCase {
    Q_OBJECT
private Q_SLOTS:
    void languageToLocale_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");
        // auto, an unknown code and an empty one share the fallback en-IN, so speak succeeds even
        // with a language it does not know.
        QTest::newRow("auto") << "auto"
                              << "en-IN";
        QTest::newRow("en") << "en"
                            << "en-IN";
        QTest::newRow("hinglish") << "hinglish"
                                  << "hi-IN";
        QTest::newRow("ur") << "ur"
                            << "ur-PK";
        QTest::newRow("kn") << "kn"
                            << "kn-IN";
        QTest::newRow("zh") << "zh"
                            << "zh-CN";
        QTest::newRow("unknown") << "xx"
                                 << "en-IN";
        QTest::newRow("empty") << ""
                               << "en-IN";
    }
    void languageToLocale() {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        FakeTextToSpeech engine;
        Speech speech(nullptr, &engine);
        QVERIFY(speech.speak(QStringLiteral("Hi"), language, QStringLiteral("arya")));
        QCOMPARE(engine.language, locale);
    }

    // The voice table's pitch multiplier (1 normal) and 0..1 rate (0.5 normal) land on the
    // engine's -1..1 scale, where 0 is the normal voice.
    void voiceToEnginePitchAndRate_data() {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<double>("rate");
        QTest::newRow("arya (default)") << "arya" << 0.0 << 0.0;
        // An unknown voice gets the same neutral 0 and 0 as arya, and speak still returns true.
        QTest::newRow("unknown") << "nobody" << 0.0 << 0.0;
        QTest::newRow("ananya") << "ananya" << 0.15 << 0.0;
        QTest::newRow("meera") << "meera" << 0.15 << 0.0;
        QTest::newRow("kabir") << "kabir" << -0.2 << -0.04;
        QTest::newRow("vikram") << "vikram" << -0.2 << -0.04;
        QTest::newRow("dev") << "dev" << -0.3 << -0.1;
    }
    void voiceToEnginePitchAndRate() {
        QFETCH(QString, voice);
        QFETCH(double, pitch);
        QFETCH(double, rate);
        FakeTextToSpeech engine;
        Speech speech(nullptr, &engine);
        QVERIFY(speech.speak(QStringLiteral("Hi"), QStringLiteral("en"), voice));
        // QCOMPARE on doubles uses a relative tolerance, which is no help around an expected 0.0,
        // so the difference is held against a fixed 1e-9. On failure the message shows the
        // engine's value.
        QVERIFY2(qAbs(engine.pitch - pitch) < 1e-9, qPrintable(QString::number(engine.pitch)));
        QVERIFY2(qAbs(engine.rate - rate) < 1e-9, qPrintable(QString::number(engine.rate)));
    }

    void engineScaleStaysInRange() {
        // The pitch scale is not simply the multiplier minus one: that would turn 0.5 into -0.5,
        // while -1 is expected. Half and double each reach an end of the range, and 5.0 is held at
        // 1 instead of running on.
        QCOMPARE(Speech::enginePitch(0.5), -1.0);
        QCOMPARE(Speech::enginePitch(2.0), 1.0);
        QCOMPARE(Speech::enginePitch(5.0), 1.0);
        QCOMPARE(Speech::engineRate(0.0), -1.0);
        QCOMPARE(Speech::engineRate(1.0), 1.0);
    }

    void plainText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        // Fences have to be replaced before single backticks are removed; otherwise the marks
        // would vanish and the command inside would be read aloud.
        QTest::newRow("fenced code") << "Run\n```bash\nls -la\n```\nthen"
                                     << "Run code block then";
        // A greedy match would run from the first fence to the last and give "a code block c",
        // losing the b in between.
        QTest::newRow("two blocks, shortest match") << "a ```x``` b ```y``` c"
                                                    << "a code block b code block c";
        QTest::newRow("bold") << "a **bold** word"
                              << "a bold word";
        QTest::newRow("link") << "see [the docs](https://x.y/z) now"
                              << "see the docs now";
        QTest::newRow("inline code") << "use `grep` here"
                                     << "use grep here";
        QTest::newRow("heading, quote, table") << "# Title\n> quoted\n| a | b |"
                                               << "Title quoted a b";
        QTest::newRow("breaks and blanks") << "  one\n\n two\t\tthree  "
                                           << "one two three";
        // Underscores go wherever they stand, inside a word too, so snake_case closes up into one
        // word.
        QTest::newRow("underscores") << "snake_case _em_"
                                     << "snakecase em";
        QTest::newRow("empty") << ""
                               << "";
    }
    // Tests the cleaning directly and then through speak, which must apply it before the text
    // reaches the engine.
    void plainText() {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(Speech::plain(text), plain);
        FakeTextToSpeech engine;
        Speech speech(nullptr, &engine);
        QVERIFY(speech.speak(text, QStringLiteral("en"), QStringLiteral("arya")));
        // value(0) gives an empty string when the list has no entry, so the empty row passes
        // whether the engine was given an empty text or none at all.
        QCOMPARE(engine.spoken.value(0), plain);
    }

    // Walks through three ways for an utterance to end: completed, failed and stopped. The flag
    // goes up inside speak, before the engine reports started, so that signal must not count as
    // another change.
    void speakingFollowsTheEngine() {
        FakeTextToSpeech engine;
        Speech speech(nullptr, &engine);
        QSignalSpy changes(&speech, &Speech::speakingChanged);
        QVERIFY(!speech.speaking());
        QVERIFY(speech.speak(QStringLiteral("one"), QStringLiteral("en"), QStringLiteral("arya")));
        QVERIFY(speech.speaking());
        Q_EMIT engine.started();
        Q_EMIT engine.completed();
        QVERIFY(!speech.speaking());

        QVERIFY(speech.speak(QStringLiteral("two"), QStringLiteral("en"), QStringLiteral("arya")));
        Q_EMIT engine.failed(QStringLiteral("x"));
        QVERIFY(!speech.speaking());

        QVERIFY(speech.speak(QStringLiteral("three"), QStringLiteral("en"), QStringLiteral("arya")));
        speech.stop();
        QVERIFY(!speech.speaking());
        QCOMPARE(engine.stops, 1);
        // A late cancelled finds the flag already down and must not emit a further change. The
        // total is then three rises and three falls, the 6 checked below.
        Q_EMIT engine.cancelled();
        QVERIFY(!speech.speaking());
        // Handlers are installed once: one change per transition, not one per speak.
        QCOMPARE(changes.size(), 6);
    }

    void speakFailures() {
        FakeTextToSpeech engine;
        engine.refuseText = true;
        Speech speech(nullptr, &engine);
        QVERIFY(!speech.speak(QStringLiteral("x"), QStringLiteral("en"), QStringLiteral("arya")));
        // Stays "speaking" until the engine reports an end or stop is called.
        QVERIFY(speech.speaking());
        speech.stop();
        QVERIFY(!speech.speaking());

        // Without an engine speak returns false, and stop must be harmless although there is
        // nothing to stop.
        Speech without(nullptr, nullptr);
        QVERIFY(!without.speak(QStringLiteral("x"), QStringLiteral("en"), QStringLiteral("arya")));
        without.stop();
    }

    void localeMatching_data() {
        QTest::addColumn<QStringList>("locales");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("chosen"); // empty = none
        // An exact id wins over list order: en_US comes first and shares the language, yet en_IN
        // is chosen. The answer keeps the list's own spelling, with the underscore.
        QTest::newRow("same id, other separator") << QStringList{"en_US", "en_IN"} << "en-IN"
                                                  << "en_IN";
        // With no exact id the first locale of the same language is taken, so the order of the
        // list matters.
        QTest::newRow("language only") << QStringList{"en_US", "en_GB"} << "en-IN"
                                       << "en_US";
        QTest::newRow("language with dash") << QStringList{"hi-IN"} << "hi-IN"
                                            << "hi-IN";
        QTest::newRow("bare language wanted") << QStringList{"fr_FR", "de_DE"} << "de"
                                              << "de_DE";
        QTest::newRow("none") << QStringList{"fr_FR", "de_DE"} << "en-IN"
                              << "";
        QTest::newRow("no locales") << QStringList{} << "en-IN"
                                    << "";
        // The language is compared as a whole part up to the separator; a plain prefix test would
        // let en match eng_X.
        QTest::newRow("prefix is not a language") << QStringList{"eng_X"} << "en-IN"
                                                  << "";
    }
    void localeMatching() {
        QFETCH(QStringList, locales);
        QFETCH(QString, wanted);
        QFETCH(QString, chosen);
        QCOMPARE(Dictation::chooseLocale(locales, wanted).value_or(QString()), chosen);

        FakeSpeechRecognizer recognizer;
        recognizer.localeList = locales;
        Dictation dictation(nullptr, &recognizer);
        bool started = false;
        dictation.start(wanted, {}, {}, [&](bool ok) { started = ok; });
        // The outcome may arrive through the event loop, so the options are read only after it has
        // come.
        QTRY_VERIFY(started);
        const QString key = QString::fromLatin1(SpeechRecognizer::optLocale);
        // When nothing matches, the option must be left out, not sent empty. The next check alone
        // cannot tell these apart, as a missing key also reads as an empty string.
        QCOMPARE(recognizer.lastOptions.contains(key), !chosen.isEmpty());
        QCOMPARE(recognizer.lastOptions.value(key).toString(), chosen);
    }

    void friendlyErrors_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("no match") << "error_no_match"
                                  << "I did not catch that. Try again.";
        QTest::newRow("timeout") << "error_speech_timeout"
                                 << "I did not catch that. Try again.";
        QTest::newRow("permission") << "error_permission"
                                    << "Allow the microphone and speech recognition in Settings.";
        QTest::newRow("insufficient") << "error_insufficient_permissions"
                                      << "Allow the microphone and speech recognition in Settings.";
        QTest::newRow("network") << "error_network"
                                 << "Dictation needs a network connection.";
        QTest::newRow("other") << "error_busy"
                               << "Dictation stopped (error_busy).";
    }
    void friendlyErrors() {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QCOMPARE(Dictation::friendly(code), text);

        FakeSpeechRecognizer recognizer;
        Dictation dictation(nullptr, &recognizer);
        QStringList errors;
        bool started = false;
        // start takes the language, the error handler, the result handler and the outcome
        // callback, in that order. An empty handler is accepted, as for the results here.
        dictation.start(
            QStringLiteral("en-US"), [&](const QString& e) { errors << e; }, {},
            [&](bool ok) { started = ok; });
        QTRY_VERIFY(started);
        recognizer.pushError(code, true);
        QCOMPARE(errors, QStringList{text});
    }

    void partialThenFinalResults() {
        FakeSpeechRecognizer recognizer;
        Dictation dictation(nullptr, &recognizer);
        QList<std::pair<QString, bool>> results;
        bool started = false;
        dictation.start(
            QStringLiteral("en-IN"), {},
            [&](const QString& words, bool final) {
                results.append({words, final});
            },
            [&](bool ok) { started = ok; });
        QTRY_VERIFY(started);
        recognizer.pushResult({QStringLiteral("open the")}, false);
        // A result may list alternatives; only the first is passed on, so "open their weather"
        // must not appear.
        recognizer.pushResult({QStringLiteral("open the weather"), QStringLiteral("open their weather")},
                              false);
        recognizer.pushResult({QStringLiteral("open the weather report")}, true);
        // A final result without words still reaches the handler, as an empty string with final
        // set; otherwise the caller would get no final call for it.
        recognizer.pushResult({}, true);
        const QList<std::pair<QString, bool>> expected{{QStringLiteral("open the"), false},
                                                       {QStringLiteral("open the weather"), false},
                                                       {QStringLiteral("open the weather report"), true},
                                                       {QString(), true}};
        QCOMPARE(results, expected);

        const QVariantMap& o = recognizer.lastOptions;
        QCOMPARE(o.value(QString::fromLatin1(SpeechRecognizer::optMode)).toString(),
                 QStringLiteral("dictation"));
        QCOMPARE(o.value(QString::fromLatin1(SpeechRecognizer::optPartialResults)).toBool(), true);
        QCOMPARE(o.value(QString::fromLatin1(SpeechRecognizer::optCancelOnError)).toBool(), true);
        // An absent option also reads as false, so this check and the next hold whether the option
        // is sent as false or left out.
        QCOMPARE(o.value(QString::fromLatin1(SpeechRecognizer::optOnDevice)).toBool(), false);
        QCOMPARE(o.value(QString::fromLatin1(SpeechRecognizer::optAutoPunctuation)).toBool(), false);
        QCOMPARE(o.value(QString::fromLatin1(SpeechRecognizer::optPauseForMs)).toInt(), 4000);
        QCOMPARE(o.value(QString::fromLatin1(SpeechRecognizer::optListenForMs)).toInt(), 120000);

        dictation.stop();
        QCOMPARE(recognizer.stopCalls, 1);
    }

    // A failed initialisation must not be remembered: the second start tries again, which makes
    // two initialise calls, two errors and no listen call.
    void unavailableUntilInitialised() {
        FakeSpeechRecognizer recognizer;
        recognizer.availableAnswer = false;
        Dictation dictation(nullptr, &recognizer);
        QStringList errors;
        for (int i = 0; i < 2; ++i) {
            bool finished = false;
            dictation.start(
                QStringLiteral("en-IN"), [&](const QString& e) { errors << e; }, {},
                [&](bool) { finished = true; });
            QTRY_VERIFY(finished);
        }
        QCOMPARE(errors, QStringList(2, Dictation::unavailableText()));
        QCOMPARE(recognizer.initializeCalls, 2);
        QCOMPARE(recognizer.listenCalls, 0);
        QVERIFY(!dictation.available());

        // Allowed later: the next start initialises and listens; after that it never re-initialises.
        recognizer.availableAnswer = true;
        for (int i = 0; i < 2; ++i) {
            bool started = false;
            dictation.start(
                QStringLiteral("en-IN"), [&](const QString& e) { errors << e; }, {},
                [&](bool ok) { started = ok; });
            QTRY_VERIFY(started);
        }
        QVERIFY(dictation.available());
        // Two calls came from the refused starts and one from the first allowed start; the second
        // allowed start builds on that success and only listens.
        QCOMPARE(recognizer.initializeCalls, 3);
        QCOMPARE(recognizer.listenCalls, 2);
        QCOMPARE(errors.size(), 2);
    }

    void noRecognizer() {
        Dictation dictation(nullptr, nullptr);
        QString error;
        bool finished = false;
        // started begins as true so that the check after the wait proves the callback passed
        // false; finished tells that it ran at all.
        bool started = true;
        dictation.start(
            QStringLiteral("en-IN"), [&](const QString& e) { error = e; }, {},
            [&](bool ok) {
                started = ok;
                finished = true;
            });
        QTRY_VERIFY(finished);
        QVERIFY(!started);
        QCOMPARE(error, Dictation::unavailableText());
        dictation.stop();
    }
};

// Runs on QCoreApplication, which supplies the event loop the waits need without a GUI. The
// generated moc file is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstSpeech)
#include "tst_speech.moc"
