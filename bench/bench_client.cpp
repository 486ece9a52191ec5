// The real program streaming a long answer, driven the way a user drives it. The program
// (build/host/morvik) runs on the display of DISPLAY against the fake service serving the demo
// data; the benchmark opens the 500-message thread through the chat search (Ctrl+K), sends a
// question, and the service streams a 100 KB realistic answer at 2,000 token events per second;
// then a second question streams the same answer again while the pings below measure.
//
// Figures, all taken from outside the program:
// - CPU: the program's user and system time (/proc/<pid>/stat, all its threads), sampled every
//   50 ms; the busiest second is the largest share of a core over any one-second span while the
//   first answer streams, without pings.
// - Event-loop blocks: every 4 ms the benchmark sends the window the ping a window manager sends
//   to tell a hung program (_NET_WM_PING); the program answers it from its event loop, so the time
//   to the answer is how long the loop was busy (a block can read up to one ping interval short).
//   The pings themselves cost the program CPU, so they run only during the second answer; the CPU
//   of that answer and of the pings alone, idle, are printed too.
// - Resident memory of the program at the end of the stream, and its peak.
//
// Needs a private HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR and a session bus with an unlocked
// keyring (scripts/bench-client.sh sets them up). Another build of the program can be given to
// compare with.
//   bench_client <demo-routes.json> [program]
#include "AllocatorTuning.h"
#include "ClientRun.h"
#include "support/RealisticAnswer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

using clientrun::cpuSeconds;
using clientrun::pause;
using clientrun::statusMb;
using clientrun::tool;
using clientrun::waitFor;

constexpr int kRate = 2000;
constexpr qsizetype kAnswerChars = 100 * 1024;
const QString kThreadPath = QStringLiteral("/api/threads/t-long/history");
const QString kStreamPath = QStringLiteral("/api/threads/t-long/runs/stream");

// Pings the window from a thread of its own every 4 ms and keeps the times to each answer.
class Pinger {
public:
    explicit Pinger(xcb_window_t window)
        : m_window(window) {}
    ~Pinger() { stop(); }

    bool start() {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // The program sends its answer to the root window for clients that watch the root's own
        // structure (as a window manager does).
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_protocols = atom("WM_PROTOCOLS");
        m_ping = atom("_NET_WM_PING");
        m_running = true;
        m_thread = std::thread([this] { run(); });
        return true;
    }

    void stop() {
        if (m_thread.joinable()) {
            m_running = false;
            m_thread.join();
        }
        if (m_connection) xcb_disconnect(m_connection);
        m_connection = nullptr;
    }

    // Answer times (ms) of the pings sent since the last call; an unanswered ping counts the time
    // it has waited so far.
    std::vector<double> take() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_times, {});
    }
    int answered() const { return m_answered; }
    // A paused pinger sends nothing.
    void pause(bool paused) { m_paused = paused; }

private:
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return a;
    }

    void run() {
        using Clock = std::chrono::steady_clock;
        uint32_t serial = 1;
        const int fd = xcb_get_file_descriptor(m_connection);
        while (m_running) {
            const auto sent = Clock::now();
            if (m_paused) {
                std::this_thread::sleep_until(sent + std::chrono::milliseconds(4));
                continue;
            }
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = m_window;
            event.type = m_protocols;
            event.data.data32[0] = m_ping;
            event.data.data32[1] = ++serial; // the ping's "time", echoed back
            event.data.data32[2] = m_window;
            xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&event));
            xcb_flush(m_connection);
            bool answered = false;
            while (m_running && !answered) {
                while (xcb_generic_event_t* e = xcb_poll_for_event(m_connection)) {
                    if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                        const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                        answered = answered || (m->data.data32[0] == m_ping && m->data.data32[1] == serial);
                    }
                    free(e);
                }
                if (answered) break;
                pollfd p{fd, POLLIN, 0};
                ::poll(&p, 1, 2);
            }
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
            {
                std::lock_guard lock(m_mutex);
                m_times.push_back(ms);
            }
            if (answered) ++m_answered;
            std::this_thread::sleep_until(sent + std::chrono::milliseconds(4));
        }
    }

    xcb_window_t m_window;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_protocols = 0;
    xcb_atom_t m_ping = 0;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_paused{false};
    std::atomic<int> m_answered{0};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<double> m_times;
};

// CPU samples of one process: seconds of wall time and of CPU.
struct CpuSamples {
    std::vector<std::pair<double, double>> points;

    // The largest share of one core (%) over any span of at least one second.
    double busiestSecond() const {
        double best = 0;
        for (size_t i = 0, j = 0; i < points.size(); ++i) {
            while (j < points.size() && points[j].first - points[i].first < 1.0)
                ++j;
            if (j == points.size()) break;
            best = std::max(best, 100 * (points[j].second - points[i].second) /
                                      (points[j].first - points[i].first));
        }
        return best;
    }
};

