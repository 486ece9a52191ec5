#pragma once

// Shared by the benchmarks that run the real program (build/host/morvik) from outside, on the
// display of DISPLAY, against the fake service serving the demo data: starting it signed in,
// finding its window, driving it with xdotool, and reading its CPU time and memory from /proc.
#include "support/FakeService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace clientrun {

// Runs the event loop (the fake service lives on it) until `done` or the time is up.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

inline void pause(int ms) {
    waitFor([] { return false; }, ms);
}

// Runs an X tool and returns what it printed, keeping the event loop turning meanwhile.
inline QString tool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted()) return {};
    waitFor([&p] { return p.state() == QProcess::NotRunning; }, 15000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// CPU seconds (user and system, all threads) the process has used.
inline double cpuSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = f.readAll();
    // Fields after the command name (which may hold blanks): state is field 3, utime 14, stime 15.
    const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (rest.size() < 13) return -1;
    return (rest.at(11).toDouble() + rest.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// A "Vm…:" line of /proc/<pid>/status, in MB.
inline double statusMb(qint64 pid, const QByteArray& key) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

inline int fail(const char* bench, const char* why) {
    std::fprintf(stderr, "%s: %s\n", bench, why);
    return 1;
}

// Serves the demo routes of `routesFile`; false when they cannot be read or served.
inline bool serveDemo(FakeService& service, const char* routesFile) {
    QFile routes(QString::fromLocal8Bit(routesFile));
    service.setStrict(false);
    return routes.open(QIODevice::ReadOnly) && service.loadRoutes(routes.readAll()) && service.listen();
}

// The program, started signed in against `service` (a stored session as a signed-in client
// leaves it; the program moves the tokens into the keyring when it starts), with its window.
class Client {
public:
    // `program` empty: build/host/morvik beside the benchmark.
    bool start(const FakeService& service, const QString& program) {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Morvik");
        QDir().mkpath(config);
        QFile ini(config + QStringLiteral("/Morvik.ini"));
        if (!ini.open(QIODevice::WriteOnly)) return false;
        ini.write("[General]\nkelto.baseUrl=" + service.baseUrl().toUtf8() +
                  "\nkelto.userId=u-demo\nkelto.email=demo@morvik.test\nkelto.token=demo-access\n"
                  "kelto.refresh=demo-refresh\n");
        ini.close();
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program.isEmpty()
                          ? QCoreApplication::applicationDirPath() + QStringLiteral("/../host/morvik")
                          : program,
                      {});
        if (!process.waitForStarted()) return false;
        pid = process.processId();
        waitFor(
            [&] {
                window = tool({QStringLiteral("search"), QStringLiteral("--all"),
                               QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid),
                               QStringLiteral("--name"), QStringLiteral("^Morvik AI$")})
                             .section(QLatin1Char('\n'), 0, 0);
                return !window.isEmpty() || process.state() == QProcess::NotRunning;
            },
            30000);
        return !window.isEmpty();
    }

    // Ends the program and passes `code` on.
    int quit(int code) {
        process.terminate();
        if (!process.waitForFinished(10000)) process.kill();
        return code;
    }

    QProcess process;
    qint64 pid = 0;
    QString window; // its X window id, as xdotool prints it
};

} // namespace clientrun
