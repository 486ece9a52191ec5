#pragma once

#include <QHash>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <optional>

class AppState;
class MenuButton;
class Opener;
class QLabel;
class ViewBinding;

// What the top bar reads of the state.
struct TopBarState {
    QString title; // the open thread's title, or "New chat"
    bool threadOpen = false;
    QStringList enabled; // the feature keys of the gated controls that show
    int newIdeas = 0;
    int unread = 0;

    static TopBarState read(const AppState& state);
    bool operator==(const TopBarState&) const = default;
};

// The bar above the conversation: the drawer's menu button (narrow layout only), the open
// chat's title, and the controls that the account's features allow, each with its action.
// Children are named after their control: "menuButton", "topBarTitle", "locationPill",
// "languagePicker", "mindPicker", "ideasButton" (badge "ideasBadge"), "networkButton",
// "computerButton", "dashboardsMenu", "shareButton", "tasksButton", "notificationsButton"
// (badge "notificationsBadge"), "activityButton", "settingsButton".
class TopBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 52;
    // The room the title keeps (or all of its text, when shorter) before the pickers give up
    // their labels.
    static constexpr int titleRoom = 160;
    // The feature keys of the gated controls, in the bar's order.
    static const QStringList& featureKeys();

    // Where a count's badge sits on a button: over its top-right corner, its middle 8 in from its
    // top and right edges (inside the button), at least as wide as it is high.
    static QRect badgeRect(const QSize& button, const QSize& text);

    // What the bar opens, it asks of `opener`.
    TopBar(AppState& state, Opener& opener, bool wide, QWidget* parent = nullptr);

    void setWide(bool wide);
    void refresh();

Q_SIGNALS:
    // The menu button: the shell opens its drawer.
    void menuRequested();
    // "Share chat", for the open thread.
    void shareRequested(const QString& threadId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitTitle();

    AppState& m_state;
    Opener& m_opener;
    ViewBinding* m_binding;
    std::optional<TopBarState> m_shown;
    QWidget* m_menu;
    QLabel* m_title;
    QHash<QString, QList<QWidget*>> m_gated; // feature key -> its widgets
    QWidget* m_share;
    QWidget* m_ideasBadge;
    QWidget* m_unreadBadge;
    QList<MenuButton*> m_pickers; // in the order they give up their labels
};
