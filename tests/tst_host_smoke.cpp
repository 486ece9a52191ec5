// Starts the real program on the test display and checks its window from outside, as a user's
// desktop would see it: title, first-launch frame, size limits, saved frame and a clean quit.
#include "support/TestCase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <xcb/xcb.h>

namespace {

constexpr int launchTimeoutMs = 20000;

struct Launched {
    std::unique_ptr<QProcess> process;
    QString window; // X window id, decimal
};

} // namespace

class TstHostSmoke : public TestCase {
    Q_OBJECT

    QString m_display;
    std::unique_ptr<QTemporaryDir> m_home;

    // Runs an X tool against the test display and returns what it printed.
    QString tool(const QString& program, const QStringList& args) {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(10000)) return {};
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    Launched launch() {
        Launched out;
        out.process = std::make_unique<QProcess>();
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("MORVIK_TEST_MODE"), QStringLiteral("1"));
        env.insert(QStringLiteral("HOME"), m_home->path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home->path());
        out.process->setProcessEnvironment(env);
        out.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        out.process->start(qEnvironmentVariable("MORVIK_BINARY_DIR") + QStringLiteral("/host/morvik"), {});
        if (!out.process->waitForStarted()) {
            qCritical("could not start %s", qPrintable(out.process->program()));
            return out;
        }
        const QString pid = QString::number(out.process->processId());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < launchTimeoutMs && out.window.isEmpty() &&
               out.process->state() != QProcess::NotRunning) {
            const QStringList ids =
                tool(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--pid"), pid, QStringLiteral("--name"), QStringLiteral("^Morvik AI$")})
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (!ids.isEmpty()) out.window = ids.first().trimmed();
            if (out.window.isEmpty()) QTest::qWait(100);
        }
        return out;
    }

    // Position and size of a window's content on the screen.
    QRect geometry(const QString& window) {
        const QString info = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        const auto number = [&info](const char* label) {
            const QRegularExpression re(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)"));
            return re.match(info).captured(1).toInt();
        };
        return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                number("Height")};
    }

    QSize screenSize() {
        const QString info = tool(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
        const auto number = [&info](const char* label) {
            return QRegularExpression(QLatin1String(label) + QStringLiteral(":\\s+(\\d+)"))
                .match(info)
                .captured(1)
                .toInt();
        };
        return {number("Width"), number("Height")};
    }

    // Asks the window to close the way a window manager's close button does (WM_DELETE_WINDOW),
    // since the test display has no window manager.
    bool requestClose(const QString& window) {
        xcb_connection_t* c = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        const auto atom = [c](const char* name) {
            auto* reply = xcb_intern_atom_reply(
                c, xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr);
            const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            free(reply);
            return a;
        };
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window.toUInt();
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        // A round trip makes sure the server has taken the request before the connection closes;
        // requests still queued at disconnect can be dropped.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
        return true;
    }

    void closeAndExpectCleanExit(Launched& run) {
        QVERIFY(requestClose(run.window));
        QVERIFY2(run.process->waitForFinished(15000), "closing the window did not end the program");
        QCOMPARE(run.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process->exitCode(), 0);
    }

    void initEach() override { m_home = std::make_unique<QTemporaryDir>(); }

private Q_SLOTS:
    void initTestCase() {
        m_display = qEnvironmentVariable("MORVIK_X_DISPLAY");
        if (m_display.isEmpty()) QSKIP("needs the test display that scripts/test.sh starts");
    }

    void cleanup() {
        if (m_home) m_home.reset();
    }

    void firstLaunchShowsCentredThemedWindowAndQuitsOnClose() {
        Launched run = launch();
        QVERIFY2(!run.window.isEmpty(), "no window titled \"Morvik AI\" appeared");
        const QRect frame = geometry(run.window);
        QCOMPARE(frame.size(), QSize(1280, 820));
        const QSize screen = screenSize();
        QCOMPARE(frame.topLeft(), QPoint((screen.width() - 1280) / 2, (screen.height() - 820) / 2));

        // The window manager keeps the window at least this large; it reads the window's hints.
        const QString hints = tool(QStringLiteral("xprop"),
                                   {QStringLiteral("-id"), run.window, QStringLiteral("WM_NORMAL_HINTS")});
        QVERIFY2(hints.contains(QLatin1String("minimum size: 900 by 600")), qPrintable(hints));

        // The first page is painted in the theme: page background and the accent of the lockup.
        // A slow build (the sanitizers) may take a while to paint; the picture is taken again
        // until the page shows, for at most 15 s.
        const QString shots = qEnvironmentVariable("MORVIK_BINARY_DIR") + QStringLiteral("/screenshots");
        QDir().mkpath(shots);
        const QString file = shots + QStringLiteral("/first-window.png");
        QImage window;
        QDeadlineTimer painted(15000);
        for (;;) {
            QTest::qWait(500);
            QFile::remove(file);
            tool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
            if (const QImage shot(file); !shot.isNull()) window = shot.copy(frame);
            const bool page = !window.isNull() && QColor(window.pixel(10, 10)) == QColor(0xFFFFFF);
            if (page || painted.hasExpired()) break;
        }
        QVERIFY2(!window.isNull(), "no screenshot");
        QCOMPARE(QColor(window.pixel(10, 10)), QColor(0xFFFFFF));
        int accentPixels = 0;
        for (int y = 0; y < window.height(); y += 2) {
            for (int x = 0; x < window.width(); x += 2) {
                if (QColor(window.pixel(x, y)) == QColor(0x6D28D9)) ++accentPixels;
            }
        }
        QVERIFY2(accentPixels > 50, "the page shows no accent colour");

        closeAndExpectCleanExit(run);
    }

    void relaunchRestoresSavedFrame() {
        Launched first = launch();
        QVERIFY(!first.window.isEmpty());
        tool(QStringLiteral("xdotool"),
             {QStringLiteral("windowsize"), first.window, QStringLiteral("1000"), QStringLiteral("700")});
        tool(QStringLiteral("xdotool"),
             {QStringLiteral("windowmove"), first.window, QStringLiteral("100"), QStringLiteral("60")});
        QTRY_COMPARE_WITH_TIMEOUT(geometry(first.window), QRect(100, 60, 1000, 700), 5000);
        closeAndExpectCleanExit(first);

        Launched second = launch();
        QVERIFY(!second.window.isEmpty());
        QCOMPARE(geometry(second.window), QRect(100, 60, 1000, 700));
        closeAndExpectCleanExit(second);
    }
};

QTEST_GUILESS_MAIN(TstHostSmoke)
#include "tst_host_smoke.moc"
