#pragma once

#include "screens/Opener.h"
#include "screens/Route.h"

#include <QString>
#include <functional>
#include <optional>

class AppState;
class QWidget;

// Moves the window to the screen `target` (with an optional id: a tab, a section, a category) and
// records it as the visible screen. `done` runs when the page or dialog it opened has closed, or
// at once for the chat and the dashboards.
void goTo(QWidget* context, AppState& state, Route target, const std::optional<QString>& id = std::nullopt,
          std::function<void()> done = {});
// The same for a name from the service or the state. An unknown name opens the work screen and is
// recorded as it was given.
void goTo(QWidget* context, AppState& state, const QString& target,
          const std::optional<QString>& id = std::nullopt, std::function<void()> done = {});

// The page of a screen, for a view that pushes it itself (without recording the screen). The
// activity screen opens on its permissions tab for the id "permissions".
QWidget* pageOf(AppState& state, Route target, const std::optional<QString>& id = std::nullopt);
// Opens "Keyboard shortcuts" over whatever is shown; `done` runs when it closes.
void showShortcuts(QWidget* context, AppState& state, std::function<void()> done = {});
// The account menu's dialogs, which live with the settings; `done` runs when each closes.
void showProfileEditor(QWidget* context, AppState& state, std::function<void()> done = {});
void showPlans(QWidget* context, AppState& state, std::function<void()> done = {});
void showProblemReport(QWidget* context, AppState& state, std::function<void()> done = {});
// The app catalogue narrowed to a search and a category, on its "all" segment.
QWidget* appsPage(AppState& state, const QString& search, const QString& category);
// The learned skills page.
QWidget* learningPage(AppState& state);
// The life overview of the conversation's empty page.
QWidget* lifeOverview(AppState& state, QWidget* parent);

// The opener the shell hands to the views it composes: each ask goes to the functions above.
class Router final : public Opener {
public:
    explicit Router(AppState& state)
        : m_state(state) {}

    void goTo(QWidget* context, Route target, const std::optional<QString>& id = std::nullopt,
              std::function<void()> done = {}) override;
    QWidget* page(Route target, const std::optional<QString>& id = std::nullopt) override;
    QWidget* appsPage(const QString& search, const QString& category) override;
    QWidget* lifeOverview(QWidget* parent) override;
    void showShortcuts(QWidget* context, std::function<void()> done = {}) override;
    void showProfileEditor(QWidget* context, std::function<void()> done = {}) override;
    void showPlans(QWidget* context, std::function<void()> done = {}) override;
    void showProblemReport(QWidget* context, std::function<void()> done = {}) override;

private:
    AppState& m_state;
};
