/*
 * Turns a screen name and an optional id into one of three things: a return to the chat, the
 * settings dialog, or a page pushed on the window's stack. All three share one closing step, which
 * records "chat" as the visible screen again and then runs the caller's `done`. For a pushed page
 * the order is fixed: pop to the first page, record the new screen, then push.
 */
#include "GoTo.h"

#include "screens/activity/ActivityScreen.h"
#include "screens/computer/ComputerScreen.h"
#include "screens/dashboards/DashboardScreen.h"
#include "screens/integrations/IntegrationsScreen.h"
#include "screens/network/NetworkScreen.h"
#include "screens/work/WorkScreen.h"
#include "services/ClientActions.h"
#include "settings/SettingsWindow.h"
#include "state/AppState.h"
#include "ui/Navigator.h"

#include <QPointer>
#include <QStackedWidget>

namespace {

// The position in the list is the tab number handed to NetworkScreen, so reordering the list
// changes which tab opens: "campaigns" gives 2, while an unknown id gives -1 from indexOf, which
// is raised to 0.
int networkTab(const std::optional<QString>& id) {
    static const QStringList tabs = {QString(), QStringLiteral("people"), QStringLiteral("campaigns"),
                                     QStringLiteral("review"), QStringLiteral("trips")};
    if (!id || id->isEmpty()) return 0;
    return int(qMax<qsizetype>(0, tabs.indexOf(*id)));
}

// An unknown name ends in the last line and opens the first tab of the work screen.
QWidget* pageFor(AppState* state, const QString& target, const std::optional<QString>& id) {
    if (target == QLatin1String("dashboard")) return new DashboardScreen(state, id.value_or(QString()));
    if (target == QLatin1String("work")) return new WorkScreen(state, workTabIndex(id).value_or(0));
    if (target == QLatin1String("activity")) return new ActivityScreen(state, 0);
    if (target == QLatin1String("computer"))
        return new ComputerScreen(state, id == QStringLiteral("files") ? 1 : 0);
    if (target == QLatin1String("network")) return new NetworkScreen(state, networkTab(id), false);
    if (target == QLatin1String("integrations"))
        return new IntegrationsScreen(state, QString(), id.value_or(QStringLiteral("all")), QString());
    return new WorkScreen(state, 0);
}

} // namespace

void goTo(QWidget* context, AppState* state, const QString& target, const std::optional<QString>& id,
          std::function<void()> done) {
    QString name = target;
    // From here on a dashboard without an id takes the "dashboards" route and ends in the chat.
    if (name == QLatin1String("dashboard") && !id) name = QStringLiteral("dashboards");
    // The closing step may run long after this call, when the state may be gone; `done` still runs
    // then.
    QPointer<AppState> guard(state);
    auto backToChat = [guard, done = std::move(done)] {
        if (guard) guard->setScreen(QStringLiteral("chat"));
        if (done) done();
    };
    if (name == QLatin1String("chat") || name == QLatin1String("dashboards")) {
        Navigator::popToFirst(context);
        backToChat();
        return;
    }
    if (name == QLatin1String("settings")) {
        const QString section = id.value_or(QStringLiteral("general"));
        state->setScreen(QStringLiteral("settings"), std::nullopt, section);
        showSettings(context, state, section, std::move(backToChat));
        return;
    }
    // The context may be a page that is about to be popped: push from the stack itself. Pages
    // closed here record "chat" as they go, so the new screen is recorded after them.
    QWidget* stack = Navigator::stackOf(context);
    Navigator::popToFirst(context);
    state->setScreen(name, id);
    // With no stack there is nowhere to push, so the record goes back to "chat" and the caller
    // still gets its `done`.
    if (!stack) {
        backToChat();
        return;
    }
    Navigator::push(stack, pageFor(state, name, id), std::move(backToChat));
}
