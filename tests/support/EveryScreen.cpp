/*
 * Builds a list of named openers that a caller can run one after another. An opener makes its
 * widget only when called, from the AppState handed to it then, so building the list opens no
 * view. Pages are made by a factory and pushed through Navigator from home, while the dialogs at
 * the end are shown by functions that take home themselves. List order is the order of the
 * statements below, and most names join a group and a tab, such as "work goals".
 */
#include "EveryScreen.h"

#include "screens/Router.h"
#include "screens/computer/ComputerScreen.h"
#include "screens/network/CampaignScreen.h"
#include "screens/network/PersonSheet.h"
#include "screens/shell/Shell.h"
#include "settings/sections/SettingsSections.h"
#include "ui/Navigator.h"

QList<std::pair<QString, ScreenOpener>> everyScreen() {
    QList<std::pair<QString, ScreenOpener>> all;
    // Turns a factory that only makes a widget into an opener that also pushes it. make is copied
    // into the opener, which outlives this call; all is held by reference and used only while the
    // list is being built.
    const auto page = [&all](const QString& name, std::function<QWidget*(AppState&)> make) {
        all.append({name, [make](QWidget* home, AppState& state) { Navigator::push(home, make(state)); }});
    };
    page(QStringLiteral("shell"), [](AppState& state) { return new Shell(state); });
    // The inner lambda keeps just the pointer; it points at a string literal, which lasts as long
    // as the program, so it is still valid when the opener runs later.
    for (const char* id : {"spending", "health"})
        page(QStringLiteral("dashboard ") + QLatin1String(id),
             [id](AppState& state) { return pageOf(state, Route::Dashboard, QString::fromLatin1(id)); });
    for (const char* tab : {"did", "permissions"})
        page(QStringLiteral("activity ") + QLatin1String(tab),
             [tab](AppState& state) { return pageOf(state, Route::Activity, QString::fromLatin1(tab)); });
    for (const auto& [tab, index] :
         {std::pair{"terminal", ComputerScreen::terminal}, std::pair{"files", ComputerScreen::files},
          std::pair{"tools", ComputerScreen::tools}})
        page(QStringLiteral("computer ") + QLatin1String(tab),
             // Captured by copy into a name of its own: a structured binding cannot be captured
             // by every compiler the fuzz build uses.
             [screen = index](AppState& state) { return new ComputerScreen(state, screen); });
    for (const char* tab : {"today", "people", "campaigns", "review", "trips"})
        page(QStringLiteral("network ") + QLatin1String(tab),
             [tab](AppState& state) { return pageOf(state, Route::Network, QString::fromLatin1(tab)); });
    // The ids the demo's answers name.
    page(QStringLiteral("campaign"),
         [](AppState& state) { return new CampaignScreen(state, QStringLiteral("c-1")); });
    page(QStringLiteral("person"),
         [](AppState& state) { return new PersonSheet(state, QStringLiteral("p-1")); });
    for (const char* segment : {"all", "connected"})
        page(QStringLiteral("integrations ") + QLatin1String(segment), [segment](AppState& state) {
            return pageOf(state, Route::Integrations, QString::fromLatin1(segment));
        });
    page(QStringLiteral("ideas"), [](AppState& state) { return pageOf(state, Route::Ideas); });
    for (const char* tab : {"tasks", "goals", "watches", "reminders", "notifications"})
        page(QStringLiteral("work ") + QLatin1String(tab),
             [tab](AppState& state) { return pageOf(state, Route::Work, QString::fromLatin1(tab)); });
    page(QStringLiteral("learning"), [](AppState& state) { return learningPage(state); });
    page(QStringLiteral("life overview"), [](AppState& state) { return lifeOverview(state, nullptr); });
    // A section added to settingsSections() gets its entry here with no change to this function.
    for (const SettingsSection& section : settingsSections())
        page(QStringLiteral("settings ") + section.id, section.build);
    // Dialogs bypass page, since there is no widget here to hand to Navigator::push.
    all.append({QStringLiteral("profile dialog"),
                [](QWidget* home, AppState& state) { showProfileEditor(home, state); }});
    all.append(
        {QStringLiteral("plans dialog"), [](QWidget* home, AppState& state) { showPlans(home, state); }});
    all.append({QStringLiteral("report dialog"),
                [](QWidget* home, AppState& state) { showProblemReport(home, state); }});
    all.append({QStringLiteral("shortcuts dialog"),
                [](QWidget* home, AppState& state) { showShortcuts(home, state); }});
    return all;
}
