#pragma once

#include "models/CategoryInfo.h"
#include "models/TopicChip.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class CategoryTile;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TapRow;
class ThreadList;
class UserAvatar;
class ViewBinding;
struct Thread;

// The side column of the signed-in shell: the brand header (with "Close sidebar" when docked),
// then, scrolled, the search that filters the category tiles, "New chat", the tiles, the recent
// chats in day sections, and below the list the account row that opens the account menu.
// Children: "closeSidebar", "panelSearch", "searchClear", "newChat", "tileList", "pinnedLabel",
// "nothingMatches", "refreshThreads", "noConversations", "threadList", "accountRow".
class LeftPanel : public QWidget {
    Q_OBJECT
public:
    // The categories that match the search text (all of them when it is blank), in order.
    static QList<CategoryInfo> filtered(const QList<CategoryInfo>& categories, const QString& query);
    // `q` is trimmed and lower case.
    static bool matchesCategory(const CategoryInfo& category, const QString& q);
    static bool matchesTopic(const TopicChip& topic, const QString& q);

    // `afterPick` runs after a chat was opened or started and after a tile sent a topic or prompt;
    // without `collapse` the panel offers no "Close sidebar".
    LeftPanel(AppState* state, std::function<void()> afterPick, std::function<void()> collapse = {},
              QWidget* parent = nullptr);

    QToolButton* closeButton() const { return m_close; }
    // Starts over as a new panel: no search text, only "Today" open, no tile open.
    void reset();

    QString query() const { return m_query; }
    const QSet<QString>& expanded() const { return m_expanded; }
    std::optional<QString> openTileKey() const { return m_openKey; }
    // The tile shown under a key ("pin:" + id in the pinned group, else the id), or none.
    CategoryTile* tile(const QString& key) const;
    ThreadList* threadList() const { return m_threads; }
    QScrollArea* scrollArea() const { return m_scroll; }

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followConversation();
    void rebuildTiles();
    void refreshThreads();
    void refreshAccount();
    void scrollToTile(const QString& key);
    void toggleSection(const QString& label);
    void renameChat(const Thread& thread);
    void deleteChat(const Thread& thread);
    void openAccountMenu();

    AppState* m_state;
    std::function<void()> m_afterPick;
    std::function<void()> m_collapse;

    // The panel's own state.
    std::optional<QString> m_openKey;
    QSet<QString> m_expanded;
    QString m_query;
    qint64 m_followed = 0;
    QHash<QString, QPointer<CategoryTile>> m_tiles;

    // What changed since the last refresh.
    bool m_tilesStale = true;
    bool m_threadsStale = true;
    bool m_accountStale = true;

    ViewBinding* m_binding;
    QToolButton* m_close;
    QScrollArea* m_scroll;
    QLineEdit* m_search;
    QAction* m_clear;
    QWidget* m_tileList;
    QVBoxLayout* m_tileColumn;
    QLabel* m_nothing;
    QLabel* m_noChats;
    ThreadList* m_threads;
    TapRow* m_account;
    UserAvatar* m_avatar;
    QLabel* m_name;
    QLabel* m_plan;
};
