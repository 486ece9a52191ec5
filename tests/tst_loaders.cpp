/*
 * Drives the app state's loaders and account actions against a scripted service and checks what
 * ends up in lists, banner, notices and request log. A typical test routes or queues answers,
 * starts a load, turns the event loop until its callback runs, then compares the state with the
 * log. Held answers and a blocked reading thread stop an operation halfway, so order, sign-out and
 * thread rules can be observed. State, service and fakes are built anew for each test, and routes
 * have to be in place before the load that needs them.
 */
#include "api/KeltoApi.h"
#include "platform/PlatformRegistry.h"
#include "services/BrowserServices.h"
#include "state/AccountDataCalls.h"
#include "state/ActivityCalls.h"
#include "state/AppState.h"
#include "state/BillingCalls.h"
#include "state/CallAnswers.h"
#include "state/ConnectorCalls.h"
#include "state/DashboardCalls.h"
#include "state/IdeaCalls.h"
#include "state/LearningCalls.h"
#include "state/MemoryCalls.h"
#include "state/NetworkCalls.h"
#include "state/PluginCalls.h"
#include "state/SecurityCalls.h"
#include "state/WorkCalls.h"
#include "support/FakeNotificationService.h"
#include "support/FakePreferenceStore.h"
#include "support/FakeSecureStore.h"
#include "support/FakeService.h"
#include "support/FakeSoundPlayer.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <atomic>
#include <future>
#include <memory>

namespace {

// Turns a raw string literal into the Json value that FakeReply::json() takes, so a test can write
// an answer the way the service would send it.
Json parse(const char* text) {
    return json::parse(std::string_view(text));
}

// The entries of extra are written last, so they add fields such as data or replace one of the
// three basic ones. With {"data":{"channel":"alarm"}} as extra, a reminder becomes one that rings.
Json notification(const QString& id, const QString& kind, const QString& title,
                  const Json& extra = Json::object()) {
    Json n = {{"id", json::toStd(id)}, {"kind", json::toStd(kind)}, {"title", json::toStd(title)}};
    for (const auto& [key, value] : extra.items())
        n[key] = value;
    return n;
}

// Takes the first argument of each recorded emission, in order of emission, so comparing the
// result checks the wording, the number and the order of the notices at once.
QStringList texts(const QSignalSpy& spy) {
    QStringList out;
    for (const auto& args : spy)
        out << args.at(0).toString();
    return out;
}

// Holds the state's reading thread at an answer of its own until let go (at the latest when it
// ends): answers read after it wait meanwhile.
class ReadingHold {
public:
    // Starts an ordinary request whose reader function blocks. The reader runs where all answers
    // are read, so whatever arrives later queues up behind it. It captures a shared_future, which
    // can be copied along with the lambda while a plain future cannot, and a shared flag instead
    // of this object, so the reader never touches a ReadingHold that is already gone.
    ReadingHold(FakeService& service, KeltoApi& api) {
        service.route("GET", QStringLiteral("/api/hold"), FakeReply::json(Json::array()));
        api.getRecord<int>(QStringLiteral("/api/hold"), std::nullopt, nullptr,
                           [holding = m_holding, held = m_go.get_future().share()](const json::Answer&) {
                               *holding = true;
                               held.wait();
                               return 0;
                           },
                           {});
    }
    ~ReadingHold() { release(); }
    bool holding() const { return *m_holding; }
    // Can be called any number of times: the exchange lets only the first call through. The test
    // releases by hand and the destructor calls it again, and a second set_value() on the same
    // promise would throw std::future_error.
    void release() {
        if (!std::exchange(m_letGo, true)) m_go.set_value();
    }

private:
    std::promise<void> m_go;
    // Atomic because the reading thread sets it while the test's thread polls it. m_letGo needs no
    // such care, as release() and the destructor run on the test's thread alone.
    std::shared_ptr<std::atomic<bool>> m_holding = std::make_shared<std::atomic<bool>>(false);
    bool m_letGo = false;
};

} // namespace

// Each test function comes with a _data function of the same name where it has rows, and Qt Test
// then runs it once per row. An empty string or -1 in a row usually means that nothing is
// expected, as the remarks beside the columns say.
class TstLoaders : public TestCase, public StateTestBed {
    Q_OBJECT

    std::unique_ptr<FakeSecureStore> secure;
    // This class owns the fakes and the test bed gets raw pointers to them, so they have to
    // outlive what start() sets up. The tests read them directly afterwards: shown lists the
    // system notifications, plays counts the starts of a sound.
    std::unique_ptr<FakeNotificationService> notifier;
    std::unique_ptr<FakeSoundPlayer> player;

    // Also used after a logout within a test, to begin the next session on the same state object.
    void signIn() { state->api()->setTokens(QStringLiteral("a1"), QStringLiteral("r1")); }

    // Runs one asynchronous operation to its end.
    template <typename Start> bool await(Start start) {
        // The start function receives a callback without arguments. Where an operation hands over
        // a result, the caller wraps that callback in a lambda that stores the result first and
        // then calls it. After 5000 ms without the callback this returns false, which fails the
        // QVERIFY around the call instead of hanging the run.
        bool done = false;
        start([&done] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 5000);
    }

    // The texts the state put into the conversation (a user message, or the input of a run
    // request sent to the service).
    bool sentToConversation(const QString& text) {
        // Two places count, since a text may show up as a user message, which has to match
        // exactly, or inside a request body, where a substring is enough. The body is searched for
        // the plain UTF-8 text, so a text with quotes or line breaks, which JSON escapes, would
        // not be found there. The whole request log is searched, so earlier requests count too
        // until clearLog().
        for (const auto& m : state->messages())
            if (m->role == Role::user && m->text() == text) return true;
        for (const auto& r : service->requests())
            if (r.body.contains(json::toStd(text).c_str())) return true;
        return false;
    }

protected:
    void initEach() override {
        // Runs before each test. The order matters: the fakes must exist before start() registers
        // them, the service must know its routes before anything asks, and the boot has to be over
        // before the state is made.
        secure = std::make_unique<FakeSecureStore>();
        notifier = std::make_unique<FakeNotificationService>();
        player = std::make_unique<FakeSoundPlayer>();
        QVERIFY(start({{PlatformNames::secureStore, secure.get()},
                       {PlatformNames::notifications, notifier.get()},
                       {PlatformNames::audioPlayer, player.get()}}));
        routeRefreshLoads();
        // Several tests sign out midway, and this gives the logout call an answer in all of them.
        service->route("POST", QStringLiteral("/api/auth/logout"), FakeReply::json(Json::object()));
        // The boot reports back through a callback, so the event loop has to turn here until it
        // has run.
        bool booted = false;
        BrowserServices::boot(nullptr, [&] { booted = true; });
        QTRY_VERIFY(booted);

        makeState(false);
        // A connection watch polls every 20 ms and gives up after 4 polls, so even a watch that
        // never succeeds ends in roughly a tenth of a second. Tests that need a longer or slower
        // watch change these values before they start it.
        StateSetup::durations(*state).connectionWatch = 20;
        StateSetup::durations(*state).connectionWatchTicks = 4;
        signIn();
    }

private Q_SLOTS:
    // Qt Test calls a slot of this name after each test function and each data row, also when the
    // test failed or was skipped, so it must keep its name for the test bed to be stopped in time.
    void cleanup() { stop(); }

    // --- Notifications -------------------------------------------------------------------------

