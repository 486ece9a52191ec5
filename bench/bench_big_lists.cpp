// Big lists: the ideas page, the computer tabs and the network tabs each given 100,000 rows by the
// service. For each: the time from the service's reply to the first painted frame that shows
// them, and the memory the page took (resident growth, and the peak of the whole process).
//   bench_big_lists [rows]
#include "screens/computer/ComputerScreen.h"
#include "screens/ideas/IdeasScreen.h"
#include "screens/network/NetworkScreen.h"
#include "state/AppState.h"
#include "support/FakeService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollArea>
#include <QTest>
#include <cstdio>
#include <functional>

namespace {

// Resident and peak resident memory of the process, in MiB.
std::pair<double, double> memoryMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    double rss = 0;
    double peak = 0;
    if (!status.open(QIODevice::ReadOnly)) return {0, 0};
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2) continue;
        if (parts.at(0) == "VmRSS:") rss = parts.at(1).toDouble() / 1024;
        if (parts.at(0) == "VmHWM:") peak = parts.at(1).toDouble() / 1024;
    }
    return {rss, peak};
}

// Notes the first paint of a widget.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// The widget whose paint shows the rows, once they are there; null before.
using Shown = std::function<QWidget*(QWidget* page)>;

// Opens `make()`, waits for its held request, releases it and waits for the first paint of what
// `shown` names once it returns it.
void measure(const char* what, FakeService& service, const std::function<QWidget*()>& make,
             const Shown& shown) {
    const double before = memoryMiB().first;
    QWidget* page = make();
    page->resize(1000, 800);
    page->show();
    if (!QTest::qWaitForWindowExposed(page)) return;
    while (service.heldCount() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QElapsedTimer clock;
    clock.start();
    service.release();
    QWidget* target = nullptr;
    qint64 ready = -1;
    PaintWatch watch;
    while (clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!target && (target = shown(page))) {
            ready = clock.nsecsElapsed();
            target->installEventFilter(&watch);
            target->update();
        }
        if (watch.painted) break;
    }
    const qint64 frame = watch.painted ? clock.nsecsElapsed() : -1;
    const auto [after, peak] = memoryMiB();
    std::printf(
        "%-34s reply to rows %8.1f ms, to first frame %8.1f ms; resident +%.0f MiB, process peak %.0f "
        "MiB\n",
        what, double(ready) / 1e6, double(frame) / 1e6, after - before, peak);
    std::fflush(stdout);
    delete page;
    QCoreApplication::processEvents();
}

QWidget* listShown(QWidget* page, const char* name, int rows) {
    auto* list = page->findChild<QListView*>(QLatin1String(name));
    return list && list->isVisible() && list->model()->rowCount() >= rows ? list->viewport() : nullptr;
}

