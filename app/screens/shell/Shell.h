#pragma once

#include "base/Json.h"
#include "models/AppNotification.h"
#include "models/KeyCombination.h"
#include "screens/Router.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class ChatView;
class LeftPanel;
class QLabel;
class QToolButton;
class TopBar;
struct NavRequest;

// What the shell reads of the state.
struct ShellViewState {
    std::optional<QString> banner;
    Json shortcuts;

    static ShellViewState read(const AppState& state);
    bool operator==(const ShellViewState&) const = default;
};

// One key binding of the shell page.
struct ShellBinding {
    QString id;
    KeyCombination keys;
    std::function<void()> action;
    // Acts anywhere in the application, not only in the shell page: the toggles, whose notice
    // shows wherever the user is. The others open or edit what the shell shows.
    bool everywhere = false;
};

// The page of a signed-in user: the left panel (or the rail when folded) beside the top bar and
// the conversation from 960 wide, the panel in a drawer below that; the banner line above; the
// state's notices, toasts, navigation requests and alarms turned into notices and navigation; and
// the key bindings of the user's shortcuts while the focus is anywhere inside the page.
class Shell : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 960;
    static constexpr int panelWidth = 300;
    static constexpr int railWidth = 56;
    static constexpr int drawerWidth = 320;

    explicit Shell(AppState& state, QWidget* parent = nullptr);
    ~Shell() override;

    bool isWide() const { return m_wide; }
    bool collapsed() const { return m_collapsed; }
    bool drawerOpen() const;
    const QList<ShellBinding>& bindings() const { return m_bindings; }

    void refresh();
    // Shows the text as a small notice, 260 wide, for 1 second.
    void snack(const QString& text);
    // The alarm notice of a ringing reminder.
    void showAlarm(const AppNotification& reminder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout();
    void setCollapsed(bool collapsed);
    void maybeGate();
    void openDrawer();
    void closeDrawer();
    void rebuildBindings(const Json& shortcuts);
    void postNotice(const QString& text, int width, int durationMs);

    AppState& m_state;
    // What the views of the page open, they ask of the router.
    Router m_router;
    bool m_wide = true;
    bool m_collapsed = false;
    bool m_gateShown = false;
    std::optional<ShellViewState> m_shown;
    QList<ShellBinding> m_bindings;

    QWidget* m_bannerLine;
    QLabel* m_bannerText;
    QWidget* m_row;
    LeftPanel* m_panel;
    QToolButton* m_closeSidebar;
    QWidget* m_rail;
    QWidget* m_divider;
    TopBar* m_topBar;
    ChatView* m_chat;
    QWidget* m_scrim;
    QWidget* m_drawer;
};
