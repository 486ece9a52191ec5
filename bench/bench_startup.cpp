// Cold start of the real program: launch to its first painted window, the resident memory it
// needed by then, and whether it started any web-engine helper process. Runs on a virtual X
// display (Xvfb :N given as the first argument, or the DISPLAY of the environment when it is empty
// or missing), in test mode with a private home folder.
//   bench_startup [:display] [runs]
#include "AllocatorTuning.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Names of the running processes whose parent is `parent`.
QStringList childrenOf(pid_t parent) {
    QStringList names;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        entry.toInt(&number);
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid ...: the name may hold blanks, so read around its parentheses.
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open) continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest.at(1).toInt() == parent)
            names << QString::fromUtf8(line.mid(open + 1, close - open - 1));
    }
    return names;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString display =
        args.size() > 1 && !args.at(1).isEmpty() ? args.at(1) : qEnvironmentVariable("DISPLAY");
    const int runs = args.size() > 2 ? args.at(2).toInt() : 10;
    if (display.isEmpty()) {
        std::fprintf(stderr, "no display: pass :N of a running Xvfb\n");
        return 2;
    }
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../host/morvik");

    std::vector<double> times;
    std::vector<long> rss;
    QStringList helpers;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path()); // private, mode 0700
        env.insert(QStringLiteral("MORVIK_TEST_MODE"), QStringLiteral("1"));
        env.insert(QStringLiteral("MORVIK_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));

        QElapsedTimer timer;
        timer.start();
        const pid_t pid = fork();
        if (pid == 0) {
            for (const QString& key : env.keys())
                setenv(qPrintable(key), qPrintable(env.value(key)), 1);
            const QByteArray path = program.toLocal8Bit();
            execl(path.constData(), path.constData(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        // Watch for helper processes while the program runs (a web engine starts its own).
        pid_t waited = 0;
        while ((waited = wait4(pid, &status, WNOHANG, &usage)) == 0) {
            for (const QString& name : childrenOf(pid)) {
                if (!helpers.contains(name)) helpers << name;
            }
            usleep(2000);
        }
        if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "run %d failed (status %d)\n", i, status);
            return 1;
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
        rss.push_back(usage.ru_maxrss); // KiB
    }
    std::sort(times.begin(), times.end());
    std::sort(rss.begin(), rss.end());
    std::printf("cold start to first paint: median %.0f ms (min %.0f, max %.0f) over %d runs; "
                "peak resident memory median %.1f MB\n",
                times[times.size() / 2], times.front(), times.back(), runs, rss[rss.size() / 2] / 1024.0);
    std::printf("child processes started: %s\n",
                helpers.isEmpty() ? "none" : qPrintable(helpers.join(QStringLiteral(", "))));
    return 0;
}
