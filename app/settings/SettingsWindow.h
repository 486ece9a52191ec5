#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class AppState;

// The settings window, open at one section. Its sections plug in here as they are built.
class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    // From this window width up the settings are a dialog; below, a full page.
    static constexpr int dialogMinWidth = 720;

    SettingsWindow(AppState* state, const QString& section, QWidget* parent);

    QString section() const { return m_section; }

private:
    QString m_section;
};

// Opens the settings at `section` over whatever is shown; `done` runs when they close.
void showSettings(QWidget* context, AppState* state, const QString& section = QStringLiteral("general"),
                  std::function<void()> done = {});
// Opens "Keyboard shortcuts"; `done` runs when it closes.
void showShortcutsDialog(QWidget* context, AppState* state, std::function<void()> done = {});
