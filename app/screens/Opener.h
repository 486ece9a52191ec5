#pragma once

#include "screens/Route.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// How a view asks for another screen, page or dialog without knowing how it is built. The shell
// hands its router down to the views it composes; a test may hand one that records the asks.
class Opener {
public:
    virtual ~Opener() = default;

    // Moves the window to the screen `target` (with an optional id: a tab, a section, a category)
    // and records it as the visible screen; `done` runs when what it opened has closed.
    virtual void goTo(QWidget* context, Route target, const std::optional<QString>& id = std::nullopt,
                      std::function<void()> done = {}) = 0;
    // The page of a screen, for a view that pushes it itself (the screen is not recorded).
    virtual QWidget* page(Route target, const std::optional<QString>& id = std::nullopt) = 0;
    // The app catalogue narrowed to a search and a category, on its "all" segment.
    virtual QWidget* appsPage(const QString& search, const QString& category) = 0;
    // The life overview of the conversation's empty page.
    virtual QWidget* lifeOverview(QWidget* parent) = 0;
    // Dialogs over whatever is shown; `done` runs when each closes.
    virtual void showShortcuts(QWidget* context, std::function<void()> done = {}) = 0;
    virtual void showProfileEditor(QWidget* context, std::function<void()> done = {}) = 0;
    virtual void showPlans(QWidget* context, std::function<void()> done = {}) = 0;
    virtual void showProblemReport(QWidget* context, std::function<void()> done = {}) = 0;
};
