// Big lists: the ideas page, the computer tabs and the network tabs each given 100,000 rows by the
// service. For each: the time from the service's reply to the first painted frame that shows
// them, and the memory the page took (resident growth, and the peak of the whole process). Beside
// it, the size of the answer and what reading it as JSON alone takes, the floor under the first
// frame while answers are read on the window's thread. The activity log (10,000 entries whatever
// the row count), the work lists and a campaign's people also give the longest of 100 scroll steps
// over the whole list.
//   bench_big_lists [rows] [only the measures whose name starts so]
#include "ListFrames.h"
#include "base/Json.h"
#include "screens/activity/ActivityScreen.h"
#include "screens/computer/ComputerScreen.h"
#include "screens/ideas/IdeasScreen.h"
#include "screens/network/CampaignScreen.h"
#include "screens/network/NetworkScreen.h"
#include "screens/work/WorkScreen.h"
#include "ui/RowListView.h"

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

// measure(), then 100 scroll steps over the list `shown` names.
void measureScrolled(const char* what, const char* only, FakeService& service,
                     const std::function<QWidget*()>& make,
                     const std::function<QAbstractScrollArea*(QWidget*)>& list,
                     const std::function<bool(QWidget*)>& ready) {
    if (!std::string_view(what).starts_with(only)) return;
    const double before = memoryMiB().first;
    std::unique_ptr<QWidget> page(make());
    if (!listframes::showPage(*page, {1000, 800})) return;
    QAbstractScrollArea* area = nullptr;
    const listframes::ReplyFrame frame = listframes::replyToPaint(
        service, page.get(),
        [&] {
            area = list(page.get());
            return area && area->isVisible() && ready(page.get());
        },
        60000);
    const auto [after, peak] = memoryMiB();
    std::printf(
        "%-18s reply to rows %8.1f ms, to first frame %8.1f ms; resident +%.0f MiB, process peak %.0f "
        "MiB\n",
        what, ms(frame.ready), ms(frame.firstPaint), after - before, peak);
    if (area) listframes::scrollSteps(area, what);
    std::fflush(stdout);
    page.reset();
    QCoreApplication::processEvents();
}

// The activity log, the work lists and a campaign's people.
void activityAndWork(FakeService& service, AppState& state, int rows, const char* only) {
    {
        static const char* const decisions[] = {"approved", "granted", "rejected", "flagged",
                                                "unknown",  "auto",    "edited"};
        Json audit = Json::array();
        for (int i = 0; i < 10000; ++i) {
            Json entry = {{"ts", "2026-12-14T09:" + n(10 + i % 50) + ":00"},
                          {"tool", "tool_" + n(i % 40)},
                          {"result_summary", "Call number " + n(i) +
                                                 " read three pages and wrote a summary of what it found "
                                                 "there, long enough to need two lines in a list row."}};
            if (i % 8 != 7) entry["decision"] = decisions[i % 7];
            audit.push_back(entry);
        }
        for (const char* path : {"/api/grants", "/api/goals", "/api/watches", "/api/reminders", "/api/tasks"})
            service.route("GET", QString::fromLatin1(path), FakeReply::json(Json::array()));
        service.route("GET", QStringLiteral("/api/activity"), FakeReply::json(audit).held());
        measureScrolled(
            "activity log", only, service, [&] { return new ActivityScreen(state, ActivityScreen::did); },
            [](QWidget* page) -> QAbstractScrollArea* {
                return static_cast<ActivityScreen*>(page)->auditList();
            },
            [](QWidget* page) { return static_cast<ActivityScreen*>(page)->audit().has_value(); });
    }

    // The work screen loads its four lists, then the inbox; the list measured is held.
    Json tasks = Json::array();
    Json reminders = Json::array();
    Json notifications = Json::array();
    static const char* const statuses[] = {"running", "paused", "scheduled", "failed", "done"};
    for (int i = 0; i < rows; ++i) {
        tasks.push_back({{"id", "task-" + n(i)},
                         {"title", "Task number " + n(i) + " with a title of ordinary length"},
                         {"status", statuses[i % 5]},
                         {"note", "a short note from the agent"}});
        reminders.push_back({{"id", "r" + n(i)},
                             {"text", "Call the dentist about the appointment " + n(i)},
                             {"at", "2026-12-" + n(15 + i % 14) + "T10:00:00Z"},
                             {"status", "pending"}});
        notifications.push_back({{"id", "n" + n(i)},
                                 {"kind", "task_done"},
                                 {"title", "The weekly summary is ready " + n(i)},
                                 {"body", "Three new receipts and a reply from the landlord."},
                                 {"created_at", "2026-12-14T09:" + n(10 + i % 50) + ":00Z"}});
    }
    const struct {
        const char* what;
        const char* path;
        const Json& items;
        WorkScreen::Tab tab;
    } work[] = {{"work tasks", "/api/tasks", tasks, WorkScreen::tasks},
                {"work reminders", "/api/reminders", reminders, WorkScreen::reminders},
                {"work notifications", "/api/notifications", notifications, WorkScreen::notifications}};
    for (const auto& list : work) {
        for (const auto& other : work)
            service.route("GET", QString::fromLatin1(other.path), FakeReply::json(Json::array()));
        service.route("GET", QString::fromLatin1(list.path), FakeReply::json(list.items).held());
        // The notifications are a page of their own around their list.
        const auto listOf = [&list](QWidget* page) {
            return list.tab == WorkScreen::notifications
                       ? page->findChild<RowListView*>(QStringLiteral("notificationsList"))
                       : static_cast<WorkScreen*>(page)->list(list.tab);
        };
        measureScrolled(
            list.what, only, service, [&] { return new WorkScreen(state, list.tab); },
            [&](QWidget* page) -> QAbstractScrollArea* { return listOf(page); },
            [&](QWidget* page) { return listOf(page)->model()->rowCount() >= rows; });
    }

    {
        Json enrollments = Json::array();
        for (int i = 0; i < rows; ++i)
            enrollments.push_back({{"contact",
                                    {{"id", "p" + n(i)},
                                     {"name", "Person " + n(i) + " Surname"},
                                     {"title", "Founder"},
                                     {"company", "Company " + n(i % 97)}}},
                                   {"state", i % 2 ? "scheduled" : "review"},
                                   {"sent", i % 4}});
        service.route("GET", QStringLiteral("/api/network/campaigns/*"),
                      FakeReply::json(Json{{"name", "Reconnect with fintech founders"},
                                           {"status", "active"},
                                           {"mode", "copilot"},
                                           {"people", rows},
                                           {"enrollments", enrollments}})
                          .held());
        measureScrolled(
            "campaign people", only, service, [&] { return new CampaignScreen(state, QStringLiteral("k1")); },
            [](QWidget* page) {
                return page->findChild<QAbstractScrollArea*>(QStringLiteral("campaignContent"));
            },
            [](QWidget* page) { return static_cast<CampaignScreen*>(page)->campaign().has_value(); });
    }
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
    activityAndWork(service, state, rows, only);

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
