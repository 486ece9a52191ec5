// Big lists: the ideas page, the computer tabs, the network tabs, the activity log and the work
// lists each given 100,000 rows by the service (the activity log 10,000). For each, from the
// service's reply: when the rows are ready, the first painted frame that shows them, when the
// last row has its place (lists that size their rows over later turns), the longest event-loop
// turn meanwhile, the longest of 100 scroll steps over the whole list, and the memory the page
// took (resident growth, and the peak of the whole process).
// Then the ideas, today, review and campaigns pages given that many small rows (each map only its
// key), as many as an answer within the client's cap can hold.
//   bench_big_lists [rows] [only the measures whose name starts so]
// With MORVIK_BENCH_PERF_CTL set (see ListFrames.h) perf samples only from reply to last row.
//
// Before them, the start: the shell shown while every load of a signed-in start (and the loads
// that follow it) is answered, every list answer in one shape: 10,000,000 empty maps, 100,000 full
// elements, 1,000,000 small elements. For each shape: the longest gap of a 5 ms timer on the
// window's thread from the first load until all have settled, and the peak resident memory
// meanwhile. The service answers from a thread of its own, so its writing is not counted.
//   bench_big_lists 0 start   (the start only)
#include "AllocatorTuning.h"
#include "ListFrames.h"
#include "base/Json.h"
#include "screens/activity/ActivityScreen.h"
#include "screens/computer/ComputerScreen.h"
#include "screens/ideas/IdeasScreen.h"
#include "screens/network/CampaignScreen.h"
#include "screens/network/NetworkScreen.h"
#include "screens/shell/Shell.h"
#include "screens/work/WorkScreen.h"
#include "state/CallAnswers.h"
#include "state/WorkCalls.h"
#include "ui/RowListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using listframes::memoryMiB;
using listframes::ms;

// One measured page. `answer` builds the service's answer (only for the measures that run) and
// routes it held; the predicates look at the page once it is shown.
struct Case {
    // Compared with the second argument by its beginning, and printed as the first column of the
    // result.
    const char* what;
    QString path; // where the held answer is routed; given an empty answer afterwards
    // A function and not a finished reply, so a skipped measure builds no rows and the large
    // bodies need not all exist at once.
    std::function<FakeReply()> answer;
    // Returns a new page without a parent; run() takes ownership and deletes it once its figures
    // are printed.
    std::function<QWidget*()> make;
    // Called after the event-loop turns while the clock runs, so its own cost is part of the times
    // and it should stay cheap.
    std::function<bool(QWidget*)> ready; // the rows are in the page
    // What scrolls the rows; none when nothing does.
    std::function<QAbstractScrollArea*(QWidget*)> scrolled = [](QWidget*) { return nullptr; };
    // The last row has its place; by default as soon as the rows are ready.
    std::function<bool(QWidget*)> sized = [](QWidget*) { return true; };
};