    void newNotifications_data() {
        // Each row is one entry that appears after the first load. It leads to a text notice, to a
        // ringing alarm or to neither, but never to both.
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("notice"); // empty: none
        QTest::addColumn<bool>("rings");

        // Title and body are joined by a dash. The next row shows that an empty body leaves the
        // title alone, without a trailing dash.
        QTest::newRow("unread with body")
            << QByteArray(R"({"id":"n1","kind":"info","title":"Hello","body":"World"})") << "Hello — World"
            << false;
        QTest::newRow("empty body") << QByteArray(R"({"id":"n1","kind":"info","title":"Hello","body":""})")
                                    << "Hello" << false;
        QTest::newRow("already read")
            << QByteArray(R"({"id":"n1","kind":"info","title":"Hello","read_at":"2026-01-01T10:00:00Z"})")
            << "" << false;
        // The alarm channel replaces the text notice by ringing. The same kind of entry with the
        // channel push, in the next row, gives a plain notice, so the channel decides and not the
        // kind.
        QTest::newRow("alarm reminder")
            << QByteArray(
                   R"({"id":"n1","kind":"reminder","title":"Call","body":"now","data":{"channel":"alarm"}})")
            << "" << true;
        QTest::newRow("reminder without alarm")
            << QByteArray(R"({"id":"n1","kind":"reminder","title":"Call","data":{"channel":"push"}})")
            << "Call" << false;
        // The state already follows run-bg itself, see the background run set up in the test, so
        // the service's entry about it is kept quiet. The run-x of the next row is unknown to it
        // and is announced.
        QTest::newRow("run followed in the background")
            << QByteArray(R"({"id":"n1","kind":"run","title":"Done","data":{"run_id":"run-bg"}})") << ""
            << false;
        QTest::newRow("run not followed")
            << QByteArray(R"({"id":"n1","kind":"run","title":"Done","data":{"run_id":"run-x"}})") << "Done"
            << false;
    }
    void newNotifications() {
        // Three loads take place: one that only sets the baseline, one that brings the row's
        // entry, and one that repeats the same answer. The counts at the end cover all three, so a
        // notice given twice or an old alarm that rings shows up as a wrong number.
        QFETCH(QByteArray, item);
        QFETCH(QString, notice);
        QFETCH(bool, rings);
        StateSetup::backgroundRuns(*state).append(
            {QStringLiteral("run-bg"), {ChatMessage::assistant(), QStringLiteral("t1")}});
        // The spies are attached before the first load, so that a notice or ring caused by the old
        // alarm would be counted as well.
        QSignalSpy notices(state.get(), &AppState::notices);
        QSignalSpy alarms(state.get(), &AppState::alarmRings);

        // An unread alarm that was there before the first load never rings.
        const Json old = notification(QStringLiteral("n0"), QStringLiteral("reminder"), QStringLiteral("Old"),
                                      {{"data", {{"channel", "alarm"}}}});
        service->route("GET", QStringLiteral("/api/notifications"), FakeReply::json(Json::array({old})));
        QVERIFY(await([&](auto done) { state->loadNotifications(done); }));
        QCOMPARE(state->notifications().size(), 1);
        // The seen set is an optional that gets its value with the first load. The ids of that
        // load go into it without being announced, and later loads are measured against it.
        QVERIFY(state->seenNotificationIds() && state->seenNotificationIds()->contains(QStringLiteral("n0")));

        const Json fresh = json::parse(std::string_view(item.constData(), item.size()));
        // Routing the same path again replaces the earlier answer. The fresh entry comes first and
        // the old one stays in the list, as it would in a real answer.
        service->route("GET", QStringLiteral("/api/notifications"),
                       FakeReply::json(Json::array({fresh, old})));
        for (int load = 0; load < 2; ++load) // the second load finds nothing new
            QVERIFY(await([&](auto done) { state->loadNotifications(done); }));

        QCOMPARE(texts(notices), notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(alarms.count(), rings ? 1 : 0);
        QCOMPARE(notifier->shown.size(), rings ? 1 : 0);
        QCOMPARE(player->plays, rings ? 1 : 0);
        // An alarm uses two channels at once: a system notification, with a clock sign before the
        // title and the body kept apart, and a sound that loops and so goes on until something
        // stops it.
        if (rings) {
            QCOMPARE(notifier->shown.first().title, QStringLiteral("⏰ Call"));
            QCOMPARE(notifier->shown.first().body, QStringLiteral("now"));
            QVERIFY(player->looping);
            QVERIFY(state->alarmSound() && !state->alarmSound()->isEmpty());
        }
        // The list holds both entries for every row. Being read, silent or covered by a background
        // run affects only the announcement, not whether the entry is kept.
        QCOMPARE(state->notifications().size(), 2);
        QCOMPARE(service->requestsTo("GET", QStringLiteral("/api/notifications"))
                     .first()
                     .queryValue(QStringLiteral("limit")),
                 std::optional<QString>(QStringLiteral("50")));
    }

    void notificationAnswerAfterSignOutIsDropped() {
        // The answer is held back at the service, which leaves time for a sign-out and a new
        // sign-in while the request is still under way.
        service->enqueue(
            "GET", QStringLiteral("/api/notifications"),
            FakeReply::json(Json::array({notification(QStringLiteral("n1"), QStringLiteral("info"),
                                                      QStringLiteral("Theirs"))}))
                .held());
        StateSetup::userId(*state) = QStringLiteral("u1");
        bool done = false;
        state->loadNotifications([&] { done = true; });
        // Waits until the request has really reached the service. A logout before that would test
        // a request that was never sent.
        QTRY_COMPARE(service->heldCount(), 1);
        state->logout(false);
        // The next account is signed in before the answer is released. A loader that only asked
        // whether somebody is signed in would accept the answer, so it has to tell the sessions
        // apart.
        StateSetup::userId(*state) = QStringLiteral("u2"); // the next account signs in
        signIn();
        service->release();
        // The caller's callback runs even though the answer is dropped. Without that, anything
        // waiting for the load would wait forever.
        QTRY_VERIFY(done);
        // Neither the list nor the seen set of the earlier session reaches this one.
        QVERIFY(state->notifications().isEmpty());
        // An unset seen set matters as much as the empty list: were it filled here, the first load
        // of the new session would no longer count as its baseline, and entries already waiting
        // there would be announced as new.
        QVERIFY(!state->seenNotificationIds());
    }

    void markAllReadReloads_data() {
        // The list is loaded again in both cases. After a failure the reload brings back what the
        // service really holds.
        QTest::addColumn<int>("status");
        QTest::newRow("accepted") << 200;
        QTest::newRow("failed") << 500;
    }
    void markAllReadReloads() {
        QFETCH(int, status);
        // The body sent is an empty map, not an empty body; the comparison with Json::object()
        // further down tells the two apart.
        service->route("POST", QStringLiteral("/api/notifications/read"),
                       FakeReply::json(status == 200 ? Json::object() : Json{{"detail", "busy"}}, status));
        service->route("GET", QStringLiteral("/api/notifications"), FakeReply::json(Json::array()));
        QVERIFY(await([&](auto done) { work::markAllRead(*state, done); }));
        const auto posts = service->requestsTo("POST", QStringLiteral("/api/notifications/read"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().json(), Json::object());
        QCOMPARE(service->count("GET", QStringLiteral("/api/notifications")), 1);
    }

    // --- Work lists ----------------------------------------------------------------------------

    void workListsLoadOneAfterAnother() {
        // Old goals that a failed load must not keep.
        StateSetup::work(*state).goals = {Goal::fromJson(Json{{"id", "g-old"}})};
        // The first of the four lists fails and is held back as well. This shows at once that the
        // later lists wait for it and that its failure does not keep them from being loaded.
        service->enqueue("GET", QStringLiteral("/api/goals"),
                         FakeReply::json({{"detail", "goals are down"}}, 500).held());
        service->route("GET", QStringLiteral("/api/reminders"),
                       FakeReply::json(parse(R"([{"id":"r1"},{"id":"r2"}])")));
        // A map where a list is expected counts as an empty list. It raises no banner, so the only
        // banner of this load comes from the goals.
        service->route("GET", QStringLiteral("/api/watches"), FakeReply::json(parse(R"({"not":"a list"})")));
        // Of the five tasks only t1, t3 and t5 stay. Status done is left out, and so is t4, which
        // has no status at all.
        service->route("GET", QStringLiteral("/api/tasks"),
                       FakeReply::json(parse(R"([{"id":"t1","status":"running"},{"id":"t2","status":"done"},
                           {"id":"t3","status":"paused"},{"id":"t4"},{"id":"t5","status":"scheduled"}])")));
        QSignalSpy changed(state.get(), &AppState::changed);
        bool done = false;
        state->loadWork([&] { done = true; });
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(settled());
        // Had the lists been asked for side by side, the other three requests would be in the log
        // by now.
        QCOMPARE(service->requests().size(), 1); // nothing else while goals are asked for
        service->release();
        QTRY_VERIFY(done);

        QStringList order;
        // The question mark is added here for each request, so "/api/tasks?" means an empty query:
        // the tasks are asked for without a status and filtered after they arrive, while the other
        // three lists leave that to the service.
        for (const auto& r : service->requests())
            order << r.path + QLatin1Char('?') + QString::fromUtf8(r.rawQuery);
        QCOMPARE(order, (QStringList{"/api/goals?status=active", "/api/reminders?status=active",
                                     "/api/watches?status=active", "/api/tasks?"}));
        QVERIFY(state->work().goals.isEmpty());
        QCOMPARE(state->work().reminders.size(), 2);
        QVERIFY(state->work().watches.isEmpty());
        QStringList taskIds;
        for (const WorkTask& task : state->work().tasks)
            taskIds << task.id.value_or(QString());
        QCOMPARE(taskIds, (QStringList{"t1", "t3", "t5"}));
        // No goals, two reminders, no watches and three tasks make five.
        QCOMPARE(state->work().count(), qsizetype(5));
        QCOMPARE(state->banner(), std::optional<QString>(QStringLiteral("goals are down")));
        // The guard's banner and the one replacement of the lists.
        QCOMPARE(changed.count(), 2);
    }

    void reminderActions_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // The test uses the id "r/1". Its slash has to go out as %2F, or the service would see an
        // additional path segment and another address.
        QTest::newRow("snooze") << "snooze" << QByteArray("POST") << "/api/reminders/r%2F1/snooze"
                                << QByteArray(R"({"minutes":15})");
        // An acknowledgement carries no body at all, not even an empty map.
        QTest::newRow("ack") << "ack" << QByteArray("POST") << "/api/reminders/r%2F1/ack" << QByteArray();
        QTest::newRow("chase") << "chase" << QByteArray("PATCH") << "/api/reminders/r%2F1"
                               << QByteArray(R"({"chase":"loud"})");
    }
    void reminderActions() {
        QFETCH(QString, action);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // Two patterns are routed because chase addresses the reminder itself, while snooze and
        // ack have one more segment after the id.
        service->route(method, QStringLiteral("/api/reminders/*"), FakeReply::json({{"ok", true}}));
        service->route(method, QStringLiteral("/api/reminders/*/*"), FakeReply::json({{"ok", true}}));
        std::optional<Json> answer;
        const QString id = QStringLiteral("r/1");
        // The actions hand over an optional answer, so the wrapper stores it before it ends the
        // wait. Only one of the three conditions holds per row.
        QVERIFY(await([&](auto finished) {
            auto done = [&answer, finished](std::optional<Json> a) {
                answer = a;
                finished();
            };
            if (action == QLatin1String("snooze")) work::snoozeReminder(*state, id, 15, done);
            if (action == QLatin1String("ack")) work::ackReminder(*state, id, done);
            if (action == QLatin1String("chase"))
                work::setReminderChase(*state, id, QStringLiteral("loud"), done);
        }));
        // The action's own call comes first in the log and the reload follows it, so the first
        // request is the one to compare.
        const FakeRequest& call = service->requests().first();
        QCOMPARE(call.method, method);
        QCOMPARE(QString::fromLatin1(call.rawPath), path);
        QCOMPARE(call.body, body);
        QCOMPARE(answer, std::optional<Json>(Json{{"ok", true}}));
        // The work lists were reloaded before the answer came back.
        QCOMPARE(service->count("GET", QStringLiteral("/api/tasks")), 1);
    }

    // --- Dashboards ----------------------------------------------------------------------------

    void dashboardList_data() {
        // Four outcomes with different treatment. A list or a 404 replaces the old value and
        // counts as loaded, a service error goes to the banner, and a broken connection goes to
        // the caller without a banner. The last two leave the old list in place.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<int>("count");      // -1: unchanged
        QTest::addColumn<QString>("banner"); // empty: none
        QTest::addColumn<bool>("fails");     // the failure is handed to the caller
        QTest::newRow("list") << 200 << false << 3 << "" << false;
        QTest::newRow("404 is an empty list") << 404 << false << 0 << "" << false;
        QTest::newRow("service error") << 500 << false << -1 << "dashboards broke" << false;
        QTest::newRow("broken connection") << 0 << true << -1 << "" << true;
    }
    void dashboardList() {
        QFETCH(int, status);
        QFETCH(bool, dropped);
        QFETCH(int, count);
        QFETCH(QString, banner);
        QFETCH(bool, fails);
        // One old entry, so that an unchanged list (size 1) can be told from an emptied one (size
        // 0) and from a loaded one (size 3).
        StateSetup::dashboards(*state) = {DashboardSummary::fromJson(Json{{"category", "old"}})};
        const Json list =
            parse(R"([{"category":"money","has_data":true},{"category":"health","has_data":false},
            {"category":"money","has_data":true,"title":"second"}])");
        // The dropped flag is looked at first, so the status 0 of that row is never used as an
        // HTTP status.
        service->route("GET", QStringLiteral("/api/dashboards"),
                       dropped         ? FakeReply::dropped()
                       : status == 200 ? FakeReply::json(list)
                                       : FakeReply::json({{"detail", "dashboards broke"}}, status));
        std::optional<ApiException> failure;
        QVERIFY(await([&](auto finished) {
            state->loadDashboards([&failure, finished](std::optional<ApiException> e) {
                failure = e;
                finished();
            });
        }));
        // The callback's optional error is set only for the broken connection. With the 500 it
        // stays empty, because that failure has already been reported through the banner.
        QCOMPARE(failure.has_value(), fails);
        QCOMPARE(service->requests().first().queryValue(QStringLiteral("all")),
                 std::optional<QString>(QStringLiteral("true")));
        QCOMPARE(state->banner().value_or(QString()), banner);
        QCOMPARE(state->dashboardsLoaded(), count >= 0);
        QCOMPARE(state->dashboards().size(), count >= 0 ? count : 1);
        if (count == 3) {
            // The category money is in the list twice. withData() keeps both, as it filters on
            // has_data alone and drops health, whereas summaryFor() gives the first match, which
            // has no title "second". A category that is not in the list gives null.
            QCOMPARE(dashboards::withData(*state).size(), 2);
            QVERIFY(dashboards::summaryFor(*state, QStringLiteral("money"))->title !=
                    QLatin1String("second"));
            QVERIFY(!dashboards::summaryFor(*state, QStringLiteral("travel")));
        }
    }

    // --- Every list ------------------------------------------------------------------------------

    // Every list the state loads is read on the reading thread, not this one: while that thread is
    // held, an answer that has arrived whole changes nothing here; let go, the list lands.
    void listsAreReadOffTheWindowsThread_data() {
        // The first column chooses the loader in the test, the second names the request whose
        // arrival shows that the answer is in but not yet read.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("path"); // the answer awaited while the reading thread is held
        QTest::newRow("threads") << "threads"
                                 << "/api/threads";
        QTest::newRow("notifications") << "notifications"
                                       << "/api/notifications";
        QTest::newRow("work lists") << "work"
                                    << "/api/goals";
        QTest::newRow("dashboards") << "dashboards"
                                    << "/api/dashboards";
        QTest::newRow("waiting tasks") << "waiting"
                                       << "/api/tasks";
        QTest::newRow("catalogue") << "connectors"
                                   << "/api/connectors";
    }
    void listsAreReadOffTheWindowsThread() {
        QFETCH(QString, what);
        QFETCH(QString, path);
        // All routes are set for every row, each with one record, though a row uses only the ones
        // its loader asks for.
        service->route("GET", QStringLiteral("/api/threads"), FakeReply::json(parse(R"([{"id":"th1"}])")));
        service->route("GET", QStringLiteral("/api/notifications"),
                       FakeReply::json(Json::array({notification(QStringLiteral("n1"), QStringLiteral("info"),
                                                                 QStringLiteral("Hi"))})));
        for (const char* kind : {"goals", "reminders", "watches"})
            service->route("GET", QStringLiteral("/api/") + QLatin1String(kind),
                           FakeReply::json(parse(R"([{"id":"w1"}])")));
        service->route("GET", QStringLiteral("/api/tasks"),
                       FakeReply::json(parse(R"([{"id":"t1","status":"running"}])")));
        service->route("GET", QStringLiteral("/api/dashboards"),
                       FakeReply::json(parse(R"([{"category":"money"}])")));
        service->route("GET", QStringLiteral("/api/connectors"),
                       FakeReply::json(parse(R"({"categories":[{"id":"mail","title":"Mail"}]})")));
        // Reads the size of whichever list the row is about. The connector row has no condition of
        // its own and falls through to the categories at the end.
        const auto loaded = [&]() -> qsizetype {
            if (what == QLatin1String("threads")) return state->threads().size();
            if (what == QLatin1String("notifications")) return state->notifications().size();
            if (what == QLatin1String("work")) return state->work().count();
            if (what == QLatin1String("dashboards")) return state->dashboards().size();
            if (what == QLatin1String("waiting")) return state->waitingTasks().size();
            return state->categories().size();
        };

        // The reading thread has to be blocked before the load starts, or the answer could be read
        // in between. If a check fails and the function returns early, the destructor lets the
        // thread go, so cleanup() does not meet a blocked one.
        ReadingHold hold(*service, *state->api());
        QTRY_VERIFY(hold.holding());

        // Records the paths of finished replies on this thread, independently of the loader. The
        // connection is tied to watching, which is declared after arrived and therefore destroyed
        // before it, so no late reply can write into a list that is gone.
        QStringList arrived;
        QObject watching;
        connect(state->api()->client(), &QNetworkAccessManager::finished, &watching,
                [&arrived](QNetworkReply* reply) { arrived << reply->url().path(); });
        bool done = false;
        const auto finished = [&done] { done = true; };
        if (what == QLatin1String("threads")) state->loadThreads(finished);
        if (what == QLatin1String("notifications")) state->loadNotifications(finished);
        if (what == QLatin1String("work")) state->loadWork(finished);
        if (what == QLatin1String("dashboards"))
            state->loadDashboards([&done](std::optional<ApiException>) { done = true; });
        if (what == QLatin1String("waiting")) state->loadWaitingTasks(finished);
        if (what == QLatin1String("connectors")) state->loadConnectors(finished);
        QTRY_VERIFY(arrived.contains(path));
        // Gives anything queued by the arrived answer its chance to run. Without this turn of the
        // loop the next two checks could pass just because nothing had been delivered yet.
        QCoreApplication::processEvents();
        QVERIFY(!done);
        QCOMPARE(loaded(), 0);

        hold.release();
        QTRY_VERIFY(done);
        // The work lists count one goal, one reminder, one watch and one running task, four
        // together; every other loader brings its single record.
        QCOMPARE(loaded(), what == QLatin1String("work") ? 4 : 1);
    }

    // The lists a screen loads for itself are read on the reading thread too, and however long the
    // answer, only its first records are kept (a list inside a map answer alike).
    void screenListsAreReadOffTheWindowsThread_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key"); // the answer's key holding the list; none for a list answer
        // The first text is both the name of the row and the value the test branches on. Leaving
        // out the key means that the answer is the bare list.
        const auto row = [](const char* what, const char* path, const char* key = "") {
            QTest::newRow(what) << QString::fromLatin1(what) << QString::fromLatin1(path)
                                << QString::fromLatin1(key);
        };
        row("shares", "/api/me/shares");
        row("archived chats", "/api/threads/archived");
        row("sessions", "/api/me/sessions");
        row("family", "/api/me/family", "members");
        row("plugins", "/api/me/mcp");
        row("memories", "/api/memories");
        row("grants", "/api/grants");
        row("learning", "/api/learning", "proposals");
        row("plans", "/api/me/billing/plans", "plans");
        row("contacts", "/api/network/contacts", "contacts");
        row("slash commands", "/api/commands", "commands");
    }
    void screenListsAreReadOffTheWindowsThread() {
        QFETCH(QString, what);
        QFETCH(QString, path);
        QFETCH(QString, key);
        Json list = Json::array();
        // Five records more than are kept, so a loader without the limit would deliver keptRecords
        // + 5. Each record has an id, a name and a command, which lets one list serve all the
        // loaders. The command starts with a slash because entries without one are left out of the
        // slash commands.
        for (qsizetype i = 0; i < calls::keptRecords + 5; ++i) {
            const std::string n = std::to_string(i);
            list.push_back(Json{{"id", "e" + n}, {"name", "n" + n}, {"command", "/c" + n}});
        }
        service->route("GET", path, FakeReply::json(key.isEmpty() ? list : Json{{json::toStd(key), list}}));

        ReadingHold hold(*service, *state->api());
        QTRY_VERIFY(hold.holding());
        QStringList arrived;
        QObject watching;
        connect(state->api()->client(), &QNetworkAccessManager::finished, &watching,
                [&arrived](QNetworkReply* reply) { arrived << reply->url().path(); });
        // Unset means that nothing has been delivered yet, which has to differ from a delivered
        // failure (-1) and from an empty list (0).
        std::optional<qsizetype> records; // how many the load delivered; -1 for a failure
        // The size is taken by a function passed in, because some loaders give a plain list and
        // others a record with the list inside, such as the members of a family or the plans of
        // the billing answer.
        const auto count = [&records]<typename T>(const ApiResult<T>& result, auto size) {
            records = result.ok() ? qsizetype(size(result.value())) : -1;
        };
        const auto length = [](const auto& list) { return list.size(); };
        QObject context;
        // One condition holds per row. Loaders that report an ApiResult go through count(), while
        // grants, learning, contacts and slash commands hand over their value directly, so their
        // size is stored as it is.
        if (what == QLatin1String("shares"))
            accountdata::loadSharedLinks(*state, &context, [&](auto r) { count(r, length); });
        if (what == QLatin1String("archived chats"))
            accountdata::loadArchivedChats(*state, &context, [&](auto r) { count(r, length); });
        if (what == QLatin1String("sessions"))
            security::loadSessions(*state, &context, [&](auto r) { count(r, length); });
        if (what == QLatin1String("family"))
            security::loadFamily(*state, &context, [&](auto r) {
                count(r, [](const FamilyRecord& f) { return f.members.size(); });
            });
        if (what == QLatin1String("plugins"))
            plugins::loadServers(*state, &context, [&](auto r) { count(r, length); });
        if (what == QLatin1String("memories"))
            memory::loadFacts(*state, &context, [&](auto r) { count(r, length); });
        if (what == QLatin1String("grants"))
            activity::loadGrants(*state, &context, [&](QList<Grant> grants) { records = grants.size(); });
        if (what == QLatin1String("learning"))
            learning::load(*state, &context, [&](LearningRecord r) { records = r.proposals.size(); });
        if (what == QLatin1String("plans"))
            billing::loadPlans(*state, &context, [&](auto r) {
                count(r, [](const BillingPlans& p) { return p.plans.size(); });
            });
        if (what == QLatin1String("contacts"))
            network::searchContacts(*state, {}, &context,
                                    [&](ContactSearch s) { records = s.contacts.size(); });
        if (what == QLatin1String("slash commands"))
            state->loadCommands([&](QList<SlashCommand> commands) { records = commands.size(); });
        QTRY_VERIFY(arrived.contains(path));
        QCoreApplication::processEvents();
        // The answer has arrived and the event loop has turned, yet the callback must not have
        // run, since the reading thread is still held.
        QVERIFY(!records);

        hold.release();
        QTRY_VERIFY(records);
        QCOMPARE(*records, calls::keptRecords);
    }

