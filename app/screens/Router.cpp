/*
 * Turns a request for a screen, by `Route` or by text, into pages on the window's stack and a
 * screen name recorded in the state. Both `goTo` forms end in `open`, which unwinds the stack,
 * shows the settings or pushes a page made by `pageOf`. What `open` shows records "chat" again
 * when it closes and then runs the caller's `done`. Views that push a page themselves take it from
 * `pageOf` or its wrappers, which leave the recorded screen alone. The `Router` methods only add
 * their state reference and forward.
 */
#include "Router.h"

#include "screens/activity/ActivityScreen.h"
#include "screens/computer/ComputerScreen.h"
#include "screens/dashboards/DashboardScreen.h"
#include "screens/ideas/IdeasScreen.h"
#include "screens/integrations/IntegrationsScreen.h"
#include "screens/learning/LearningScreen.h"
#include "screens/life/Life360.h"
#include "screens/network/NetworkScreen.h"
#include "screens/work/WorkScreen.h"
#include "services/ClientActions.h"
#include "settings/ProfileDialog.h"
#include "settings/ReportDialog.h"
#include "settings/SettingsPages.h"
#include "settings/SettingsWindow.h"
#include "settings/UpgradeDialog.h"
#include "state/AppState.h"
#include "ui/Navigator.h"

#include <QPointer>
#include <QStackedWidget>
#include <array>
#include <utility>

namespace {

// Ideas has no name of its own: the service never sends the window there.
const std::array<std::pair<Route, QLatin1String>, 9> routeNames{{
    {Route::Chat, QLatin1String("chat")},
    {Route::Dashboards, QLatin1String("dashboards")},
    {Route::Dashboard, QLatin1String("dashboard")},
    {Route::Work, QLatin1String("work")},
    {Route::Activity, QLatin1String("activity")},
    {Route::Computer, QLatin1String("computer")},
    {Route::Network, QLatin1String("network")},
    {Route::Integrations, QLatin1String("integrations")},
    {Route::Settings, QLatin1String("settings")},
}};

// The tab index for an id: "campaigns" gives 2. Index 0 has no name; a missing or empty id gives
// 0, and so does an unknown one, whose -1 from `indexOf` is raised to 0.
int networkTab(const std::optional<QString>& id) {
    static const QStringList tabs = {QString(), QStringLiteral("people"), QStringLiteral("campaigns"),
                                     QStringLiteral("review"), QStringLiteral("trips")};
    if (!id || id->isEmpty()) return 0;
    return int(qMax<qsizetype>(0, tabs.indexOf(*id)));
}

// `target` is none for a name no route has. `name` is recorded only for screens pushed as pages;
// the other branches record fixed names.
void open(QWidget* context, AppState& state, std::optional<Route> target, const QString& name,
          const std::optional<QString>& id, std::function<void()> done) {
    // `backToChat` may run long after this call, when a page closes, so it holds the state weakly
    // and skips the record if the state is gone; `done` still runs.
    QPointer<AppState> guard(&state);
    auto backToChat = [guard, done = std::move(done)] {
        if (guard) guard->setScreen(QStringLiteral("chat"));
        if (done) done();
    };
    // Nothing is pushed for these two: unwinding to the first page is the whole move, so both are
    // recorded as "chat" and `done` runs before this returns.
    if (target == Route::Chat || target == Route::Dashboards) {
        Navigator::popToFirst(context);
        backToChat();
        return;
    }
    // The settings open over the pages already there, so the stack is not unwound. The section is
    // recorded apart from the id, which stays none.
    if (target == Route::Settings) {
        const QString section = id.value_or(QStringLiteral("general"));
        state.setScreen(QStringLiteral("settings"), std::nullopt, section);
        showSettings(context, state, section, std::move(backToChat));
        return;
    }
    // The context may be a page that is about to be popped: push from the stack itself. Pages
    // closed here record "chat" as they go, so the new screen is recorded after them.
    QWidget* stack = Navigator::stackOf(context);
    Navigator::popToFirst(context);
    state.setScreen(name, id);
    // Without a stack there is nothing to push on, so the name just recorded gives way to "chat"
    // and `done` runs at once.
    if (!stack) {
        backToChat();
        return;
    }
    // A name no screen answers to opens the work screen on its first tab.
    QWidget* page = target ? pageOf(state, *target, id) : pageOf(state, Route::Work);
    Navigator::push(stack, page, std::move(backToChat));
}

} // namespace

// Matches whole names, case included: "work" is found, "Work" is not.
std::optional<Route> routeOf(const QString& target) {
    for (const auto& [route, name] : routeNames)
        if (target == name) return route;
    return std::nullopt;
}

QString routeName(Route route) {
    for (const auto& [known, name] : routeNames)
        if (known == route) return name;
    // Only Ideas is outside the table, so running off the loop means Ideas. A new route needs a
    // row there, or it would be recorded as "ideas".
    return QStringLiteral("ideas");
}

