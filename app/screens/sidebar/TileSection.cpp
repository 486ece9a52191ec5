/*
 * Builds the search field, "New chat" and the category tiles, and keeps the tiles in step with
 * AppState, the search text and the one open tile. Each of these ends in syncTiles(), which first
 * lists the wanted keys with a spec for each tile, then has KeyedRows match the widgets to them. A
 * refresh also checks whether the conversation has moved its focus; if so, the focused category's
 * tile is opened on a later turn of the event loop and scrolled into view after that.
 */
#include "TileSection.h"

#include "CategoryTile.h"
#include "LeftPanel.h"
#include "state/AppState.h"
#include "state/CategoryInference.h"
#include "state/DashboardCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/BalancedLines.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/MoreLine.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/Themed.h"
#include "ui/ViewBinding.h"

#include <QAction>
#include <QEasingCurve>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString pinnedLabelKey = QStringLiteral("label:pinned");
const QString pinnedGapKey = QStringLiteral("gap:pinned");
// A pinned category can be shown twice, once in the pinned group and once in the full list. The
// prefix keeps the two keys apart: a category with id "x" has the tiles "pin:x" and "x", which
// open and close separately.
const QString pinPrefix = QStringLiteral("pin:");

} // namespace

TileSection::TileSection(AppState& state, Opener& opener, std::function<void()> afterPick,
                         QScrollArea* scroll, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_opener(opener)
    , m_afterPick(std::move(afterPick))
    , m_scroll(scroll) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("panelSearch"));
    m_search->setPlaceholderText(QStringLiteral("What can I do for you"));
    m_search->setFont(ui::textFont(13.5));
    ui::themedIcon(m_search->addAction(QIcon(), QLineEdit::LeadingPosition), QStringLiteral("search"),
                   ui::ink(&KeltoTokens::textMuted), 18);
    m_clear = m_search->addAction(QIcon(), QLineEdit::TrailingPosition);
    ui::themedIcon(m_clear, QStringLiteral("close"), ui::ink(&KeltoTokens::textMuted), 16);
    m_clear->setObjectName(QStringLiteral("searchClear"));
    m_clear->setToolTip(QStringLiteral("Clear"));
    m_clear->setVisible(false);
    connect(m_clear, &QAction::triggered, m_search, &QLineEdit::clear);
    // Typing, the clear button and reset() all reach the tiles through this signal, so m_query
    // follows the field's text without being set elsewhere.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_query = text;
        m_clear->setVisible(!text.isEmpty());
        syncTiles();
    });
    column->addWidget(m_search);

    auto* newChat = new QPushButton(QStringLiteral("New chat"), this);
    newChat->setObjectName(QStringLiteral("newChat"));
    ui::themedIcon(newChat, QStringLiteral("add"), ui::ink(&KeltoTokens::text), 18);
    newChat->setFont(ui::textFont(13.5, QFont::Medium));
    newChat->setMinimumHeight(36);
    newChat->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(newChat, &QPushButton::clicked, this, [this] {
        m_state.newThread();
        if (m_afterPick) m_afterPick();
    });
    column->addWidget(newChat);

    m_tileList = new QWidget(this);
    m_tileList->setObjectName(QStringLiteral("tileList"));
    auto* tiles = new QVBoxLayout(m_tileList);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(1);
    // Takes over the rows of the `tiles` layout. It must exist before the first refresh(), which
    // syncs through it.
    m_rows = std::make_unique<KeyedRows>(tiles);
    column->addWidget(m_tileList);

    m_more = new ui::MoreLine(QStringLiteral("moreCategories"), QStringLiteral("category"),
                              QStringLiteral("categories"), this);
    column->addWidget(m_more);

    m_nothing = new ui::PlainLabel(this);
    m_nothing->setObjectName(QStringLiteral("nothingMatches"));
    m_nothing->setWordWrap(true);
    m_nothing->setFont(ui::textFont(12.5));
    m_nothing->setContentsMargins(8, 6, 8, 6);
    ui::balanceLines(m_nothing);
    ui::themedTextColor(m_nothing, ui::ink(&KeltoTokens::textMuted));
    m_nothing->hide();
    column->addWidget(m_nothing);

    auto* binding = new ViewBinding(this, [this] { refresh(); });
    binding->followChanges(&state, &AppState::changed,
                           AppState::Change::categories | AppState::Change::work |
                               AppState::Change::dashboards | AppState::Change::session);
    refresh();
}

