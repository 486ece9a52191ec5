// Start-up of the real program against a hostile service whose answers carry texts far longer than
// anything it could mean. The program (build/host/morvik) starts signed in on the display of
// DISPLAY against the fake service serving the demo data, rewritten three ways:
// - plain: the demo data as they are (the baseline);
// - one 10 MB: in every answer, its first text field holds 10 MB;
// - every 1 MB: every text field of every answer holds 1 MB.
// Ids, times and kinds keep their values, so the program still finds its way; a text field is any
// other string.
//
// Figures, taken from outside the program:
// - window: launch to its main window being shown;
// - idle: launch to the start of the first half second in which the program used under 5% of a
//   core and asked nothing of the service, that is, when the loads of the start are laid out;
// - the program's CPU time by then and its peak resident memory (VmHWM).
//
// Needs a private HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR and a session bus with an unlocked
// keyring (scripts/bench-client.sh sets them up). Another build of the program can be given to
// compare with.
//   bench_hostile_startup <demo-routes.json> [program]
#include "AllocatorTuning.h"
#include "ClientRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <string>

namespace {

using clientrun::cpuSeconds;
using clientrun::fail;
using clientrun::statusMb;
using clientrun::waitFor;

constexpr int kIdleSpanMs = 500;
constexpr double kIdleShare = 0.05;
constexpr int kTimeoutMs = 240000;

// Strings that name or date something rather than say it: the program matches them, never shows
// them, and a long one is only a wrong one.
bool isTextField(const std::string& key) {
    const auto endsWith = [&](const char* tail) {
        const std::string t(tail);
        return key.size() >= t.size() && key.compare(key.size() - t.size(), t.size(), t) == 0;
    };
    return key != "id" && key != "kind" && key != "status" && key != "type" && !endsWith("_id") &&
           !endsWith("_at");
}

// Puts `text` into the text fields of `node`: all of them, or only the first one found.
bool fill(Json& node, const std::string& key, const std::string& text, bool all) {
    if (node.is_string()) {
        if (!isTextField(key)) return false;
        node = text;
        return true;
    }
    bool done = false;
    if (node.is_object()) {
        for (auto& item : node.items()) {
            done = fill(item.value(), item.key(), text, all) || done;
            if (done && !all) return true;
        }
    } else if (node.is_array()) {
        for (Json& child : node) {
            done = fill(child, key, text, all) || done;
            if (done && !all) return true;
        }
    }
    return done;
}

// The demo routes with the bodies of their GET answers rewritten.
QByteArray hostileRoutes(const QByteArray& demo, qsizetype chars, bool all) {
    Json routes = Json::parse(demo.toStdString());
    if (chars == 0) return demo;
    const std::string text(size_t(chars), 'x');
    for (Json& route : routes) {
        if (route.value("method", "") != "GET" || !route.contains("body")) continue;
        fill(route["body"], {}, text, all);
    }
    return QByteArray::fromStdString(routes.dump());
}

struct Figures {
    double windowMs = -1;
    double idleMs = -1;
    double cpu = 0;
    double peakMb = 0;
    int requests = 0;
    QStringList paths; // what the start asked for, in order, each once
};

bool measure(const QByteArray& routes, const QString& program, Figures& out) {
    FakeService service;
    service.setStrict(false);
    if (!service.loadRoutes(routes) || !service.listen()) return false;
    QElapsedTimer clock;
    clock.start();
    clientrun::Client client;
    if (!client.start(service, program)) {
        client.quit(1);
        return false;
    }
    out.windowMs = double(clock.elapsed());

    // Samples of (time, CPU seconds, requests so far); idle starts where a quiet span begins.
    struct Sample {
        qint64 ms;
        double cpu;
        qsizetype requests;
    };
    QList<Sample> samples;
    const bool idle = waitFor(
        [&] {
            samples.append({clock.elapsed(), cpuSeconds(client.pid), service.requests().size()});
            out.peakMb = std::max(out.peakMb, statusMb(client.pid, "VmHWM:"));
            const Sample& last = samples.last();
            for (qsizetype i = samples.size() - 1; i >= 0; --i) {
                const Sample& first = samples.at(i);
                if (last.ms - first.ms < kIdleSpanMs) continue;
                const bool quiet = last.cpu - first.cpu <= kIdleShare * (last.ms - first.ms) / 1000.0 &&
                                   last.requests == first.requests;
                if (!quiet) return false;
                out.idleMs = double(first.ms);
                out.cpu = first.cpu;
                out.requests = int(first.requests);
                return true;
            }
            return false;
        },
        kTimeoutMs);
    client.quit(0);
    for (qsizetype i = 0; i < out.requests && i < service.requests().size(); ++i) {
        const FakeRequest& request = service.requests().at(i);
        const QString path = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        if (!out.paths.contains(path)) out.paths << path;
    }
    return idle;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return fail("bench_hostile_startup", "usage: bench_hostile_startup <demo-routes.json> [program]");
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) return fail("bench_hostile_startup", "cannot read the demo routes");
    const QByteArray demo = file.readAll();
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    struct Mode {
        const char* name;
        qsizetype chars;
        bool all;
    };
    const Mode modes[] = {{"plain", 0, false},
                          {"one 10 MB text per answer", 10 << 20, false},
                          {"every text 1 MB", 1 << 20, true}};
    int status = 0;
    bool named = false;
    for (const Mode& mode : modes) {
        Figures figures;
        if (!measure(hostileRoutes(demo, mode.chars, mode.all), program, figures)) {
            std::printf("%-26s did not settle within %d s (window %.0f ms, peak %.0f MB)\n", mode.name,
                        kTimeoutMs / 1000, figures.windowMs, figures.peakMb);
            status = 1;
            continue;
        }
        std::printf(
            "%-26s window %6.0f ms, idle %6.0f ms, CPU %5.2f s, peak resident %4.0f MB, %d requests\n",
            mode.name, figures.windowMs, figures.idleMs, figures.cpu, figures.peakMb, figures.requests);
        if (!named)
            std::printf("the start asks for: %s\n", qPrintable(figures.paths.join(QStringLiteral(", "))));
        named = true;
        std::fflush(stdout);
    }
    return status;
}
