#pragma once

#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class SidebarIcon;
class UserAvatar;

// What the rail reads of the state: the account avatar.
struct RailState {
    std::optional<QString> avatar; // the profile's "avatar"
    QString initial;

    static RailState read(const AppState& state);
    bool operator==(const RailState&) const = default;
};

// The narrow column that stands in for the folded left panel: the product mark, "Open sidebar",
// "New chat", "Search chats" and, at the bottom, the account avatar. Children: "openSidebar",
// "newChat", "searchChats", "railAccount".
class Rail : public QWidget {
    Q_OBJECT
public:
    static constexpr int railWidth = 56;

    // The account letter: the first character, in upper case, of the profile's "display_name"
    // when it is a non-empty text, else of the e-mail (or the user id without one) when that is
    // non-empty, else "U".
    static QString initialOf(const AppState& state);
    // Where the account menu opens in a window `windowHeight` high: from 8 to 320 across, from 440
    // to 20 above the bottom edge.
    static QRect accountMenuAnchor(int windowHeight);

    // `expand` unfolds the left panel.
    Rail(AppState& state, std::function<void()> expand, QWidget* parent = nullptr);

    void refresh();

Q_SIGNALS:
    // The avatar was clicked; the account menu opens at `anchor` (window coordinates).
    void accountMenuRequested(const QRect& anchor);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppState& m_state;
    std::optional<RailState> m_shown;
    SidebarIcon* m_sidebarIcon;
    UserAvatar* m_avatar;
};
