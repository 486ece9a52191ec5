/*
 * Drives an AppState through start-up restore, sign-in, refused requests and sign-out against a
 * local fake service, then checks what is left in memory, in the preference store and in the
 * secure store. The per-test set-up starts the service and registers both stores in the platform
 * registry. A test then plants stored values or swaps a store, and only after that builds its
 * state and acts on it. Results come back through callbacks, so steps set a flag and spin the
 * event loop until it is true. The registry gets raw pointers while the fixture or the test keeps
 * ownership, so registrations are cleared after each test.
 */
#include "api/KeltoApi.h"
#include "platform/PlatformRegistry.h"
#include "services/KeychainSecureStore.h"
#include "services/SettingsPreferenceStore.h"
#include "state/AppState.h"
#include "support/FakePreferenceStore.h"
#include "support/FakeSecureStore.h"
#include "support/FakeService.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

namespace {

// Only looks at the environment and opens no connection. An unset variable and an empty one both
// count as unreachable, which makes makeSecure choose the fake.
bool keyringReachable() {
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

// Runs an async secure-store call to completion.
std::optional<QString> readSecure(SecureStore& store, const QString& key) {
    // The callback writes to these locals by reference, so the function has to stay here spinning
    // events until the answer arrives or the wait runs out.
    std::optional<QString> value;
    bool done = false;
    QObject context;
    store.read(key, &context, [&](std::optional<QString> v) {
        value = v;
        done = true;
    });
    // A timeout gives the same nullopt as an absent key, so callers read nullopt as "no value
    // obtained within 10 seconds".
    if (!QTest::qWaitFor([&] { return done; }, 10000)) return std::nullopt;
    return value;
}

// The flag records that the store answered, not that the write succeeded, because the bool result
// is ignored. A timeout marks the test as failed but returns from this helper only, so the calling
// test still runs its next line.
void writeSecure(SecureStore& store, const QString& key, const QString& value) {
    bool done = false;
    QObject context;
    store.write(key, value, &context, [&](bool) { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
}

} // namespace

class TstSession : public TestCase {
    Q_OBJECT

    std::unique_ptr<FakeService> service;
    // The registry is given raw pointers to this store and to the secure one. They are owned here
    // and must stay alive while registered.
    std::unique_ptr<FakePreferenceStore> prefs;
    // Held by the base type because makeSecure fills it with either the real keyring store or the
    // fake.
    std::unique_ptr<SecureStore> secure;

    // The real keyring in the test session (a separate keyring entry name per run), else a fake.
    SecureStore* makeSecure() {
        if (keyringReachable()) {
            // The process id in the entry name keeps test processes running at the same time from
            // sharing tokens.
            secure = std::make_unique<KeychainSecureStore>(
                QStringLiteral("MorvikSessionTest-%1").arg(QCoreApplication::applicationPid()));
            // Tests in one process share the entry name, so tokens written by an earlier test
            // would still be there. Both keys are removed before the store is handed out, which
            // gives each test an empty start.
            for (const QString& key : {QStringLiteral("kelto.token"), QStringLiteral("kelto.refresh")}) {
                bool done = false;
                QObject context;
                // The outcome of the removal and of the wait are both ignored, so a key that was
                // never stored does not fail the set-up.
                secure->remove(key, &context, [&](bool) { done = true; });
                (void)QTest::qWaitFor([&] { return done; }, 10000);
            }
        } else {
            secure = std::make_unique<FakeSecureStore>();
        }
        return secure.get();
    }

    // Points the API at the fake service before any request can go out. Tests that replace a
    // registered store do so before calling this.
    std::unique_ptr<AppState> makeState() {
        auto state = std::make_unique<AppState>();
        state->api()->setBaseUrl(service->baseUrl());
        return state;
    }

    // Returns once restore has called back. Effects that may land later, such as a sign-out
    // request or a keyring change, are polled for by the tests themselves.
    void restoreAndWait(AppState& state) {
        bool done = false;
        state.restore([&] { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    }

protected:
    // The service has to be listening before its base URL is copied into the preferences. A failed
    // listen leaves this function early, with no stores registered.
    void initEach() override {
        qputenv("MORVIK_TEST_MODE", "1");
        service = std::make_unique<FakeService>();
        QVERIFY(service->listen());
        StateTestBed::routeRefreshLoads(*service);
        // Answered with an empty object so that sign-out requests succeed and tests can count
        // them.
        service->route("POST", QStringLiteral("/api/auth/logout"), FakeReply::json(Json::object()));
        prefs = std::make_unique<FakePreferenceStore>();
        prefs->setText(QStringLiteral("kelto.baseUrl"), service->baseUrl());
        // The registry is a process-wide singleton, so it is emptied before this test's stores are
        // added under the two platform names.
        auto& registry = PlatformRegistry::instance();
        registry.clear();
        registry.add(QString::fromLatin1(PlatformNames::preferences), prefs.get());
        registry.add(QString::fromLatin1(PlatformNames::secureStore), makeSecure());
    }

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also after a failure. It drops
    // the raw pointers before the next initEach destroys the stores behind them.
    void cleanup() { PlatformRegistry::instance().clear(); }

    void restoreDecisions_data() {
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("legacy"); // tokens planted in the plain settings
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("remoteLogouts"); // sign-out requests sent to the service
        QTest::addColumn<bool>("tokensKept");

        QTest::newRow("token pair") << "a1"
                                    << "r1"
                                    << "u1" << false << true << 0 << true;
        QTest::newRow("access token alone") << "a1"
                                            << ""
                                            << "u1" << false << false << 0 << false;
        QTest::newRow("no token") << ""
                                  << ""
                                  << "" << false << false << 0 << false;
        QTest::newRow("legacy user id with a pair") << "a1"
                                                    << "r1"
                                                    << "me@example.com" << false << false << 1 << false;
        QTest::newRow("legacy tokens in settings") << "a1"
                                                   << "r1"
                                                   << "u1" << true << true << 0 << true;
    }
    void restoreDecisions() {
        QFETCH(QString, access);
        QFETCH(QString, refresh);
        QFETCH(QString, user);
        QFETCH(bool, legacy);
        QFETCH(bool, signedIn);
        QFETCH(int, remoteLogouts);
        QFETCH(bool, tokensKept);

        // An empty column leaves the key absent instead of storing an empty string, so the rows
        // without a token test a store that has no such entry.
        const auto plant = [&](const QString& key, const QString& value) {
            if (value.isEmpty()) return;
            if (legacy)
                prefs->setText(key, value);
            else
                writeSecure(*secure, key, value);
        };
        plant(QStringLiteral("kelto.token"), access);
        plant(QStringLiteral("kelto.refresh"), refresh);
        if (!user.isEmpty()) prefs->setText(QStringLiteral("kelto.userId"), user);

        auto state = makeState();
        // Connected before the restore starts, since a spy counts only the signals emitted after
        // it was created.
        QSignalSpy changed(state.get(), &AppState::changed);
        restoreAndWait(*state);

        QCOMPARE(state->api()->accessToken().has_value(), signedIn);
        QVERIFY(changed.count() >= 1);
        // Polled because the request may reach the service after restore has called back. For the
        // rows that expect 0 this passes at once.
        QTRY_COMPARE(service->count("POST", QStringLiteral("/api/auth/logout")), remoteLogouts);
        // Holds for each row. In the legacy row the tokens were planted here, so their absence
        // shows that they were moved out and not just copied.
        QVERIFY(!prefs->contains(QStringLiteral("kelto.token")));
        QVERIFY(!prefs->contains(QStringLiteral("kelto.refresh")));
        // The secure store may be written or cleared after the restore callback, so it is read
        // again until it matches. The legacy row expects a token here although none was planted in
        // this store.
        QTRY_COMPARE_WITH_TIMEOUT(readSecure(*secure, QStringLiteral("kelto.token")).has_value(), tokensKept,
                                  5000);
        // The user id stays in the preferences even when the session is rejected, as in the row
        // with the address.
        if (!user.isEmpty())
            QCOMPARE(prefs->text(QStringLiteral("kelto.userId")), std::optional<QString>(user));
    }

    // A keyring that cannot keep the session: the tokens live in memory for this run, never in the
    // plain settings (old copies there are removed), nothing older in the keyring is restored in
    // their place, and the user is told once.
    void sessionTheKeyringRefusesStaysInMemory_data() {
        // The sign-in row has a reachable keyring only. Signing in with an unreachable one is
        // covered by withoutKeyringTokensStayInMemory.
        QTest::addColumn<bool>("keyringThere"); // reachable but refusing writes, or not reachable
        QTest::addColumn<bool>("legacy");       // tokens an earlier installation left in the settings
        QTest::newRow("refusing keyring, old tokens in the settings") << true << true;
        QTest::newRow("no keyring, old tokens in the settings") << false << true;
        QTest::newRow("refusing keyring, sign-in") << true << false;
    }
    void sessionTheKeyringRefusesStaysInMemory() {
        QFETCH(bool, keyringThere);
        QFETCH(bool, legacy);
        // Takes the place of the store from initEach for this test. It is a local object declared
        // before the state, so it outlives it.
        FakeSecureStore keyring;
        // An older pair that differs from a1 and r1, so picking it up by mistake would show in the
        // token checks below.
        keyring.entries = {{QStringLiteral("kelto.token"), QStringLiteral("a0")},
                           {QStringLiteral("kelto.refresh"), QStringLiteral("r0")}};
        keyring.isAvailable = keyringThere;
        keyring.failWrites = true;
        auto& registry = PlatformRegistry::instance();
        registry.remove(QString::fromLatin1(PlatformNames::secureStore));
        registry.add(QString::fromLatin1(PlatformNames::secureStore), &keyring);
        if (legacy) {
            prefs->setText(QStringLiteral("kelto.token"), QStringLiteral("a1"));
            prefs->setText(QStringLiteral("kelto.refresh"), QStringLiteral("r1"));
        }
        prefs->setText(QStringLiteral("kelto.userId"), QStringLiteral("u1"));

        auto state = makeState();
        QSignalSpy notices(state.get(), &AppState::notices);
        // The legacy rows reach the refused write through restore, the last row through a fresh
        // sign-in. Both must end with a1 and r1 in memory.
        if (legacy) {
            restoreAndWait(*state);
        } else {
            bool done = false;
            state->adoptAuthResponse({{"access_token", "a1"}, {"refresh_token", "r1"}}, std::nullopt,
                                     [&](ApiResult<bool>) { done = true; });
            QTRY_VERIFY(done);
        }
        QCOMPARE(state->api()->accessToken(), std::optional<QString>(QStringLiteral("a1")));
        QCOMPARE(state->api()->refreshToken(), std::optional<QString>(QStringLiteral("r1")));
        QVERIFY(!prefs->contains(QStringLiteral("kelto.token")));
        QVERIFY(!prefs->contains(QStringLiteral("kelto.refresh")));
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notices.first().first().toString(),
                 QStringLiteral(
                     "The system keyring didn't save your sign-in, so you'll sign in again next time."));
        // Removal still works while writes are refused, so the old a0 and r0 must go. Left there,
        // they could be restored at the next start in place of the session the user last had.
        if (keyringThere) QTRY_VERIFY(keyring.entries.isEmpty());

        // A renewal finds no stored pair to adopt, stays in memory and tells nothing more.
        std::optional<std::optional<QString>> stored;
        state->api()->readStoredTokens(
            [&](std::optional<QString> access, std::optional<QString>) { stored = access; });
        QTRY_VERIFY(stored.has_value());
        QVERIFY(!stored->has_value());
        // Remembered so that later checks count only new attempts, whatever number the first part
        // of the test made.
        const int writes = keyring.writes;
        state->api()->onTokens(QStringLiteral("a2"), QStringLiteral("r2"));
        // Lets events already queued run, so that a write posted by onTokens would be counted by
        // the next check.
        QTest::qWait(0);
        QCOMPARE(keyring.writes, writes);
        QVERIFY(!prefs->contains(QStringLiteral("kelto.token")));

        // A new sign-in in the same run tries the keyring again, without a second notice.
        bool out = false;
        state->logout(false, [&] { out = true; });
        QTRY_VERIFY(out);
        bool signedIn = false;
        state->adoptAuthResponse({{"access_token", "a3"}, {"refresh_token", "r3"}}, std::nullopt,
                                 [&](ApiResult<bool>) { signedIn = true; });
        QTRY_VERIFY(signedIn);
        // Both tokens are tried again, one write each, even though the keyring still refuses. If
        // writes was 2, the count must reach 4.
        if (keyringThere) QTRY_COMPARE(keyring.writes, writes + 2);
        // Delivers anything still queued, so a second notice would be seen before the final count.
        QCoreApplication::processEvents();
        QCOMPARE(notices.count(), 1);
    }

    // A refused refresh in the middle of the start-up loads ends the session: the loads still
    // queued behind answered ones (the next work list, the follow-up loads) are not sent.
    void noRequestAfterARefusedRefresh() {
        writeSecure(*secure, QStringLiteral("kelto.token"), QStringLiteral("a1"));
        writeSecure(*secure, QStringLiteral("kelto.refresh"), QStringLiteral("r1"));
        prefs->setText(QStringLiteral("kelto.userId"), QStringLiteral("u1"));
        // One counter is shared by the paths below, so whichever load arrives third gets the 401
        // and the others get an empty array. The result does not depend on the order in which the
        // loads are sent.
        int received = 0;
        const FakeService::Responder answer = [&received](const FakeRequest&) {
            return ++received == 3 ? FakeReply::json({{"detail", "expired"}}, 401)
                                   : FakeReply::json(Json::array());
        };
        for (const char* path :
             {"/api/threads", "/api/connectors", "/api/notifications", "/api/me", "/api/goals",
              "/api/reminders", "/api/watches", "/api/tasks", "/api/settings", "/api/dashboards",
              "/api/me/phone", "/api/ideas", "/api/mail/status", "/api/me/announcements"})
            service->respond("GET", QString::fromLatin1(path), answer);
        // The 401 on a load leads to a refresh, and refusing that as well is what ends the
        // session.
        service->route("POST", QStringLiteral("/api/auth/refresh"),
                       FakeReply::json({{"detail", "revoked"}}, 401));

        auto state = makeState();
        restoreAndWait(*state);
        QTRY_VERIFY_WITH_TIMEOUT(!state->api()->accessToken(), 10000);
        // Gives a stray request time to reach the service. Without the pause the log could be
        // checked before it arrived, and the test would pass wrongly.
        QTest::qWait(300);

        const QList<FakeRequest>& log = service->requests();
        // Ends as the position of the last refresh request, or -1 if there was none, which fails
        // the check after the loop.
        qsizetype refreshAt = -1;
        for (qsizetype i = 0; i < log.size(); ++i)
            if (log[i].path == QLatin1String("/api/auth/refresh")) refreshAt = i;
        QVERIFY(refreshAt >= 0);
        // Collected as method and path so that a failure prints which requests were sent. A
        // sign-out request to the service would count too, so the session has to end locally.
        QStringList after;
        for (qsizetype i = refreshAt + 1; i < log.size(); ++i)
            after << QString::fromLatin1(log[i].method) + QLatin1Char(' ') + log[i].path;
        QCOMPARE(after, QStringList());
        QVERIFY(!state->api()->refreshToken());
        QVERIFY(!state->userId());
        QVERIFY(state->threads().isEmpty());
    }

    void deviceValuesRestored() {
        // Only money=3 is a usable entry. x=y has no number and a=b=2 has a second equals sign, so
        // both are dropped and one entry with the count 3 remains.
        prefs->setTextList(QStringLiteral("kelto.categoryUse"),
                           {QStringLiteral("money=3"), QStringLiteral("x=y"), QStringLiteral("a=b=2")});
        // Text that is not JSON must leave the languages unset without stopping the rest of the
        // restore, since the theme is still expected.
        prefs->setText(QStringLiteral("kelto.languages"), QStringLiteral("not json"));
        prefs->setText(QStringLiteral("kelto.theme"), QStringLiteral("dark"));
        auto state = makeState();
        restoreAndWait(*state);
        QCOMPARE(state->categoryUse().entries().size(), 1);
        QCOMPARE(state->categoryUse().count(QStringLiteral("money")), 3);
        QVERIFY(!state->languages());
        QCOMPARE(state->cachedAppearance(), QStringLiteral("dark"));
        // No accent was stored, so this is the fallback value.
        QCOMPARE(state->cachedAccent(), QStringLiteral("default"));

        prefs->setText(QStringLiteral("kelto.languages"), QStringLiteral("[\"en\",\"hi\"]"));
        // Restoring the same state a second time reads the stores again and picks up the value
        // that is now valid.
        restoreAndWait(*state);
        QCOMPARE(json::dump(*state->languages()), QStringLiteral("[\"en\",\"hi\"]"));
    }

    // Walks one sign-in through its three answers: a second factor is asked for, a wrong code is
    // refused, and a right code completes it. The pending token m1 has to survive the middle step.
    void adoptSignIn() {
        auto state = makeState();
        bool result = false;
        bool done = false;
        Json mfa = {{"mfa_required", true}, {"mfa_token", "m1"}};
        state->adoptAuthResponse(mfa, QStringLiteral("x@y.z"), [&](ApiResult<bool> r) {
            // A successful result holding false means that the sign-in is not finished, which
            // differs from an error. The mfaToken check below confirms that this case was reached.
            result = r.ok() && r.value();
            done = true;
        });
        QTRY_VERIFY(done);
        QVERIFY(!result);
        QCOMPARE(state->mfaToken(), std::optional<QString>(QStringLiteral("m1")));
        QVERIFY(!state->api()->accessToken());

        // A wrong code keeps the pending second factor.
        service->enqueue("POST", QStringLiteral("/api/auth/mfa"),
                         FakeReply::json({{"detail", "Wrong code"}}, 400));
        done = false;
        QString error;
        // The spaces around the code are there on purpose: the request body checked below must
        // carry 123 without them.
        state->mfaLogin(QStringLiteral(" 123 "), [&](ApiResult<bool> r) {
            error = r.ok() ? QString() : r.error().detail();
            done = true;
        });
        QTRY_VERIFY(done);
        QCOMPARE(error, QStringLiteral("Wrong code"));
        QCOMPARE(service->requestsTo("POST", QStringLiteral("/api/auth/mfa")).last().json()["code"], "123");
        QVERIFY(state->mfaToken());

        service->enqueue(
            "POST", QStringLiteral("/api/auth/mfa"),
            FakeReply::json({{"access_token", "a2"}, {"refresh_token", "r2"}, {"user_id", "u2"}}));
        done = false;
        state->mfaLogin(QStringLiteral("456"), [&](ApiResult<bool> r) {
            result = r.ok() && r.value();
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(result);
        // The pending factor is cleared once tokens are adopted, so a used token cannot be offered
        // again.
        QVERIFY(!state->mfaToken());
        QCOMPARE(state->userId(), std::optional<QString>(QStringLiteral("u2")));
        QCOMPARE(readSecure(*secure, QStringLiteral("kelto.refresh")),
                 std::optional<QString>(QStringLiteral("r2")));
    }

    void adoptionWithoutTokenChangesNothing() {
        auto state = makeState();
        bool failed = false;
        // The token is a number and not a string, so the answer counts as having none. The call
        // must fail before anything is kept, including the typed address.
        state->adoptAuthResponse({{"access_token", 5}}, QStringLiteral("a@b.c"),
                                 [&](ApiResult<bool> r) { failed = !r.ok(); });
        QTRY_VERIFY(failed);
        QVERIFY(!state->api()->accessToken());
        QVERIFY(!state->email());
    }

    void typedAddressStoredWhenAnswerHasNone() {
        auto state = makeState();
        bool done = false;
        state->adoptAuthResponse({{"access_token", "a1"}, {"refresh_token", "r1"}},
                                 QStringLiteral("  Me@Example.COM "), [&](ApiResult<bool>) { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QCOMPARE(prefs->text(QStringLiteral("kelto.email")),
                 std::optional<QString>(QStringLiteral("me@example.com")));
        QCOMPARE(prefs->text(QStringLiteral("kelto.baseUrl")), std::optional<QString>(service->baseUrl()));
    }

    // The 401 row expects no banner because signing out is the whole reaction. The 403 and 500
    // rows keep the session and show the detail sent by the service.
    void guard_data() {
        QTest::addColumn<int>("status");     // 0: connection refused
        QTest::addColumn<QString>("banner"); // expected banner; "-" none
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("401 signs out locally") << 401 << "-" << true;
        QTest::newRow("service error shows its detail") << 403 << "Not allowed here" << false;
        QTest::newRow("server error") << 500 << "Not allowed here" << false;
        QTest::newRow("refused connection") << 0 << AppState::offlineText << false;
    }
    void guard() {
        QFETCH(int, status);
        QFETCH(QString, banner);
        QFETCH(bool, signedOut);

        auto state = makeState();
        // There is no refresh token, so a 401 leaves nothing to renew the session with and leads
        // to the sign-out.
        state->api()->setTokens(QStringLiteral("a1"), std::nullopt);
        // Nothing is expected to listen on this loopback port, so the connection is refused and
        // the route set below is not reached in this row.
        if (status == 0) state->api()->setBaseUrl(QStringLiteral("http://127.0.0.1:1"));
        service->route("GET", QStringLiteral("/api/thing"),
                       FakeReply::json({{"detail", "Not allowed here"}}, status));

        // Starts with a value so that an empty result proves the guarded handler passed on
        // nullopt, and not that the variable was left untouched.
        std::optional<Json> got = Json("unset");
        bool done = false;
        state->api()->get(QStringLiteral("/api/thing"), state.get(),
                          state->guarded<Json>([&](std::optional<Json> v) {
                              got = v;
                              done = true;
                          }));
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(!got);
        QCOMPARE(state->banner().value_or(QStringLiteral("-")), banner);
        QCOMPARE(!state->api()->accessToken().has_value(), signedOut);
        QCOMPARE(service->count("POST", QStringLiteral("/api/auth/logout")), 0);

        // The next successful call clears only the offline text.
        state->api()->setBaseUrl(service->baseUrl());
        // Set again because the 401 row has just lost its token.
        state->api()->setTokens(QStringLiteral("a1"), std::nullopt);
        service->route("GET", QStringLiteral("/api/ok"), FakeReply::json({{"fine", true}}));
        done = false;
        state->api()->get(QStringLiteral("/api/ok"), state.get(),
                          state->guarded<Json>([&](std::optional<Json> v) {
                              got = v;
                              done = true;
                          }));
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(got);
        // Only the offline banner goes away: status 0 ends with none, while 403 still shows "Not
        // allowed here" after the successful call.
        const QString after = status == 0 ? QStringLiteral("-") : banner;
        QCOMPARE(state->banner().value_or(QStringLiteral("-")), after);
    }

    void signOutKeysAndMemory() {
        auto state = makeState();
        bool done = false;
        state->adoptAuthResponse(
            {{"access_token", "a1"}, {"refresh_token", "r1"}, {"user_id", "u1"}, {"email", "e@x.y"}},
            std::nullopt, [&](ApiResult<bool>) { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        // Appearance values belong to the device and not to the account, so they are filled here
        // and must still be present after the sign-out.
        for (const char* key : {"kelto.theme", "kelto.accent", "kelto.contrast"})
            prefs->setText(QString::fromLatin1(key), QStringLiteral("x"));
        prefs->setTextList(QStringLiteral("kelto.featuresHidden"), {QStringLiteral("ideas")});
        prefs->setText(QStringLiteral("kelto.languages"), QStringLiteral("[]"));
        prefs->setTextList(QStringLiteral("kelto.categoryUse"), {QStringLiteral("money=1")});
        // Per-account items that must not survive into the next account's session.
        StateSetup::sendQueue(*state) = {QStringLiteral("queued for account one")};
        StateSetup::queuePaused(*state) = true;
        StateSetup::pendingAttachments(*state) = {
            Attachment::fromJson(Json{{"id", "f1"}, {"name", "one.pdf"}})};
        StateSetup::work(*state).tasks << WorkTask::fromJson(Json{{"id", "t1"}});
        StateSetup::dashboards(*state) = {DashboardSummary::fromJson(Json{{"category", "money"}})};
        StateSetup::ideas(*state) = {Idea::fromJson(Json{{"id", "i1"}})};
        StateSetup::waitingTasks(*state) = {WaitingTask::fromJson(Json{{"id", "w1"}})};
        StateSetup::mfaToken(*state) = QStringLiteral("m");
        StateSetup::lastAnnouncementId(*state) = QStringLiteral("ann");
        // An empty list still makes the optional hold a value, so the check at the end can tell a
        // reset cache from one that was left alone.
        StateSetup::commandsCache(*state) = QList<SlashCommand>{};

        done = false;
        // With true the service is told as well. The request must still carry r1, although the
        // tokens are gone from memory by the time of the checks.
        state->logout(true, [&] { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);

        QCOMPARE(service->count("POST", QStringLiteral("/api/auth/logout")), 1);
        QCOMPARE(
            service->requestsTo("POST", QStringLiteral("/api/auth/logout")).first().json()["refresh_token"],
            "r1");
        // The stored user id stays while the one in memory is cleared. The email, hidden features
        // and languages are account data and are removed.
        for (const char* kept : {"kelto.baseUrl", "kelto.userId", "kelto.theme", "kelto.accent",
                                 "kelto.contrast", "kelto.categoryUse"})
            QVERIFY2(prefs->contains(QString::fromLatin1(kept)), kept);
        for (const char* removed : {"kelto.email", "kelto.featuresHidden", "kelto.languages"})
            QVERIFY2(!prefs->contains(QString::fromLatin1(removed)), removed);
        // Polled because the keyring entry may disappear only after logout has called back.
        QTRY_VERIFY_WITH_TIMEOUT(!readSecure(*secure, QStringLiteral("kelto.token")), 5000);
        QVERIFY(!readSecure(*secure, QStringLiteral("kelto.refresh")));

        QVERIFY(!state->api()->accessToken() && !state->api()->refreshToken());
        QVERIFY(!state->userId() && !state->email());
        QVERIFY(state->sendQueue().isEmpty() && !state->queuePaused());
        QVERIFY(state->pendingAttachments().isEmpty());
        QVERIFY(state->work().tasks.isEmpty());
        QVERIFY(state->dashboards().isEmpty() && state->ideas().isEmpty() && state->waitingTasks().isEmpty());
        QVERIFY(!state->mfaToken() && !state->lastAnnouncementId() && !state->commandsCache());
    }

    void notificationPollStartsOnce() {
        // initEach turns test mode on, and in that mode no poll timer is created. It is switched
        // off here so that the timer can be observed.
        qunsetenv("MORVIK_TEST_MODE");
        auto state = makeState();
        state->api()->setTokens(QStringLiteral("a1"), QStringLiteral("r1"));
        bool done = false;
        state->refreshAll([&] { done = true; });
        QTRY_VERIFY(done);
        // A QPointer becomes null if the timer is destroyed, so the comparison after the second
        // refresh also fails if the timer was replaced by a new one at the same address.
        QPointer<QTimer> first = StateSetup::notificationPollTimer(*state);
        QVERIFY(first);
        done = false;
        state->refreshAll([&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(StateSetup::notificationPollTimer(*state), first.data());
        // Called without a callback and checked on the next line, so the timer has to be gone by
        // the time logout returns.
        state->logout(false);
        QVERIFY(!StateSetup::notificationPollTimer(*state));

        // Test mode is back on before the second state is built, because its update timer is
        // checked straight after construction.
        qputenv("MORVIK_TEST_MODE", "1");
        auto quiet = makeState();
        QVERIFY(!StateSetup::updateTimer(*quiet));
        done = false;
        quiet->refreshAll([&] { done = true; });
        QTRY_VERIFY(done);
        QVERIFY(!StateSetup::notificationPollTimer(*quiet));
    }

    void noTokenInTheSettingsFile() {
        // Declared before the store, so the directory is removed only after the store that writes
        // into it has been destroyed.
        QTemporaryDir dir;
        SettingsPreferenceStore fileStore(dir.filePath(QStringLiteral("morvik.conf")));
        PlatformRegistry::instance().add(QString::fromLatin1(PlatformNames::preferences), &fileStore);
        auto state = makeState();
        bool done = false;
        state->adoptAuthResponse({{"access_token", "ACCESS-SECRET-1"}, {"refresh_token", "REFRESH-SECRET-1"}},
                                 QStringLiteral("a@b.c"), [&](ApiResult<bool>) { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QFile file(fileStore.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Shows that the sign-in data reached the file. Without this check an empty file would
        // also pass the search for tokens. Both tokens contain the same word, so one search covers
        // them.
        QVERIFY(text.contains("a@b.c"));
        QVERIFY(!text.contains("SECRET"));
    }

    void withoutKeyringTokensStayInMemory() {
        // The plain pointer gives access to the fake's own fields, while secure owns the object.
        auto* fake = new FakeSecureStore;
        fake->isAvailable = false;
        // This destroys the store that initEach registered, so the new one is registered before a
        // state is built that could use the old pointer.
        secure.reset(fake);
        PlatformRegistry::instance().add(QString::fromLatin1(PlatformNames::secureStore), fake);
        auto state = makeState();
        bool done = false;
        state->adoptAuthResponse({{"access_token", "a1"}, {"refresh_token", "r1"}}, std::nullopt,
                                 [&](ApiResult<bool>) { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(state->api()->accessToken(), std::optional<QString>(QStringLiteral("a1")));
        // An unavailable keyring is not even tried, unlike the refusing one, where writes are
        // attempted and fail.
        QCOMPARE(fake->writes, 0);
        QVERIFY(!prefs->contains(QStringLiteral("kelto.token")));
    }
};

// Runs on QCoreApplication, so no display is needed, and its event loop is what the waits above
// spin.
QTEST_GUILESS_MAIN(TstSession)
#include "tst_session.moc"