int fail(const char* why) {
    return clientrun::fail("bench_client", why);
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    QCoreApplication app(argc, argv);
    if (argc < 2) return fail("usage: bench_client <demo-routes.json> [program]");
    FakeService service;
    if (!clientrun::serveDemo(service, argv[1])) return fail("the fake service did not start");
    // The same answer as the demo's, known here so its events can be counted.
    const QString answer = realisticAnswer(kAnswerChars);
    const qsizetype events = streamPieces(answer).size();
    service.route("POST", kStreamPath, FakeReply::answerStream(answer, kRate, QStringLiteral("r-long")));

    clientrun::Client client;
    if (!client.start(service, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString()))
        return client.quit(fail("no window appeared"));
    const qint64 pid = client.pid;
    const QString window = client.window;
    const auto quit = [&](int code) { return client.quit(code); };
    if (!waitFor([&] { return service.count("GET", QStringLiteral("/api/threads")) > 0; }, 30000))
        return quit(fail("the program did not load its threads"));
    pause(1500);

    // Open the long thread as a user does: the chat search, its title, Enter.
    tool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    tool({QStringLiteral("key"), QStringLiteral("ctrl+k")});
    pause(500);
    tool({QStringLiteral("type"), QStringLiteral("Long thread")});
    tool({QStringLiteral("key"), QStringLiteral("Return")});
    if (!waitFor([&] { return service.count("GET", kThreadPath) > 0; }, 15000))
        return quit(fail("the search did not open the long thread"));
    pause(2000);

    // The cost of the pings alone, with nothing else going on.
    Pinger pinger(xcb_window_t(window.toUInt()));
    if (!pinger.start()) return quit(fail("no X connection for the pings"));
    const double idle0 = cpuSeconds(pid);
    pause(1000);
    const double idleCpu = 100 * (cpuSeconds(pid) - idle0);
    pinger.take();
    if (pinger.answered() == 0) return quit(fail("the program does not answer pings"));
    pinger.pause(true);

    int streamRequest = -1;
    QObject::connect(&service, &FakeService::requestReceived, &app, [&](int index) {
        if (service.requests().at(index).path == kStreamPath) streamRequest = index;
    });
    bool finished = false;
    QObject::connect(&service, &FakeService::replyFinished, &app, [&](int index) {
        if (index == streamRequest) finished = true;
    });
    struct Stream {
        bool finished = false;
        double seconds = 0, busiest = 0, whole = 0;
    };
    // Asks once; the answer streams. Its CPU is sampled every 50 ms.
    const auto ask = [&](const QString& question) {
        Stream out;
        streamRequest = -1;
        finished = false;
        // Into the composer, as a user clicks it: a display without a window manager hands the
        // keyboard back to no window when the search closes.
        tool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        tool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("600"),
              QStringLiteral("760"), QStringLiteral("click"), QStringLiteral("1")});
        pause(300);
        tool({QStringLiteral("type"), question});
        tool({QStringLiteral("key"), QStringLiteral("Return")});
        if (!waitFor([&] { return streamRequest >= 0; }, 15000)) return out;
        pinger.take();
        QElapsedTimer wall;
        wall.start();
        CpuSamples cpu;
        cpu.points.emplace_back(0, cpuSeconds(pid));
        QTimer sampler;
        sampler.setTimerType(Qt::PreciseTimer);
        QObject::connect(&sampler, &QTimer::timeout, &app, [&] {
            cpu.points.emplace_back(double(wall.nsecsElapsed()) / 1e9, cpuSeconds(pid));
        });
        sampler.start(50);
        out.finished = waitFor([&] { return finished; }, 120000);
        out.seconds = double(wall.nsecsElapsed()) / 1e9;
        // The last frames of the answer are laid out after its last event.
        pause(500);
        sampler.stop();
        out.busiest = cpu.busiestSecond();
        out.whole = 100 * (cpu.points.back().second - cpu.points.front().second) / cpu.points.back().first;
        return out;
    };
    // The CPU figures come from an answer streamed without the pings, which cost the program
    // a share of their own; the event-loop blocks from a second answer streamed with them.
    const Stream quiet = ask(QStringLiteral("Write the long report"));
    if (!quiet.finished) return quit(fail("the first stream did not finish"));
    pause(1500);
    pinger.pause(false);
    const Stream pinged = ask(QStringLiteral("Write it once more"));
    std::vector<double> blocks = pinger.take();
    const double resident = statusMb(pid, "VmRSS:");
    const double peak = statusMb(pid, "VmHWM:");
    pinger.stop();

    std::sort(blocks.begin(), blocks.end());
    const double longest = blocks.empty() ? 0 : blocks.back();
    const double p95 = blocks.empty() ? 0 : blocks[blocks.size() * 95 / 100];
    std::printf(
        "client streams a %.0f KB answer (%lld token events) after 500 messages: %.2f s, %.0f events/s "
        "delivered; busiest second %.0f%% of a core, whole stream %.0f%% (with the pings: %.0f%% and "
        "%.0f%%; the pings alone, idle: %.1f%%); longest event-loop block %.1f ms, p95 %.1f ms over %zu "
        "pings; resident %.0f MB (peak %.0f MB)\n",
        double(answer.size()) / 1024, static_cast<long long>(events), quiet.seconds,
        double(events) / quiet.seconds, quiet.busiest, quiet.whole, pinged.busiest, pinged.whole, idleCpu,
        longest, p95, blocks.size(), resident, peak);
    std::fflush(stdout);
    return quit(pinged.finished ? 0 : fail("the second stream did not finish"));
}
