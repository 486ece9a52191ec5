#pragma once

#include <QString>
#include <QToolButton>

class AppState;
class Opener;

// What the dashboards menu button reads of the state.
struct DashboardsMenuState {
    struct Entry {
        QString category;
        QString icon;
        QString title;
        QString headline;
        int high = 0; // urgent points; a badge above 0
        bool operator==(const Entry&) const = default;
    };
    QList<Entry> dashboards; // the first of those with data, in the list's order
    qsizetype more = 0;      // those with data past the first

    static DashboardsMenuState read(const AppState& state);
    bool operator==(const DashboardsMenuState&) const = default;
};

// The top bar's dashboards button: lists the dashboards with data and pushes the chosen one.
class DashboardsMenu : public QToolButton {
    Q_OBJECT
public:
    static constexpr int entryHeight = 48;
    static constexpr int entryWidth = 300;

    DashboardsMenu(AppState& state, Opener& opener, QWidget* parent = nullptr);

    void refresh();

private:
    void restyle();

    AppState& m_state;
    Opener& m_opener;
    std::optional<DashboardsMenuState> m_shown;
};
