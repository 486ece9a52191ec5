/*
 * Checks the services an app needs from its platform (time zone, notifications, ringing, saving,
 * links and location) against fakes placed in the process-wide registry. Boot results and the
 * notification permission are static state shared by the process, so the fixture resets them and
 * registers new fakes before a test sets anything up. A test first adjusts the fakes or removes
 * one from the registry, then calls the service, and at last reads what the fake recorded. Many
 * answers arrive through callbacks, so the tests turn the event loop until one comes, and the
 * callbacks are bound to a context object.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include "platform/PlatformRegistry.h"
#include "services/BrowserServices.h"
#include "services/PrivateTempDir.h"
#include "support/FakeFilePicker.h"
#include "support/FakeLinkOpener.h"
#include "support/FakeLocationService.h"
#include "support/FakeNotificationService.h"
#include "support/FakeSoundPlayer.h"
#include "support/FakeTimeZoneService.h"
#include "support/FixedClock.h"
#include "support/Settle.h"
#include "support/TestCase.h"

using Permission = NotificationService::Permission;
using SaveOutcome = BrowserServices::SaveOutcome;
// Columns of these types need a metatype, and the macro has to stand at global scope, ahead of the
// code that uses the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(Permission)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(SaveOutcome)

class TstBrowserServices : public TestCase {
    Q_OBJECT

    std::unique_ptr<FakeNotificationService> notifier;
    std::unique_ptr<FakeTimeZoneService> zones;
    std::unique_ptr<FakeSoundPlayer> player;
    std::unique_ptr<FakeFilePicker> picker;
    std::unique_ptr<FakeLinkOpener> opener;
    std::unique_ptr<FakeLocationService> location;

    void initEach() override {
        // Boot keeps its results in static state and does its work once, so without this the
        // second test to boot would see the first one's zone and permission.
        BrowserServices::resetProcessState();
        auto& r = PlatformRegistry::instance();
        // The registry holds plain pointers while the fixture owns the fakes. It is emptied before
        // the old fakes are replaced below, so that it does not keep pointers to deleted objects.
        r.clear();
        notifier = std::make_unique<FakeNotificationService>();
        zones = std::make_unique<FakeTimeZoneService>();
        player = std::make_unique<FakeSoundPlayer>();
        picker = std::make_unique<FakeFilePicker>();
        opener = std::make_unique<FakeLinkOpener>();
        location = std::make_unique<FakeLocationService>();
        r.add(QString::fromLatin1(PlatformNames::notifications), notifier.get());
        r.add(QString::fromLatin1(PlatformNames::timeZone), zones.get());
        r.add(QString::fromLatin1(PlatformNames::audioPlayer), player.get());
        r.add(QString::fromLatin1(PlatformNames::filePicker), picker.get());
        r.add(QString::fromLatin1(PlatformNames::linkOpener), opener.get());
        r.add(QString::fromLatin1(PlatformNames::location), location.get());
    }

    // Boot reports through a callback, so this turns the event loop until the flag is set. The
    // context has to live only for that long. Tests set up their fakes before they call this,
    // because boot reads them now.
    static void bootAndWait() {
        bool done = false;
        QObject context;
        BrowserServices::boot(&context, [&] { done = true; });
        QTRY_VERIFY(done);
    }

private Q_SLOTS:
    void bootReadsZoneAndPermission_data() {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("initializes");
        QTest::addColumn<Permission>("permission");
        QTest::addColumn<QString>("expected");
        // With the first flag set, either of the other two is enough for "granted", and neither
        // gives "default" rather than "denied", since start-up has not asked anyone. Without an
        // answer the state is "unsupported".
        QTest::newRow("enabled") << true << true << Permission{true, true, false} << "granted";
        QTest::newRow("provisional") << true << true << Permission{true, false, true} << "granted";
        QTest::newRow("not allowed") << true << true << Permission{true, false, false} << "default";
        QTest::newRow("no answer") << true << true << Permission{} << "unsupported";
        // The permission here would give "granted", but a service that cannot be set up is never
        // believed.
        QTest::newRow("set-up fails") << true << false << Permission{true, true, false} << "unsupported";
        QTest::newRow("no service") << false << true << Permission{} << "unsupported";
    }
    void bootReadsZoneAndPermission() {
        QFETCH(bool, registered);
        QFETCH(bool, initializes);
        QFETCH(Permission, permission);
        QFETCH(QString, expected);
        if (!registered)
            PlatformRegistry::instance().remove(QString::fromLatin1(PlatformNames::notifications));
        // The fake stays alive when it has been taken out of the registry, so setting it up and
        // reading its counters works in the "no service" row too.
        notifier->initializes = initializes;
        notifier->permission = permission;

        bootAndWait();
        QVERIFY(BrowserServices::booted());
        // The zone is read in all rows, so trouble with notifications must not keep it from being
        // set.
        QCOMPARE(BrowserServices::timeZone(), std::optional<QString>(QStringLiteral("Asia/Kolkata")));
        QCOMPARE(BrowserServices::notifyPermission(), expected);
        // Start-up asks for nothing.
        QCOMPARE(notifier->requestCalls, 0);
    }

    void bootOnlyOnce() {
        bootAndWait();
        zones->zone = QStringLiteral("Europe/Paris");
        notifier->permission = Permission{};
        // The second boot has to call back as well, or the wait would time out. It must not ask
        // the platform again: both fakes now hold other values, and the first ones have to remain.
        bootAndWait();
        QCOMPARE(zones->calls, 1);
        QCOMPARE(notifier->initializeCalls, 1);
        QCOMPARE(BrowserServices::timeZone(), std::optional<QString>(QStringLiteral("Asia/Kolkata")));
        QCOMPARE(BrowserServices::notifyPermission(), QStringLiteral("granted"));
    }

    void bootWithoutZone() {
        // A platform that cannot name its zone leaves the value empty, and boot still goes on to
        // the permission.
        zones->zone.reset();
        bootAndWait();
        QVERIFY(!BrowserServices::timeZone());
        QCOMPARE(BrowserServices::notifyPermission(), QStringLiteral("granted"));
    }

    void notificationIdIsWholeSecondsBelow2to31_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<int>("id");
        // The milliseconds are cut off, not rounded: 1700000000999 / 1000 gives 1700000000. Two
        // notifications within the same second therefore get the same id.
        QTest::newRow("0.999 s after n") << qint64(1700000000999) << 1700000000;
        QTest::newRow("exactly n") << qint64(1700000000000) << 1700000000;
        QTest::newRow("2^31 s") << qint64(2147483648) * 1000 << 0;
        // 2147483653500 ms are 2147483653 whole seconds; less 2^31 = 2147483648 that leaves 5.
        // Wrapping this way keeps the id within a non-negative 32-bit int.
        QTest::newRow("2^31 s + 5") << (qint64(2147483648) + 5) * 1000 + 500 << 5;
        QTest::newRow("epoch") << qint64(0) << 0;
    }
    void notificationIdIsWholeSecondsBelow2to31() {
        QFETCH(qint64, ms);
        QFETCH(int, id);
        QCOMPARE(BrowserServices::notificationId(ms), id);
    }

    void notifyOnlyWhenGranted() {
        // This answer makes boot store "default", which is not enough for notify to show anything.
        notifier->permission = Permission{true, false, false};
        bootAndWait();
        BrowserServices services;
        // Fixes the time from which notify derives the id, so the exact number can be compared
        // below.
        FixedClock clock(QDateTime::fromMSecsSinceEpoch(1700000000999));
        services.notify(QStringLiteral("⏰ Call"), QStringLiteral("now"));
        QVERIFY(notifier->shown.isEmpty());

        bool asked = false;
        BrowserServices::askNotifyPermission(this, [&](const QString&) { asked = true; });
        QTRY_VERIFY(asked);
        // Asking has updated the stored permission, so no second boot is needed. The count of 1
        // also shows that the earlier call was dropped and not kept for later.
        services.notify(QStringLiteral("⏰ Call"), QString());
        QCOMPARE(notifier->shown.size(), 1);
        QCOMPARE(notifier->shown[0].id, 1700000000);
        QCOMPARE(notifier->shown[0].title, QStringLiteral("⏰ Call"));
        QCOMPARE(notifier->shown[0].body, QString());
    }

    // Only a clear yes grants. A refusal, no answer and a missing service all end as "denied",
    // whereas boot reports a missing service as "unsupported".
    void askNotifyPermission_data() {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("allowed") << true << std::optional<bool>(true) << "granted";
        QTest::newRow("refused") << true << std::optional<bool>(false) << "denied";
        QTest::newRow("no answer") << true << std::optional<bool>() << "denied";
        QTest::newRow("no service") << false << std::optional<bool>(true) << "denied";
    }
    void askNotifyPermission() {
        QFETCH(bool, registered);
        QFETCH(std::optional<bool>, answer);
        QFETCH(QString, expected);
        if (!registered)
            PlatformRegistry::instance().remove(QString::fromLatin1(PlatformNames::notifications));
        notifier->requestAnswer = answer;
        QString state;
        // There is no boot before this: asking works on its own and stores the state that
        // notifyPermission returns afterwards.
        BrowserServices::askNotifyPermission(this, [&](const QString& s) { state = s; });
        QTRY_COMPARE(state, expected);
        QCOMPARE(BrowserServices::notifyPermission(), expected);
    }

    void ringLoopsFromAPrivateFileAndStops() {
        BrowserServices services;
        // The duration is in milliseconds; a short one lets the test see the ringing end by
        // itself.
        services.setRingDuration(60);
        const QByteArray sound(48000, 'a');
        QVERIFY(services.ring(sound));
        // The name is built from the number of bytes, here 48000.
        // secondRingRestartsTheTimerAndReusesTheFile relies on the same rule.
        QCOMPARE(QFileInfo(player->source).fileName(), QStringLiteral("ring-48000.wav"));
        QVERIFY(player->looping);
        QVERIFY(player->playing);

        // The file lives in a folder of our own, not loose in the shared temp folder.
        const QFileInfo folder(QFileInfo(player->source).absolutePath());
        QCOMPARE(folder.absoluteFilePath(), PrivateTempDir::path());
        QVERIFY(folder.absoluteFilePath() != QFileInfo(QDir::tempPath()).absoluteFilePath());
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                            QFile::WriteOther | QFile::ExeOther;
        // The mask picks out the bits for group and others, and none may be set. Comparing the
        // whole value would not do, because Qt can report the owner's rights under two sets of
        // flags.
        QCOMPARE(folder.permissions() & others, QFileDevice::Permissions());
        QVERIFY(folder.permissions().testFlags(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
        QFile written(player->source);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), sound);

        // Nothing calls stopRinging here, so the ring's own timer has to stop the player and clear
        // the ringing state.
        QTRY_VERIFY(!player->playing);
        QVERIFY(!services.ringing());
    }

    void secondRingRestartsTheTimerAndReusesTheFile() {
        BrowserServices services;
        const int ringMs = 2000;
        services.setRingDuration(ringMs);
        QVERIFY(services.ring(QByteArray(1000, 'a')));
        QTest::qWait(400); // the second ring comes a while after the first
        // Same length, other bytes: the existing file is reused as it is.
        QElapsedTimer sinceSecond;
        // Started just before the ring, so the measured time can only be longer than the timer's
        // own, never shorter.
        sinceSecond.start();
        QVERIFY(services.ring(QByteArray(1000, 'b')));
        QCOMPARE(player->stops, 1); // the first sound stopped
        QCOMPARE(player->plays, 2);
        // Timers end late on a busy machine, never early (but for the 5% of a coarse one): counted
        // from the first ring it would end 400 ms sooner.
        QTRY_VERIFY_WITH_TIMEOUT(!player->playing, 10000);
        // The limit is 2000 x 9 / 10 = 1800 ms. A timer still counting from the first ring would
        // end about 1600 ms after the second one and fail; a right one ends at 1900 ms at the
        // earliest, with the 5% taken off.
        QVERIFY2(sinceSecond.elapsed() >= ringMs * 9 / 10,
                 "the second ring's timer counts from the second ring");
        QFile written(player->source);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Both sounds have 1000 bytes and so share one file name; the bytes of the first ring are
        // still there.
        QCOMPARE(written.readAll(), QByteArray(1000, 'a'));
    }

    void stopRingingWhenQuiet() {
        BrowserServices services;
        // With nothing ringing, the call must not reach the player at all.
        services.stopRinging();
        QCOMPARE(player->stops, 0);
        QVERIFY(services.ring(QByteArray(10, 'x')));
        services.stopRinging();
        QVERIFY(!player->playing);
        QVERIFY(!services.ringing());
    }

    void ringFailsWithoutPlayer() {
        PlatformRegistry::instance().remove(QString::fromLatin1(PlatformNames::audioPlayer));
        BrowserServices services;
        // A ring that cannot be played returns false and must not leave the services in the
        // ringing state.
        QVERIFY(!services.ring(QByteArray(10, 'x')));
        QVERIFY(!services.ringing());
    }

    void downloadTextReportsTheOutcome_data() {
        QTest::addColumn<SaveOutcome>("outcome");
        QTest::newRow("saved") << SaveOutcome::Saved;
        QTest::newRow("cancelled") << SaveOutcome::Cancelled;
        QTest::newRow("failed") << SaveOutcome::Failed;
    }
    // The outcome chosen by the picker has to arrive unchanged, so a cancelled save stays distinct
    // from a failed one.
    void downloadTextReportsTheOutcome() {
        QFETCH(SaveOutcome, outcome);
        picker->saveAnswer = outcome;
        BrowserServices services;
        std::optional<SaveOutcome> got;
        services.downloadText(QStringLiteral("export.json"), QStringLiteral("{\"é\":1}"),
                              QStringLiteral("application/json"), this, [&](SaveOutcome o) { got = o; });
        QTRY_VERIFY(got);
        QCOMPARE(*got, outcome);
        // The text goes out as UTF-8, where é becomes the two bytes C3 A9. The backslash after
        // \xa9 ends the hex escape, which would otherwise swallow any hex digits that follow.
        QCOMPARE(picker->bytes, QByteArray("{\"\xc3\xa9\":1}"));
    }

    void downloadTextDefaults() {
        BrowserServices services;
        // The short form needs neither a type nor a callback, and the type falls back to JSON. The
        // fake is read without waiting, so the picker must be called before downloadText returns.
        services.downloadText(QStringLiteral("data.json"), QStringLiteral("{}"));
        QCOMPARE(picker->mimeType, QStringLiteral("application/json"));
        QCOMPARE(picker->suggestedName, QStringLiteral("data.json"));

        PlatformRegistry::instance().remove(QString::fromLatin1(PlatformNames::filePicker));
        std::optional<SaveOutcome> got;
        services.downloadText(QStringLiteral("a.md"), QStringLiteral("x"), QStringLiteral("text/markdown"),
                              this, [&](SaveOutcome o) { got = o; });
        // Without a picker the caller still gets an answer, "failed", rather than silence.
        QTRY_VERIFY(got);
        QCOMPARE(*got, SaveOutcome::Failed);
    }

    void openUrlOnlyWebAndMail_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.com/a?b=c%20d" << true;
        // Schemes are compared without regard to case.
        QTest::newRow("http upper case") << "HTTP://Example.com" << true;
        QTest::newRow("mailto") << "mailto:someone@example.com" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("custom scheme") << "ssh://host" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        // An address without a scheme is refused; it is not completed to a web address.
        QTest::newRow("no scheme") << "example.com" << false;
        QTest::newRow("no host") << "https://" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("unreadable") << "http://exa mple.com:port" << false;
        // A permitted scheme is not enough: a web address needs a host and a mail link needs an
        // address.
        QTest::newRow("empty mailto") << "mailto:" << false;
    }
    void openUrlOnlyWebAndMail() {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        BrowserServices services;
        // The return value and the opener have to agree: a refused address gives false and never
        // reaches the opener.
        QCOMPARE(services.openUrl(url), opens);
        QCOMPARE(opener->opened.size(), opens ? 1 : 0);
    }

    // Only the address and the fields that fill in a message reach the mail program.
    void mailLinksKeepOnlyMessageFields_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opened");
        QTest::newRow("attach dropped") << "mailto:a@example.com?subject=Hi&attach=/etc/passwd&body=x%20y"
                                        << "mailto:a@example.com?subject=Hi&body=x%20y";
        // When no field is left, the question mark goes as well.
        QTest::newRow("only attach") << "mailto:a@example.com?attach=%2Fhome%2Fu%2F.ssh%2Fid_rsa"
                                     << "mailto:a@example.com";
        // Names are compared after percent-decoding and without regard to case, so %61ttachment is
        // read as "attachment" and dropped. A field that is kept retains its own spelling, as CC
        // does.
        QTest::newRow("upper-case and encoded names")
            << "mailto:a@example.com?ATTACH=x&%61ttachment=y&CC=b@example.com"
            << "mailto:a@example.com?CC=b@example.com";
        QTest::newRow("to and headers dropped")
            << "mailto:a@example.com?to=c@example.com&in-reply-to=x&bcc=d@example.com"
            << "mailto:a@example.com?bcc=d@example.com";
        // Values pass through still encoded. Decoded, a%26attach%3Dx would become a&attach=x and
        // so bring a dropped field back in.
        QTest::newRow("encoded values kept") << "mailto:a@example.com?body=a%26attach%3Dx&subject=%C3%A9"
                                             << "mailto:a@example.com?body=a%26attach%3Dx&subject=%C3%A9";
        QTest::newRow("no fields") << "mailto:a@example.com"
                                   << "mailto:a@example.com";
    }
    void mailLinksKeepOnlyMessageFields() {
        QFETCH(QString, url);
        QFETCH(QString, opened);
        BrowserServices services;
        QVERIFY(services.openUrl(url));
        QCOMPARE(opener->opened, QStringList{opened});
    }

    void currentPosition_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QString>("requestAnswer");
        QTest::addColumn<bool>("fix");
        QTest::addColumn<bool>("expectPosition");
        QTest::addColumn<int>("requests");
        QTest::newRow("allowed") << true << "whileInUse"
                                 << "" << true << true << 0;
        QTest::newRow("service off") << false << "whileInUse"
                                     << "" << true << false << 0;
        // A plain "denied" leads to one request, and its answer decides.
        QTest::newRow("denied, then allowed") << true << "denied"
                                              << "always" << true << true << 1;
        QTest::newRow("denied twice") << true << "denied"
                                      << "denied" << true << false << 1;
        // The fake would answer "always", but nobody may be asked again after "deniedForever", so
        // the count stays 0.
        QTest::newRow("denied forever") << true << "deniedForever"
                                        << "always" << true << false << 0;
        // Permission alone does not give a position; when no fix comes, the answer is empty.
        QTest::newRow("no fix in time") << true << "always"
                                        << "" << false << false << 0;
    }
    void currentPosition() {
        QFETCH(bool, enabled);
        QFETCH(QString, permission);
        QFETCH(QString, requestAnswer);
        QFETCH(bool, fix);
        QFETCH(bool, expectPosition);
        QFETCH(int, requests);
        location->enabled = enabled;
        location->permission = permission;
        location->requestAnswer = requestAnswer;
        location->fix = fix;

        BrowserServices services;
        // The flag is separate because an empty position is a valid answer: the optional alone
        // cannot tell "none" from "not answered yet".
        bool done = false;
        std::optional<BrowserServices::Position> got;
        services.currentPosition(this, [&](std::optional<BrowserServices::Position> p) {
            got = p;
            done = true;
        });
        QTRY_VERIFY(done);
        QCOMPARE(got.has_value(), expectPosition);
        if (got) {
            QCOMPARE(got->lat, 12.97);
            QCOMPARE(got->lon, 77.59);
            // The services have to give the platform 20 seconds for a fix.
            QCOMPARE(location->lastTimeoutMs, 20000);
        }
        QCOMPARE(location->requestCalls, requests);
    }

    void callbacksSkipAGoneContext() {
        BrowserServices services;
        bool called = false;
        {
            // The context dies at the end of this block, before the event loop runs, so the answer
            // comes too late for it.
            QObject context;
            services.currentPosition(&context, [&](auto) { called = true; });
        }
        QVERIFY(drainEvents());
        QVERIFY(!called);
        // The location was really asked for, so it was the callback that was held back and not the
        // whole request.
        QCOMPARE(location->positionCalls, 1);
    }

    void pollsOutsideTestMode() {
        // The variable may be set in the environment the tests run in, so it is removed first. The
        // changing results show that it is read at each call and not remembered. It is removed
        // again at the end, as it belongs to the whole process.
        qunsetenv("MORVIK_TEST_MODE");
        QVERIFY(BrowserServices::pollsNotifications());
        qputenv("MORVIK_TEST_MODE", "1");
        QVERIFY(!BrowserServices::pollsNotifications());
        qunsetenv("MORVIK_TEST_MODE");
    }
};

// No widgets are used, so a core application is enough: it supplies the event loop for timers and
// callbacks and needs no display.
QTEST_GUILESS_MAIN(TstBrowserServices)
#include "tst_browserservices.moc"
