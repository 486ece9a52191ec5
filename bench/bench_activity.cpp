// Activity screen figures: 10,000 audit entries (more than the screen asks for, as a service that
// ignores the limit would send) and the Planned tab over 5,000 work items: from the service's
// reply to the first painted frame of the list, the longest of 100 scroll steps, and whether a
// notification of another kind rebuilds the Planned tab.
#include "AllocatorTuning.h"
#include "ListFrames.h"
#include "screens/activity/ActivityScreen.h"
#include "state/AppState.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>

namespace {

using listframes::ms;
using listframes::replyToFrame;
using listframes::scrollSteps;

// Builds `n` audit entries whose text and decisions vary, so rows do not all look alike. The
// minutes run from 10 to 59 and then start again, which keeps two digits without padding.
Json manyEntries(int n) {
    static const char* const decisions[] = {"approved", "granted", "rejected", "flagged",
                                            "unknown",  "auto",    "edited"};
    Json out = Json::array();
    for (int i = 0; i < n; ++i) {
        Json entry = {
            {"ts", "2026-12-14T09:" + std::to_string(10 + i % 50) + ":00"},
            {"tool", "tool_" + std::to_string(i % 40)},
            {"result_summary", "Call number " + std::to_string(i) +
                                   " read three pages and wrote a summary of what it found there, "
                                   "long enough to need two lines in a list row of ordinary width."}};
        // Entries 7, 15, 23 and so on carry no "decision" key at all. As 7 and 8 share no factor,
        // the gaps fall on each of the seven decisions in turn.
        if (i % 8 != 7) entry["decision"] = decisions[i % 7];
        out.push_back(entry);
    }
    return out;
}

// One shape serves four lists: goals, reminders, watches and tasks differ in the keys for text and
// time, and the rest is present in each item. The text key also begins the id, so goals and tasks
// both hold "title0".
Json manyItems(int n, const char* titleKey, const char* timeKey) {
    Json out = Json::array();
    for (int i = 0; i < n; ++i) {
        Json item = {{"id", std::string(titleKey) + std::to_string(i)},
                     {titleKey, "Item number " + std::to_string(i)},
                     {"status", "running"},
                     {"cadence", "daily"},
                     {"condition", "price under 100"},
                     {"cadence_minutes", 60}};
        // Each fifth item has no time. The others get days 15 to 28 and hours 10 to 21, two digits
        // each: item 1 gives 2026-12-16T11:00:00.
        if (i % 5 != 0)
            item[timeKey] =
                "2026-12-" + std::to_string(15 + i % 14) + "T" + std::to_string(10 + i % 12) + ":00:00";
        out.push_back(item);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    qputenv("MORVIK_TEST_MODE", "1");
    QApplication app(argc, argv);
    listframes::Served served;
    if (!served.ready) return 1;
    FakeService& service = served.service;
    AppState& state = served.state;
    service.route("GET", QStringLiteral("/api/grants"), FakeReply::json(Json::array()));
    service.route("GET", QStringLiteral("/api/goals"),
                  FakeReply::json(manyItems(1250, "title", "next_check_at")));
    service.route("GET", QStringLiteral("/api/reminders"), FakeReply::json(manyItems(1250, "text", "at")));
    service.route("GET", QStringLiteral("/api/watches"),
                  FakeReply::json(manyItems(1250, "target", "next_check_at")));
    // Both lists are built before the measured blocks, so making them costs no figure anything.
    const Json audit = manyEntries(10000);
    const Json tasks = manyItems(1250, "title", "next_run_at");

    {
        service.route("GET", QStringLiteral("/api/activity"), FakeReply::json(audit).held());
        service.route("GET", QStringLiteral("/api/tasks"), FakeReply::json(tasks));
        ActivityScreen screen(state, ActivityScreen::did);
        if (!listframes::showPage(screen)) return 1;
        RowListView* list = screen.auditList();
        replyToFrame(
            service, list, [&] { return screen.audit().has_value(); }, "10000 audit entries");
        scrollSteps(list, "10000 audit entries");
        // Goals, reminders, watches and tasks hold 1,250 items each, so 5,000 means that all four
        // have reached the state. The next block measures a reload of lists already there and must
        // not begin earlier.
        while (state.work().count() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    {
        // The Planned tab shows the state's work lists; the last of the four replies is held.
        service.route("GET", QStringLiteral("/api/activity"), FakeReply::json(Json::array()));
        service.route("GET", QStringLiteral("/api/tasks"), FakeReply::json(tasks).held());
        ActivityScreen screen(state, ActivityScreen::planned);
        if (!listframes::showPage(screen)) return 1;
        RowListView* list = screen.plannedList();
        // The rows are in the state from the block above, so a row count of 5,000 could hold
        // before the held reply is sent. Waiting for a change signal as well ties the ready time
        // to the reload.
        QSignalSpy workChanged(&state, &AppState::changed);
        replyToFrame(
            service, list, [&] { return !workChanged.isEmpty() && list->rowModel()->rowCount() == 5000; },
            "Planned over 5000 work items (reload of the same lists)");
        scrollSteps(list, "Planned, 5000 work items");

        // These spies start after the scrolling, so they see what the two signals sent by hand
        // below set off.
        QSignalSpy rowsChanged(list->rowModel(), &QAbstractItemModel::dataChanged);
        QSignalSpy rowsMoved(list->rowModel(), &QAbstractItemModel::rowsMoved);
        QElapsedTimer t;
        t.start();
        // The signal names ideas and notifications but not work. Twenty short turns give queued
        // updates and repaints time to run before the spies are read.
        Q_EMIT state.changed(AppState::Change::ideas | AppState::Change::notifications);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::printf(
            "a notification of other kinds: %lld Planned rows changed or moved (%.2f ms of event loop)\n",
            static_cast<long long>(rowsChanged.count() + rowsMoved.count()), ms(t.nsecsElapsed()));
        // The time covers the signal itself, with the slots it calls directly, and the twenty
        // turns after it.
        t.restart();
        Q_EMIT state.changed(AppState::Change::work);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::printf("a work notification: Planned rebuilt over 5000 items within %.2f ms of event loop\n",
                    ms(t.nsecsElapsed()));
    }
    return 0;
}
