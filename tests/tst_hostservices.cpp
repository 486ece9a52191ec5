/*
 * Drives the host services in surroundings the tests control: a private message bus, live file
 * dialogs, synthesised speech and an endless quiet microphone. A test builds its service on the
 * stack, hands it callbacks that write into local variables, and lets QTRY macros turn the event
 * loop until those locals change. The process-wide registry and browser state are cleared before a
 * test adds its own services, so the order matters: register, boot, then ask. The two tests that
 * depend on outside programs skip themselves when these are not installed.
 */
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include "platform/PlatformRegistry.h"
#include "services/BrowserServices.h"
#include "services/DBusNotificationService.h"
#include "services/DialogFilePicker.h"
#include "services/Dictation.h"
#include "services/HostServices.h"
#include "services/PcmFeed.h"
#include "services/PocketSphinxRecognizer.h"
#include "support/FixedClock.h"
#include "support/TestCase.h"

namespace {

// A notification server on a test bus, recording each Notify call.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Notify fills this by position, so the order of the fields must match the braces there. The
    // summary argument becomes title; icon, actions and timeout are dropped.
    struct Call {
        QString app;
        uint replacesId;
        QString title;
        QString body;
        QVariantMap hints;
    };
    // Grows by one for each Notify in order of arrival, so its size tells both that a notification
    // came and that no further one did.
    QList<Call> calls;

public Q_SLOTS:
    // Qt matches an incoming D-Bus call to this slot by its name and parameter types. The three
    // unused parameters therefore have to stay, or the caller's message would no longer fit.
    uint Notify(const QString& app, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        Q_UNUSED(timeout);
        calls.append({app, replacesId, summary, body, hints});
        // Answers as a notification server does: a non-zero replacesId stays the id of the
        // notification, so 1765700000 comes back as 1765700000, while 0 asks for a new id, here 1.
        return replacesId ? replacesId : 1;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

// 16 kHz mono audio: the given samples, then quiet noise for as long as anyone listens.
class EndlessFeed : public AudioFeed {
    Q_OBJECT
public:
    // Only prepares the timer; no audio goes out before start(). With an interval of 0 the timer
    // fires whenever the event loop has nothing else waiting, so a long recording is handed over
    // in far less time than it would take to play.
    EndlessFeed(QByteArray pcm, int intervalMs, QObject* parent)
        : AudioFeed(parent)
        , m_pcm(std::move(pcm)) {
        m_timer.setInterval(intervalMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Counts speech and quiet alike, before anything is sent, so a piece is already
            // counted when its receiver runs.
            ++pieces;
            if (m_pos < m_pcm.size()) {
                // 3200 bytes are 1600 samples of 16 bits, or 100 ms at 16 kHz. mid() cuts the last
                // piece short: 7000 bytes go out as 3200, 3200 and 600, and the quiet begins with
                // the following tick.
                const QByteArray piece = m_pcm.mid(m_pos, 3200);
                m_pos += piece.size();
                Q_EMIT audio(piece);
                return;
            }
            QByteArray quiet(3200, '\0');
            // Steps two bytes per sample. The shifted seed lies between 0 and 65535, so the
            // remainder is 0 to 6 and the sample -3 to 3. From seed 1 the first shifted value is
            // 16838, which leaves 3 and gives the sample 0. The unsigned product wraps by
            // definition, and the fixed seed makes the noise the same on each run.
            for (qsizetype i = 0; i < quiet.size(); i += 2) {
                m_seed = m_seed * 1103515245u + 12345u;
                qToLittleEndian<qint16>(qint16(int(m_seed >> 16) % 7 - 3), quiet.data() + i);
            }
            Q_EMIT audio(quiet);
        });
    }
    bool start() override {
        m_timer.start();
        return true;
    }
    // Leaves the position and the seed as they are, so a later start() goes on from the same place
    // instead of repeating the speech.
    void stop() override { m_timer.stop(); }

    // Shared by all feeds, because the recognizer makes its feed through a factory and the test
    // holds no pointer to it. Nothing here sets it back, so a test that reads it has to zero it
    // first.
    inline static int pieces = 0;

private:
    QByteArray m_pcm;
    qsizetype m_pos = 0;
    quint32 m_seed = 1;
    QTimer m_timer;
};

// A message bus of the test's own, with no activatable services.
class PrivateBus {
public:
    // Writes the configuration, starts the daemon and waits for its address. It returns true only
    // when address holds something to connect to; any earlier failure gives false and leaves
    // address empty.
    bool start() {
        if (!m_dir.isValid()) return false;
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return false;
        // The temporary folder takes the place of %1, so the socket is created inside it and goes
        // away with it. The rule on owning names is what lets the fake server claim the
        // notification name.
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                       "<auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                       "<allow own=\"*\"/></policy></busconfig>")
                       .arg(m_dir.path())
                       .toUtf8());
        // Closing flushes the text to disk; the daemon reads the file as soon as it starts.
        file.close();
        // The daemon picks the socket's name itself, so its printed address is the only way to
        // learn it. Without --nofork it would go to the background, and terminate() would no
        // longer reach it through this process object.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"),
                        QStringLiteral("--nofork")});
        // Both waits block without needing a running event loop. The address comes as one line,
        // and its line break has to be trimmed before connecting.
        if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000)) return false;
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return !address.isEmpty();
    }
    // Also runs when start() was never called, as when the test skips; terminate() and
    // waitForFinished() then have no process to act on and return.
    ~PrivateBus() {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
    QString address;

private:
    // Declared before m_daemon and so destroyed after it: the folder with the socket and the
    // configuration outlives the process that uses them.
    QTemporaryDir m_dir;
    QProcess m_daemon;
};

