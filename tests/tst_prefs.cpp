/*
 * Drives AppState against a fake HTTP service, fake platform services and a fake device store, and
 * checks what it sends, what it keeps in memory and what it writes to the device. initEach builds
 * the fakes and a fresh state for a test, and cleanup stops the bed again. A test first queues or
 * routes its replies, then starts an operation, waits for its callback through await, awaitDone or
 * a QTRY macro, and only then compares. StateSetup writes into the state directly where a test
 * needs a starting point without a load. Replies marked held stay back until release, which lets a
 * test look at the state while a request is under way.
 */
#include "api/KeltoApi.h"
#include "platform/PlatformRegistry.h"
#include "services/BrowserServices.h"
#include "state/AppState.h"
#include "state/Catalogue.h"
#include "state/PhoneCalls.h"
#include "support/FakeLocationService.h"
#include "support/FakePreferenceStore.h"
#include "support/FakeService.h"
#include "support/FakeTextToSpeech.h"
#include "support/FakeTimeZoneService.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"

#include <QSignalSpy>
#include <memory>

namespace {

// Reads up to the terminating zero of the literal, so a JSON text with an embedded zero byte would
// be cut short there.
Json parse(const char* text) {
    return json::parse(std::string_view(text));
}

// Comparing dumped text checks the order of keys and the written form of numbers as well as the
// values, which is stricter than comparing two Json objects by content.
QString text(const Json& value) {
    return json::dump(value);
}

} // namespace

// Account preferences, profile, phone, location and update state against the fake service.
class TstPrefs : public TestCase, public StateTestBed {
    Q_OBJECT

    std::unique_ptr<FakeTextToSpeech> tts;
    std::unique_ptr<FakeLocationService> location;
    std::unique_ptr<FakeTimeZoneService> zones;
    // Wrapped in optional to have the same type as the result of await. An operation that never
    // reports yields none, which equals neither of the two, so a timeout fails a check for yes and
    // a check for no alike.
    const std::optional<bool> yes = true;
    const std::optional<bool> no = false;

    // Process-wide service state outlives a single test, so it is reset before the boot; otherwise
    // a test would start with what the one before it left behind. The boot reports through a
    // callback, hence the wait.
    void bootServices() {
        BrowserServices::resetProcessState();
        bool booted = false;
        BrowserServices::boot(nullptr, [&] { booted = true; });
        QTRY_VERIFY(booted);
    }

    // Runs an operation that reports a boolean and waits for it.
    // None when it did not finish.
    template <class Op> std::optional<bool> await(Op op) {
        // Stays empty until the callback runs, which keeps "reported false" apart from "reported
        // nothing". An operation that calls back at once has filled it before the wait begins.
        std::optional<bool> result;
        // qWaitFor keeps the event loop turning, which lets replies arrive during the wait. Its
        // own result is dropped because an empty optional already tells the caller about a
        // timeout.
        op([&](bool r) { result = r; });
        (void)QTest::qWaitFor([&] { return result.has_value(); }, 5000);
        return result;
    }
    // Counterpart of await for operations whose callback carries no result. There is nothing to
    // hand back here, so a timeout of five seconds is itself the test failure.
    template <class Op> void awaitDone(Op op) {
        bool done = false;
        op([&] { done = true; });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
    }

    // Goes through a real load, so the loaded flag, the cached values and the device store are
    // filled too; StateSetup::settings changes the map alone. The argument is the whole answer,
    // with the map under its "settings" key.
    void setSettings(const Json& settingsAnswer) {
        service->enqueue("GET", QStringLiteral("/api/settings"), FakeReply::json(settingsAnswer));
        awaitDone([&](auto done) { state->loadPrefs(done); });
    }

protected:
    void initEach() override {
        tts = std::make_unique<FakeTextToSpeech>();
        location = std::make_unique<FakeLocationService>();
        zones = std::make_unique<FakeTimeZoneService>();
        // The registry gets plain pointers while the members keep ownership, so the fakes must be
        // created before this call and stay alive until stop() runs. The next initEach replaces
        // them only after that.
        QVERIFY(start({{PlatformNames::textToSpeech, tts.get()},
                       {PlatformNames::location, location.get()},
                       {PlatformNames::timeZone, zones.get()}}));
        bootServices();
        makeState();
    }

private Q_SLOTS:
    // Qt Test calls this after each test function and after each row of a data-driven one, also
    // when the test failed, so no row inherits the state of another.
    void cleanup() { stop(); }

