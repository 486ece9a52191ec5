// The real program (build/host/morvik) sitting on a new chat that shows the life overview, as a
// user leaves it, measured from outside: it runs on the display of DISPLAY against the fake
// service serving the demo data, with 35 dashboards in seven life areas so that the overview
// draws its orbit, and once the overview's entry
// has played the benchmark watches it for ten seconds; then it lays a window of its own over the
// program's and watches ten seconds more.
//
// Figures, all taken from outside the program:
// - CPU: the program's user and system time (/proc/<pid>/stat, all its threads) over the span, as
//   a share of one core.
// - Frames a second: the X server's damage reports on the program's window; reports that come
//   within 4 ms of each other are one frame (a frame may reach the server in several rectangles).
// - Resident memory at the end of the span (/proc/<pid>/status).
// The load average of the machine is printed with them.
//
// Needs a private HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR and a session bus with an unlocked
// keyring (scripts/bench-client.sh sets them up). Another build of the program can be given to
// compare with.
//   bench_life <demo-routes.json> [program]
#include "AllocatorTuning.h"
#include "ClientRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {

using namespace clientrun;

constexpr int kSpanMs = 10000;

int fail(const char* why) {
    return clientrun::fail("bench_life", why);
}

// Seven life areas of five dashboards each: the catalogue that groups them and the summaries.
void serveAreas(FakeService& service) {
    const char* groups[] = {"money", "spending", "home", "health", "learning", "work", "life"};
    Json categories = Json::array();
    Json dashboards = Json::array();
    for (int a = 0; a < 7; ++a) {
        for (int j = 0; j < 5; ++j) {
            const std::string id = std::string(groups[a]) + "-" + std::to_string(j);
            categories.push_back(Json{{"id", id},
                                      {"title", "Section " + id},
                                      {"icon", "📄"},
                                      {"group", Json{{"id", groups[a]}, {"order", a}}}});
            dashboards.push_back(Json{{"category", id},
                                      {"title", "Section " + id},
                                      {"icon", "📄"},
                                      {"has_data", j != 4},
                                      {"high", j == 0 ? 2 : 0},
                                      {"headline", "Up to date"}});
        }
    }
    service.route("GET", QStringLiteral("/api/connectors"),
                  FakeReply::json(Json{{"categories", categories}}));
    service.route("GET", QStringLiteral("/api/dashboards"), FakeReply::json(dashboards));
}

QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Damage reports of one window over the benchmark's own X connection.
class FrameCounter {
public:
    ~FrameCounter() {
        if (m_connection) xcb_disconnect(m_connection);
    }

    bool watch(xcb_window_t window) {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) return false;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present) return false;
        m_firstEvent = damage->first_event;
        free(xcb_damage_query_version_reply(
            m_connection,
            xcb_damage_query_version(m_connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        m_damage = xcb_generate_id(m_connection);
        xcb_damage_create(m_connection, m_damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(m_connection);
        return true;
    }

    // Takes the reports that arrived; each report is acknowledged so that the next change reports
    // again.
    void drain() {
        bool any = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_connection)) {
            if ((e->response_type & 0x7f) == m_firstEvent + XCB_DAMAGE_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(e);
                if (m_frames == 0 || notify->timestamp - m_last >= 4) ++m_frames;
                m_last = notify->timestamp;
                any = true;
            }
            free(e);
        }
        if (any) {
            xcb_damage_subtract(m_connection, m_damage, XCB_NONE, XCB_NONE);
            xcb_flush(m_connection);
        }
    }

    int take() {
        drain();
        const int frames = m_frames;
        m_frames = 0;
        return frames;
    }

    // Lays a plain window of this connection over `window`, as another program's window would.
    bool cover(xcb_window_t window) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, screen->root, 0, 0), nullptr);
        if (!geometry || !place) {
            free(geometry);
            free(place);
            return false;
        }
        const xcb_window_t over = xcb_generate_id(m_connection);
        const uint32_t values[] = {screen->white_pixel, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, over, screen->root, place->dst_x, place->dst_y,
                          geometry->width, geometry->height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, over);
        xcb_flush(m_connection);
        free(geometry);
        free(place);
        return true;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_damage_damage_t m_damage = 0;
    uint8_t m_firstEvent = 0;
    int m_frames = 0;
    xcb_timestamp_t m_last = 0;
};

struct Span {
    double cpu = 0;      // % of one core
    double frames = 0;   // a second
    double resident = 0; // MB
};

Span watchFor(qint64 pid, FrameCounter& frames) {
    frames.take();
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds(pid);
    while (wall.elapsed() < kSpanMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        frames.drain();
        QThread::msleep(2);
    }
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    Span out;
    out.cpu = 100 * (cpuSeconds(pid) - cpu0) / seconds;
    out.frames = frames.take() / seconds;
    out.resident = statusMb(pid, "VmRSS:");
    return out;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    QCoreApplication app(argc, argv);
    if (argc < 2) return fail("usage: bench_life <demo-routes.json> [program]");
    FakeService service;
    if (!serveDemo(service, argv[1])) return fail("the fake service did not start");
    serveAreas(service);
    Client client;
    if (!client.start(service, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString()))
        return client.quit(fail("no window appeared"));
    if (!waitFor([&] { return service.count("GET", QStringLiteral("/api/dashboards")) > 0; }, 30000))
        return client.quit(fail("the program did not load its dashboards"));
    // The overview's entry plays, its pictures are made, the start-up's own work settles.
    pause(4000);

    const auto window = xcb_window_t(client.window.toUInt());
    FrameCounter frames;
    if (!frames.watch(window)) return client.quit(fail("no damage reports from the X server"));
    const QString loadBefore = loadAverage();
    const Span shown = watchFor(client.pid, frames);
    if (!frames.cover(window)) return client.quit(fail("could not cover the window"));
    pause(1000);
    const Span covered = watchFor(client.pid, frames);
    std::printf("new chat with the life overview, %d s each (load %s, then %s):\n"
                "  on screen: CPU %.1f%% of a core, %.1f frames a second, resident %.0f MB\n"
                "  covered:   CPU %.1f%% of a core, %.1f frames a second, resident %.0f MB\n",
                kSpanMs / 1000, qPrintable(loadBefore), qPrintable(loadAverage()), shown.cpu, shown.frames,
                shown.resident, covered.cpu, covered.frames, covered.resident);
    std::fflush(stdout);
    return client.quit(0);
}