// Answers to requests the last page left behind (a state reload of the same list) are sent now,
// outside any measure.
void settle(FakeService& service) {
    // The wait ends after 100 ms in which no held request turned up. Each release starts it again,
    // since an answer may lead to a further request: a release at 60 ms moves the end to 160 ms at
    // the earliest.
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 100) {
        if (service.heldCount() > 0) {
            service.release();
            quiet.restart();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Measures one page: routes the held answer, shows the page, lets replyToPaint() release the
// answer and time the first frame, then keeps turning the event loop until the last row is placed.
// Memory is read next and scrolling comes last, so that neither disturbs the times before it.
void run(const Case& c, const char* only, FakeService& service) {
    // An empty `only` matches each name. A beginning can match several: "network today" also runs
    // the texts, 1MB and 10MB measures, and "small" runs the four small ones.
    if (!std::string_view(c.what).starts_with(only)) return;
    // Must come before the new route and the memory reading: a request still held from the page
    // before would otherwise be released as if it were this page's.
    settle(service);
    // The answer is built before the first memory reading, so the rows' Json and the finished body
    // do not count as growth caused by the page.
    const FakeReply answer = c.answer().held();
    service.route("GET", c.path, answer);
    const double before = memoryMiB().first;
    std::unique_ptr<QWidget> page(c.make());
    if (!listframes::showPage(*page, {1000, 800})) return;
    QElapsedTimer clock;
    clock.start();
    // The whole page is passed as the viewport, so a paint of any widget inside it counts as the
    // frame. The wait ends after 60 seconds, and what did not come by then stays -1.
    listframes::ReplyFrame frame = listframes::replyToPaint(
        service, page.get(), [&] { return c.ready(page.get()); }, 60000);
    // From the first frame on, until the last row has its place.
    qint64 sized = -1;
    // Without a first frame there is nothing to add to, so the last row's time stays -1 as well.
    if (frame.firstPaint >= 0) {
        QElapsedTimer settled;
        settled.start();
        // The clock that timed the first frame ended with replyToPaint(), so the time until the
        // last row is the sum of two spans: a frame at 300 ms and 50 ms more of sizing give 350
        // ms.
        const qint64 offset = frame.firstPaint;
        // The check comes before the turn, so a page whose rows are placed already spends no
        // further turn here. Turns in this loop can raise the longest turn found before the first
        // frame.
        while (!c.sized(page.get()) && settled.elapsed() < 20000) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents();
            frame.longestTurn = std::max(frame.longestTurn, turn.nsecsElapsed());
        }
        // Asked again because the loop also ends after 20 seconds; a list still unfinished then
        // must not be given a time.
        if (c.sized(page.get())) sized = offset + settled.nsecsElapsed();
    }
    // Ends the sampling that replyToPaint() enabled, before the scroll steps. It does nothing when
    // no control fifo is open.
    listframes::perfControl("disable");
    // Read before scrolling, so what painting further rows takes is left out of the growth. The
    // peak is not reset between pages: a page measured after a heavier one shows the heavier one's
    // peak, and a run with just that page's name avoids this.
    const auto [after, peak] = memoryMiB();
    qint64 step = -1;
    // The first of the pair is the longest step. Pages without a scrolled area, or without a
    // frame, keep -1.
    if (QAbstractScrollArea* area = c.scrolled(page.get()); area && frame.firstPaint >= 0)
        step = listframes::scrollTimes(area).first;
    // A time that was never reached is -1 ns and appears here as -0.0 ms. Memory is in MiB of
    // 1,048,576 bytes, the answer in MB of 1,000,000.
    std::printf("%-20s rows %7.1f ms, first frame %7.1f ms, last row sized %7.1f ms, longest turn %7.1f ms, "
                "longest scroll step %5.2f ms; resident +%.0f MiB, peak %.0f MiB; answer %.1f MB\n",
                c.what, ms(frame.ready), ms(frame.firstPaint), ms(sized), ms(frame.longestTurn), ms(step),
                after - before, peak, double(answer.body.size()) / 1e6);
    // Output to a pipe or file is buffered in blocks; flushing shows each line when its measure
    // ends and keeps it if a later one is stopped.
    std::fflush(stdout);
    // The page goes first, then its path gets an empty answer, then what is still held is
    // released. Later pages that load this list beside their own thus do not get the big answer
    // again.
    page.reset();
    service.route("GET", c.path, FakeReply::json(Json::array()));
    settle(service);
}

// Finds a child at any depth by its object name and type. A child that exists but is hidden,
// itself or through a parent, gives null, so a page still showing its loading state does not pass
// as ready.
template <typename List> List* visibleChild(QWidget* page, const char* name) {
    auto* child = page->findChild<List*>(QLatin1String(name));
    return child && child->isVisible() ? child : nullptr;
}

// The list of that name once it is shown with at least `rows` rows.
std::function<bool(QWidget*)> listHolds(const char* name, int rows) {
    // The name is kept as a bare pointer, so it must outlive the returned function; the callers
    // pass string literals.
    return [name, rows](QWidget* page) {
        auto* list = visibleChild<QListView>(page, name);
        return list && list->model()->rowCount() >= rows;
    };
}

// A view that lays out its rows in batches has no valid rectangle for a row it has not reached, so
// the last row's rectangle shows that all are placed. No list, or one without rows (the index of
// row -1 is invalid), counts as not placed.
bool lastRowPlaced(QListView* list) {
    if (!list) return false;
    const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
    return last.isValid() && list->visualRect(last).isValid();
}

std::function<bool(QWidget*)> listSized(const char* name) {
    // Looks the list up on each call and does not ask whether it is visible: run() calls this
    // after the rows were ready. A missing list gives null, which lastRowPlaced() accepts.
    return [name](QWidget* page) { return lastRowPlaced(page->findChild<QListView*>(QLatin1String(name))); };
}

// List views and scroll areas share this base class, so the same helper serves pages that scroll a
// list and pages that scroll their whole content.
std::function<QAbstractScrollArea*(QWidget*)> scrolledBy(const char* name) {
    return [name](QWidget* page) { return page->findChild<QAbstractScrollArea*>(QLatin1String(name)); };
}

// Gives a std::string, so that a literal can be joined to it: "c-" + n(3) is "c-3".
std::string n(int i) {
    return std::to_string(i);
}

// A list answer of `rows` small maps, each only its key and what a page needs to take it (`extra`,
// the map's further fields): `{"<key>":"<prefix><i>"<extra>}`, inside a map under `wrap` when one is
// given. A million of them stay below the client's answer cap.
FakeReply smallRows(int rows, const char* key, const char* prefix, const char* wrap = nullptr,
                    const char* extra = "") {
    // Two rows with the key "id", the prefix "c-" and the wrap "picks" give
    // {"picks":[{"id":"c-0"},{"id":"c-1"}]}. Nothing is escaped, so the arguments must be valid
    // inside JSON, and `extra` has to begin with its own comma.
    QByteArray body;
    // An estimate, not a limit: {"id":"i99999"} takes 15 bytes, and longer rows just make the
    // array grow. The cast comes before the product, which would overflow an int from about 89
    // million rows.
    body.reserve(qsizetype(rows) * 24 + 32);
    if (wrap) body += QByteArray("{\"") + wrap + "\":";
    body += '[';
    for (int i = 0; i < rows; ++i) {
        if (i) body += ',';
        body += QByteArray("{\"") + key + "\":\"" + prefix + QByteArray::number(i) + "\"" + extra + "}";
    }
    body += ']';
    if (wrap) body += '}';
    return FakeReply::text(body, 200, "application/json");
}

// A full contact, shared by the today, people, review and trips answers. Names are distinct, while
// companies repeat after 97.
Json contact(int i) {
    return Json{{"id", "c-" + n(i)}, {"name", "Person " + n(i) + " Surname"},
                {"title", "CTO"},    {"company", "Company " + n(i % 97)},
                {"city", "Pune"},    {"country", "India"}};
}

// Ready for every work list: the list of that tab with all its rows.
Case workCase(AppState& state, const char* what, const char* path, WorkScreen::Tab tab, int rows,
              std::function<Json(int)> item) {
    // Copied into the three functions below, so ready, scrolled and sized look at the same list.
    // The cast holds because this case's `make` returns a WorkScreen.
    const auto listOf = [tab](QWidget* page) -> QListView* {
        // The notifications are a page of their own around their list.
        return tab == WorkScreen::notifications
                   ? page->findChild<RowListView*>(QStringLiteral("notificationsList"))
                   : static_cast<WorkScreen*>(page)->list(tab);
    };
    // The values follow the order of Case's fields: name, path, answer, make, ready, scrolled,
    // sized.
    return {what,
            QString::fromLatin1(path),
            [rows, item] {
                // `rows` and `item` are captured by value, as this runs long after workCase() has
                // returned.
                Json items = Json::array();
                for (int i = 0; i < rows; ++i)
                    items.push_back(item(i));
                return FakeReply::json(items);
            },
            [&state, tab] { return new WorkScreen(state, tab); },
            [listOf, tab, rows](QWidget* page) {
                // The screen keeps the first work items (and a row counting the rest); the
                // notifications are the state's, which keeps fewer.
                const qsizetype kept =
                    tab == WorkScreen::notifications ? calls::keptRecords : work::keptItems;
                // Looked up anew at each check, since the list may not be there or not be shown
                // yet. The row count asked for is the smaller of what was sent and what is kept:
                // asking for all 100,000 would never hold on a page that keeps fewer.
                QListView* list = listOf(page);
                return list && list->isVisible() && list->model()->rowCount() >= qMin<qsizetype>(rows, kept);
            },
            listOf,
            [listOf](QWidget* page) { return lastRowPlaced(listOf(page)); }};
}

// --- The start ------------------------------------------------------------------------------------

// One list the start asks for: a full element of it and a small one (the least it reads).
struct StartList {
    const char* path;
    std::function<Json(int)> full;
    std::function<Json(int)> small;
    bool inMap = false; // the list is the answer's "categories"
};

// measureStart() routes each of these paths with a body from shapeBody(), so all lists of one
// start have the same shape and length. For the empty shape neither function is called.
const StartList startLists[] = {
    {"/api/threads",
     [](int i) {
         return Json{{"id", "th" + n(i)},
                     {"title", "Trip to Pune and the hotel " + n(i)},
                     {"updated_at", "2026-12-14T09:10:00Z"}};
     },
     [](int i) {
         return Json{{"id", n(i)}};
     }},
    {"/api/notifications",
     [](int i) {
         return Json{{"id", "n" + n(i)},
                     {"kind", "task_done"},
                     {"title", "The weekly summary is ready " + n(i)},
                     {"body", "Three new receipts and a reply from the landlord."},
                     {"created_at", "2026-12-14T09:10:00Z"}};
     },
     [](int i) {
         // More than an id here: kind and title are given too, as short as they can be while still
         // holding text.
         return Json{{"id", n(i)}, {"kind", "k"}, {"title", "t"}};
     }},
    {"/api/goals",
     [](int i) {
         return Json{{"id", "g" + n(i)},
                     {"title", "Run three times a week " + n(i)},
                     {"cadence", "daily"},
                     {"status", "active"},
                     {"next_check_at", "2026-12-15T08:00:00Z"}};
     },
     [](int i) {
         return Json{{"id", n(i)}};
     }},
    {"/api/reminders",
     [](int i) {
         return Json{{"id", "r" + n(i)},
                     {"text", "Call the dentist about the appointment " + n(i)},
                     {"at", "2026-12-15T10:00:00Z"},
                     {"status", "pending"}};
     },
     [](int i) {
         return Json{{"id", n(i)}};
     }},
    {"/api/watches",
     [](int i) {
         return Json{{"id", "w" + n(i)},
                     {"target", "Flights to Lisbon " + n(i)},
                     {"condition", "under 100"},
                     {"cadence_minutes", 60},
                     {"status", "active"}};
     },
     [](int i) {
         return Json{{"id", n(i)}};
     }},
    {"/api/tasks",
     [](int i) {
         return Json{{"id", "t" + n(i)},
                     {"title", "Task number " + n(i) + " with a title of ordinary length"},
                     {"status", "running"},
                     {"question", "Which account should I use?"}};
     },
     [](int i) {
         // The status stays in the small element, so small tasks are running ones just like the
         // full ones.
         return Json{{"id", n(i)}, {"status", "running"}};
     }},
    {"/api/dashboards",
     [](int i) {
         return Json{{"category", "c" + n(i)},
                     {"title", "Money " + n(i)},
                     {"icon", "$"},
                     {"headline", "Three bills due"},
                     {"has_data", true},
                     {"high", 1},
                     {"actions", 2},
                     {"top", Json::array({{{"text", "Rent due"}}})}};
     },
     [](int i) {
         // Dashboards are told apart by their category and carry no id in either shape.
         return Json{{"category", n(i)}};
     }},
    {"/api/ideas",
     [](int i) {
         return Json{{"id", "i" + n(i)},
                     {"title", "Renew the car insurance " + n(i)},
                     {"why", "The policy ends on 3 January."},
                     {"status", "new"}};
     },
     [](int i) {
         return Json{{"id", n(i)}};
     }},
    {"/api/me/announcements",
     [](int i) {
         return Json{{"id", "a" + n(i)}, {"title", "New"}, {"body", "Something new"}};
     },
     [](int i) {
         return Json{{"id", n(i)}};
     }},
    {"/api/connectors",
     [](int i) {
         // All categories name the same group, and each holds one connector with an id of its own,
         // so the full shape also has nested maps and arrays to read.
         return Json{{"id", "cat" + n(i)},
                     {"title", "Money " + n(i)},
                     {"group", {{"id", "money"}, {"title", "Money"}, {"order", 1}}},
                     {"connectors", Json::array({{{"id", "x" + n(i)}, {"name", "Bank"}}})}};
     },
     [](int i) {
         return Json{{"id", n(i)}, {"title", "t"}};
     },
     true},
};

struct Shape {
    const char* name;
    // Elements in each list, not in all together: with ten lists, 10,000,000 empty maps mean
    // 100,000,000 in one start.
    int count;
    enum { empty, full, small } kind;
};

// Writes one list's answer as text. No Json tree of the whole list is made, which for millions of
// elements would need far more memory than the text itself.
QByteArray shapeBody(const StartList& list, const Shape& shape) {
    QByteArray body;
    if (shape.kind == Shape::empty) {
        // The first map takes two bytes and each later one three with its comma, so with the
        // brackets the text has 3 * count + 1 bytes: 30,000,001 for 10,000,000 maps. One
        // allocation is enough.
        body.reserve(3 * qsizetype(shape.count) + 2);
        body += '[';
        for (int i = 0; i < shape.count; ++i)
            body += i ? ",{}" : "{}";
        body += ']';
    } else {
        // Elements differ in length, so nothing is reserved. Each one is built, written and
        // dropped before the next.
        body += '[';
        for (int i = 0; i < shape.count; ++i) {
            if (i) body += ',';
            body +=
                QByteArray::fromStdString((shape.kind == Shape::full ? list.full(i) : list.small(i)).dump());
        }
        body += ']';
    }
    // The wrapped form is {"categories":[...]}; the elements are the same either way.
    return list.inMap ? "{\"categories\":" + body + "}" : body;
}

// Linux then sets the peak (VmHWM, which memoryMiB() reads) back to the present resident size, so
// that each shape gets a peak of its own. If the file cannot be opened, the peak remains that of
// the process so far.
void resetPeak() {
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly)) reset.write("5");
}

