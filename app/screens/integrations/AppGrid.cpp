/*
 * Lays out a long list of apps in a scrolling grid while keeping widgets only for the rows near
 * the view. A new list, column count or size goes through relayout(), which sets the scroll range
 * and then calls place(); scrolling calls place() directly. place() moves tiles that left the
 * range to m_spare and fills the gaps from there before making new ones. An index is in m_tiles
 * exactly while its tile is in use.
 */
#include "AppGrid.h"

#include "AppTile.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>

AppGrid::AppGrid(LogoOf logoOf, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_logoOf(std::move(logoOf)) {
    setObjectName(QStringLiteral("appGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(AppTile::tileHeight / 2);
}

void AppGrid::setApps(const QList<IntegrationApp>& apps, const QSet<QString>& readOnly,
                      const std::optional<QString>& busy) {
    // Only the slugs and their order decide: when just an app's state changes, the scroll position
    // and the tiles stay, and place() refills them.
    const bool sameList =
        apps.size() == m_apps.size() &&
        std::equal(apps.begin(), apps.end(), m_apps.begin(),
                   [](const IntegrationApp& a, const IntegrationApp& b) { return a.slug == b.slug; });
    m_apps = apps;
    m_readOnly = readOnly;
    m_busy = busy;
    if (!sameList) {
        // A new list starts at its top; tiles are made afresh for the rows in view.
        for (AppTile* tile : std::as_const(m_tiles)) {
            tile->hide();
            m_spare.append(tile);
        }
        m_tiles.clear();
        verticalScrollBar()->setValue(0);
    }
    relayout();
}

void AppGrid::setColumns(int columns) {
    // At least 1, because rowCount() and place() divide by it.
    columns = qMax(1, columns);
    if (columns == m_columns) return;
    m_columns = columns;
    relayout();
}

AppTile* AppGrid::tile(const QString& slug) const {
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
        if (it.key() < m_apps.size() && m_apps.at(it.key()).slug == slug) return it.value();
    return nullptr;
}

int AppGrid::rowCount() const {
    // Rounds up: 10 apps in 4 columns give 13 / 4 = 3 rows, and no apps give 0.
    return int((m_apps.size() + m_columns - 1) / m_columns);
}

void AppGrid::relayout() {
    const int rows = rowCount();
    const int content = rows == 0 ? 0 : topMargin * 2 + rows * AppTile::tileHeight + (rows - 1) * rowGap;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // A shorter range can move the scroll value and so run place() already; the call below covers
    // the case where it does not move.
    bar->setRange(0, qMax(0, content - viewport()->height()));
    place();
}

void AppGrid::place() {
    const int stride = AppTile::tileHeight + rowGap;
    const int top = verticalScrollBar()->value();
    const int height = viewport()->height();
    // The rows in view and one screen either side.
    const int first = qMax(0, (top - height - topMargin) / stride);
    const int last = qMin(rowCount() - 1, (top + 2 * height - topMargin) / stride);
    const int firstIndex = first * m_columns;
    const int endIndex = qMin(int(m_apps.size()), (last + 1) * m_columns);

    // Runs before the filling loop, so tiles freed here are reused at once.
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (it.key() < firstIndex || it.key() >= endIndex) {
            it.value()->hide();
            m_spare.append(it.value());
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    const int width = viewport()->width() - 2 * sideMargin;
    // A viewport 1000 wide with 3 columns gives (952 − 32) / 3 = 306.
    const int columnWidth = qMax(1, (width - (m_columns - 1) * columnGap) / m_columns);
    for (int i = firstIndex; i < endIndex; ++i) {
        AppTile* tile = m_tiles.value(i);
        if (!tile) {
            if (!m_spare.isEmpty()) {
                tile = m_spare.takeLast();
            } else {
                tile = new AppTile(viewport());
                connect(tile, &AppTile::picked, this, &AppGrid::picked);
            }
            m_tiles.insert(i, tile);
        }
        const IntegrationApp& app = m_apps.at(i);
        tile->present(app, m_logoOf ? m_logoOf(app.logo) : std::nullopt,
                      m_readOnly.contains(app.slug.toLower()), m_busy && *m_busy == app.slug);
        const int row = i / m_columns;
        const int column = i % m_columns;
        // Tiles are children of the viewport, so the scroll value is taken off their place in the
        // content.
        tile->setGeometry(sideMargin + column * (columnWidth + columnGap), topMargin + row * stride - top,
                          columnWidth, AppTile::tileHeight);
        if (!tile->isVisible()) tile->setVisible(true);
    }
}

void AppGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void AppGrid::scrollContentsBy(int, int) {
    place();
}

bool AppGrid::viewportEvent(QEvent* event) {
    // The tiles paint themselves; the viewport has nothing of its own.
    if (event->type() == QEvent::Paint) return true;
    return QAbstractScrollArea::viewportEvent(event);
}