// The picker makes its dialog itself and hands out no pointer, so it is looked up among the
// top-level windows. Hidden dialogs are passed over, and null means that none is up yet, which
// lets callers poll with QTRY_VERIFY.
QFileDialog* openDialog() {
    for (auto* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

} // namespace

class TstHostServices : public TestCase {
    Q_OBJECT

    void initEach() override {
        // The registry holds plain pointers to services that tests keep on their stack. Clearing
        // it here stops a test from finding one that went away with the test before.
        PlatformRegistry::instance().clear();
        BrowserServices::resetProcessState();
    }

private Q_SLOTS:
    void notificationsOverDBus() {
        PrivateBus bus;
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon missing");
        QVERIFY(bus.start());
        // Two separately named connections in one process, so that calls really travel through the
        // daemon from one to the other.
        QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("client"));
        QDBusConnection server = QDBusConnection::connectToBus(bus.address, QStringLiteral("server"));
        QVERIFY(client.isConnected() && server.isConnected());
        FakeNotificationServer fake;
        // The object is exported before the name is claimed, so whoever sees the name on the bus
        // can already call it.
        QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                      QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService(QStringLiteral("org.freedesktop.Notifications")));

        DBusNotificationService notifications(client);
        // Has to come before boot(), which is expected to find the service and its server and so
        // to report the permission as granted.
        PlatformRegistry::instance().add(QString::fromLatin1(PlatformNames::notifications), &notifications);
        bool booted = false;
        BrowserServices::boot(this, [&] { booted = true; });
        QTRY_VERIFY(booted);
        QCOMPARE(BrowserServices::notifyPermission(), QStringLiteral("granted"));

        BrowserServices services;
        // The id expected below is this instant in whole seconds: 1765700000123 ms becomes
        // 1765700000. That fits the 32-bit unsigned id of a notification, which the milliseconds
        // would not.
        FixedClock clock(QDateTime::fromMSecsSinceEpoch(1765700000123));
        services.notify(QStringLiteral("⏰ Standup"), QStringLiteral("Room 4, in five minutes"));
        // The fake server lives in this same thread, so its slot can run only while the macro
        // turns the event loop.
        QTRY_COMPARE(fake.calls.size(), 1);
        QCOMPARE(fake.calls[0].title, QStringLiteral("⏰ Standup"));
        QCOMPARE(fake.calls[0].body, QStringLiteral("Room 4, in five minutes"));
        QCOMPARE(fake.calls[0].replacesId, uint(1765700000));
        QCOMPARE(fake.calls[0].app, QStringLiteral("Morvik"));

        // The service goes away: a fresh start finds none, and nothing fails.
        server.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        BrowserServices::resetProcessState();
        // Without this the next QTRY_VERIFY would pass at once on the answer from the first boot.
        booted = false;
        BrowserServices::boot(this, [&] { booted = true; });
        QTRY_VERIFY(booted);
        QCOMPARE(BrowserServices::notifyPermission(), QStringLiteral("unsupported"));
        services.notify(QStringLiteral("t"), QStringLiteral("b"));
        QString asked;
        // Asking and reading differ when there is no server: the state reads "unsupported", while
        // a request is answered with "denied".
        BrowserServices::askNotifyPermission(this, [&](const QString& s) { asked = s; });
        QTRY_COMPARE(asked, QStringLiteral("denied"));
        // Gives a stray call time to arrive. The fake object is still exported and only its name
        // is gone, so the count staying at 1 shows that notify() sent nothing to it.
        QTest::qWait(50);
        QCOMPARE(fake.calls.size(), 1);

        // Qt keeps connections by name for the whole process, and connectToBus() with a known name
        // would hand back the old one, tied to a bus that is gone.
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    }

    void notificationsWithoutABus() {
        // A QDBusConnection made from a name nobody registered is a disconnected one, which stands
        // for a machine with no session bus.
        DBusNotificationService notifications(QDBusConnection(QStringLiteral("no-such-connection")));
        PlatformRegistry::instance().add(QString::fromLatin1(PlatformNames::notifications), &notifications);
        bool booted = false;
        BrowserServices::boot(this, [&] { booted = true; });
        QTRY_VERIFY(booted);
        QCOMPARE(BrowserServices::notifyPermission(), QStringLiteral("unsupported"));
        // Called directly, past the permission check in BrowserServices. There is no result to
        // compare; the call only has to return.
        notifications.show(1, QStringLiteral("t"), QStringLiteral("b"));
    }

    void saveDialogWritesOrNot_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }
    void saveDialogWritesOrNot() {
        QFETCH(bool, accept);
        // QtTest fails a test whose announced message does not appear, so the warning is announced
        // only on the platform that prints it.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("chat.md"));
        DialogFilePicker picker;
        std::optional<FilePicker::SaveOutcome> outcome;
        // The suggested name carries a folder part on purpose: "../" must not move the dialog out
        // of the save folder, which is checked below.
        picker.saveFile(QStringLiteral("../chat.md"), QStringLiteral("text/markdown"), QByteArray("# Hi\n"),
                        this, [&](FilePicker::SaveOutcome o) { outcome = o; });
        QFileDialog* dialog = nullptr;
        // The assignment runs again on each poll, so dialog is set as soon as the window shows.
        // saveFile() returns without waiting for the user, and its answer comes through the
        // callback.
        QTRY_VERIFY((dialog = openDialog()));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        // It opens where downloads go.
        const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        // The download folder counts only if it exists as a directory; on a machine without one
        // the dialog falls back to the home folder.
        QCOMPARE(DialogFilePicker::saveFolder(),
                 QFileInfo(downloads).isDir()
                     ? downloads
                     : QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
        // Canonical paths resolve links, so a home or download folder reached through a symbolic
        // link still compares equal.
        QCOMPARE(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(),
                 QFileInfo(DialogFilePicker::saveFolder()).canonicalFilePath());
        if (accept) {
            // The absolute path leads the dialog away from the user's real download folder into
            // the temporary one.
            dialog->selectFile(target);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        } else {
            dialog->reject();
        }
        QTRY_VERIFY(outcome);
        QCOMPARE(*outcome, accept ? FilePicker::SaveOutcome::Saved : FilePicker::SaveOutcome::Cancelled);
        QFile file(target);
        QCOMPARE(file.exists(), accept);
        if (accept) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("# Hi\n"));
        }
    }

    // The import dialog starts in the user's home, never in the folder the program was started in.
    void openDialogStartsAtHome() {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
        QTemporaryDir started;
        const QString before = QDir::currentPath();
        // The current folder differs from home only while openFiles() runs. It is restored before
        // any further check, because a failed check leaves the function at once and later tests
        // would inherit the folder.
        QVERIFY(QDir::setCurrent(started.path()));
        DialogFilePicker picker;
        std::optional<QStringList> chosen;
        picker.openFiles(QStringLiteral("Import"), {}, true, this, [&](const QStringList& p) { chosen = p; });
        QDir::setCurrent(before);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(
            QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(),
            QFileInfo(QStandardPaths::writableLocation(QStandardPaths::HomeLocation)).canonicalFilePath());
        dialog->reject();
        QTRY_VERIFY(chosen);
        // Cancelling still calls back, with an empty list, so a caller is not left waiting.
        QVERIFY(chosen->isEmpty());
    }

    void writeWholeKeepsTheOldFileOnFailure() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("a.json"));
        QVERIFY(DialogFilePicker::writeWhole(target, "{\"v\":1}"));
        // The parent "folder" of this path is the file just written, so nothing can be created
        // there whatever the user's rights are. The empty path of the next call has to fail too,
        // and a.json must keep its content through both.
        QVERIFY(!DialogFilePicker::writeWhole(dir.filePath(QStringLiteral("a.json/b.json")), "x"));
        QVERIFY(!DialogFilePicker::writeWhole(QString(), "x"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("{\"v\":1}"));
    }

    void recognisesASpokenSentence() {
        const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
        const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
        if (espeak.isEmpty() || sox.isEmpty()) QSKIP("espeak-ng or sox missing");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString raw = dir.filePath(QStringLiteral("say.wav"));
        const QString wav = dir.filePath(QStringLiteral("say16k.wav"));
        QCOMPARE(
            QProcess::execute(espeak, {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-w"),
                                       raw, QStringLiteral("what is the weather like tomorrow")}),
            0);
        // Turns the synthesiser's file into 16 kHz, one channel, 16 bits, the form in which
        // EndlessFeed counts its pieces.
        QCOMPARE(QProcess::execute(sox, {QStringLiteral("-q"), raw, QStringLiteral("-r"),
                                         QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("1"),
                                         QStringLiteral("-b"), QStringLiteral("16"), wav}),
                 0);
        const QByteArray pcm = PcmFeed::readWav(wav);
        // At two bytes per sample, 16000 bytes are half a second, enough to tell a sentence from
        // an almost empty file.
        QVERIFY(pcm.size() > 16000);
        QVERIFY(PcmFeed::readWav(raw).isEmpty()); // 22 kHz: not taken

        // Speech, then quiet that never ends: the pause ends listening with the final words.
        PocketSphinxRecognizer recognizer(nullptr,
                                          [pcm](QObject* parent) { return new EndlessFeed(pcm, 0, parent); });
        Dictation dictation(nullptr, &recognizer);
        // The pause is 1000 ms and the limit 120 s. The wait below gives up after 60 s, so only
        // the pause can end listening in time for the test to pass.
        dictation.setListenLimits(1000, 120000);
        QStringList partials;
        QString final;
        QStringList errors;
        dictation.start(
            QStringLiteral("en-IN"), [&](const QString& e) { errors << e; },
            [&](const QString& words, bool isFinal) {
                if (isFinal)
                    final = words;
                else
                    partials << words;
            });
        // Stops at either outcome, so an error is reported at once instead of after the full
        // minute.
        QTRY_VERIFY_WITH_TIMEOUT(!final.isEmpty() || !errors.isEmpty(), 60000);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char(';'))));
        // Looks for one word only; a mishearing elsewhere in the sentence does not matter.
        QVERIFY2(final.contains(QStringLiteral("weather")), qPrintable(final));
        QVERIFY(!partials.isEmpty());
        QVERIFY(!recognizer.listening());
    }

    // Without a microphone the answer comes without reading the model; with one the model is
    // read away from the event loop, which keeps turning meanwhile.
    void availabilityFollowsTheDevice_data() {
        QTest::addColumn<bool>("device");
        QTest::newRow("no microphone") << false;
        QTest::newRow("a microphone") << true;
    }
    void availabilityFollowsTheDevice() {
        QFETCH(bool, device);
        // The last argument replaces the check for a microphone. The feed factory is left empty,
        // since no audio is read here.
        PocketSphinxRecognizer recognizer(nullptr, {}, [device] { return device; });
        std::optional<bool> available;
        recognizer.initialize(this, {}, {}, [&](bool ok) { available = ok; });
        // The answer must not come from within initialize() itself, even when no model has to be
        // read; callers may count on it arriving later.
        QVERIFY(!available.has_value());
        QTRY_VERIFY_WITH_TIMEOUT(available.has_value(), 30000);
        QCOMPARE(*available, device);

        // Through the adapter the composer uses: no microphone ends in the notice's text.
        if (!device) {
            Dictation dictation(nullptr, &recognizer);
            QStringList errors;
            std::optional<bool> listening;
            dictation.start(
                QStringLiteral("en-IN"), [&](const QString& e) { errors << e; }, {},
                [&](bool ok) { listening = ok; });
            QTRY_VERIFY(listening.has_value());
            QVERIFY(!*listening);
            QCOMPARE(errors, QStringList{Dictation::unavailableText()});
        }
    }

    // A recogniser that goes away while its model is still being read waits for the reading.
    void goingAwayWhileTheModelLoads() {
        bool answered = false;
        {
            PocketSphinxRecognizer recognizer(nullptr, {}, [] { return true; });
            // The recognizer is destroyed right after this call, while answered lives in the outer
            // scope. A callback delivered late would thus show up in the check after
            // processEvents() has run what was still queued.
            recognizer.initialize(this, {}, {}, [&](bool) { answered = true; });
        }
        QCoreApplication::processEvents();
        QVERIFY(!answered);
    }

    void silenceEndsListening_data() {
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("listenMs");
        QTest::addColumn<int>("maxPieces");
        QTest::addColumn<int>("minElapsedMs");
        // Pieces are 100 ms of audio handed out faster than real time: the pause is counted in
        // audio (a few pieces once the detector has settled), the limit in wall time.
        QTest::newRow("pause") << 500 << 120000 << 40 << 0;
        // With a pause of 0 only the limit ends listening. At one piece per 5 ms, 300 ms make
        // about 60 pieces, far below the bound, so the elapsed time is what this row checks.
        QTest::newRow("time limit") << 0 << 300 << 100000 << 300;
    }
    void silenceEndsListening() {
        QFETCH(int, pauseMs);
        QFETCH(int, listenMs);
        QFETCH(int, maxPieces);
        QFETCH(int, minElapsedMs);
        EndlessFeed::pieces = 0;
        PocketSphinxRecognizer recognizer(nullptr,
                                          [](QObject* parent) { return new EndlessFeed({}, 5, parent); });
        Dictation dictation(nullptr, &recognizer);
        dictation.setListenLimits(pauseMs, listenMs);
        QStringList errors;
        bool started = false;
        QElapsedTimer clock;
        // Starts before the dictation does, so the elapsed time includes getting ready to listen;
        // the row's minimum is a lower bound and no exact duration.
        clock.start();
        dictation.start(
            QStringLiteral("en-US"), [&](const QString& e) { errors << e; }, {},
            [&](bool ok) { started = ok; });
        // Waiting for the start first matters: before it the recognizer is not listening yet, and
        // the next check would pass too early.
        QTRY_VERIFY_WITH_TIMEOUT(started, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!recognizer.listening(), 10000);
        const qint64 elapsed = clock.elapsed();
        // Hearing no words is reported exactly once, with the same text whether the pause or the
        // limit ended listening.
        QCOMPARE(errors, QStringList{QStringLiteral("I did not catch that. Try again.")});
        QVERIFY2(EndlessFeed::pieces <= maxPieces, qPrintable(QString::number(EndlessFeed::pieces)));
        QVERIFY2(elapsed >= minElapsedMs, qPrintable(QString::number(elapsed)));
    }

    void registersInOrder() {
        QObject owner;
        registerHostServices(&owner);
        const QStringList mine{QString::fromLatin1(PlatformNames::filePicker),
                               QString::fromLatin1(PlatformNames::notifications),
                               QString::fromLatin1(PlatformNames::timeZone),
                               QString::fromLatin1(PlatformNames::textToSpeech),
                               QString::fromLatin1(PlatformNames::location),
                               QString::fromLatin1(PlatformNames::audioPlayer),
                               QString::fromLatin1(PlatformNames::preferences),
                               QString::fromLatin1(PlatformNames::speechRecognition),
                               QString::fromLatin1(PlatformNames::linkOpener),
                               QString::fromLatin1(PlatformNames::secureStore)};
        // Comparing whole lists checks the order and also that nothing is missing, doubled or
        // extra; this works because the registry was emptied beforehand.
        QCOMPARE(PlatformRegistry::instance().names(), mine);
        for (const auto& name : mine)
            QVERIFY(PlatformRegistry::instance().find(name));
    }
};

// The test classes carry Q_OBJECT in a source file, so the moc output has to be included after
// them.
QTEST_MAIN(TstHostServices)
#include "tst_hostservices.moc"
