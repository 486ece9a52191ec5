#pragma once

#include <QWidget>
#include <functional>

class QStackedWidget;

// The window's page stack seen from any widget inside it: full pages are pushed over the home
// page and popped again; dialogs of the window close when everything above the home page goes.
namespace Navigator {

// The object name that marks the window's page stack.
inline constexpr const char* stackName = "navigator";

// The page stack that holds `from`, or none.
QStackedWidget* stackOf(const QWidget* from);

// Pushes `page` on the stack of `from` and shows it; `popped` runs once the page is gone. A page
// that asks to go back (PageFrame) is popped. Without a stack the page is deleted at once.
void push(const QWidget* from, QWidget* page, std::function<void()> popped = {});
// Removes `page` from its stack; the page below it shows.
void pop(QWidget* page);
// Closes every open dialog of the window of `from` and pops every page above the home page.
void popToFirst(const QWidget* from);
// The page on top of the stack of `from`, or none.
QWidget* top(const QWidget* from);

} // namespace Navigator
