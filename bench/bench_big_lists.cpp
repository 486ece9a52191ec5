// Big lists: the ideas page, the computer tabs and the network tabs each given 100,000 rows by the
// service. For each: the time from the service's reply to the first painted frame that shows
// them, and the memory the page took (resident growth, and the peak of the whole process). Beside
// it, the size of the answer and what reading it as JSON alone takes, the floor under the first
// frame while answers are read on the window's thread.
//   bench_big_lists [rows] [only the measures whose name starts so]
#include "ListFrames.h"
#include "base/Json.h"
#include "screens/computer/ComputerScreen.h"
#include "screens/ideas/IdeasScreen.h"
#include "screens/network/NetworkScreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollArea>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using listframes::memoryMiB;
using listframes::ms;

// The widget whose paint shows the rows, once they are there; null before.
using Shown = std::function<QWidget*(QWidget* page)>;

// Opens `make()`, waits for its held request, releases it and waits for the first paint inside
// what `shown` names once it returns it. Only the measures whose name holds `only` run.
void measure(const char* what, const char* only, FakeService& service, const FakeReply& answer,
             const std::function<QWidget*()>& make, const Shown& shown) {
    if (!std::string_view(what).starts_with(only)) return;
    QElapsedTimer parse;
    parse.start();
    const bool read =
        !json::tryParse(std::string_view(answer.body.constData(), size_t(answer.body.size()))).is_discarded();
    const qint64 parsed = parse.nsecsElapsed();
    const double before = memoryMiB().first;
    std::unique_ptr<QWidget> page(make());
    if (!listframes::showPage(*page, {1000, 800})) return;
    QWidget* target = nullptr;
    const listframes::ReplyFrame frame = listframes::replyToPaint(
        service, page.get(), [&] { return (target = shown(page.get())) != nullptr; }, 60000);
    const auto [after, peak] = memoryMiB();
    std::printf(
        "%-18s reply to rows %8.1f ms, to first frame %8.1f ms; resident +%.0f MiB, process peak %.0f "
        "MiB; answer %.1f MB, JSON %s in %.1f ms\n",
        what, ms(frame.ready), ms(frame.firstPaint), after - before, peak, double(answer.body.size()) / 1e6,
        read ? "read" : "refused", ms(parsed));
    std::fflush(stdout);
    page.reset();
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
    const char* only = argc > 2 ? argv[2] : "";
    listframes::Served served(false);
    if (!served.ready) return 1;
    FakeService& service = served.service;
    AppState& state = served.state;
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
        const FakeReply answer = FakeReply::json(ideas).held();
        service.route("GET", QStringLiteral("/api/ideas"), answer);
        measure(
            "ideas", only, service, answer, [&] { return new IdeasScreen(state); },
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
        const FakeReply answer = FakeReply::json(commands).held();
        service.route("GET", QStringLiteral("/api/computer/commands"), answer);
        measure(
            "computer terminal", only, service, answer,
            [&] { return new ComputerScreen(state, ComputerScreen::terminal); },
            [&](QWidget* page) { return listShown(page, "receiptList", rows); });
    }
    {
        Json items = Json::array();
        for (int i = 0; i < rows; ++i)
            items.push_back({{"name", "report-" + n(i) + ".md"},
                             {"path", "report-" + n(i) + ".md"},
                             {"text", true},
                             {"size", 1000 + i}});
        const FakeReply answer = FakeReply::json(Json{{"items", items}}).held();
        service.route("GET", QStringLiteral("/api/computer/files"), answer);
        measure(
            "computer files", only, service, answer,
            [&] { return new ComputerScreen(state, ComputerScreen::files); },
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
        const FakeReply answer = FakeReply::json(tools).held();
        service.route("GET", QStringLiteral("/api/computer/tools"), answer);
        measure(
            "computer tools", only, service, answer,
            [&] { return new ComputerScreen(state, ComputerScreen::tools); },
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
    const auto todayShown = [](QWidget* page) -> QWidget* {
        auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("todayScroll"));
        QWidget* picks = page->findChild<QWidget*>(QStringLiteral("todayPicks"));
        return scroll && picks && picks->isVisible() ? scroll->viewport() : nullptr;
    };
    {
        Json picks = Json::array();
        for (int i = 0; i < rows; ++i)
            picks.push_back({{"id", "c-" + n(i)},
                             {"contact", contact(i)},
                             {"why", "Changed jobs last week"},
                             {"opener", "Congratulations on the new role!"}});
        const FakeReply answer = FakeReply::json(Json{{"picks", picks}}).held();
        service.route("GET", QStringLiteral("/api/network/today"), answer);
        measure(
            "network today", only, service, answer, [&] { return network(NetworkScreen::today); },
            todayShown);
    }
    {
        // Long texts: 60 picks whose every text is 50,000 characters of words (past what any
        // field keeps, so as costly to show as longer ones), and one pick with a 10 MB reason.
        std::string words;
        while (words.size() < 50000)
            words += "congratulations on the new role ";
        Json picks = Json::array();
        for (int i = 0; i < 60; ++i) {
            Json person = {{"id", "c-" + n(i)}, {"name", words}, {"title", words},
                           {"company", words},  {"city", words}, {"country", words}};
            picks.push_back({{"id", "c-" + n(i)}, {"contact", person}, {"why", words}, {"opener", words}});
        }
        const FakeReply answer = FakeReply::json(Json{{"picks", picks}}).held();
        service.route("GET", QStringLiteral("/api/network/today"), answer);
        measure(
            "network today texts", only, service, answer, [&] { return network(NetworkScreen::today); },
            todayShown);
        std::string huge;
        while (huge.size() < 10 * 1024 * 1024)
            huge += words;
        const FakeReply huge10 =
            FakeReply::json(
                Json{{"picks",
                      Json::array(
                          {{{"id", "c-1"}, {"contact", contact(1)}, {"why", huge}, {"opener", huge}}})}})
                .held();
        service.route("GET", QStringLiteral("/api/network/today"), huge10);
        measure(
            "network today 10MB", only, service, huge10, [&] { return network(NetworkScreen::today); },
            todayShown);
    }
    service.route("GET", QStringLiteral("/api/network/today"),
                  FakeReply::json(Json{{"picks", Json::array()}}));
    {
        Json contacts = Json::array();
        for (int i = 0; i < rows; ++i)
            contacts.push_back(contact(i));
        const FakeReply answer = FakeReply::json(Json{{"contacts", contacts}, {"total", rows}}).held();
        service.route("GET", QStringLiteral("/api/network/contacts"), answer);
        measure(
            "network people", only, service, answer, [&] { return network(NetworkScreen::people); },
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
        const FakeReply answer = FakeReply::json(campaigns).held();
        service.route("GET", QStringLiteral("/api/network/campaigns"), answer);
        measure(
            "network campaigns", only, service, answer, [&] { return network(NetworkScreen::campaigns); },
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
        const FakeReply answer = FakeReply::json(review).held();
        service.route("GET", QStringLiteral("/api/network/review"), answer);
        measure(
            "network review", only, service, answer, [&] { return network(NetworkScreen::review); },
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
        const FakeReply answer = FakeReply::json(Json{{"trips", trips}}).held();
        service.route("GET", QStringLiteral("/api/network/trips"), answer);
        measure(
            "network trips", only, service, answer, [&] { return network(NetworkScreen::trips); },
            [&](QWidget* page) { return listShown(page, "tripList", 1); });
    }
    return 0;
}
