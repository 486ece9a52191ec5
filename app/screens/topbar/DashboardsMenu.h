#pragma once

#include <QString>
#include <QToolButton>

class AppState;

// What the dashboards menu button reads of the state.
struct DashboardsMenuState {
    QList<QPair<QString, QString>> dashboards; // category id, title

    static DashboardsMenuState read(const AppState& state);
    bool operator==(const DashboardsMenuState&) const = default;
};

// The top bar's dashboards button: lists the dashboards with data and pushes the chosen one.
class DashboardsMenu : public QToolButton {
    Q_OBJECT
public:
    explicit DashboardsMenu(AppState* state, QWidget* parent = nullptr);

    void refresh();

private:
    AppState* m_state;
    std::optional<DashboardsMenuState> m_shown;
};