// Measures one start with its own service, state and shell, apart from those main() uses for the
// pages. The service is set up here, moved to its own thread, and used from there until it is
// deleted.
void measureStart(const Shape& shape) {
    // On the heap because it has to be deleted on the thread it is moved to, not where this
    // function ends.
    auto* service = new FakeService;
    service->setStrict(false);
    qint64 answered = 0;
    for (const StartList& list : startLists) {
        // Not held: the service may answer as soon as it is asked, as in a real start.
        FakeReply reply = FakeReply::text(shapeBody(list, shape), 200, "application/json");
        answered = std::max<qint64>(answered, reply.body.size());
        service->route("GET", QString::fromLatin1(list.path), reply);
    }
    // These four answers are maps and not lists, so they stay empty in each shape and do not
    // belong in the table.
    for (const char* path : {"/api/settings", "/api/me", "/api/me/phone", "/api/mail/status"})
        service->route("GET", QString::fromLatin1(path), FakeReply::json(Json::object()));
    if (!service->listen()) return;
    // Read while the service still belongs to this thread. After the move, calls from here would
    // run beside its own work.
    const QString base = service->baseUrl();
    QThread serving;
    // Routes and listening come first: moveToThread() has to be called from the object's present
    // thread, and from then on its events are handled by the other one.
    service->moveToThread(&serving);
    serving.start();
    {
        // The inner block ends before the service is deleted, so shell and state are gone by then.
        // The shell is declared after the state it refers to and is therefore destroyed first.
        AppState state;
        state.api()->setBaseUrl(base);
        state.api()->setTokens(QStringLiteral("a"), QStringLiteral("r"));
        Shell shell(state);
        if (listframes::showPage(shell, {1200, 800})) {
            // Handles what showing the window left in the queue, so it counts neither as a stall
            // nor towards the peak.
            QCoreApplication::processEvents();
            resetPeak();
            QElapsedTimer clock;
            clock.start();
            qint64 last = 0;
            qint64 longest = 0;
            QTimer tick;
            tick.setInterval(5);
            QObject::connect(&tick, &QTimer::timeout, [&] {
                // A blocked thread cannot run the timer, so a turn of 80 ms shows as a gap of
                // about 80 ms. An idle loop gives about 5 ms, which is the least this figure can
                // be expected to show.
                const qint64 now = clock.nsecsElapsed();
                longest = std::max(longest, now - last);
                last = now;
            });
            // Started before the loads, so the time spent sending the requests counts as well.
            tick.start();
            bool done = false;
            state.refreshAll([&done] { done = true; });
            // Given up after 240 seconds; the time printed as "loads done" is then about that
            // limit.
            while (!done && clock.elapsed() < 240000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            const qint64 loaded = clock.nsecsElapsed();
            // The loads the start sets off without waiting: ideas, waiting tasks, the announcement.
            QElapsedTimer after;
            // These loads report no end to wait for, so a fixed four seconds are given. They are
            // not in "loads done", but the timer still runs, so their stalls and memory are in the
            // other two figures.
            after.start();
            while (after.elapsed() < 4000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            tick.stop();
            const double peak = memoryMiB().second;
            // The counts at the end show how much of the answers the state holds, so a fast start
            // that took in nothing can be told from a real one.
            std::printf("start, %-22s loads done %8.1f ms, longest stall %7.1f ms, peak resident %5.0f MiB; "
                        "largest answer %.1f MB; %lld threads, %lld dashboards, %lld work items\n",
                        shape.name, ms(loaded), ms(longest), peak, double(answered) / 1e6,
                        static_cast<long long>(state.threads().size()),
                        static_cast<long long>(state.dashboards().size()),
                        static_cast<long long>(state.work().count()));
            std::fflush(stdout);
        }
    }
    // Deletes the service on its own thread and waits until that is done. It must come before
    // quit(): without a running event loop there the call would never be handled and this thread
    // would wait for good.
    QMetaObject::invokeMethod(
        service, [service] { delete service; }, Qt::BlockingQueuedConnection);
    // quit() only asks the loop to end; wait() is needed because destroying a QThread that still
    // runs aborts the program.
    serving.quit();
    serving.wait();
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    // Set before the application and the state exist, so code that reads it while they are built
    // finds it.
    qputenv("MORVIK_TEST_MODE", "1");
    QApplication app(argc, argv);
    // Text that is no number gives 0 rows. In "0 start" the number is just a placeholder, as the
    // start has counts of its own.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const char* only = argc > 2 ? argv[2] : "";
    listframes::Served served(false);
    if (!served.ready) return 1;
    FakeService& service = served.service;
    AppState& state = served.state;
    // The other way round from run(): here "start" must begin with the argument. No argument, "s"
    // and "start" run it, while "small" does not. No page's name begins with "start", so that word
    // runs nothing else.
    if (std::string_view("start").starts_with(only)) {
        const Shape shapes[] = {{"10,000,000 empty maps", 10'000'000, Shape::empty},
                                {"100,000 full elements", 100'000, Shape::full},
                                {"1,000,000 small elements", 1'000'000, Shape::small}};
        for (const Shape& shape : shapes)
            measureStart(shape);
    }
    std::printf("%d rows each\n", rows);

    // Every list a page loads beside the measured one answers empty.
    for (const char* path : {"/api/grants", "/api/goals", "/api/watches", "/api/reminders", "/api/tasks",
                             "/api/notifications", "/api/ideas"})
        service.route("GET", QString::fromLatin1(path), FakeReply::json(Json::array()));
    service.route("GET", QStringLiteral("/api/computer"),
                  FakeReply::json(Json{{"enabled", true}, {"files", 3}}));
    // The totals match the lists served later, so the overview does not contradict the rows beside
    // it.
    service.route("GET", QStringLiteral("/api/network/overview"),
                  FakeReply::json(Json{{"contacts", rows}, {"review_waiting", rows}}));
    for (const char* path : {"/api/network/today", "/api/network/trips"})
        service.route("GET", QString::fromLatin1(path), FakeReply::json(Json::object()));
    // Also covers the lists the network tabs measure; run() puts the held answer over the empty
    // one for its own measure and the empty one back afterwards.
    for (const char* path : {"/api/network/contacts", "/api/network/campaigns", "/api/network/review"})
        service.route("GET", QString::fromLatin1(path), FakeReply::json(Json::array()));

    // Takes a tab and returns the function that makes the screen, as Case::make wants it. The page
    // is thus built when its measure runs and not while the table is filled.
    const auto network = [&state](int tab) {
        return [&state, tab] { return new NetworkScreen(state, tab); };
    };
    const auto todayReady = [](QWidget* page) {
        return visibleChild<QWidget>(page, "todayPicks") != nullptr;
    };
    // Long texts: 60 picks whose every text is 50,000 characters of words (past what any field
    // keeps, so as costly to show as longer ones), 4 picks whose every text is 1 MB (as much as an answer may
    // hold), and one pick with a 10 MB reason and opener.
    std::string words;
    // The phrase has 32 characters, so the loop ends after 1,563 rounds with 50,016.
    while (words.size() < 50000)
        words += "congratulations on the new role ";

    // The table holds functions only, so filling it builds no answer. The measures refer to
    // `state` and `words`, which are declared before it and outlive it.
    const Case cases[] = {
        {"activity log", QStringLiteral("/api/activity"),
         [] {
             static const char* const decisions[] = {"approved", "granted", "rejected", "flagged",
                                                     "unknown",  "auto",    "edited"};
             // Always 10,000 entries, whatever number of rows was asked for on the command line.
             Json audit = Json::array();
             for (int i = 0; i < 10000; ++i) {
                 Json entry = {{"ts", "2026-12-14T09:" + n(10 + i % 50) + ":00"},
                               {"tool", "tool_" + n(i % 40)},
                               {"result_summary", "Call number " + n(i) +
                                                      " read three pages and wrote a summary of what it "
                                                      "found there, long enough to need two lines in a "
                                                      "list row."}};
                 // Entry 8 gets "granted", while entries 7 and 15 have no "decision" key, so rows
                 // without one are drawn too.
                 if (i % 8 != 7) entry["decision"] = decisions[i % 7];
                 audit.push_back(entry);
             }
             return FakeReply::json(audit);
         },
         [&state] { return new ActivityScreen(state, ActivityScreen::did); },
         [](QWidget* page) { return static_cast<ActivityScreen*>(page)->audit().has_value(); },
         [](QWidget* page) -> QAbstractScrollArea* {
             return static_cast<ActivityScreen*>(page)->auditList();
         },
         [](QWidget* page) { return lastRowPlaced(static_cast<ActivityScreen*>(page)->auditList()); }},
        workCase(
            state, "work tasks", "/api/tasks", WorkScreen::tasks, rows,
            [](int i) {
                // The statuses take turns, so each has a fifth of the tasks: rows 0, 5 and 10 are
                // running.
                static const char* const statuses[] = {"running", "paused", "scheduled", "failed", "done"};
                return Json{{"id", "task-" + n(i)},
                            {"title", "Task number " + n(i) + " with a title of ordinary length"},
                            {"status", statuses[i % 5]},
                            {"note", "a short note from the agent"}};
            }),
        workCase(state, "work reminders", "/api/reminders", WorkScreen::reminders, rows,
                 [](int i) {
                     // Days run from 15 to 28 and begin again: reminder 13 falls on the 28th,
                     // reminder 14 on the 15th.
                     return Json{{"id", "r" + n(i)},
                                 {"text", "Call the dentist about the appointment " + n(i)},
                                 {"at", "2026-12-" + n(15 + i % 14) + "T10:00:00Z"},
                                 {"status", "pending"}};
                 }),
        workCase(state, "work notifications", "/api/notifications", WorkScreen::notifications, rows,
                 [](int i) {
                     return Json{{"id", "n" + n(i)},
                                 {"kind", "task_done"},
                                 {"title", "The weekly summary is ready " + n(i)},
                                 {"body", "Three new receipts and a reply from the landlord."},
                                 {"created_at", "2026-12-14T09:" + n(10 + i % 50) + ":00Z"}};
                 }),
        {"campaign people", QStringLiteral("/api/network/campaigns/*"),
         [rows] {
             // Even people wait for review and odd ones are scheduled, with 0 to 3 messages sent:
             // person 5 is scheduled with 1.
             Json enrollments = Json::array();
             for (int i = 0; i < rows; ++i)
                 enrollments.push_back({{"contact",
                                         {{"id", "p" + n(i)},
                                          {"name", "Person " + n(i) + " Surname"},
                                          {"title", "Founder"},
                                          {"company", "Company " + n(i % 97)}}},
                                        {"state", i % 2 ? "scheduled" : "review"},
                                        {"sent", i % 4}});
             return FakeReply::json(Json{{"name", "Reconnect with fintech founders"},
                                         {"status", "active"},
                                         {"mode", "copilot"},
                                         {"people", rows},
                                         {"enrollments", enrollments}});
         },
         [&state] { return new CampaignScreen(state, QStringLiteral("k1")); },
         [rows](QWidget* page) {
             // Found by type alone, so it is the first list view in the page. The scroll steps go
             // to "campaignContent" instead, the area around it, which moves the list with the
             // rest of the page.
             auto* list = page->findChild<QListView*>();
             // The page lists the first people and counts the rest.
             return static_cast<CampaignScreen*>(page)->campaign().has_value() && list &&
                    list->model()->rowCount() >= qMin<qsizetype>(rows, Campaign::keptEnrollments);
         },
         scrolledBy("campaignContent"),
         [](QWidget* page) { return lastRowPlaced(page->findChild<QListView*>()); }},
        {"ideas", QStringLiteral("/api/ideas"),
         [rows] {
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
             return FakeReply::json(ideas);
         },
         [&state] { return new IdeasScreen(state); },
         // The page shows its first tiles and counts the rest.
         [rows](QWidget* page) {
             // A visible scroll area alone does not prove that tiles are there. With more ideas
             // than tiles, the "ideasMore" widget shows that the rest was counted; with fewer, it
             // would not come, so a button stands for the tiles.
             return visibleChild<QScrollArea>(page, "ideasScroll") &&
                    (rows > IdeasScreen::shownTiles ? visibleChild<QWidget>(page, "ideasMore") != nullptr
                                                    : !page->findChildren<QPushButton*>().isEmpty());
         },
         scrolledBy("ideasScroll")},
        {"computer terminal", QStringLiteral("/api/computer/commands"),
         [rows] {
             // Each output holds a tab and a line break, so the rows have more than plain words to
             // show.
             Json commands = Json::array();
             for (int i = 0; i < rows; ++i)
                 commands.push_back({{"command", "python3 job_" + n(i) + ".py"},
                                     {"exit_code", 0},
                                     {"duration_ms", 120},
                                     {"started_at", "2026-12-14T09:12:00Z"},
                                     {"stdout", "row " + n(i) + "\tdone\n"},
                                     {"stderr", ""},
                                     {"source", "agent"}});
             return FakeReply::json(commands);
         },
         [&state] { return new ComputerScreen(state, ComputerScreen::terminal); },
         listHolds("receiptList", rows), scrolledBy("receiptList"), listSized("receiptList")},
        {"computer files", QStringLiteral("/api/computer/files"),
         [rows] {
             // Sizes start at 1,000 and grow by one, so no two files share a size or a name.
             Json items = Json::array();
             for (int i = 0; i < rows; ++i)
                 items.push_back({{"name", "report-" + n(i) + ".md"},
                                  {"path", "report-" + n(i) + ".md"},
                                  {"text", true},
                                  {"size", 1000 + i}});
             return FakeReply::json(Json{{"items", items}});
         },
         [&state] { return new ComputerScreen(state, ComputerScreen::files); }, listHolds("fileList", rows),
         scrolledBy("fileList"), listSized("fileList")},
        {"computer tools", QStringLiteral("/api/computer/tools"),
         [rows] {
             Json tools = Json::array();
             for (int i = 0; i < rows; ++i)
                 tools.push_back({{"name", "monthly_report_" + n(i)},
                                  {"description", "Sums the month's receipts into a short report."},
                                  {"language", "python"},
                                  {"uses", i % 20},
                                  {"args", {{"month", "the month, as 2026-12"}}}});
             return FakeReply::json(tools);
         },
         [&state] { return new ComputerScreen(state, ComputerScreen::tools); }, listHolds("toolList", rows),
         scrolledBy("toolList"), listSized("toolList")},
        {"network today", QStringLiteral("/api/network/today"),
         [rows] {
             Json picks = Json::array();
             for (int i = 0; i < rows; ++i)
                 picks.push_back({{"id", "c-" + n(i)},
                                  {"contact", contact(i)},
                                  {"why", "Changed jobs last week"},
                                  {"opener", "Congratulations on the new role!"}});
             return FakeReply::json(Json{{"picks", picks}});
         },
         network(NetworkScreen::today), todayReady, scrolledBy("todayScroll")},
        {"network today texts", QStringLiteral("/api/network/today"),
         [&words] {
             // Seven texts in each of 60 picks, five of them in the contact: 420 texts of 50,016
             // characters make an answer of about 21 MB.
             Json picks = Json::array();
             for (int i = 0; i < 60; ++i) {
                 Json person = {{"id", "c-" + n(i)}, {"name", words}, {"title", words},
                                {"company", words},  {"city", words}, {"country", words}};
                 picks.push_back(
                     {{"id", "c-" + n(i)}, {"contact", person}, {"why", words}, {"opener", words}});
             }
             return FakeReply::json(Json{{"picks", picks}});
         },
         network(NetworkScreen::today), todayReady, scrolledBy("todayScroll")},
        {"network today 1MB", QStringLiteral("/api/network/today"),
         [&words] {
             // Grows by whole copies of `words`: 21 copies give 1,050,336 characters, just over 1
             // MiB. Four picks with seven such texts make about 29 MB.
             std::string mega;
             while (mega.size() < 1024 * 1024)
                 mega += words;
             Json picks = Json::array();
             for (int i = 0; i < 4; ++i) {
                 Json person = {{"id", "c-" + n(i)}, {"name", mega}, {"title", mega},
                                {"company", mega},   {"city", mega}, {"country", mega}};
                 picks.push_back({{"id", "c-" + n(i)}, {"contact", person}, {"why", mega}, {"opener", mega}});
             }
             return FakeReply::json(Json{{"picks", picks}});
         },
         network(NetworkScreen::today), todayReady, scrolledBy("todayScroll")},
        {"network today 10MB", QStringLiteral("/api/network/today"),
         [&words] {
             // 210 copies of `words` make 10,503,360 characters. Used for two texts of a single
             // pick, so the answer is about 21 MB with hardly any structure.
             std::string huge;
             while (huge.size() < 10 * 1024 * 1024)
                 huge += words;
             return FakeReply::json(Json{
                 {"picks",
                  Json::array({{{"id", "c-1"}, {"contact", contact(1)}, {"why", huge}, {"opener", huge}}})}});
         },
         network(NetworkScreen::today), todayReady, scrolledBy("todayScroll")},
        {"network people", QStringLiteral("/api/network/contacts"),
         [rows] {
             // The full total is sent beside the contacts. Ready asks for one row, or none when
             // none were sent, so the wait does not depend on how many contacts the page keeps in
             // its list.
             Json contacts = Json::array();
             for (int i = 0; i < rows; ++i)
                 contacts.push_back(contact(i));
             return FakeReply::json(Json{{"contacts", contacts}, {"total", rows}});
         },
         network(NetworkScreen::people), listHolds("contactList", qMin(rows, 1)), scrolledBy("contactList"),
         listSized("contactList")},
        {"network campaigns", QStringLiteral("/api/network/campaigns"),
         [rows] {
             Json campaigns = Json::array();
             for (int i = 0; i < rows; ++i)
                 campaigns.push_back({{"id", "k" + n(i)},
                                      {"name", "Founders in Pune " + n(i)},
                                      {"status", "active"},
                                      {"people", 40},
                                      {"reached", 12},
                                      {"replied", 3}});
             return FakeReply::json(campaigns);
         },
         // The tab keeps the first campaigns and counts the rest.
         network(NetworkScreen::campaigns),
         listHolds("campaignList", int(qMin<qsizetype>(rows, calls::keptRecords))),
         scrolledBy("campaignList"), listSized("campaignList")},
        {"network review", QStringLiteral("/api/network/review"),
         [rows] {
             Json review = Json::array();
             for (int i = 0; i < rows; ++i)
                 review.push_back(
                     {{"enrollment_id", "e" + n(i)},
                      {"contact", contact(i)},
                      {"campaign", "Founders"},
                      {"draft", {{"kind", "message"}, {"text", "Hi, would you have 15 minutes?"}}},
                      {"state", "review"},
                      {"mode", "copilot"}});
             return FakeReply::json(review);
         },
         network(NetworkScreen::review),
         [](QWidget* page) {
             // The area could be shown before it has content, so a card must exist too. Cards are
             // widgets and not rows of a list, so the last-row time is left at its default, the
             // first frame.
             return visibleChild<QScrollArea>(page, "reviewList") &&
                    page->findChild<QWidget*>(QStringLiteral("reviewCard"));
         },
         scrolledBy("reviewList")},
        {"network trips", QStringLiteral("/api/network/trips"),
         [rows] {
             // One contact in each trip, so the number of maps inside grows with the rows as well.
             Json trips = Json::array();
             for (int i = 0; i < rows; ++i)
                 trips.push_back({{"destination", "City " + n(i)},
                                  {"from_on", "2027-01-10"},
                                  {"total", 1},
                                  {"contacts", Json::array({contact(i)})}});
             return FakeReply::json(Json{{"trips", trips}});
         },
         network(NetworkScreen::trips), listHolds("tripList", 1), scrolledBy("tripList"),
         listSized("tripList")},
        // The same screens given only small rows: as many rows as the answer cap holds, and
        // more than the pages keep.
        {"small ideas", QStringLiteral("/api/ideas"), [rows] { return smallRows(rows, "id", "i"); },
         [&state] { return new IdeasScreen(state); },
         [rows](QWidget* page) {
             return visibleChild<QScrollArea>(page, "ideasScroll") &&
                    (rows > IdeasScreen::shownTiles ? visibleChild<QWidget>(page, "ideasMore") != nullptr
                                                    : !page->findChildren<QPushButton*>().isEmpty());
         },
         scrolledBy("ideasScroll")},
        {"small network today", QStringLiteral("/api/network/today"),
         [rows] { return smallRows(rows, "id", "c-", "picks"); }, network(NetworkScreen::today), todayReady,
         scrolledBy("todayScroll")},
        {"small network review", QStringLiteral("/api/network/review"),
         [rows] { return smallRows(rows, "enrollment_id", "e", nullptr, ",\"draft\":{}"); },
         network(NetworkScreen::review),
         [](QWidget* page) {
             // The rows of this answer look like {"enrollment_id":"e0","draft":{}}, with no
             // contact and no text, so a card has to appear from that alone.
             return visibleChild<QScrollArea>(page, "reviewList") &&
                    page->findChild<QWidget*>(QStringLiteral("reviewCard"));
         },
         scrolledBy("reviewList")},
        {"small network campaigns", QStringLiteral("/api/network/campaigns"),
         [rows] { return smallRows(rows, "id", "k"); }, network(NetworkScreen::campaigns),
         listHolds("campaignList", 1), scrolledBy("campaignList"), listSized("campaignList")},
    };
    // One after the other on the same service and state. Measures that share a path do not mix,
    // since run() puts an empty answer back and settles before the next begins.
    for (const Case& c : cases)
        run(c, only, service);
    return 0;
}
