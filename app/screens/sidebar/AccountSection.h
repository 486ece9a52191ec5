#pragma once

#include "AccountMenu.h"

#include <QWidget>
#include <optional>

class AppState;
class Opener;
class QLabel;
class TapRow;
class UserAvatar;

// The foot of the left panel, below a rule: the user's avatar, name and plan; a tap opens the
// account menu above it.
// Children: "accountRule", "accountRow" ("accountName", "accountPlan", "accountDots").
class AccountSection : public QWidget {
    Q_OBJECT
public:
    AccountSection(AppState& state, Opener& opener, QWidget* parent = nullptr);

    void refresh();

private:
    void openMenu();

    AppState& m_state;
    Opener& m_opener;
    std::optional<AccountTexts> m_shown;
    TapRow* m_row;
    UserAvatar* m_avatar;
    QLabel* m_name;
    QLabel* m_plan;
};
