#pragma once

#include <QString>
#include <optional>

// The screens the window moves to. The service and the state name them as text; `routeOf` is the
// one place that reads such a name.
enum class Route {
    Chat,
    Dashboards,
    Dashboard,
    Work,
    Activity,
    Computer,
    Network,
    Integrations,
    Ideas,
    Settings
};

// The route a name of the service or the state stands for; none for a name no screen answers to.
std::optional<Route> routeOf(const QString& target);
// The name the state records for a route.
QString routeName(Route route);
