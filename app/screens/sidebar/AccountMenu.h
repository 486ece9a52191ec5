#pragma once

#include <QMargins>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

class AppState;
class Opener;
class QWidget;

// Who is signed in, as the account row and the account menu show it.
struct AccountTexts {
    QString name;    // display name, else e-mail, else user id, else "User"
    QString plan;    // the plan's name, else by tier: "Free", "Own key", "Plus"
    QString initial; // first character of the name, upper case
    std::optional<QString> avatar;
    bool freeTier = true; // tier "free" or none

    static AccountTexts read(const AppState& state);
    bool operator==(const AccountTexts&) const = default;
};

// Opens the account menu (280 to 320 wide) in the room the insets leave inside the window: at
// its left edge and its bottom (on the row that opened it), never above its top. The chosen entry runs its
// action; `done` runs after that action ends, and not at all when the menu is dismissed or `context` is gone.
void showAccountMenu(QWidget* context, AppState& state, Opener& opener, const QMargins& insets,
                     std::function<void()> done = {});

// How far right of the account menu the help menu opens.
inline constexpr int helpMenuShift = 300;

// Opens the help menu (at least 260 wide) at the global position `at`: help pages, the shortcuts,
// the problem report. `done` runs after the shortcuts or the report closed; a help page is pushed
// and not waited for. A choice made once `context` is gone or hidden is ignored.
void showHelpMenu(QWidget* context, AppState& state, Opener& opener, const QPoint& at,
                  std::function<void()> done = {});
