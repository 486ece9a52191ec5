#pragma once

#include "platform/PlatformRegistry.h"
#include "services/BrowserServices.h"
#include "services/SystemClipboard.h"
#include "state/AppState.h"
#include "support/FakePreferenceStore.h"
#include "support/FakeService.h"
#include "support/Settle.h"
#include "support/StateSetup.h"

#include <QString>
#include <initializer_list>
#include <memory>
#include <utility>

// What a state test stands on: the fake service, an in-memory device store, the desktop's
// clipboard, the given fakes registered as the platform's services (and nothing else), and a
// state pointed at the service.
class StateTestBed {
public:
    std::unique_ptr<FakeService> service;
    std::unique_ptr<FakePreferenceStore> prefs;
    std::unique_ptr<SystemClipboard> clipboard;
    std::unique_ptr<AppState> state;

    // Test mode on, the service listening, the registrations made, the adapter's process-wide
    // start-up state forgotten. False when the service cannot listen.
    bool start(std::initializer_list<std::pair<const char*, QObject*>> fakes = {}) {
        qputenv("MORVIK_TEST_MODE", "1");
        service = std::make_unique<FakeService>();
        prefs = std::make_unique<FakePreferenceStore>();
        auto& registry = PlatformRegistry::instance();
        registry.clear();
        registry.add(QString::fromLatin1(PlatformNames::preferences), prefs.get());
        if (!clipboard) clipboard = std::make_unique<SystemClipboard>();
        registry.add(QString::fromLatin1(PlatformNames::clipboard), clipboard.get());
        for (const auto& [name, fake] : fakes)
            registry.add(QString::fromLatin1(name), fake);
        BrowserServices::resetProcessState();
        return service->listen();
    }

    // A new state talking to the fake service, holding a token pair when `signedIn`.
    AppState* makeState(bool signedIn = true) {
        state = std::make_unique<AppState>();
        state->api()->setBaseUrl(service->baseUrl());
        if (signedIn) state->api()->setTokens(QStringLiteral("a1"), QStringLiteral("r1"));
        return state.get();
    }

    // The loads a signed-in state starts on its own (after a run, a new conversation, a change
    // of settings) answered with 404, for tests that look at something else: the state keeps
    // what it holds and shows the failure in the banner.
    void routeUnansweredLoads() {
        for (const char* path : {"/api/threads", "/api/notifications", "/api/dashboards"})
            service->route("GET", QString::fromLatin1(path),
                           FakeReply::json(Json{{"detail", "Not Found"}}, 404));
    }

    // Every load that signing in or restoring a session starts, answered with 404 when the test
    // routes nothing else for it: for tests of the session that look at other things.
    static void routeRefreshLoads(FakeService& service) {
        for (const char* path :
             {"/api/threads", "/api/notifications", "/api/dashboards", "/api/goals", "/api/reminders",
              "/api/watches", "/api/tasks", "/api/settings", "/api/me", "/api/me/phone",
              "/api/me/announcements", "/api/connectors", "/api/mail/status", "/api/ideas"})
            service.routeFallback("GET", QString::fromLatin1(path),
                                  FakeReply::json(Json{{"detail", "Not Found"}}, 404));
    }
    void routeRefreshLoads() { routeRefreshLoads(*service); }

    // The service and the state's client are done with every answer and the work the answers set
    // off has run: for checks that a late answer changed nothing.
    bool settled(int timeoutMs = 10000) { return settleAnswers(*service, *state->api(), timeoutMs); }

    // The state goes first (it may still talk to the service), then the service and the fakes.
    void stop() {
        state.reset();
        service.reset();
        PlatformRegistry::instance().clear();
        BrowserServices::resetProcessState();
    }
};
