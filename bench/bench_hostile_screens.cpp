// Every screen, section and dialog opened against a hostile service at full size, one screen and
// shape at a time:
// - lists: every list of every answer holding 100,000 elements (an answer past the client's cap
//   is refused as a whole);
// - texts 1 MB / 10 MB: every text of every answer that reads as a text that long;
// - word: every text one unbroken word of 20,000 characters;
// - code 1 MB / 8 MiB: every text a fenced code block that long, as an answer quoting a file.
// The service is the fake-service program in a process of its own (its answers take gigabytes at
// these sizes); the screen runs here, offscreen.
//
// Figures per screen and shape: the longest stall of the window's thread (the longest gap between
// ticks of a 5 ms timer, from the state's first load to the screen settled), and the peak resident
// memory above the start (VmHWM, its mark reset first).
//
//   QT_QPA_PLATFORM=offscreen MORVIK_SOURCE_DIR=... bench_hostile_screens <fake-service> [shape] [screen]
#include "AllocatorTuning.h"
#include "state/AppState.h"
#include "support/EveryScreen.h"
#include "support/HostileRoutes.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/PeakMemory.h"
#include "support/StateTestBed.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int tickMs = 5;
constexpr int settleLimitMs = 240000;

// A text of `chars` characters of words, or one unbroken word.
QString wordsOf(qsizetype chars, bool word) {
    const QString unit = word ? QStringLiteral("abcdefghij") : QStringLiteral("Lorem ipsum dolor sit amet. ");
    QString out;
    out.reserve(chars + unit.size());
    while (out.size() < chars)
        out += unit;
    out.truncate(chars);
    return out;
}

QString codeBlock(qsizetype chars) {
    QString out = QStringLiteral("Here is the file:\n\n```cpp\n");
    out.reserve(chars + 64);
    for (int line = 0; out.size() < chars; ++line)
        out += QStringLiteral("int value%1 = compute(%1); // a line of code\n").arg(line);
    return out + QStringLiteral("```\n");
}

// What a shape does to one answer's body.
using Rewrite = std::function<Json(const Json&)>;

// Every text of the answer that reads as one, or only the first.
Rewrite texts(const QString& text, bool first) {
    if (!first)
        return
            [text](const Json& body) { return hostile::spreadText(body, text, hostile::Spread::textsOnly); };
    return [text](const Json& body) {
        Json out = body;
        std::function<bool(Json&)> put = [&](Json& node) {
            if (node.is_string()) {
                if (hostile::spreadText(node, QStringLiteral("x"), hostile::Spread::textsOnly) == node)
                    return false;
                node = text.toStdString();
                return true;
            }
            if (node.is_array() || node.is_object())
                for (Json& child : node)
                    if (put(child)) return true;
            return false;
        };
        put(out);
        return out;
    };
}

struct Shape {
    const char* name;
    Rewrite rewrite;
};

QList<Shape> shapes() {
    return {
        {"plain", [](const Json& body) { return body; }},
        {"lists 100,000", [](const Json& body) { return hostile::lengthenLists(body, 100000); }},
        {"texts 1 MB", texts(wordsOf(1 << 20, false), false)},
        {"one text 10 MB", texts(wordsOf(10 << 20, false), true)},
        {"word 20,000", texts(wordsOf(20000, true), false)},
        {"code 1 MB", texts(codeBlock(1 << 20), false)},
        {"one code 8 MiB", texts(codeBlock(8 << 20), true)},
    };
}

// Whether a route's path (with "*" for one segment) matches a path asked for.
bool matches(const QString& pattern, const QString& path) {
    const QStringList want = pattern.split(QLatin1Char('/'));
    const QStringList got = path.split(QLatin1Char('/'));
    if (want.size() != got.size()) return false;
    for (qsizetype i = 0; i < want.size(); ++i)
        if (want[i] != QLatin1String("*") && want[i] != got[i]) return false;
    return true;
}

// The demo routes, the answers to what `asked` names rewritten by `rewrite`, written to `file`
// one route at a time: at full size all of them at once would not fit in memory.
bool writeRoutes(QIODevice& file, const QStringList& asked, const Rewrite& rewrite) {
    QFile demo(qEnvironmentVariable("MORVIK_SOURCE_DIR") +
               QStringLiteral("/tests/fakeservice/demo-routes.json"));
    if (!demo.open(QIODevice::ReadOnly)) return false;
    file.write("[");
    bool first = true;
    for (Json route : json::parse(demo.readAll())) {
        if (route.contains("generated") || route.contains("pieces")) continue;
        const QString key = QString::fromStdString(route.value("method", "GET")) + QLatin1Char(' ') +
                            QString::fromStdString(route.value("path", ""));
        const bool rewritten =
            std::any_of(asked.begin(), asked.end(), [&](const QString& path) { return matches(key, path); });
        if (rewritten && route.contains("body") && !route["body"].is_string())
            route["body"] = rewrite(route["body"]);
        if (!first) file.write(",");
        first = false;
        file.write(QByteArray::fromStdString(route.dump()));
    }
    file.write("]");
    return true;
}

