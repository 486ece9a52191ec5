#pragma once

class AppState;
class QWidget;

// The pages of other screens that settings rows open. They are made where the screens are known
// (the window's router), so the settings include no screen.
enum class SettingsPage { StandingPermissions, ConnectedApps, AllApps, LearnedSkills };

QWidget* settingsPage(AppState& state, SettingsPage page);