CategoryTile* TileSection::tile(const QString& key) const {
    return m_rows->row<CategoryTile>(key);
}

void TileSection::reset() {
    m_openKey.reset();
    // A changeCount of 0 now counts as already followed, and any other value will be followed
    // again by the refresh below.
    m_followed = 0;
    // The field signals a change only if it held text, so the refresh() after it is still needed
    // when the search was already empty. m_openKey is cleared first so that a sync started by this
    // signal already shows the tiles closed.
    m_search->clear();
    refresh();
}

void TileSection::refresh() {
    followConversation();
    syncTiles();
}

// Acts once for each new changeCount, so other refreshes don't reopen a tile that the user has
// closed since.
void TileSection::followConversation() {
    const qint64 count = m_state.focus().changeCount;
    if (count == m_followed) return;
    const std::optional<QString> active = m_state.activeCategory();
    // Returns before the count is stored, so a change that has no active category yet is tried
    // again at the next refresh.
    if (!active) return;
    m_followed = count;
    QString key = *active;
    // Prefers the tile in the pinned group, which stands above the full list, when the active
    // category is pinned.
    for (const CategoryInfo& c :
         CategoryInference::pinnedCategories(m_state.categories(), m_state.categoryUse()))
        if (c.id == *active) key = pinPrefix + *active;
    // After this frame: open the tile, then scroll to it once it is laid out.
    QTimer::singleShot(0, this, [this, key] {
        // Sets the key rather than calling toggle(), which would close the tile if it were already
        // open.
        m_openKey = key;
        syncTiles();
        // A second turn of the event loop lets the layout place tiles that syncTiles() has just
        // made or opened; before that their positions would be out of date. With `this` as
        // context, neither timer calls into a destroyed section.
        QTimer::singleShot(0, this, [this, key] { scrollToTile(key); });
    });
}

