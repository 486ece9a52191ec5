#pragma once

#include "ui/KeyedRows.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class Opener;
class CategoryTile;
class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
namespace ui {
class MoreLine;
}

// The upper part of the left panel: the search that filters the category tiles, "New chat", the
// tiles (the pinned group first while nothing is searched) and a note when nothing matches. A
// tile that stays across a refresh, a keystroke or a tap is the same widget, so focus stays where
// it was; tiles open one at a time, all of them while searching. Past the first ui::shownEntries
// categories (of the catalogue or of a search) a line counts the rest; the search reaches them.
// The category the conversation focuses shows among them even past that cut.
// Children: "panelSearch", "searchClear", "newChat", "tileList", "pinnedLabel", "moreCategories",
// "nothingMatches".
class TileSection : public QWidget {
    Q_OBJECT
public:
    // `scroll` is the panel's scrolled area, moved to a tile that the conversation opens.
    TileSection(AppState& state, Opener& opener, std::function<void()> afterPick, QScrollArea* scroll,
                QWidget* parent = nullptr);

    // No search text, no tile open.
    void reset();
    void refresh();

    const QString& query() const { return m_query; }
    const std::optional<QString>& openTileKey() const { return m_openKey; }
    // The tile shown under a key ("pin:" + id in the pinned group, else the id), or none.
    CategoryTile* tile(const QString& key) const;

private:
    void followConversation();
    void syncTiles();
    void toggle(const QString& key);
    void scrollToTile(const QString& key);

    AppState& m_state;
    Opener& m_opener;
    std::function<void()> m_afterPick;
    QScrollArea* m_scroll;
    std::optional<QString> m_openKey;
    QString m_query;
    qint64 m_followed = 0;

    QLineEdit* m_search;
    QAction* m_clear;
    QWidget* m_tileList;
    ui::MoreLine* m_more;
    QLabel* m_nothing;
    std::unique_ptr<KeyedRows> m_rows;
};
