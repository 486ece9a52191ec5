#pragma once

#include "models/CategoryInfo.h"
#include "models/TopicChip.h"

#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AccountSection;
class AppState;
class Opener;
class CategoryTile;
class QScrollArea;
class QToolButton;
class ThreadList;
class ThreadSection;
class TileSection;

// The side column of the signed-in shell: the brand header (with "Close sidebar" when docked),
// then, scrolled, the tiles section (search, "New chat", category tiles) and the recent chats,
// and below the list the account section. Each section follows the state on its own.
// Children: "closeSidebar", "panelScroll" and those of the sections.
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
    LeftPanel(AppState& state, Opener& opener, std::function<void()> afterPick,
              std::function<void()> collapse = {}, QWidget* parent = nullptr);

    QToolButton* closeButton() const { return m_close; }
    // Starts over as a new panel: no search text, only "Today" open, no tile open.
    void reset();

    QString query() const;
    const QSet<QString>& expanded() const;
    std::optional<QString> openTileKey() const;
    // The tile shown under a key ("pin:" + id in the pinned group, else the id), or none.
    CategoryTile* tile(const QString& key) const;
    ThreadList* threadList() const;
    QScrollArea* scrollArea() const { return m_scroll; }

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_collapse;
    QToolButton* m_close;
    QScrollArea* m_scroll;
    TileSection* m_tiles;
    ThreadSection* m_threads;
    AccountSection* m_account;
};