// `keys` gives the order of the rows and `specs` the content of the tiles. The pinned label and
// gap have a key but no spec.
void TileSection::syncTiles() {
    const bool searching = !m_query.isEmpty();
    QStringList keys;
    QHash<QString, CategoryTile::Spec> specs;
    auto add = [&](const CategoryInfo& c, const QString& key) {
        CategoryTile::Spec spec;
        spec.category = c;
        spec.focused = m_state.activeCategory() == c.id;
        spec.focusedTopic = spec.focused ? m_state.activeTopic() : std::nullopt;
        // Compares the key and not the category's id, so opening "pin:x" leaves "x" closed. A
        // search opens all tiles without touching m_openKey, so the earlier open tile is back when
        // the search is cleared.
        spec.open = searching || m_openKey == key;
        spec.query = m_query;
        spec.workCount = static_cast<int>(m_state.work().count());
        spec.dashboard = dashboards::summaryFor(m_state, c.id);
        specs.insert(key, std::move(spec));
        keys << key;
    };
    // A tile is a header and, open, a body of rows: past the first few dozen the panel would cost
    // more to build and lay out than anyone reads, so the rest are counted (and found by a search).
    // The category the conversation focuses is shown after them, so the panel can follow it there.
    qsizetype more = 0;
    const auto addFirst = [&](const QList<CategoryInfo>& categories) {
        const qsizetype shown = qMin(categories.size(), ui::shownEntries);
        for (qsizetype i = 0; i < shown; ++i)
            add(categories.at(i), categories.at(i).id);
        // Were shownEntries 30 with 45 categories, 30 tiles would be added and `more` would be 15.
        // If the focused category stood at index 40, it would get a tile after those 30 and `more`
        // would drop to 14.
        more = categories.size() - shown;
        if (const std::optional<QString> focused = m_state.activeCategory(); focused && more > 0) {
            // Looks only past the cut, since a focused category before it already has its tile.
            // The test on `specs` keeps the same key from being listed twice; a pinned tile
            // doesn't count here, as its key has the prefix.
            for (qsizetype i = shown; i < categories.size(); ++i)
                if (categories.at(i).id == *focused && !specs.contains(*focused)) {
                    add(categories.at(i), *focused);
                    --more;
                    break;
                }
        }
    };
    if (searching) {
        // The cut applies to the matches, so `more` counts matches that are not shown, not the
        // rest of the catalogue. The pinned group is left out while searching.
        const QList<CategoryInfo> shown = LeftPanel::filtered(m_state.categories(), m_query);
        addFirst(shown);
        m_nothing->setText(QStringLiteral("Nothing matches \"") + m_query +
                           QStringLiteral("\". Just ask in the chat."));
        m_nothing->setVisible(shown.isEmpty());
    } else {
        m_nothing->hide();
        const QList<CategoryInfo> pinned =
            CategoryInference::pinnedCategories(m_state.categories(), m_state.categoryUse());
        if (!pinned.isEmpty()) {
            keys << pinnedLabelKey;
            for (const CategoryInfo& c : pinned)
                add(c, pinPrefix + c.id);
            keys << pinnedGapKey;
        }
        addFirst(m_state.categories());
    }
    m_more->setMore(more);

    // Both functions refer to the local `specs`, so they may be used only until sync() returns.
    // The tap handler below outlives this call and therefore captures its key by copy.
    m_rows->sync(
        keys,
        [&](const QString& key) -> QWidget* {
            if (key == pinnedLabelKey) {
                auto* label = new ui::PlainLabel(QStringLiteral("PINNED"), m_tileList);
                label->setObjectName(QStringLiteral("pinnedLabel"));
                QFont font = ui::textFont(11, QFont::Bold);
                font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
                label->setFont(font);
                label->setContentsMargins(8, 4, 0, 4);
                ui::themedTextColor(label, ui::ink(&KeltoTokens::textMuted));
                return label;
            }
            if (key == pinnedGapKey) {
                auto* gap = new QWidget(m_tileList);
                gap->setFixedHeight(8);
                return gap;
            }
            auto* tile = new CategoryTile(m_state, m_opener, specs.value(key), m_afterPick, m_tileList);
            tile->setProperty("tileKey", key);
            connect(tile, &CategoryTile::headerTapped, this, [this, key] { toggle(key); });
            return tile;
        },
        [&](QWidget* row, const QString& key) {
            // The cast gives null for the pinned label and the gap, which have nothing to update.
            // A tile that stays gets its new spec here instead of being rebuilt.
            if (auto* tile = qobject_cast<CategoryTile*>(row)) tile->setSpec(specs.value(key));
        });
}

void TileSection::toggle(const QString& key) {
    // One optional key holds the open tile, so opening "b" closes "a", and a second tap on "b"
    // leaves none open.
    m_openKey = m_openKey == key ? std::nullopt : std::optional<QString>(key);
    syncTiles();
}

void TileSection::scrollToTile(const QString& key) {
    CategoryTile* target = tile(key);
    // The tile may be gone by the time the timer fires, for instance when a search has replaced
    // the pinned group. A hidden panel is not scrolled.
    if (!target || !m_scroll || !isVisible()) return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int top = target->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
    // Leaves a tenth of the visible height above the tile. With a viewport of 600 and the tile at
    // 900, the target is 840; if the bar ends at 700, it stops there.
    const int to = std::clamp(top - m_scroll->viewport()->height() / 10, bar->minimum(), bar->maximum());
    // No start value is set, so the animation begins at the bar's current position. It deletes
    // itself when it stops.
    auto* move = new QPropertyAnimation(bar, "value", this);
    move->setDuration(350);
    move->setEasingCurve(QEasingCurve::OutCubic);
    move->setEndValue(to);
    move->start(QAbstractAnimation::DeleteWhenStopped);
}
