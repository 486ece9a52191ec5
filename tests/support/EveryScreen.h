#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <utility>

class AppState;
class QWidget;

// Opens one screen, settings section or dialog over `home` (a page of a navigator's stack).
using ScreenOpener = std::function<void(QWidget* home, AppState& state)>;

// Every screen with each of its tabs, every settings section and the dialogs the account menu
// opens, each under a name: what a check of all the views walks through.
QList<std::pair<QString, ScreenOpener>> everyScreen();