// The fake-service program serving `routes`; its address once it listens.
struct Service {
    QProcess process;
    QTemporaryFile file;

    QString start(const QString& program, const QStringList& asked, const Rewrite& rewrite) {
        if (!file.open() || !writeRoutes(file, asked, rewrite) || !file.flush()) return {};
        process.start(program, {QStringLiteral("--routes"), file.fileName()});
        if (!process.waitForStarted() || !process.waitForReadyRead(600000)) return {};
        const QByteArray port = process.readLine().trimmed();
        return port.isEmpty() ? QString() : QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(port);
    }
    ~Service() {
        process.kill();
        process.waitForFinished();
    }
};

struct Figures {
    qint64 stallMs = 0;
    qint64 peakMb = -1;
    bool settled = false;
};

// The longest gap between ticks while it lives.
class StallMeter : public QObject {
public:
    StallMeter() {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_timer.start(tickMs);
    }
    qint64 longest() const { return std::max(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Opens `screen` against the service at `address`; with none, against the demo answered here,
// putting what the screen asked for in `asked`.
Figures measure(const QString& screen, const QString& address, QStringList* asked = nullptr) {
    Figures out;
    StateTestBed bed;
    if (!bed.start()) return out;
    bed.service->setStrict(false);
    if (address.isEmpty()) bed.service->loadRoutes(hostile::demoRoutes());
    const PeakMemory peak;
    StallMeter stalls;
    AppState& state = *bed.makeState();
    if (!address.isEmpty()) state.api()->setBaseUrl(address);
    QElapsedTimer clock;
    clock.start();
    // Settled: no widget made or gone for a quarter of a second.
    const auto settle = [&clock] {
        qsizetype widgets = -1;
        for (int quiet = 0; quiet < 25 && clock.elapsed() < settleLimitMs;) {
            QTest::qWait(10);
            const qsizetype now = QApplication::allWidgets().size();
            quiet = now == widgets ? quiet + 1 : 0;
            widgets = now;
        }
    };
    state.refreshAll();
    settle();
    if (!state.threads().isEmpty()) state.openThread(state.threads().front());
    settle();
    {
        PageWindow window({1200, 900});
        (void)QTest::qWaitForWindowExposed(&window.window);
        for (const auto& [name, opener] : everyScreen())
            if (name == screen) opener(window.home, state);
        settle();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) (void)top->grab();
        settle();
        out.settled = clock.elapsed() < settleLimitMs;
        out.stallMs = stalls.longest();
        if (peak.measurable()) out.peakMb = peak.growthMb();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (asked)
        for (const FakeRequest& request : bed.service->requests())
            *asked << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    bed.stop();
    return out;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    qputenv("MORVIK_TEST_MODE", "1");
    QApplication app(argc, argv);
    allowOffscreenWindowLimits();
    allowOffscreenPopups();
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_hostile_screens <fake-service> [shape] [screen]\n");
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QString onlyShape = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString onlyScreen = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    std::printf("%-34s %-16s %10s %10s\n", "screen", "shape", "stall ms", "peak MB");
    for (const auto& [screen, opener] : everyScreen()) {
        if (!onlyScreen.isEmpty() && onlyScreen != screen) continue;
        // Only the answers the screen asks for are made large: all of them at full size would
        // not fit in memory.
        QStringList asked;
        (void)measure(screen, QString(), &asked);
        asked.removeDuplicates();
        for (const Shape& shape : shapes()) {
            if (!onlyShape.isEmpty() && onlyShape != QLatin1String(shape.name)) continue;
            Service service;
            const QString address = service.start(program, asked, shape.rewrite);
            if (address.isEmpty()) {
                std::printf("%-34s %-16s the service did not start\n", qPrintable(screen), shape.name);
                continue;
            }
            const Figures figures = measure(screen, address);
            std::printf("%-34s %-16s %10lld %10lld%s\n", qPrintable(screen), shape.name,
                        (long long)figures.stallMs, (long long)figures.peakMb,
                        figures.settled ? "" : "  (did not settle)");
            std::fflush(stdout);
        }
    }
    return 0;
}