    // The marker "-" can't be mistaken for a real result: a setting holding that text would be
    // dumped with quotes around it.
    void dottedPaths_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // compact JSON, or "-" for none
        const QByteArray s = R"({"general":{"appearance":"dark","avatars":false,"lang":null},
                                 "voice":"flat","keyboard":{"shortcuts":{"send":{"keys":"Enter"}}}})";
        QTest::newRow("leaf") << s << "general.appearance"
                              << "\"dark\"";
        // A stored false must come back as a value. Code that tested the value for truth instead
        // of presence would report none here.
        QTest::newRow("false is a value") << s << "general.avatars"
                                          << "false";
        QTest::newRow("whole section") << s << "general"
                                       << R"({"appearance":"dark","avatars":false,"lang":null})";
        QTest::newRow("deep") << s << "keyboard.shortcuts.send.keys"
                              << "\"Enter\"";
        // The path steps into "voice", which holds a text and not a map, so the lookup ends with
        // none instead of an error. The row "past a leaf" does the same one level deeper.
        QTest::newRow("section is a text") << s << "voice.auto_read"
                                           << "-";
        QTest::newRow("missing key") << s << "general.accent"
                                     << "-";
        // The key is present but null, and that reads the same as a missing key. Null inside a
        // section that is returned whole is kept, as the row "whole section" shows.
        QTest::newRow("null value") << s << "general.lang"
                                    << "-";
        QTest::newRow("past a leaf") << s << "general.appearance.x"
                                     << "-";
    }
    void dottedPaths() {
        QFETCH(QByteArray, settings);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // Only the map is needed for lookups, so it is set directly and no request takes part.
        StateSetup::settings(*state) = json::parse(settings);
        const auto value = state->pref(path);
        QCOMPARE(value ? text(*value) : QStringLiteral("-"), expected);
        // A section is only ever a map.
        QCOMPARE(text(state->section(QStringLiteral("voice"))), QStringLiteral("{}"));
        QCOMPARE(text(state->section(QStringLiteral("keyboard"))),
                 QStringLiteral(R"({"shortcuts":{"send":{"keys":"Enter"}}})"));
    }

    void loadAdoptsSettingsAndCachesTheme() {
        // The answer below names no accent, so this value is the one that has to survive the load.
        StateSetup::cachedAccent(*state) = QStringLiteral("violet"); // as restored from the device
        QCOMPARE(state->accent(), QStringLiteral("violet"));
        QVERIFY(!state->needsLocation()); // nothing known yet

        // One answer carries three things the state takes over: the settings map, the catalogue
        // and the lock.
        setSettings(parse(R"({"settings":{"general":{"appearance":"dark","contrast":"high"}},
                              "catalogue":{"shortcuts":[]},"locked":true})"));
        QVERIFY(state->prefsLoaded());
        QVERIFY(state->settingsLocked());
        QCOMPARE(text(state->catalogue()), QStringLiteral(R"({"shortcuts":[]})"));
        QCOMPARE(state->resolvedAppearance(), QStringLiteral("dark"));
        QCOMPARE(state->appearance(), QStringLiteral("dark"));
        QVERIFY(state->highContrast());
        // A value the settings lack keeps the last known one, on the device too.
        QCOMPARE(prefs->text(QStringLiteral("kelto.theme")), std::optional<QString>(QStringLiteral("dark")));
        QCOMPARE(prefs->text(QStringLiteral("kelto.accent")),
                 std::optional<QString>(QStringLiteral("violet")));
        QCOMPARE(prefs->text(QStringLiteral("kelto.contrast")),
                 std::optional<QString>(QStringLiteral("high")));
        // The loaded settings hold no location, so the state now asks for one. Before the load the
        // same lack gave false, because an empty map then meant only that nothing had been read.
        QVERIFY(state->needsLocation());
    }

    // The reply to a save is the new truth; the sent fragment is not merged into the old map. The
    // starting map therefore holds an accent and a voice section that the reply leaves out, which
    // shows whether anything old remains.
    void saveAnswerReplacesWholeMap() {
        setSettings(parse(R"({"settings":{"general":{"appearance":"light","accent":"blue"},
                                          "voice":{"auto_read":true}},
                              "catalogue":{"x":1}})"));
        service->enqueue(
            "PATCH", QStringLiteral("/api/settings"),
            FakeReply::json(parse(R"({"settings":{"general":{"appearance":"dark"}},"locked":true})")));
        // Created after the load, so it counts the signals of the save alone.
        QSignalSpy changed(state.get(), &AppState::changed);
        const Json fragment = parse(R"({"general":{"appearance":"dark"}})");
        QCOMPARE(await([&](auto done) { state->setPref(prefs::appearance, QStringLiteral("dark"), done); }),
                 yes);

        const auto sent = service->requestsTo("PATCH", QStringLiteral("/api/settings"));
        QCOMPARE(sent.size(), 1);
        // Only the changed key travels, not the whole map with the new value in it.
        QCOMPARE(text(sent.first().json()), text(fragment));
        // Nothing of the old map survives: the answer is the whole settings map.
        QCOMPARE(text(state->settings()), QStringLiteral(R"({"general":{"appearance":"dark"}})"));
        // The voice section went away with the old map, so auto read falls back to off although it
        // was on before the save.
        QVERIFY(!state->autoRead());
        QVERIFY(state->settingsLocked());
        // The reply has no catalogue, and unlike the settings map a missing catalogue leaves the
        // loaded one in place.
        QCOMPARE(text(state->catalogue()), QStringLiteral(R"({"x":1})"));
        QCOMPARE(state->accent(), QStringLiteral("blue")); // from the cache
        QCOMPARE(prefs->text(QStringLiteral("kelto.theme")), std::optional<QString>(QStringLiteral("dark")));
        // Map, lock and cached appearance all change in this save, yet listeners are told once.
        QCOMPARE(changed.count(), 1);
    }

    // Every writer of a preference sends the fragment the service has always been sent: the
    // expected texts are the bodies of the hand-built fragments these writers used before.
    void setPrefFragments_data() {
        // The number picks the case in the switch of setPrefFragments. Rows 5 and 6 share the
        // default case and differ only in the answer to the reverse lookup.
        QTest::addColumn<int>("writer");
        QTest::addColumn<QString>("body");
        QTest::newRow("appearance (client action, theme menu)")
            << 0 << R"({"general":{"appearance":"dark"}})";
        QTest::newRow("auto read toggled on") << 1 << R"({"voice":{"auto_read":true}})";
        QTest::newRow("reply language picked") << 2 << R"({"general":{"language":"ta"}})";
        // A location is written whole: all four keys are in the body, with null for each one that
        // has no value. Leaving out an unset key would fail these rows.
        QTest::newRow("location turned off")
            << 3 << R"({"data_controls":{"location":{"enabled":false,"lat":null,"lon":null,"city":null}}})";
        QTest::newRow("location by name")
            << 4 << R"({"data_controls":{"location":{"enabled":true,"lat":null,"lon":null,"city":"Goa"}}})";
        // The lookup answers with the number 560001, and the saved city is the text "560001".
        QTest::newRow("device location, city given as a number")
            << 5
            << R"({"data_controls":{"location":{"enabled":true,"lat":12.97,"lon":77.59,"city":"560001"}}})";
        QTest::newRow("device location, no city")
            << 6 << R"({"data_controls":{"location":{"enabled":true,"lat":12.97,"lon":77.59,"city":null}}})";
    }
    void setPrefFragments() {
        QFETCH(int, writer);
        QFETCH(QString, body);
        service->route("PATCH", QStringLiteral("/api/settings"),
                       FakeReply::json(parse(R"({"settings":{}})")));
        // Used by writers 5 and 6 only. Writer 5 gets a numeric city, writer 6 an empty map and so
        // no city at all.
        service->route("GET", QStringLiteral("/api/map/reverse"),
                       writer == 5 ? FakeReply::json({{"city", 560001}}) : FakeReply::json(Json::object()));
        // Requires the write to report success. toggleAutoRead reports no result, so its case
        // waits with awaitDone, and the request count below has to show that it saved.
        const auto run = [&](std::function<void(std::function<void(bool)>)> op) { QCOMPARE(await(op), yes); };
        switch (writer) {
        case 0:
            run([&](auto d) { state->setAppearance(QStringLiteral("dark"), d); });
            break;
        case 1:
            // The settings are empty at this point, so auto read counts as off and the toggle
            // sends true.
            awaitDone([&](auto d) { state->toggleAutoRead(d); });
            break;
        case 2:
            run([&](auto d) { state->setPref(prefs::language, QStringLiteral("ta"), d); });
            break;
        case 3:
            // A default LocationPref is switched off and has no coordinates or city, which is
            // exactly the "turned off" fragment.
            run([&](auto d) { state->setPref(prefs::location, LocationPref{}, d); });
            break;
        case 4:
            // The blanks around the name must be gone in the body, where the city is "Goa".
            run([&](auto d) { state->setLocationByName(QStringLiteral(" Goa "), d); });
            break;
        default:
            run([&](auto d) { state->useCurrentLocation(d); });
            break;
        }
        const auto sent = service->requestsTo("PATCH", QStringLiteral("/api/settings"));
        QCOMPARE(sent.size(), 1);
        // Compares the raw bytes instead of parsed JSON, so spacing and key order are part of the
        // check.
        QCOMPARE(QString::fromUtf8(sent.first().body), body);
    }

    // A typed key reads its default for a value that is missing, null or of another kind.
    void typedReads() {
        StateSetup::settings(*state) = parse(R"({"general":{"appearance":7,"accent":"rose","avatars":"no",
                                                            "dictation":false,"language":null},
                                                 "voice":[],"n":{"whole":2.9,"huge":1e12,"text":"3"},
                                                 "data_controls":{"location":{"enabled":"true","city":5,"lat":1}}})");
        // The stored value is the number 7, which is no text, so the key gives its default.
        QCOMPARE(state->pref(prefs::appearance), QStringLiteral("system"));
        QCOMPARE(state->appearance(), QStringLiteral("system")); // the cached value
        QCOMPARE(state->accent(), QStringLiteral("rose"));
        QCOMPARE(state->pref(prefs::avatars), true);
        QCOMPARE(state->pref(prefs::dictation), false);
        // find tells a missing value from a default one: the stored null gives nothing here, where
        // pref would answer with the default of the key.
        QVERIFY(!state->prefs().find(prefs::language));
        QCOMPARE(state->pref(prefs::voice), QStringLiteral("arya")); // the section is a list
        // Whole-number keys drop the fraction, so 2.9 reads as 2. A number beyond the range of
        // int, such as 1e12, is not clamped but gives the default -1, and so does the text "3",
        // which is not converted.
        QCOMPARE(state->pref(PrefKey<int>{QStringLiteral("n.whole"), -1}), 2);
        QCOMPARE(state->pref(PrefKey<int>{QStringLiteral("n.huge"), -1}), -1);
        QCOMPARE(state->pref(PrefKey<int>{QStringLiteral("n.text"), -1}), -1);
        // Each field is judged on its own: the text "true" leaves the location off and the number
        // 5 gives no city, while the whole number 1 is still accepted as latitude 1.0.
        const LocationPref place = state->pref(prefs::location);
        QVERIFY(!place.enabled); // only a JSON true turns it on
        QVERIFY(!place.city);
        QCOMPARE(place.lat, std::optional<double>(1.0));
        // needsLocation is false as long as nothing is loaded, so the flag has to be set before
        // the location in the map can matter.
        StateSetup::prefsLoaded(*state) = true;
        QVERIFY(state->needsLocation());
        // A deeper key writes the whole path.
        QCOMPARE(text(PrefKey<int>{QStringLiteral("a.b.c"), 0}.fragment(4)),
                 QStringLiteral(R"({"a":{"b":{"c":4}}})"));
    }

    void failedSaveKeepsOldValue_data() {
        QTest::addColumn<int>("kind"); // 0 service error, 1 answer not a map, 2 connection dropped
        // "-" stands for no banner, "*" for some banner whose wording is not checked, and other
        // texts must match exactly.
        QTest::addColumn<QString>("banner");
        QTest::newRow("service error") << 0 << "Settings are locked";
        // The request itself succeeds, but a list can't replace the settings map. The save reports
        // false and raises no banner.
        QTest::newRow("answer is a list") << 1 << "-";
        QTest::newRow("dropped connection") << 2 << "*";
    }
    void failedSaveKeepsOldValue() {
        QFETCH(int, kind);
        QFETCH(QString, banner);
        // Gives the state and the device a known "light", so a failed change to "dark" would show
        // up in either place.
        setSettings(parse(R"({"settings":{"general":{"appearance":"light"}}})"));
        // The 403 carries a detail text, and that text is what the banner must show.
        const FakeReply reply = kind == 0   ? FakeReply::json({{"detail", "Settings are locked"}}, 403)
                                : kind == 1 ? FakeReply::json(Json::array({1, 2}))
                                            : FakeReply::dropped();
        service->route("PATCH", QStringLiteral("/api/settings"), reply);

        QCOMPARE(await([&](auto done) { state->setAppearance(QStringLiteral("dark"), done); }), no);
        // At least one and not exactly one, which leaves room for repeated attempts when the
        // connection drops.
        QVERIFY(service->count("PATCH", QStringLiteral("/api/settings")) >= 1);
        QCOMPARE(state->appearance(), QStringLiteral("light"));
        QCOMPARE(prefs->text(QStringLiteral("kelto.theme")), std::optional<QString>(QStringLiteral("light")));
        if (banner == QLatin1String("*"))
            QVERIFY(state->banner());
        else
            QCOMPARE(state->banner().value_or(QStringLiteral("-")), banner);

        // The location writer passes the same failure on to its caller. The token check after it
        // makes sure that a refused save, the 403 included, does not end the session.
        QCOMPARE(await([&](auto d) { state->setLocationByName(QStringLiteral("Pune"), d); }), no);
        QVERIFY(state->api()->accessToken());
    }

    // Four loads are started in one session and answered in the next. Storing any of the answers
    // would show one account the data of another.
    void answersOfEndedSessionAreDropped() {
        service->enqueue("GET", QStringLiteral("/api/settings"),
                         FakeReply::json(parse(R"({"settings":{"general":{"appearance":"dark"}}})")).held());
        service->enqueue("GET", QStringLiteral("/api/me"), FakeReply::json({{"name", "A"}}).held());
        service->enqueue("GET", QStringLiteral("/api/me/phone"),
                         FakeReply::json({{"phone", "+91 1"}}).held());
        service->enqueue("GET", QStringLiteral("/api/threads"),
                         FakeReply::json(Json::array({{{"id", "t1"}}})).held());
        int finished = 0;
        state->loadPrefs([&] { ++finished; });
        state->loadMe([&] { ++finished; });
        state->loadPhone(false, [&] { ++finished; });
        state->loadThreads([&] { ++finished; });
        // All four requests must have reached the service before the logout; otherwise the test
        // could pass because a load was never sent.
        QTRY_COMPARE(service->heldCount(), 4);

        // Signed out, and the next account signed in, before the answers arrive.
        awaitDone([&](auto d) { state->logout(false, d); });
        // With a new user and new tokens in place, the late answers can't be turned away merely
        // because nobody is signed in. They have to be recognised as belonging to the earlier
        // session.
        StateSetup::userId(*state) = QStringLiteral("u2");
        state->api()->setTokens(QStringLiteral("a2"), QStringLiteral("r2"));
        service->release();
        // A dropped answer still completes its callback, so whoever waits for a load is not left
        // hanging.
        QTRY_COMPARE(finished, 4);
        QCOMPARE(text(state->settings()), QStringLiteral("{}"));
        QVERIFY(!state->prefsLoaded());
        QVERIFY(!state->me());
        QVERIFY(!state->phone());
        QVERIFY(!state->phoneLoaded());
        QVERIFY(state->threads().isEmpty());
        // The held settings said "dark"; the device store must not pick that up for the next
        // account either.
        QVERIFY(!prefs->contains(QStringLiteral("kelto.theme")));
    }

    void appearanceWhileSignedOut() {
        state->api()->clearTokens();
        // Setting up the test may already have written to the store, so the count is compared with
        // this starting value and not with zero.
        const int writes = prefs->writeCount();
        QSignalSpy changed(state.get(), &AppState::changed);
        // Without a session there is nowhere to save to, yet the call reports success: the change
        // applies in memory, with one signal, no request and no write.
        QCOMPARE(await([&](auto done) { state->setAppearance(QStringLiteral("dark"), done); }), yes);
        QCOMPARE(state->appearance(), QStringLiteral("dark"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(service->requests().isEmpty());
        QCOMPARE(prefs->writeCount(), writes); // forgotten at the next start
    }

    void featureGating_data() {
        QTest::addColumn<QByteArray>("profile"); // "" none
        QTest::addColumn<QStringList>("cached"); // "-" alone: none
        QTest::addColumn<bool>("ideas");
        QTest::addColumn<bool>("network");
        // An empty list is a real case below, meaning that nothing is hidden, so the absence of a
        // cached list needs a marker of its own.
        const QStringList none{QStringLiteral("-")};
        // With neither a profile nor a cached list, features stay off until something is known
        // about them.
        QTest::newRow("nothing known") << QByteArray() << none << false << false;
        QTest::newRow("cached list only")
            << QByteArray() << QStringList{QStringLiteral("network")} << true << false;
        // Differs from the row "nothing known" only in that a list exists. Since it names no
        // feature, both are on.
        QTest::newRow("empty cached list") << QByteArray() << QStringList{} << true << true;
        // A profile outranks the cached list: the cache hides "ideas", but the profile hides
        // nothing, so the feature is on.
        QTest::newRow("profile without the key")
            << QByteArray("{}") << QStringList{QStringLiteral("ideas")} << true << true;
        QTest::newRow("profile hides ideas")
            << QByteArray(R"({"features_hidden":["ideas"]})") << none << false << true;
    }
    void featureGating() {
        QFETCH(QByteArray, profile);
        QFETCH(QStringList, cached);
        QFETCH(bool, ideas);
        QFETCH(bool, network);
        // Empty bytes leave the state without a profile, which is not the same as the profile
        // "{}".
        if (!profile.isEmpty()) StateSetup::me(*state) = Profile::fromJson(json::parse(profile));
        if (cached != QStringList{QStringLiteral("-")}) StateSetup::featuresHidden(*state) = cached;
        QCOMPARE(state->feature(QStringLiteral("ideas")), ideas);
        QCOMPARE(state->feature(QStringLiteral("network")), network);
    }

    void profileLoadStoresFeaturesAndSyncsZone_data() {
        // "patched" tells whether loading the profile must be followed by a request that sends the
        // zone of the device, Asia/Kolkata in these tests.
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<bool>("patched");
        QTest::newRow("zone differs") << QByteArray(R"({"tz":"UTC","features_hidden":["share",7],
                                                        "languages":["en","hi"]})")
                                      << true;
        // A profile with no zone counts as different, so the zone of the device is sent here as
        // well.
        QTest::newRow("zone unknown to the service") << QByteArray(R"({"features_hidden":[]})") << true;
        QTest::newRow("same zone") << QByteArray(R"({"tz":"Asia/Kolkata"})") << false;
    }
    void profileLoadStoresFeaturesAndSyncsZone() {
        QFETCH(QByteArray, profile);
        QFETCH(bool, patched);
        const Json answer = json::parse(profile);
        service->enqueue("GET", QStringLiteral("/api/me"), FakeReply::json(answer));
        // The reply to the zone update is the loaded profile plus a display name that the first
        // answer lacks. Finding "Asha" in the state afterwards proves that the second answer was
        // adopted, not just requested.
        Json synced = answer;
        synced["tz"] = "Asia/Kolkata";
        synced["display_name"] = "Asha";
        service->enqueue("PATCH", QStringLiteral("/api/me/profile"), FakeReply::json(synced));
        // Nothing is known before the load, so the feature is off. The last check of this test
        // shows what the load made of it.
        QVERIFY(!state->feature(QStringLiteral("share")));
        awaitDone([&](auto done) { state->loadMe(done); });

        const auto patches = service->requestsTo("PATCH", QStringLiteral("/api/me/profile"));
        QCOMPARE(patches.size(), patched ? 1 : 0);
        if (patched) {
            QCOMPARE(text(patches.first().json()), QStringLiteral(R"({"tz":"Asia/Kolkata"})"));
            QCOMPARE(state->me()->displayName, std::optional<QString>(QStringLiteral("Asha")));
        } else {
            QCOMPARE(*state->me(), Profile::fromJson(answer));
        }
        // Builds the list the state should hold: the number 7 becomes the text "7", and a profile
        // without the key gives an empty list, which is stored all the same.
        QStringList expectedHidden;
        if (const Json* hidden = json::find(answer, "features_hidden"))
            for (const Json& h : *hidden)
                expectedHidden << json::anyText(h);
        QCOMPARE(state->featuresHidden(), std::optional<QStringList>(expectedHidden));
        QCOMPARE(prefs->textList(QStringLiteral("kelto.featuresHidden")),
                 std::optional<QStringList>(expectedHidden));
        // Languages are written to the device only if the profile has that key, which is true of
        // the first row alone.
        QCOMPARE(prefs->text(QStringLiteral("kelto.languages")).has_value(),
                 json::find(answer, "languages") != nullptr);
        QCOMPARE(state->feature(QStringLiteral("share")), !expectedHidden.contains(QStringLiteral("share")));
    }

    // Sending the zone is a side step of the profile load. Its rejection must neither undo the
    // loaded profile, whose zone stays "UTC", nor raise a banner, and the load still completes.
    void zoneSyncFailureIgnored() {
        service->enqueue("GET", QStringLiteral("/api/me"), FakeReply::json({{"tz", "UTC"}}));
        service->enqueue("PATCH", QStringLiteral("/api/me/profile"),
                         FakeReply::json({{"detail", "bad"}}, 422));
        awaitDone([&](auto done) { state->loadMe(done); });
        QCOMPARE(state->me()->tz, std::optional<QString>(QStringLiteral("UTC")));
        QVERIFY(!state->banner());
    }

    void shortcutMerge() {
        // "send" appears twice: the later entry supplies title and keys, while the position of the
        // first is kept, so it still leads the table. The entry without an id is left out.
        StateSetup::catalogue(*state) = parse(R"({"shortcuts":[
            {"id":"send","title":"Send","group":"chat","default_keys":"Enter"},
            {"id":"search","title":"Search","group":"app","default_keys":"Meta+K"},
            {"id":"new","title":"New chat","group":"app","default_keys":"Meta+N"},
            {"id":"send","title":"Send message","group":"chat","default_keys":"Meta+Enter"},
            {"title":"no id"}]})");
        // Covers partial overrides. "send" changes only the switch and keeps its default keys,
        // "new" changes both, and "dictate" exists in the settings alone.
        StateSetup::settings(*state) = parse(R"({"keyboard":{"shortcuts":{
            "search":{"keys":""},
            "new":{"enabled":false,"keys":"Meta+Shift+N"},
            "dictate":{"keys":"Alt+D"},
            "send":{"enabled":false}}}})");
        const Json table = catalogue::shortcuts(*state);
        // An id unknown to the catalogue still gets a full entry: "dictate" uses its id as title,
        // "app" as group and its own keys as default. Its fields also come in a different order,
        // which the text comparison fixes in place.
        QCOMPARE(text(table),
                 QStringLiteral(R"({"send":{"enabled":false,"keys":"Meta+Enter","title":"Send message",)"
                                R"("group":"chat","default_keys":"Meta+Enter"},)"
                                R"("search":{"enabled":true,"keys":"Meta+K","title":"Search","group":"app",)"
                                R"("default_keys":"Meta+K"},)"
                                R"("new":{"enabled":false,"keys":"Meta+Shift+N","title":"New chat",)"
                                R"("group":"app","default_keys":"Meta+N"},)"
                                R"("dictate":{"title":"dictate","group":"app","default_keys":"Alt+D",)"
                                R"("enabled":true,"keys":"Alt+D"}})"));
    }

    void notificationChannels() {
        // Asks for the channels afresh on each call, so it follows the catalogue changes made
        // between the checks.
        const auto ids = [&] {
            QStringList out;
            for (const Json& c : catalogue::notificationChannels(*state))
                out << json::text(c, "id");
            return out;
        };
        // No catalogue is loaded yet, so these four are the built-in channels, in their fixed
        // order. The check after it looks at index 2, "whatsapp", which needs a phone.
        QCOMPARE(ids(), (QStringList{"push", "email", "whatsapp", "call"}));
        QVERIFY(json::onlyTrue(catalogue::notificationChannels(*state).at(2), "needs_phone"));
        // An empty list counts as no list, and the built-in four remain.
        StateSetup::catalogue(*state) = parse(R"({"notification_channels":[]})");
        QCOMPARE(ids().size(), 4);
        // A list with a usable entry replaces the built-in channels altogether instead of adding
        // to them. The entry that is not a map is skipped.
        StateSetup::catalogue(*state) =
            parse(R"({"notification_channels":[{"id":"sms","title":"SMS"},"junk"]})");
        QCOMPARE(ids(), QStringList{"sms"});
    }

    // The second call is a forced one, and even that joins the request already under way instead
    // of sending its own.
    void concurrentPhoneLoadsShareOneRequest() {
        service->enqueue("GET", QStringLiteral("/api/me/phone"),
                         FakeReply::json({{"phone", "+911234"}, {"verified", true}}).held());
        int finished = 0;
        state->loadPhone(false, [&] { ++finished; });
        state->loadPhone(true, [&] { ++finished; });
        // Both waits come before the count, so that a second request would have had its chance to
        // turn up.
        QVERIFY(service->waitForRequest(1));
        QVERIFY(settled());
        QCOMPARE(service->count("GET", QStringLiteral("/api/me/phone")), 1);
        // Neither caller may be told it is done while the shared answer is still held back; the
        // release then completes both.
        QCOMPARE(finished, 0);
        service->release();
        QTRY_COMPARE(finished, 2);
        QCOMPARE(service->count("GET", QStringLiteral("/api/me/phone")), 1);
        QVERIFY(state->phoneLoaded());
        QCOMPARE(state->phone()->phone, std::optional<QString>(QStringLiteral("+911234")));
        QVERIFY(state->phone()->verified);

        // Loaded: a plain call completes at once; a forced one asks again and a failure keeps
        // the phone.
        bool atOnce = false;
        state->loadPhone(false, [&] { atOnce = true; });
        // Checked without a wait on purpose: with the phone loaded, the callback has to run inside
        // the call itself.
        QVERIFY(atOnce);
        service->enqueue("GET", QStringLiteral("/api/me/phone"), FakeReply::json({{"detail", "down"}}, 503));
        awaitDone([&](auto done) { state->loadPhone(true, done); });
        QCOMPARE(service->count("GET", QStringLiteral("/api/me/phone")), 2);
        QVERIFY(state->phone()->verified);
        QVERIFY(!state->banner()); // the phone load is not guarded
    }

    void phoneCallsReportFailures() {
        service->enqueue("POST", QStringLiteral("/api/me/phone/verify"),
                         FakeReply::json({{"detail", "Wrong code"}}, 400));
        // The outer optional says whether the callback has run, the inner one whether it brought
        // an error. A finished call without an error is therefore an outer value holding none.
        std::optional<std::optional<ApiException>> outcome;
        phone::verify(*state, QStringLiteral("1234"), [&](std::optional<ApiException> e) { outcome = e; });
        QTRY_VERIFY(outcome);
        QCOMPARE(outcome->value().detail(), QStringLiteral("Wrong code"));
        QCOMPARE(text(service->requests().last().json()), QStringLiteral(R"({"code":"1234"})"));
        // A rejected code changes nothing on the service, so the phone is not loaded again.
        QCOMPARE(service->count("GET", QStringLiteral("/api/me/phone")), 0);
        QVERIFY(!state->banner());

        service->enqueue("POST", QStringLiteral("/api/me/phone/verify"), FakeReply::json({{"ok", true}}));
        // After an accepted code the phone is loaded again, and this reply feeds that load.
        service->enqueue("GET", QStringLiteral("/api/me/phone"), FakeReply::json({{"verified", true}}));
        outcome.reset();
        phone::verify(*state, QStringLiteral("1234"), [&](std::optional<ApiException> e) { outcome = e; });
        QTRY_VERIFY(outcome);
        QVERIFY(!outcome->has_value());
        // Not waited for: by the time the outcome arrives, the reloaded phone must already be in
        // the state.
        QVERIFY(state->phone() && state->phone()->verified);

        // The status is a success but the body is a list, and sendCode has to report that as a
        // failure.
        service->enqueue("POST", QStringLiteral("/api/me/phone"), FakeReply::json(Json::array()));
        std::optional<bool> ok;
        phone::sendCode(*state, QStringLiteral("+91 98"), [&](ApiResult<Json> r) { ok = r.ok(); });
        QTRY_VERIFY(ok);
        QVERIFY(!*ok);
    }

    void currentLocation_data() {
        QTest::addColumn<bool>("fix");
        QTest::addColumn<int>("reverse");  // 0 a city, 1 a failure, 2 no city
        // Holds JSON and not plain text, so that a saved null can be told from a saved city name.
        QTest::addColumn<QString>("city"); // compact JSON of the saved city
        QTest::newRow("city found") << true << 0 << "\"Bengaluru\"";
        QTest::newRow("reverse lookup fails") << true << 1 << "null";
        QTest::newRow("answer without a city") << true << 2 << "null";
        // Without a position nothing is looked up or saved, so the test returns before it would
        // read the city of this row.
        QTest::newRow("no position") << false << 0 << "";
    }
    void currentLocation() {
        QFETCH(bool, fix);
        QFETCH(int, reverse);
        QFETCH(QString, city);
        location->fix = fix;
        service->route("GET", QStringLiteral("/api/map/reverse"),
                       reverse == 0   ? FakeReply::json({{"city", "Bengaluru"}})
                       : reverse == 1 ? FakeReply::json({{"detail", "nope"}}, 500)
                                      : FakeReply::json(Json::object()));
        service->route(
            "PATCH", QStringLiteral("/api/settings"),
            FakeReply::json(parse(R"({"settings":{"data_controls":{"location":{"enabled":true}}}})")));
        QList<bool> locatingSeen;
        // Context object for the connection. It is declared after the list and so destroyed before
        // it, which cuts the connection while the list still exists; the state itself lives on
        // until cleanup.
        QObject watcher;
        connect(state.get(), &AppState::changed, &watcher, [&] { locatingSeen << state->locating(); });

        // Success depends on the position alone. A failed lookup or an answer without a city still
        // saves the coordinates and reports true.
        QCOMPARE(await([&](auto done) { state->useCurrentLocation(done); }), std::optional<bool>(fix));
        QVERIFY(!state->locating());
        // The flag has to be up at the first signal and down at the last, so a listener sees both
        // the start and the end of the search.
        QCOMPARE(locatingSeen.first(), true);
        QCOMPARE(locatingSeen.last(), false);
        const auto saves = service->requestsTo("PATCH", QStringLiteral("/api/settings"));
        QCOMPARE(saves.size(), fix ? 1 : 0);
        if (!fix) return;
        const auto lookup = service->requestsTo("GET", QStringLiteral("/api/map/reverse")).first();
        QCOMPARE(lookup.queryValue(QStringLiteral("lat")), std::optional<QString>(QStringLiteral("12.97")));
        QCOMPARE(lookup.queryValue(QStringLiteral("lon")), std::optional<QString>(QStringLiteral("77.59")));
        // The city column is parsed first, so "null" becomes a JSON null in the expected body and
        // not a text.
        const Json place{
            {"enabled", true}, {"lat", 12.97}, {"lon", 77.59}, {"city", json::parse(city.toUtf8())}};
        QCOMPARE(text(saves.first().json()), text(Json{{"data_controls", {{"location", place}}}}));
        QVERIFY(!state->banner()); // a failed reverse lookup is not reported
    }

    void locationByName() {
        // A name made of blanks has nothing left after trimming, so it is refused before a request
        // is sent.
        QCOMPARE(await([&](auto d) { state->setLocationByName(QStringLiteral("   "), d); }), no);
        QVERIFY(service->requests().isEmpty());
        service->enqueue(
            "PATCH", QStringLiteral("/api/settings"),
            FakeReply::json(parse(R"({"settings":{"data_controls":{"location":{"enabled":true}}}})")));
        QCOMPARE(await([&](auto d) { state->setLocationByName(QStringLiteral("  Goa "), d); }), yes);
        QCOMPARE(
            text(service->requests().last().json()),
            QStringLiteral(
                R"({"data_controls":{"location":{"enabled":true,"lat":null,"lon":null,"city":"Goa"}}})"));
        // needsLocation is also false while nothing is loaded. Setting the flag makes the next
        // check depend on the location that was just saved.
        StateSetup::prefsLoaded(*state) = true;
        QVERIFY(!state->needsLocation());
    }

    void autoReadToggleStopsSpeechFirst() {
        setSettings(parse(R"({"settings":{"voice":{"auto_read":true,"language":"hi","voice":"dev"}}})"));
        // Held back so that the stop can be observed while the save is still unanswered.
        service->enqueue("PATCH", QStringLiteral("/api/settings"),
                         FakeReply::json(parse(R"({"settings":{"voice":{"auto_read":false}}})")).held());
        bool done = false;
        state->toggleAutoRead([&] { done = true; });
        // The settings load was the first request, so the second is the save. Speech must have
        // stopped by now, before the service has agreed to the change.
        QVERIFY(service->waitForRequest(2));
        QCOMPARE(tts->stops, 1);
        QCOMPARE(text(service->requests().last().json()), QStringLiteral(R"({"voice":{"auto_read":false}})"));
        service->release();
        QTRY_VERIFY(done);
        QVERIFY(!state->autoRead());

        // Turning it on speaks nothing and stops nothing.
        service->enqueue(
            "PATCH", QStringLiteral("/api/settings"),
            FakeReply::json(parse(R"({"settings":{"voice":{"auto_read":true,"language":"hi"}}})")));
        // The earlier reply replaced the map and so removed the language. This one brings "hi"
        // back, which the speech check below relies on.
        awaitDone([&](auto d) { state->toggleAutoRead(d); });
        QCOMPARE(tts->stops, 1);
        QVERIFY(state->autoRead());
        // Markdown marks are removed before speaking, and the short language "hi" reaches the
        // speech engine as "hi-IN".
        awaitDone([&](auto d) { state->readAloud(QStringLiteral("**Namaste**"), d); });
        QCOMPARE(tts->spoken, QStringList{QStringLiteral("Namaste")});
        QCOMPARE(tts->language, QStringLiteral("hi-IN"));
    }

    // The toggle knows two targets: "deep" from any of the other modes tried here, and "auto" from
    // "deep". The mode before is not remembered, so "fast" does not come back after two toggles.
    void mind() {
        QVERIFY(!state->thinking());
        state->toggleThinking();
        QCOMPARE(state->mind(), QStringLiteral("deep"));
        state->setMind(QStringLiteral("fast"));
        state->toggleThinking();
        QCOMPARE(state->mind(), QStringLiteral("deep"));
        state->toggleThinking();
        QCOMPARE(state->mind(), QStringLiteral("auto"));
    }

    void updateCheck() {
        // The build is given with a fraction to show that it is cut and not rounded: 57.9 is
        // stored as 57.
        const Json offer{{"update", true}, {"url", "https://x/y.zip"}, {"version", "1.4.2"},
                         {"build", 57.9},  {"notes", "Faster"},        {"required", false}};
        service->enqueue("GET", QStringLiteral("/api/public/app-update"), FakeReply::json(offer));
        awaitDone([&](auto d) { state->checkForUpdate(d); });
        const auto asked = service->requests().last();
        QCOMPARE(asked.queryValue(QStringLiteral("platform")),
                 std::optional<QString>(QStringLiteral("linux")));
        QCOMPARE(asked.queryValue(QStringLiteral("build")), std::optional<QString>(QStringLiteral("0")));
        QVERIFY(state->availableUpdate());
        QCOMPARE(state->availableUpdate()->build, 57);
        QCOMPARE(state->availableUpdate()->version, QStringLiteral("1.4.2"));
        state->dismissUpdate();

        // The same offer again keeps the banner dismissed; a failure or an unreadable answer
        // changes nothing.
        QSignalSpy changed(state.get(), &AppState::changed);
        service->enqueue("GET", QStringLiteral("/api/public/app-update"), FakeReply::json(offer));
        awaitDone([&](auto d) { state->checkForUpdate(d); });
        service->enqueue("GET", QStringLiteral("/api/public/app-update"),
                         FakeReply::json({{"detail", "x"}}, 500));
        awaitDone([&](auto d) { state->checkForUpdate(d); });
        Json badBuild = offer;
        // A build given as text makes the whole answer unreadable. Were it accepted as 58, it
        // would count as a new offer and bring the dismissed banner back.
        badBuild["build"] = "58";
        service->enqueue("GET", QStringLiteral("/api/public/app-update"), FakeReply::json(badBuild));
        awaitDone([&](auto d) { state->checkForUpdate(d); });
        QVERIFY(state->updateDismissed());
        QCOMPARE(changed.count(), 0);
        QVERIFY(!state->banner());

        Json newer = offer;
        // Dismissing applies to the offered build, 57. Another build is a new offer, so the banner
        // returns.
        newer["build"] = 58;
        service->enqueue("GET", QStringLiteral("/api/public/app-update"), FakeReply::json(newer));
        awaitDone([&](auto d) { state->checkForUpdate(d); });
        QVERIFY(!state->updateDismissed());
        QCOMPARE(state->availableUpdate()->build, 58);

        // The text "true" is not a JSON true, so this reads as "no update" and withdraws the offer
        // held so far. A failed check or a bad build leaves that offer alone.
        service->enqueue("GET", QStringLiteral("/api/public/app-update"),
                         FakeReply::json({{"update", "true"}}));
        awaitDone([&](auto d) { state->checkForUpdate(d); });
        QVERIFY(!state->availableUpdate());
    }

    void announcementReading_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("update"); // "version|build|url|notes|required", or "-" for none
        QTest::newRow("only update and url") << QByteArray(R"({"update":true,"url":""})") << "|0|||false";
        // An update without an address can't be installed, so a missing or null url means there is
        // no update at all.
        QTest::newRow("no url") << QByteArray(R"({"update":true,"version":"2"})") << "-";
        QTest::newRow("null url") << QByteArray(R"({"update":true,"url":null})") << "-";
        QTest::newRow("update as text") << QByteArray(R"({"update":"true","url":"x"})") << "-";
        QTest::newRow("not a map") << QByteArray(R"([{"update":true,"url":"x"}])") << "-";
        // Numbers are accepted where text is expected: the url 5 becomes "5" and the version 1.5
        // becomes "1.5". The build is cut towards zero, so -3.7 gives -3 and not -4. A text "true"
        // does not make the update required.
        QTest::newRow("numbers as text") << QByteArray(R"({"update":true,"url":5,"version":1.5,"build":-3.7,
                                                         "notes":"n","required":"true"})")
                                         << "1.5|-3|5|n|false";
    }
    void announcementReading() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, update);
        const auto u = AppUpdate::fromJson(json::parse(answer));
        // Joins all five fields into one text, so a single comparison covers the whole record and
        // a failure shows each field.
        const QString got = u ? QStringList{u->version, QString::number(u->build), u->url, u->notes,
                                            u->required ? QStringLiteral("true") : QStringLiteral("false")}
                                    .join(QLatin1Char('|'))
                              : QStringLiteral("-");
        QCOMPARE(got, update);
    }

    void installRunsOnceAndKeepsItsError() {
        bool done = false;
        state->installUpdate([&] { done = true; });
        QVERIFY(done); // nothing to install
        QVERIFY(!state->installProgress());

        StateSetup::availableUpdate(*state) =
            AppUpdate{QStringLiteral("2.0"), 2, QStringLiteral("https://x"), {}, true};
        // Left over from an earlier attempt, as it were; starting a new install has to clear it.
        StateSetup::installError(*state) = QStringLiteral("old");
        int finished = 0;
        state->installUpdate([&] { ++finished; });
        // Progress is set within the call itself, before any event is handled, and this is what
        // marks an install as running.
        QCOMPARE(state->installProgress(), std::optional<double>(0.0));
        QVERIFY(!state->installError());
        // The ignored call completes its callback at once, so the count of 1 belongs to it. The
        // first call raises the count to 2 later, when its install ends.
        state->installUpdate([&] { ++finished; }); // ignored while one runs
        QCOMPARE(finished, 1);
        QTRY_COMPARE(finished, 2);
        QVERIFY(!state->installProgress());
        // The install can't succeed with this address. Its error stays readable after the progress
        // has gone back to none, which is how the failure can be shown.
        QVERIFY(state->installError() && !state->installError()->isEmpty());
    }
};

// Runs on a QCoreApplication, so the tests need no display. The moc output has to be included
// after the class because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TstPrefs)
#include "tst_prefs.moc"