void goTo(QWidget* context, AppState& state, Route target, const std::optional<QString>& id,
          std::function<void()> done) {
    // A dashboard without an id is the dashboards overview.
    if (target == Route::Dashboard && !id) target = Route::Dashboards;
    open(context, state, target, routeName(target), id, std::move(done));
}

void goTo(QWidget* context, AppState& state, const QString& target, const std::optional<QString>& id,
          std::function<void()> done) {
    const std::optional<Route> route = routeOf(target);
    // A known name takes the typed form, so "dashboard" without an id gets the fallback made
    // there. An unknown one keeps its own text for the record.
    if (route) return goTo(context, state, *route, id, std::move(done));
    open(context, state, std::nullopt, target, id, std::move(done));
}

QWidget* pageOf(AppState& state, Route target, const std::optional<QString>& id) {
    switch (target) {
    case Route::Dashboard:
        return new DashboardScreen(state, id.value_or(QString()));
    case Route::Activity: {
        auto* screen = new ActivityScreen(
            state, id == QStringLiteral("permissions") ? ActivityScreen::permissions : ActivityScreen::did);
        // The screen is sender and context at once, so the connection ends with it. `state` is
        // held by reference and must outlive the screen.
        QObject::connect(screen, &ActivityScreen::workRequested, screen,
                         [screen, &state](const QString& tab) {
                             Navigator::push(screen, pageOf(state, Route::Work, tab));
                         });
        return screen;
    }
    case Route::Computer:
        return new ComputerScreen(state, id == QStringLiteral("files") ? 1 : 0);
    case Route::Network:
        return new NetworkScreen(state, networkTab(id));
    case Route::Integrations:
        return new IntegrationsScreen(state, QString(), id.value_or(QStringLiteral("all")), QString());
    case Route::Ideas:
        return new IdeasScreen(state);
    // `open` deals with the chat, the dashboards and the settings before it asks for a page. Asked
    // for directly, they give the work screen, on tab 0 when the id names no tab.
    case Route::Work:
    case Route::Chat:
    case Route::Dashboards:
    case Route::Settings:
        break;
    }
    return new WorkScreen(state, workTabIndex(id).value_or(0));
}

void showShortcuts(QWidget* context, AppState& state, std::function<void()> done) {
    showShortcutsDialog(context, state, std::move(done));
}

void showProfileEditor(QWidget* context, AppState& state, std::function<void()> done) {
    showEditProfile(context, state, std::move(done));
}

void showPlans(QWidget* context, AppState& state, std::function<void()> done) {
    showUpgradeDialog(context, state, std::move(done));
}

void showProblemReport(QWidget* context, AppState& state, std::function<void()> done) {
    showReportBug(context, state, std::move(done));
}

QWidget* appsPage(AppState& state, const QString& search, const QString& category) {
    return new IntegrationsScreen(state, search, QStringLiteral("all"), category);
}

QWidget* settingsPage(AppState& state, SettingsPage page) {
    switch (page) {
    case SettingsPage::StandingPermissions:
        return pageOf(state, Route::Activity, QStringLiteral("permissions"));
    case SettingsPage::ConnectedApps:
        return pageOf(state, Route::Integrations, QStringLiteral("connected"));
    case SettingsPage::AllApps:
        return pageOf(state, Route::Integrations, QStringLiteral("all"));
    case SettingsPage::LearnedSkills:
        break;
    }
    return learningPage(state);
}

QWidget* learningPage(AppState& state) {
    return new LearningScreen(state);
}

QWidget* lifeOverview(AppState& state, QWidget* parent) {
    auto* life = new Life360(state, parent);
    // Pushed from the overview itself, with the category as the dashboard's id.
    QObject::connect(life, &Life360::dashboardRequested, life, [life, &state](const QString& category) {
        Navigator::push(life, pageOf(state, Route::Dashboard, category));
    });
    return life;
}

// The leading `::` is needed here and below: inside the class a bare `goTo` would find this method
// and hide the free function.
void Router::goTo(QWidget* context, Route target, const std::optional<QString>& id,
                  std::function<void()> done) {
    ::goTo(context, m_state, target, id, std::move(done));
}

QWidget* Router::page(Route target, const std::optional<QString>& id) {
    return pageOf(m_state, target, id);
}

QWidget* Router::appsPage(const QString& search, const QString& category) {
    return ::appsPage(m_state, search, category);
}

QWidget* Router::lifeOverview(QWidget* parent) {
    return ::lifeOverview(m_state, parent);
}

void Router::showShortcuts(QWidget* context, std::function<void()> done) {
    ::showShortcuts(context, m_state, std::move(done));
}

void Router::showProfileEditor(QWidget* context, std::function<void()> done) {
    ::showProfileEditor(context, m_state, std::move(done));
}

void Router::showPlans(QWidget* context, std::function<void()> done) {
    ::showPlans(context, m_state, std::move(done));
}

void Router::showProblemReport(QWidget* context, std::function<void()> done) {
    ::showProblemReport(context, m_state, std::move(done));
}
