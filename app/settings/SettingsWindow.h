#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <functional>

class AppState;
class SettingsDialog;

// The settings as a modal dialog over the window (wide windows); narrow windows get them as a
// full page ("settingsPage").
class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int cornerRadius = 16;

    SettingsWindow(AppState& state, const QString& section, QWidget* parent);

    QString section() const;
    SettingsDialog* view() const { return m_view; }

private:
    SettingsDialog* m_view;
};

// Opens the settings at `section` over whatever is shown; `done` runs when they close.
void showSettings(QWidget* context, AppState& state, const QString& section = QStringLiteral("general"),
                  std::function<void()> done = {});
// Shows `page` as a full page over the settings that hold `from`: pushed on the window's page
// stack when the settings are a page themselves; over a dialog, in a holder that covers the whole
// window ("settingsPageHost") and keeps a page stack of its own, so the page can push further.
// The page's back button closes the holder.
void pushOverSettings(QWidget* from, QWidget* page);
// The largest size of the shortcuts dialog.
inline constexpr QSize shortcutsMaxSize{640, 720};
// "Keyboard shortcuts": the keyboard section under the dialog's own title, not yet open.
// Children: "shortcutsTitle", "shortcutsClose", "shortcutsScroll".
QDialog* makeShortcutsDialog(AppState& state, QWidget* parent);
// Opens the shortcuts dialog over the window; `done` runs when it closes.
void showShortcutsDialog(QWidget* context, AppState& state, std::function<void()> done = {});