std::string n(int i) {
    return std::to_string(i);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("MORVIK_TEST_MODE", "1");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    FakeService service;
    service.setStrict(false);
    if (!service.listen()) return 1;
    AppState state;
    state.api()->setBaseUrl(service.baseUrl());
    state.api()->setTokens(QStringLiteral("a"), QStringLiteral("r"));
    std::printf("%d rows each\n", rows);

    // Ideas.
    {
        Json ideas = Json::array();
        for (int i = 0; i < rows; ++i)
            ideas.push_back(
                {{"id", "i" + n(i)},
                 {"title", "Renew the car insurance before it lapses " + n(i)},
                 {"why", "The policy ends on 3 January and the renewal quote arrived in your mail."},
                 {"kind", i % 2 ? "prompt" : "task"},
                 {"severity", "medium"},
                 {"category", "Money"},
                 {"status", "new"},
                 {"evidence", Json::array({{{"source", "Mail"}, {"label", "Quote"}}})}});
        service.route("GET", QStringLiteral("/api/ideas"), FakeReply::json(ideas).held());
        measure(
            "ideas", service, [&] { return new IdeasScreen(state); },
            [&](QWidget* page) -> QWidget* {
                auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("ideasScroll"));
                return state.ideas().size() >= rows && scroll && scroll->isVisible() ? scroll->viewport()
                                                                                     : nullptr;
            });
    }

    // Computer: Terminal, Files, Tools.
    service.route("GET", QStringLiteral("/api/computer"),
                  FakeReply::json(Json{{"enabled", true}, {"files", 3}}));
    {
        Json commands = Json::array();
        for (int i = 0; i < rows; ++i)
            commands.push_back({{"command", "python3 job_" + n(i) + ".py"},
                                {"exit_code", 0},
                                {"duration_ms", 120},
                                {"started_at", "2026-12-14T09:12:00Z"},
                                {"stdout", "row " + n(i) + "\tdone\n"},
                                {"stderr", ""},
                                {"source", "agent"}});
        service.route("GET", QStringLiteral("/api/computer/commands"), FakeReply::json(commands).held());
        measure(
            "computer terminal", service, [&] { return new ComputerScreen(state, ComputerScreen::terminal); },
            [&](QWidget* page) { return listShown(page, "receiptList", rows); });
    }
    {
        Json items = Json::array();
        for (int i = 0; i < rows; ++i)
            items.push_back({{"name", "report-" + n(i) + ".md"},
                             {"path", "report-" + n(i) + ".md"},
                             {"text", true},
                             {"size", 1000 + i}});
        service.route("GET", QStringLiteral("/api/computer/files"),
                      FakeReply::json(Json{{"items", items}}).held());
        measure(
            "computer files", service, [&] { return new ComputerScreen(state, ComputerScreen::files); },
            [&](QWidget* page) { return listShown(page, "fileList", rows); });
    }
    {
        Json tools = Json::array();
        for (int i = 0; i < rows; ++i)
            tools.push_back({{"name", "monthly_report_" + n(i)},
                             {"description", "Sums the month's receipts into a short report."},
                             {"language", "python"},
                             {"uses", i % 20},
                             {"args", {{"month", "the month, as 2026-12"}}}});
        service.route("GET", QStringLiteral("/api/computer/tools"), FakeReply::json(tools).held());
        measure(
            "computer tools", service, [&] { return new ComputerScreen(state, ComputerScreen::tools); },
            [&](QWidget* page) { return listShown(page, "toolList", rows); });
    }

    // Network: Today, People, Campaigns, Review, Trips.
    service.route("GET", QStringLiteral("/api/network/overview"),
                  FakeReply::json(Json{{"contacts", rows}, {"review_waiting", rows}}));
    const auto contact = [](int i) {
        return Json{{"id", "c-" + n(i)}, {"name", "Person " + n(i) + " Surname"},
                    {"title", "CTO"},    {"company", "Company " + n(i % 97)},
                    {"city", "Pune"},    {"country", "India"}};
    };
    const auto network = [&](int tab) { return new NetworkScreen(state, tab); };
    {
        Json picks = Json::array();
        for (int i = 0; i < rows; ++i)
            picks.push_back({{"id", "c-" + n(i)},
                             {"contact", contact(i)},
                             {"why", "Changed jobs last week"},
                             {"opener", "Congratulations on the new role!"}});
        service.route("GET", QStringLiteral("/api/network/today"),
                      FakeReply::json(Json{{"picks", picks}}).held());
        measure(
            "network today", service, [&] { return network(NetworkScreen::today); },
            [&](QWidget* page) -> QWidget* {
                auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("todayScroll"));
                QWidget* picks = page->findChild<QWidget*>(QStringLiteral("todayPicks"));
                return scroll && picks && picks->isVisible() ? scroll->viewport() : nullptr;
            });
    }
    service.route("GET", QStringLiteral("/api/network/today"),
                  FakeReply::json(Json{{"picks", Json::array()}}));
    {
        Json contacts = Json::array();
        for (int i = 0; i < rows; ++i)
            contacts.push_back(contact(i));
        service.route("GET", QStringLiteral("/api/network/contacts"),
                      FakeReply::json(Json{{"contacts", contacts}, {"total", rows}}).held());
        measure(
            "network people", service, [&] { return network(NetworkScreen::people); },
            [&](QWidget* page) { return listShown(page, "contactList", qMin(rows, 1)); });
    }
    {
        Json campaigns = Json::array();
        for (int i = 0; i < rows; ++i)
            campaigns.push_back({{"id", "k" + n(i)},
                                 {"name", "Founders in Pune " + n(i)},
                                 {"status", "active"},
                                 {"people", 40},
                                 {"reached", 12},
                                 {"replied", 3}});
        service.route("GET", QStringLiteral("/api/network/campaigns"), FakeReply::json(campaigns).held());
        measure(
            "network campaigns", service, [&] { return network(NetworkScreen::campaigns); },
            [&](QWidget* page) { return listShown(page, "campaignList", rows); });
    }
    {
        Json review = Json::array();
        for (int i = 0; i < rows; ++i)
            review.push_back({{"enrollment_id", "e" + n(i)},
                              {"contact", contact(i)},
                              {"campaign", "Founders"},
                              {"draft", {{"kind", "message"}, {"text", "Hi, would you have 15 minutes?"}}},
                              {"state", "review"},
                              {"mode", "copilot"}});
        service.route("GET", QStringLiteral("/api/network/review"), FakeReply::json(review).held());
        measure(
            "network review", service, [&] { return network(NetworkScreen::review); },
            [&](QWidget* page) -> QWidget* {
                auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("reviewList"));
                return scroll && scroll->isVisible() &&
                               page->findChild<QWidget*>(QStringLiteral("reviewCard"))
                           ? scroll->viewport()
                           : nullptr;
            });
    }
    {
        Json trips = Json::array();
        for (int i = 0; i < rows; ++i)
            trips.push_back({{"destination", "City " + n(i)},
                             {"from_on", "2027-01-10"},
                             {"total", 1},
                             {"contacts", Json::array({contact(i)})}});
        service.route("GET", QStringLiteral("/api/network/trips"),
                      FakeReply::json(Json{{"trips", trips}}).held());
        measure(
            "network trips", service, [&] { return network(NetworkScreen::trips); },
            [&](QWidget* page) { return listShown(page, "tripList", 1); });
    }
    return 0;
}
