#pragma once

#include "models/IntegrationCatalogue.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <functional>
#include <optional>

class AppTile;

// The apps of the integrations screen as a grid of tiles in reply order, 84 high, 14 apart
// vertically and 16 horizontally. Only the rows near the view have tiles (and fetch logos): a
// thousand apps cost no more than the few screens around the one shown.
class AppGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int rowGap = 14;
    static constexpr int columnGap = 16;
    static constexpr int sideMargin = 24;
    static constexpr int topMargin = 16;

    // `logoOf` turns an app's logo address into a checked whole address, or none.
    using LogoOf = std::function<std::optional<QUrl>(const QString&)>;
    AppGrid(LogoOf logoOf, QWidget* parent = nullptr);

    // The apps, the read-only slugs (lower case) and the busy slug; tiles that stay keep their widgets.
    void setApps(const QList<IntegrationApp>& apps, const QSet<QString>& readOnly,
                 const std::optional<QString>& busy);
    void setColumns(int columns);
    int columns() const { return m_columns; }
    const QList<IntegrationApp>& apps() const { return m_apps; }
    // The tile of an app's slug while it has one.
    AppTile* tile(const QString& slug) const;
    // Tiles that exist now (the rows near the view).
    int tileCount() const { return int(m_tiles.size()); }

Q_SIGNALS:
    void picked(const QString& slug, const QString& value);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    int rowCount() const;
    void relayout();
    void place();

    LogoOf m_logoOf;
    QList<IntegrationApp> m_apps;
    QSet<QString> m_readOnly;
    std::optional<QString> m_busy;
    int m_columns = 1;
    // Tiles by index in the list, and tiles that left the view, kept to be shown again for other
    // apps: making a tile costs more than refilling one.
    QHash<int, AppTile*> m_tiles;
    QList<AppTile*> m_spare;
};
