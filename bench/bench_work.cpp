// Work screen figures with 5,000 tasks: from the service's reply to the first painted frame of the
// list, and the longest of 100 scroll steps.
#include "AllocatorTuning.h"
#include "ListFrames.h"
#include "base/LocalZone.h"
#include "screens/work/WorkLoader.h"
#include "screens/work/WorkScreen.h"
#include "state/AppState.h"
#include "support/FakeService.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"

#include <QApplication>
#include <QTest>

namespace {

Json manyTasks(int n) {
    static const char* const statuses[] = {"running", "paused", "scheduled",
                                           "failed",  "done",   "waiting_input"};
    Json out = Json::array();
    for (int i = 0; i < n; ++i) {
        const char* status = statuses[i % 6];
        if (i % 6 == 5 && i % 600 != 5) status = "running"; // a few questions, as in life
        Json task = {{"id", "task-" + std::to_string(i)},
                     {"title", "Task number " + std::to_string(i) + " with a title of ordinary length"},
                     {"status", status},
                     {"question", "Which of the two options should I take?"}};
        if (i % 3 == 0) task["attempts"] = i % 5;
        if (i % 4 == 0) task["note"] = "a short note from the agent";
        out.push_back(task);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    localzone::pin(); // as the program does
    qputenv("MORVIK_TEST_MODE", "1");
    QApplication app(argc, argv);
    FakeService service;
    if (!service.listen()) return 1;
    AppState state;
    state.api()->setBaseUrl(service.baseUrl());
    state.api()->setTokens(QStringLiteral("a"), QStringLiteral("r"));
    const Json tasks = manyTasks(5000);
    for (const char* path : {"/api/goals", "/api/watches", "/api/reminders", "/api/notifications"})
        service.route("GET", QString::fromLatin1(path), FakeReply::json(Json::array()));

    for (const char* which : {"first", "second"}) {
        // The tasks reply is held so the clock starts when it is sent.
        service.route("GET", QStringLiteral("/api/tasks"), FakeReply::json(tasks).held());
        WorkScreen screen(state, WorkScreen::tasks);
        screen.resize(900, 800);
        screen.show();
        if (!QTest::qWaitForWindowExposed(&screen)) return 1;
        RowListView* list = screen.list(WorkScreen::tasks);
        const QByteArray what = QByteArray("5000 tasks (") + which + " screen)";
        listframes::replyToFrame(
            service, list, [&] { return screen.loader()->status().ready(); }, what.constData());
        listframes::scrollSteps(list, "5000 tasks");
    }
    return 0;
}
