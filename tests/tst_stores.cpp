/*
 * Checks a preference store kept in an INI file and a secure store kept in the session keyring.
 * The preference tests write through one store object and read through a second one on the same
 * path. The keyring calls are asynchronous: each takes a context object and a callback, and the
 * test runs the event loop until a flag or counter set by that callback changes. Keyring tests
 * skip themselves when no D-Bus session address is set.
 */
#include "services/KeychainSecureStore.h"
#include "services/SettingsPreferenceStore.h"
#include "support/TestCase.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

class TstStores : public TestCase {
    Q_OBJECT
private Q_SLOTS:
    void preferencesRoundTrip() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prefs.ini"));
        SettingsPreferenceStore store(file);
        store.setText(QStringLiteral("kelto.theme"), QStringLiteral("dark"));
        store.setTextList(QStringLiteral("kelto.one"), {QStringLiteral("only")});
        store.setTextList(QStringLiteral("kelto.none"), {});
        // The comma also separates the items of an INI list, so items written without protection
        // would read back as three (a, b, c=2) instead of two.
        store.setTextList(QStringLiteral("kelto.many"), {QStringLiteral("a,b"), QStringLiteral("c=2")});

        SettingsPreferenceStore other(file);
        QCOMPARE(other.text(QStringLiteral("kelto.theme")), std::optional<QString>(QStringLiteral("dark")));
        QCOMPARE(other.textList(QStringLiteral("kelto.one")),
                 std::optional<QStringList>(QStringList{"only"}));
        // An empty list comes back as a present value with no items. A missing value is kept for
        // keys that were never written, like kelto.absent below.
        QCOMPARE(other.textList(QStringLiteral("kelto.none")), std::optional<QStringList>(QStringList{}));
        QCOMPARE(other.textList(QStringLiteral("kelto.many")),
                 std::optional<QStringList>(QStringList{"a,b", "c=2"}));
        // A text is not a list and a list is not a text.
        QVERIFY(!other.textList(QStringLiteral("kelto.theme")));
        QVERIFY(!other.text(QStringLiteral("kelto.one")));
        QVERIFY(!other.text(QStringLiteral("kelto.absent")));
    }

    // Every list reads back exactly as written after a fresh start: a second store reads the file.
    void listsReadBackAsWritten_data() {
        QTest::addColumn<QStringList>("list");
        QTest::newRow("empty") << QStringList{};
        QTest::newRow("one item") << QStringList{"only"};
        // One item without characters has to stay apart from the list without items above.
        QTest::newRow("one empty text") << QStringList{""};
        QTest::newRow("many") << QStringList{"money=3", "health=1", "travel=12"};
        QTest::newRow("commas and blanks") << QStringList{"a,b", " c , d ", ","};
        QTest::newRow("equals and quotes") << QStringList{"a=b=2", "\"q\"", "it's", "="};
        QTest::newRow("non-ASCII") << QStringList{"résumé", "日本語", "😀", "naïve→"};
        // QSettings uses @Invalid() and @Variant( for its own encodings in INI files, and brackets
        // and semicolons have a meaning there too, so items must not be open to being parsed.
        QTest::newRow("settings syntax") << QStringList{"@Invalid()", "@Variant(x)", "[group]", "a;b", "\\n"};
        QTest::newRow("line ends") << QStringList{"a\nb", "c\r\n", "\t"};
    }
    void listsReadBackAsWritten() {
        QFETCH(QStringList, list);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prefs.ini"));
        {
            SettingsPreferenceStore store(file);
            store.setTextList(QStringLiteral("kelto.featuresHidden"), list);
            // A text next to the list, so that the last two checks can ask for each key as the
            // wrong kind.
            store.setText(QStringLiteral("kelto.theme"), QStringLiteral("dark"));
        }
        SettingsPreferenceStore other(file);
        QCOMPARE(other.textList(QStringLiteral("kelto.featuresHidden")), std::optional<QStringList>(list));
        QVERIFY(!other.text(QStringLiteral("kelto.featuresHidden")));
        QVERIFY(!other.textList(QStringLiteral("kelto.theme")));
    }

    // Files written before keep their lists readable.
    void earlierListsStillRead() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prefs.ini"));
        {
            // QSettings flushes pending changes in its destructor, so the list is written when
            // this scope closes, before the store is made. It is set as a plain QVariantList,
            // without going through setTextList().
            QSettings old(file, QSettings::IniFormat);
            old.setValue(QStringLiteral("kelto.categoryUse"),
                         QVariantList{QStringLiteral("money=3"), QStringLiteral("x=1")});
        }
        SettingsPreferenceStore store(file);
        QCOMPARE(store.textList(QStringLiteral("kelto.categoryUse")),
                 std::optional<QStringList>(QStringList{"money=3", "x=1"}));
    }

    // Two live stores on one file act as two running copies of the program. The test expects a
    // write or a removal by one to show in the other after reload().
    void preferencesSeeAnotherCopysWrites() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prefs.ini"));
        SettingsPreferenceStore mine(file);
        SettingsPreferenceStore theirs(file);
        QVERIFY(!mine.contains(QStringLiteral("kelto.userId")));
        theirs.setText(QStringLiteral("kelto.userId"), QStringLiteral("u1"));
        mine.reload();
        QCOMPARE(mine.text(QStringLiteral("kelto.userId")), std::optional<QString>(QStringLiteral("u1")));
        theirs.remove(QStringLiteral("kelto.userId"));
        mine.reload();
        QVERIFY(!mine.contains(QStringLiteral("kelto.userId")));
    }

    void keyringRoundTrip() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs the private D-Bus session with a keyring that scripts/test.sh starts");
        KeychainSecureStore store(QStringLiteral("MorvikTest"));
        QVERIFY(store.available());

        bool done = false;
        bool ok = false;
        store.write(QStringLiteral("kelto.token"), QStringLiteral("secret-1"), this, [&](bool r) {
            ok = r;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(ok);

        std::optional<QString> value;
        // Reset before each call: a flag left true would end the next wait before its answer had
        // come.
        done = false;
        store.read(QStringLiteral("kelto.token"), this, [&](std::optional<QString> v) {
            value = v;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QCOMPARE(value, std::optional<QString>(QStringLiteral("secret-1")));

        done = false;
        store.remove(QStringLiteral("kelto.token"), this, [&](bool r) {
            ok = r;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(ok);

        done = false;
        store.read(QStringLiteral("kelto.token"), this, [&](std::optional<QString> v) {
            value = v;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        // The earlier read left secret-1 in value, so finding it empty shows that this read
        // answered and found nothing.
        QVERIFY(!value);
    }

    void callbackSkippedWhenContextGone() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs the private D-Bus session with a keyring that scripts/test.sh starts");
        KeychainSecureStore store(QStringLiteral("MorvikTest"));
        bool called = false;
        auto* context = new QObject;
        store.read(QStringLiteral("kelto.refresh"), context, [&](std::optional<QString>) { called = true; });
        // No event loop has run since the read was started, so an answer delivered through the
        // loop finds its context gone.
        delete context;
        // A callback that must not come cannot be waited for, so the loop runs for a fixed time in
        // which a wrong one would show.
        QTest::qWait(300);
        QVERIFY(!called);
    }

    // Closing a store (or replacing it) while the keyring still works on its calls must not
    // cut them off: the keyring answers into each call's own state, which has to stay alive.
    void callsOutliveTheirStore() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs the private D-Bus session with a keyring that scripts/test.sh starts");
        auto store = std::make_unique<KeychainSecureStore>(QStringLiteral("MorvikTest"));
        int answered = 0;
        store->write(QStringLiteral("kelto.token"), QStringLiteral("secret-2"), this,
                     [&](bool) { ++answered; });
        store->remove(QStringLiteral("kelto.token"), this, [&](bool) { ++answered; });
        store->read(QStringLiteral("kelto.refresh"), this, [&](std::optional<QString>) { ++answered; });
        store.reset();
        // Counts answers, not successes: this test never writes kelto.refresh, and its read still
        // has to call back.
        QTRY_COMPARE_WITH_TIMEOUT(answered, 3, 10000);
    }
};

QTEST_GUILESS_MAIN(TstStores)
#include "tst_stores.moc"
