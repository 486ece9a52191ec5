#pragma once

#include <QString>
#include <functional>
#include <optional>

class AppState;
class QWidget;

// Moves the window to the screen `target` (with an optional id: a tab, a section, a category) and
// records it as the visible screen. `done` runs when the page or dialog it opened has closed, or
// at once for "chat" and "dashboards".
void goTo(QWidget* context, AppState* state, const QString& target,
          const std::optional<QString>& id = std::nullopt, std::function<void()> done = {});