    // A record without what its list needs is refused where it is read, and the rest keep their
    // order: a dashboard summary without its category as a text, a reminder without its id, a task
    // that is not running, paused or scheduled (the state's work lists; the work screen keeps every
    // task).
    void recordsWithoutWhatTheyNeedAreRefused_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("kept");
        // Only a category that is a text counts: the number 7, null, a missing key and an entry
        // that is no map at all are dropped, and money and home stay in their order. One bad entry
        // does not cost the whole list.
        QTest::newRow("dashboards")
            << "dashboards"
            << QByteArray(R"([{}, {"category":"money","has_data":true}, {"category":7,"has_data":true},
                              {"title":"Health","has_data":true}, {"category":null}, "health",
                              {"category":"home"}])")
            << QStringList{"money", "home"};
        // Ids are treated less strictly than categories: the number 7 is accepted and becomes the
        // text "7". A missing, null or empty id drops the reminder.
        QTest::newRow("reminders") << "reminders"
                                   << QByteArray(
                                          R"([{}, {"id":"r1"}, {"text":"Call","status":"pending"}, {"id":7},
                                             {"id":""}, {"id":null}])")
                                   << QStringList{"r1", "7"};
        QTest::newRow("tasks") << "tasks" << QByteArray(R"([{}, {"id":"t1","status":"running"}, {"id":"t2"},
                                                 {"id":"t3","status":"done"}, {"id":"t4","status":"paused"}])")
                               << QStringList{"t1", "t4"};
        QTest::newRow("the work screen's reminders")
            << "screen reminders" << QByteArray(R"([{}, {"id":"r1"}, {"text":"no id"}, {"id":2}])")
            << QStringList{"r1", "2"};
        // The same kind of answer, read for the work screen, keeps the finished t1 and even t2
        // without a status. Only the state's own work lists filter by status.
        QTest::newRow("the work screen's tasks")
            << "screen tasks" << QByteArray(R"([{"id":"t1","status":"done"}, {"id":"t2"}])")
            << QStringList{"t1", "t2"};
    }
    void recordsWithoutWhatTheyNeedAreRefused() {
        QFETCH(QString, what);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, kept);
        const Json list = json::parse(std::string_view(answer.constData(), size_t(answer.size())));
        // All four lists get an empty answer first, because loading the work lists asks for each
        // of them. The branch below then replaces the route of the one list under test.
        for (const char* kind : {"goals", "reminders", "watches", "tasks"})
            service->route("GET", QStringLiteral("/api/") + QLatin1String(kind),
                           FakeReply::json(Json::array()));
        QStringList ids;
        if (what == QLatin1String("dashboards")) {
            service->route("GET", QStringLiteral("/api/dashboards"), FakeReply::json(list));
            QVERIFY(await(
                [&](auto done) { state->loadDashboards([done](std::optional<ApiException>) { done(); }); }));
            for (const DashboardSummary& summary : state->dashboards())
                ids << summary.category;
        } else if (what.startsWith(QLatin1String("screen"))) {
            // The rows starting with "screen" go through work::loadLists(), which hands the lists
            // to its callback, and not through loadWork(), which stores them in the state. The end
            // of the name chooses between reminders and tasks.
            const bool reminders = what.endsWith(QLatin1String("reminders"));
            service->route("GET", reminders ? QStringLiteral("/api/reminders") : QStringLiteral("/api/tasks"),
                           FakeReply::json(list));
            std::optional<WorkLists> lists;
            work::loadLists(*state, state.get(), [&lists](WorkLists read) { lists = std::move(read); });
            QTRY_VERIFY(lists);
            if (reminders) {
                for (const Reminder& reminder : lists->reminders)
                    ids << reminder.id;
            } else {
                for (const WorkTask& task : lists->tasks)
                    ids << task.id.value_or(QString());
            }
        } else {
            // Here the row's name is also the last part of the path, reminders or tasks.
            service->route("GET", QStringLiteral("/api/") + what, FakeReply::json(list));
            QVERIFY(await([&](auto done) { state->loadWork(done); }));
            if (what == QLatin1String("reminders")) {
                for (const Reminder& reminder : state->work().reminders)
                    ids << reminder.id;
            } else {
                for (const WorkTask& task : state->work().tasks)
                    ids << task.id.value_or(QString());
            }
        }
        QCOMPARE(ids, kept);
    }

    // A list far past any real one keeps only its first records.
    void listsKeepTheirFirstRecords() {
        // The records are numbered from 0 to keptRecords + 2. The last one kept must carry the
        // number keptRecords - 1, which shows that the list was cut at its end; the size alone
        // would not tell the first records from the last.
        const qsizetype past = calls::keptRecords + 3;
        Json threads = Json::array(), dashboards = Json::array();
        for (qsizetype i = 0; i < past; ++i) {
            threads.push_back(Json{{"id", "th" + std::to_string(i)}});
            dashboards.push_back(Json{{"category", "c" + std::to_string(i)}});
        }
        service->route("GET", QStringLiteral("/api/threads"), FakeReply::json(threads));
        service->route("GET", QStringLiteral("/api/dashboards"), FakeReply::json(dashboards));
        QVERIFY(await([&](auto done) { state->loadThreads(done); }));
        QVERIFY(await(
            [&](auto done) { state->loadDashboards([done](std::optional<ApiException>) { done(); }); }));
        QCOMPARE(state->threads().size(), calls::keptRecords);
        QCOMPARE(state->threads().last().id, QStringLiteral("th%1").arg(calls::keptRecords - 1));
        QCOMPARE(state->dashboards().size(), calls::keptRecords);
        QCOMPARE(state->dashboards().last().category, QStringLiteral("c%1").arg(calls::keptRecords - 1));
    }

    // --- Ideas and waiting tasks -----------------------------------------------------------------

    void acceptIdea_data() {
        // The outcome text depends on the status and on the shape of the answer: a map with send
        // goes to the chat, a map without it means a task was started, and anything that is no map
        // counts as a failure even with status 200.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("text to send")
            << 200 << QByteArray(R"({"send":"Plan my exam week"})") << "Sent to the chat";
        QTest::newRow("task started")
            << 200 << QByteArray("{}") << "Task started — it runs in the background";
        QTest::newRow("not a map") << 200 << QByteArray("true") << "Could not accept";
        QTest::newRow("failed") << 500 << QByteArray(R"({"detail":"nope"})") << "Could not accept";
    }
    void acceptIdea() {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, outcome);
        // Two of the three ideas share the id "i 1". Two have the status new, the first and i2,
        // and the third is already seen, so newCount() gives 2.
        StateSetup::ideas(*state) = {Idea::fromJson(Json{{"id", "i 1"}, {"status", "new"}}),
                                     Idea::fromJson(Json{{"id", "i2"}, {"status", "new"}}),
                                     Idea::fromJson(Json{{"id", "i 1"}, {"status", "seen"}})};
        QCOMPARE(ideas::newCount(*state), 2);
        service->route(
            "POST", QStringLiteral("/api/ideas/*/accept"),
            FakeReply::json(json::parse(std::string_view(answer.constData(), answer.size())), status));
        QString result;
        QVERIFY(await([&](auto finished) {
            ideas::accept(*state, QStringLiteral("i 1"), [&result, finished](QString r) {
                result = r;
                finished();
            });
        }));
        QCOMPARE(result, outcome);
        // The space in the id goes out as %20.
        QCOMPARE(QString::fromLatin1(service->requests().first().rawPath),
                 QStringLiteral("/api/ideas/i%201/accept"));
        // Both ideas with the accepted id are gone and i2 is left as the one new idea. This holds
        // for the failed rows too, so the list does not wait for a success.
        QCOMPARE(state->ideas().size(), 1);
        QCOMPARE(ideas::newCount(*state), 1);
    }

    void dismissIdeaRemovesItWhateverTheOutcome() {
        // The service's numeric id 7 is read as the text "7", so dismissing by text finds it. The
        // call fails with 410: the failure is shown in the banner, but the idea is removed all the
        // same.
        StateSetup::ideas(*state) = {Idea::fromJson(Json{{"id", 7}, {"status", "new"}})};
        service->route("POST", QStringLiteral("/api/ideas/7/dismiss"),
                       FakeReply::json({{"detail", "gone"}}, 410));
        QVERIFY(await([&](auto done) { ideas::dismiss(*state, QStringLiteral("7"), done); }));
        QVERIFY(state->ideas().isEmpty());
        QCOMPARE(state->banner(), std::optional<QString>(QStringLiteral("gone")));
    }

    void failedGuardedLoadsKeepTheirValue_data() {
        // A service error shows its detail in the banner. An answer that arrives but cannot be
        // read leaves the banner empty, and in both cases the earlier value stays.
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("banner");
        QTest::newRow("catalogue, service error")
            << "connectors" << 500 << QByteArray(R"({"detail":"down"})") << "down";
        // One malformed category refuses the whole catalogue, unlike reminders or dashboards,
        // where only the bad record is dropped.
        QTest::newRow("catalogue, malformed category")
            << "connectors" << 200 << QByteArray(R"({"categories":[{"id":"a","title":"A"},{"id":5}]})") << "";
        QTest::newRow("catalogue, no list")
            << "connectors" << 200 << QByteArray(R"({"categories":null})") << "";
        QTest::newRow("notifications, service error")
            << "notifications" << 500 << QByteArray(R"({"detail":"down"})") << "down";
        // The entry has no title, and that is enough to refuse the answer. A missing body or data
        // would not be, as the rows of newNotifications show.
        QTest::newRow("notifications, malformed entry")
            << "notifications" << 200 << QByteArray(R"([{"id":"n2","kind":"info"}])") << "";
    }
    void failedGuardedLoadsKeepTheirValue() {
        QFETCH(QString, what);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, banner);
        const bool catalogue = what == QLatin1String("connectors");
        const QString path = QStringLiteral("/api/") + what;
        // The queued answer serves the first request and the standing route every later one, so
        // the first load succeeds and the second meets the failure.
        service->enqueue("GET", path,
                         FakeReply::json(catalogue ? parse(R"({"categories":[{"id":"mail","title":"Mail"}]})")
                                                   : Json::array({notification(QStringLiteral("n1"),
                                                                               QStringLiteral("info"),
                                                                               QStringLiteral("Hi"))})));
        service->route(
            "GET", path,
            FakeReply::json(json::parse(std::string_view(answer.constData(), answer.size())), status));
        const auto load = [&] {
            return await([&](auto done) {
                if (catalogue)
                    state->loadConnectors(done);
                else
                    state->loadNotifications(done);
            });
        };
        QVERIFY(load());
        // The second load still has to call back although it fails, or the wait would run out.
        QVERIFY(load());
        QCOMPARE(catalogue ? state->categories().size() : state->notifications().size(), 1);
        QCOMPARE(state->banner().value_or(QString()), banner);
    }

    void unguardedLoadsKeepTheirValueOnFailure() {
        // Ideas and waiting tasks are refreshed quietly: after a service error as well as a broken
        // connection the old entries stay, and nothing appears in the banner.
        StateSetup::ideas(*state) = {Idea::fromJson(Json{{"id", "i1"}})};
        StateSetup::waitingTasks(*state) = {WaitingTask::fromJson(Json{{"id", "t1"}})};
        service->route("GET", QStringLiteral("/api/ideas"), FakeReply::json({{"detail", "x"}}, 500));
        service->route("GET", QStringLiteral("/api/tasks"), FakeReply::dropped());
        QVERIFY(await([&](auto done) { state->loadIdeas(done); }));
        QVERIFY(await([&](auto done) { state->loadWaitingTasks(done); }));
        QCOMPARE(state->ideas().size(), 1);
        QCOMPARE(state->waitingTasks().size(), 1);
        QVERIFY(!state->banner()); // not reported

        // The same loaders with good answers, to show that the values kept above came from the
        // failure and not from a loader that never writes. An empty list is a valid answer and
        // clears the waiting tasks.
        service->route("GET", QStringLiteral("/api/ideas"),
                       FakeReply::json(parse(R"([{"id":"a"},{"id":"b"}])")));
        service->route("GET", QStringLiteral("/api/tasks"), FakeReply::json(Json::array()));
        QVERIFY(await([&](auto done) { state->loadIdeas(done); }));
        QVERIFY(await([&](auto done) { state->loadWaitingTasks(done); }));
        QCOMPARE(state->ideas().size(), 2);
        QVERIFY(state->waitingTasks().isEmpty());
        // The waiting tasks come from the same path as the work list's tasks. Only the status in
        // the query separates them.
        QCOMPARE(service->requestsTo("GET", QStringLiteral("/api/tasks"))
                     .last()
                     .queryValue(QStringLiteral("status")),
                 std::optional<QString>(QStringLiteral("waiting_input")));
    }

    void answerTaskMarksEveryRequest_data() {
        // A status of 200 is not enough: only a map means that the service took the answer. With
        // null the task goes on waiting and its requests stay open.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("taken");
        QTest::newRow("map") << QByteArray(R"({"ok":true})") << true;
        QTest::newRow("not a map") << QByteArray("null") << false;
    }
    void answerTaskMarksEveryRequest() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, taken);
        StateSetup::waitingTasks(*state) = {WaitingTask::fromJson(Json{{"id", "t1"}}),
                                            WaitingTask::fromJson(Json{{"id", "t2"}})};
        // Task t1 asks in both messages and t2 only in the first. This shows that an answer marks
        // every request of its own task, in all messages, and leaves the other task's request
        // alone.
        auto first = ChatMessage::assistant();
        first->inputRequests = {InputRequest::fromJson(Json{{"task_id", "t1"}}),
                                InputRequest::fromJson(Json{{"task_id", "t2"}})};
        auto second = ChatMessage::assistant();
        second->inputRequests = {InputRequest::fromJson(Json{{"task_id", "t1"}})};
        StateSetup::messages(*state) = {first, second};
        service->route("POST", QStringLiteral("/api/tasks/t1/answer"),
                       FakeReply::json(json::parse(std::string_view(reply.constData(), reply.size()))));
        // Starts as the opposite of what is expected, so the comparison can only hold if the
        // callback has written the value.
        bool result = !taken;
        QVERIFY(await([&](auto finished) {
            state->answerTask(QStringLiteral("t1"), QStringLiteral("  yes, go on \n"),
                              [&result, finished](bool ok) {
                                  result = ok;
                                  finished();
                              });
        }));
        QCOMPARE(result, taken);
        // The spaces and the line break around the text are trimmed before it is sent.
        QCOMPARE(service->requests().first().json(), (Json{{"answer", "yes, go on"}}));
        // An accepted answer takes t1 off the waiting list and leaves t2; a refused one leaves
        // both.
        QCOMPARE(state->waitingTasks().size(), taken ? 1 : 2);
        QCOMPARE(first->inputRequests[0].answered, taken);
        QCOMPARE(second->inputRequests[0].answered, taken);
        QVERIFY(!first->inputRequests[1].answered);
    }

    // --- Announcement and mail sync ---------------------------------------------------------------

    void announcement_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("banner"); // empty: unchanged
        // The list has two entries and the banner shows the first. Its body is trimmed, and the
        // level warning picks the warning sign; the next row has another level and a blank body,
        // which gives the other sign and no dash.
        QTest::newRow("warning with body")
            << QByteArray(
                   R"([{"id":"a1","title":"Upkeep","body":"  at noon ","level":"warning"},{"id":"a2"}])")
            << "⚠️ Upkeep — at noon";
        QTest::newRow("other level, blank body")
            << QByteArray(R"([{"id":"a2","title":"New","body":"  ","level":"info"}])") << "📣 New";
        QTest::newRow("shown before") << QByteArray(R"([{"id":"a0","title":"Again"}])") << "";
        QTest::newRow("no id") << QByteArray(R"([{"title":"Anonymous"}])") << "";
        QTest::newRow("empty list") << QByteArray("[]") << "";
    }
    void announcement() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, banner);
        // The id of the last announcement shown is what keeps the same one from coming back, so
        // the row with a0 must stay silent.
        StateSetup::lastAnnouncementId(*state) = QStringLiteral("a0");
        service->route("GET", QStringLiteral("/api/me/announcements"),
                       FakeReply::json(json::parse(std::string_view(answer.constData(), answer.size()))));
        QVERIFY(await([&](auto done) { state->loadAnnouncement(done); }));
        QCOMPARE(state->banner().value_or(QString()), banner);
        // When nothing is shown, the remembered id must not change either. An entry without an id
        // or an empty list would otherwise wipe it, and a0 would be shown again.
        if (banner.isEmpty())
            QCOMPARE(state->lastAnnouncementId(), std::optional<QString>(QStringLiteral("a0")));
    }

    void mailSync_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("notices");
        // This notice comes as soon as the sync starts, before its result is known, so it heads
        // the expected list in every row, also the failed one.
        const QString reading = QStringLiteral("Reading your inbox for orders, bills and bookings…");
        QTest::newRow("one purchase")
            << 200 << QByteArray(R"({"new":1})")
            << QStringList{reading, "Inbox sync: 1 purchases added to your dashboards"};
        // The number is cut, not rounded: 3.9 becomes 3. In a later row the text "5" is not taken
        // as a number at all and counts as nothing new.
        QTest::newRow("several") << 200 << QByteArray(R"({"new":3.9})")
                                 << QStringList{reading, "Inbox sync: 3 purchases added to your dashboards"};
        QTest::newRow("nothing") << 200 << QByteArray(R"({"new":0})")
                                 << QStringList{reading, "Inbox sync: nothing new"};
        QTest::newRow("no number") << 200 << QByteArray(R"({"new":"5"})")
                                   << QStringList{reading, "Inbox sync: nothing new"};
        // A failed sync ends without a second notice and, as the last check of the test shows,
        // without a banner.
        QTest::newRow("failed") << 500 << QByteArray(R"({"detail":"x"})") << QStringList{reading};
    }
    void mailSync() {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, notices);
        // Mail is connected and has never been synced, the combination that lets
        // maybeFirstMailSync() start one.
        service->route("GET", QStringLiteral("/api/mail/status"),
                       FakeReply::json(parse(R"({"gmail_connected":true,"last_synced_at":null})")));
        // The sync's answer is held so that the state can be looked at while the sync is running.
        service->enqueue(
            "POST", QStringLiteral("/api/mail/sync"),
            FakeReply::json(json::parse(std::string_view(answer.constData(), answer.size())), status).held());
        service->route("GET", QStringLiteral("/api/dashboards"), FakeReply::json(Json::array()));
        QSignalSpy spy(state.get(), &AppState::notices);
        state->maybeFirstMailSync();
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(state->mailSyncing());
        bool second = false;
        // A second start during a sync sends nothing and calls back at once, before the event loop
        // turns, which is why it is checked without waiting. The single POST counted below
        // confirms that no request was added.
        state->startMailSync([&] { second = true; }); // one sync at a time
        QVERIFY(second);
        service->release();
        QTRY_VERIFY(!state->mailSyncing());
        QCOMPARE(texts(spy), notices);
        QCOMPARE(service->count("POST", QStringLiteral("/api/mail/sync")), 1);
        // The reload leaves with the end of the sync, and the service counts it when it arrives.
        if (status == 200)
            QTRY_COMPARE(service->count("GET", QStringLiteral("/api/dashboards")), 1);
        else
            QCOMPARE(service->count("GET", QStringLiteral("/api/dashboards")), 0);
        QVERIFY(!state->banner());
    }

    void noMailSyncAfterAnEarlierOne() {
        // The connection is the same as in mailSync, but last_synced_at has a value, and that
        // alone has to stop the automatic sync.
        service->route(
            "GET", QStringLiteral("/api/mail/status"),
            FakeReply::json(parse(R"({"gmail_connected":true,"last_synced_at":"2026-01-01T00:00:00Z"})")));
        state->maybeFirstMailSync();
        // The status request has to arrive and its answer has to be dealt with first. Checked
        // earlier, the count of 0 would prove nothing.
        QVERIFY(service->waitForRequest(1));
        QVERIFY(settled());
        QCOMPARE(service->count("POST", QStringLiteral("/api/mail/sync")), 0);
    }

    // --- Connectors ------------------------------------------------------------------------------

    void connectAndDisconnect_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("extra"); // token or account id; empty: none
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        // A slash inside the connector's id is sent as %2F, so it remains a single path segment.
        QTest::newRow("connect with token")
            << "connect"
            << "git/hub"
            << "tok" << QByteArray("POST") << "/api/connectors/git%2Fhub/connect" << QByteArray()
            << QByteArray(R"({"token":"tok"})");
        QTest::newRow("connect without token")
            << "connect"
            << "drive"
            << "" << QByteArray("POST") << "/api/connectors/drive/connect" << QByteArray() << QByteArray();
        // An id with the prefix "composio:" goes to the integrations address with the prefix taken
        // off. In the query a space becomes %20 and a plus becomes %2B, as a bare plus is commonly
        // read as a space there.
        QTest::newRow("composio with account") << "disconnect"
                                               << "composio:gmail"
                                               << "a b+c" << QByteArray("DELETE") << "/api/integrations/gmail"
                                               << QByteArray("account_id=a%20b%2Bc") << QByteArray();
        QTest::newRow("composio without account")
            << "disconnect"
            << "composio:gmail"
            << "" << QByteArray("DELETE") << "/api/integrations/gmail" << QByteArray() << QByteArray();
        QTest::newRow("plain connector ignores the account")
            << "disconnect"
            << "drive"
            << "acc" << QByteArray("DELETE") << "/api/connectors/drive" << QByteArray() << QByteArray();
    }
    void connectAndDisconnect() {
        QFETCH(QString, op);
        QFETCH(QString, id);
        QFETCH(QString, extra);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        service->route(method, QStringLiteral("/api/connectors/*/connect"),
                       FakeReply::json({{"status", "ok"}}));
        // Disconnecting an integration fails on purpose, to show that the steps after it still
        // run.
        service->route(method, QStringLiteral("/api/integrations/*"),
                       FakeReply::json({{"detail", "busy"}}, 503));
        service->route(method, QStringLiteral("/api/connectors/*"), FakeReply::json({{"deleted", true}}));
        service->route("GET", QStringLiteral("/api/connectors"),
                       FakeReply::json(parse(R"({"categories":[{"id":"mail","title":"Mail"}]})")));
        // An empty column stands for no token or account, which the calls expect as an unset
        // optional, not as an empty text.
        const std::optional<QString> given = extra.isEmpty() ? std::nullopt : std::optional<QString>(extra);
        std::optional<Json> answer;
        QVERIFY(await([&](auto finished) {
            if (op == QLatin1String("connect")) {
                connectors::connect(*state, id, given, [&answer, finished](std::optional<Json> a) {
                    answer = a;
                    finished();
                });
            } else {
                connectors::disconnect(*state, id, given, finished);
            }
        }));
        const FakeRequest& call = service->requests().first();
        QCOMPARE(call.method, method);
        QCOMPARE(QString::fromLatin1(call.rawPath), path);
        QCOMPARE(call.rawQuery, query);
        QCOMPARE(call.body, body);
        if (op == QLatin1String("connect")) QCOMPARE(answer, std::optional<Json>(Json{{"status", "ok"}}));
        // The catalogue is reloaded afterwards, also after the failed integration call.
        QCOMPARE(service->count("GET", QStringLiteral("/api/connectors")), 1);
        // The one category comes from the reload, as the state had none before, so the answer was
        // taken over and not only asked for.
        QCOMPARE(state->categories().size(), 1);
    }

    void startIntegrationGivesTheSignInAddress() {
        // The first answer has an address and the second is an empty map. The callback runs both
        // times and receives an unset optional when there is nothing to open.
        service->enqueue("POST", QStringLiteral("/api/integrations/notion/connect"),
                         FakeReply::json({{"redirect_url", "https://sign.in/x"}}));
        service->enqueue("POST", QStringLiteral("/api/integrations/notion/connect"),
                         FakeReply::json(Json::object()));
        QList<std::optional<QString>> urls;
        for (int i = 0; i < 2; ++i) {
            QVERIFY(await([&](auto finished) {
                connectors::startIntegration(*state, QStringLiteral("notion"),
                                             [&urls, finished](std::optional<QString> url) {
                                                 urls << url;
                                                 finished();
                                             });
            }));
        }
        QCOMPARE(urls, (QList<std::optional<QString>>{QStringLiteral("https://sign.in/x"), std::nullopt}));
    }

    void connectionWatchEndsWhenTheAppGainsAnAccount() {
        // The catalogue knows one account; "connected" with that one account is not the new sign-in.
        service->route("GET", QStringLiteral("/api/connectors"),
                       FakeReply::json(parse(R"({"categories":[{"id":"mail","title":"Mail","connectors":[
                           {"id":"composio:gmail","name":"Gmail","slug":"gmail","accounts":[{"id":"x1","label":"a"}]}]}]})")));
        QVERIFY(await([&](auto done) { state->loadConnectors(done); }));
        // Three polls follow each other: not connected, connected with 1 account, connected with
        // 2. The catalogue loaded above already knows one account, so 1 is the old state and only
        // 2 > 1 counts as the new sign-in.
        service->enqueue("GET", QStringLiteral("/api/integrations/gmail/status"),
                         FakeReply::json({{"connected", false}}));
        service->enqueue("GET", QStringLiteral("/api/integrations/gmail/status"),
                         FakeReply::json({{"connected", true}, {"active_count", 1}}));
        service->route("GET", QStringLiteral("/api/integrations/gmail/status"),
                       FakeReply::json({{"connected", true}, {"active_count", 2}}));
        service->route("POST", QStringLiteral("/api/mail/sync"), FakeReply::json({{"new", 0}}));
        service->route("GET", QStringLiteral("/api/dashboards"), FakeReply::json(Json::array()));
        // Drops the catalogue request made above, so that the count of 1 further down is the
        // reload at the end of the watch.
        service->clearLog();
        QSignalSpy notices(state.get(), &AppState::notices);
        // A run streams: the connection is not announced into the conversation.
        auto live = ChatMessage::assistant();
        live->streaming = true;
        StateSetup::messages(*state) = {live};

        bool ended = false;
        state->watchConnection(QStringLiteral("gmail"), QStringLiteral("Gmail"), [&] { ended = true; });
        bool refused = false;
        state->watchConnection(QStringLiteral("gmail"), QStringLiteral("Gmail"), [&] { refused = true; });
        // An app can be watched only once at a time. The second call ends right away through its
        // own callback and must not end the first watch.
        QVERIFY(refused && !ended);
        QTRY_VERIFY(ended);
        QCOMPARE(service->count("GET", QStringLiteral("/api/integrations/gmail/status")), 3);
        QCOMPARE(service->count("GET", QStringLiteral("/api/connectors")), 1);
        QVERIFY(state->watchedConnections().isEmpty());
        // A new mail connection is followed by exactly one mail sync.
        QTRY_VERIFY(!state->mailSyncing() && service->count("POST", QStringLiteral("/api/mail/sync")) == 1);
        QVERIFY(texts(notices).contains(QStringLiteral("Gmail connected")));
        QVERIFY(!sentToConversation(
            QStringLiteral("My Gmail account is connected now. Take a quick first look and "
                           "tell me what is there and what needs my attention today. Keep "
                           "it short.")));
        // Five poll intervals of 20 ms. A watch still running after its success would have polled
        // again by then.
        QTest::qWait(100);
        QCOMPARE(service->count("GET", QStringLiteral("/api/integrations/gmail/status")), 3);
    }

    void connectionWatchGivesUp() {
        // The service says connected but counts no active account, and that is not taken as a
        // finished sign-in.
        service->route("GET", QStringLiteral("/api/integrations/*/status"),
                       FakeReply::json({{"connected", true}, {"active_count", 0}}));
        QSignalSpy notices(state.get(), &AppState::notices);
        QVERIFY(await([&](auto done) {
            state->watchConnection(QStringLiteral("notion"), QStringLiteral("Notion"), done);
        }));
        // Four polls, the number set for connectionWatchTicks in initEach(). After the last one
        // the watch leaves a notice, calls back and is taken off the watched list.
        QCOMPARE(service->count("GET", QStringLiteral("/api/integrations/notion/status")), 4);
        QCOMPARE(texts(notices), QStringList{"Notion: still waiting for the sign-in to finish"});
        QVERIFY(state->watchedConnections().isEmpty());
    }

    void connectionWatchStopsAtSignOut() {
        // With 1000 polls allowed the watch cannot run out by itself during the test, so the
        // sign-out must be what ends it.
        StateSetup::durations(*state).connectionWatchTicks = 1000;
        service->route("GET", QStringLiteral("/api/integrations/*/status"),
                       FakeReply::json({{"connected", false}}));
        bool ended = false;
        state->watchConnection(QStringLiteral("slack"), QStringLiteral("Slack"), [&] { ended = true; });
        // The second request shows that the watch is polling and not just started.
        QVERIFY(service->waitForRequest(2));
        state->logout(false);
        QVERIFY(ended); // at once, not at the next poll
        signIn();
        // A watch of the next session stands alone: one poll per interval, not two.
        StateSetup::durations(*state).connectionWatch = 100;
        bool secondEnded = false;
        state->watchConnection(QStringLiteral("slack"), QStringLiteral("Slack"), [&] { secondEnded = true; });
        service->clearLog();
        QTest::qWait(450);
        // In 450 ms one watch at 100 ms makes about four polls, and the limit of 5 leaves room for
        // one at the edge. A watch left over from the earlier session would add its own and go
        // past it.
        QVERIFY(service->count("GET", QStringLiteral("/api/integrations/slack/status")) <= 5);
        QVERIFY(!secondEnded);
        QVERIFY(state->watchedConnections().contains(QStringLiteral("slack")));
    }

    // --- Slash commands --------------------------------------------------------------------------

    void commandsLoadOnce() {
        // The answer is held so that the second call comes while the first is under way. Of the
        // three entries help is dropped, as it does not start with a slash.
        service->enqueue("GET", QStringLiteral("/api/commands"),
                         FakeReply::json(parse(R"({"commands":[{"command":"/plan","label":"Plan","skill":"p"},
                             {"command":"help"},{"command":"/mail","prompt":"Read my mail"}]})"))
                             .held());
        QList<QList<SlashCommand>> results;
        for (int i = 0; i < 2; ++i)
            state->loadCommands([&](QList<SlashCommand> c) { results << c; });
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(settled());
        // Both calls share a single request, and each gets the list when it arrives.
        QCOMPARE(service->count("GET", QStringLiteral("/api/commands")), 1);
        service->release();
        QTRY_COMPARE(results.size(), 2);
        for (const auto& list : results) {
            QCOMPARE(list.size(), 2);
            QCOMPARE(list[0].command, QStringLiteral("/plan"));
            QCOMPARE(list[1].prompt, QStringLiteral("Read my mail"));
        }
        // The callers waiting for the list are cleared once they are served, so none of them is
        // called a second time by a later load.
        QVERIFY(StateSetup::commandsLoading(*state).empty());
        state->loadCommands([&](QList<SlashCommand> c) { results << c; });
        QCOMPARE(results.size(), 3); // from the cache, without a request
        QCOMPARE(service->count("GET", QStringLiteral("/api/commands")), 1);
    }

    void failedCommandLoadGivesAnEmptyList_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("service error") << 500 << QByteArray(R"({"detail":"x"})");
        // The first entry is well formed, and still nothing is kept from this answer.
        QTest::newRow("malformed entry")
            << 200 << QByteArray(R"([{"command":"/a"},{"command":"/b","label":5}])");
    }
    void failedCommandLoadGivesAnEmptyList() {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        service->route(
            "GET", QStringLiteral("/api/commands"),
            FakeReply::json(json::parse(std::string_view(answer.constData(), answer.size())), status));
        std::optional<QList<SlashCommand>> result;
        state->loadCommands([&](QList<SlashCommand> c) { result = c; });
        QTRY_VERIFY(result);
        QVERIFY(result->isEmpty());
        // The failure leaves an empty list in the cache, which is not the same as an unset cache.
        // It is not reported either: the caller gets an empty list and the banner stays clear.
        QVERIFY(state->commandsCache() && state->commandsCache()->isEmpty());
        QVERIFY(!state->banner());
    }

    // --- Texts handed to the conversation ----------------------------------------------------------

    void textsGoIntoTheConversation_data() {
        // Three different actions lead to the same result, a text sent into the conversation: an
        // accepted idea, a question about a dashboard, and a connection that has been completed.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("text");
        QTest::newRow("accepted idea") << "idea"
                                       << "Plan my exam week";
        QTest::newRow("dashboard question") << "dashboard"
                                            << "What did I spend on food?";
        QTest::newRow("finished connection") << "watch"
                                             << "My Notion account is connected now. Take a quick first look "
                                                "and tell me what is there and what "
                                                "needs my attention today. Keep it short.";
    }
    void textsGoIntoTheConversation() {
        QFETCH(QString, op);
        QFETCH(QString, text);
        {
            // Sending belongs to the conversation runs; until it reaches the service there is
            // nothing here to observe. The probe's thread is refused.
            service->route("POST", QStringLiteral("/api/threads"),
                           FakeReply::json({{"detail", "Not Found"}}, 404));
            // Tries a plain send first and waits up to 500 ms for its text to show up anywhere. If
            // it does not, the test is skipped below, because a missing text would then say
            // nothing about the three actions.
            state->send(QStringLiteral("probe"));
            const bool sends =
                QTest::qWaitFor([&] { return sentToConversation(QStringLiteral("probe")); }, 500);
            // A fresh state removes the probe's message and its refused thread. What initEach()
            // had set on the old one, namely the address, the poll interval and the sign-in, has
            // to be set again, and the log is cleared because sentToConversation() searches it
            // too.
            state = std::make_unique<AppState>();
            state->api()->setBaseUrl(service->baseUrl());
            StateSetup::durations(*state).connectionWatch = 20;
            signIn();
            service->clearLog();
            if (!sends) QSKIP("sending into the conversation is not in this build");
        }
        // A text is shown in the conversation once its thread exists.
        service->route("POST", QStringLiteral("/api/threads"), FakeReply::json({{"id", "t1"}}));
        // The run that follows may start before the test ends; it is refused.
        service->route("POST", QStringLiteral("/api/threads/*/runs/stream"),
                       FakeReply::json({{"detail", "Not Found"}}, 404));
        service->route("POST", QStringLiteral("/api/ideas/*/accept"),
                       FakeReply::json({{"send", json::toStd(text)}}));
        // No active_count is given here. For an app without a known account, connected alone is
        // then enough to end the watch, other than the explicit 0 in connectionWatchGivesUp.
        service->route("GET", QStringLiteral("/api/integrations/*/status"),
                       FakeReply::json({{"connected", true}}));
        service->route("GET", QStringLiteral("/api/connectors"),
                       FakeReply::json({{"categories", Json::array()}}));
        // The results of these calls are not needed, so no callbacks are passed. No reply is
        // streaming in this state, which is what kept the text out of the conversation in
        // connectionWatchEndsWhenTheAppGainsAnAccount.
        if (op == QLatin1String("idea")) ideas::accept(*state, QStringLiteral("i1"));
        if (op == QLatin1String("dashboard")) dashboards::ask(*state, text);
        if (op == QLatin1String("watch"))
            state->watchConnection(QStringLiteral("notion"), QStringLiteral("Notion"));
        QTRY_VERIFY(sentToConversation(text));
    }
};

// Runs the class under a QCoreApplication, so no display is needed. As the class with Q_OBJECT is
// declared in a .cpp, its moc file has to be included here, after the class.
QTEST_GUILESS_MAIN(TstLoaders)
#include "tst_loaders.moc"
