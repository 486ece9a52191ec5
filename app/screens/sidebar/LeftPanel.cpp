#include "LeftPanel.h"

#include "AccountMenu.h"
#include "CategoryTile.h"
#include "ShareDialog.h"
#include "ThreadList.h"
#include "base/Clock.h"
#include "state/AppState.h"
#include "state/CategoryInference.h"
#include "theme/KeltoThemeX.h"
#include "ui/ConfirmDialog.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/MorvikLockup.h"
#include "ui/RenameDialog.h"
#include "ui/TapRow.h"
#include "ui/TextColor.h"
#include "ui/Tint.h"
#include "ui/ToolButton.h"
#include "ui/UserAvatar.h"
#include "ui/ViewBinding.h"

#include <QAction>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr AppState::Changes tileKinds = AppState::Change::categories | AppState::Change::work |
                                        AppState::Change::dashboards | AppState::Change::session;
constexpr AppState::Changes threadKinds =
    AppState::Change::threads | AppState::Change::conversation | AppState::Change::session;
constexpr AppState::Changes accountKinds =
    AppState::Change::profile | AppState::Change::session | AppState::Change::preferences;

// A small bold, letter-spaced, muted heading ("PINNED", "RECENT CHATS").
QLabel* panelLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = ui::textFont(11, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(font);
    ui::setTextColor(label, KeltoThemeX::tokens().textMuted);
    return label;
}

QLabel* mutedNote(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setFont(ui::textFont(12.5));
    label->setContentsMargins(8, 6, 8, 6);
    ui::setTextColor(label, KeltoThemeX::tokens().textMuted);
    return label;
}

QToolButton* toolButton(const char* name, const QString& icon, const QString& tip, int px, QWidget* parent) {
    auto* button = ui::toolButton(QLatin1String(name), tip, parent);
    button->setIconSize(QSize(px, px));
    button->setIcon(ui::icon(icon, KeltoThemeX::tokens().textSecondary, px));
    return button;
}

} // namespace

QList<CategoryInfo> LeftPanel::filtered(const QList<CategoryInfo>& categories, const QString& query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return categories;
    QList<CategoryInfo> out;
    for (const CategoryInfo& c : categories)
        if (matchesCategory(c, q)) out.append(c);
    return out;
}

bool LeftPanel::matchesCategory(const CategoryInfo& category, const QString& q) {
    if (category.title.toLower().contains(q)) return true;
    for (const TopicChip& topic : category.topics)
        if (matchesTopic(topic, q)) return true;
    for (const ConnectorInfo& connector : category.connectors)
        if (connector.name.toLower().contains(q)) return true;
    return false;
}

bool LeftPanel::matchesTopic(const TopicChip& topic, const QString& q) {
    return topic.label.toLower().contains(q) || topic.prompt.toLower().contains(q);
}

LeftPanel::LeftPanel(AppState* state, std::function<void()> afterPick, std::function<void()> collapse,
                     QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_afterPick(std::move(afterPick))
    , m_collapse(std::move(collapse))
    , m_binding(new ViewBinding(this, [this] { refresh(); })) {
    setObjectName(QStringLiteral("leftPanel"));
    const KeltoTokens& t = KeltoThemeX::tokens();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the lockup and, when docked, "Close sidebar".
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("panelHeader"));
    header->setFixedHeight(52);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 0, 8, 1);
    headerRow->addWidget(new MorvikLockup(30, header), 0, Qt::AlignVCenter);
    headerRow->addStretch();
    m_close = toolButton("closeSidebar", QStringLiteral("view_sidebar_outlined"),
                         QStringLiteral("Close sidebar"), 20, header);
    m_close->setVisible(bool(m_collapse));
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_collapse) m_collapse();
    });
    headerRow->addWidget(m_close);
    column->addWidget(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("panelScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("panelContent"));
    content->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(10, 10, 10, 10);
    list->setSpacing(6);

    m_search = new QLineEdit(content);
    m_search->setObjectName(QStringLiteral("panelSearch"));
    m_search->setPlaceholderText(QStringLiteral("What can I do for you"));
    m_search->setFont(ui::textFont(13.5));
    m_search->addAction(ui::icon(QStringLiteral("search"), t.textMuted, 18), QLineEdit::LeadingPosition);
    m_clear =
        m_search->addAction(ui::icon(QStringLiteral("close"), t.textMuted, 16), QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("searchClear"));
    m_clear->setToolTip(QStringLiteral("Clear"));
    m_clear->setVisible(false);
    connect(m_clear, &QAction::triggered, m_search, &QLineEdit::clear);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_query = text;
        m_clear->setVisible(!text.isEmpty());
        m_tilesStale = true;
        refresh();
    });
    list->addWidget(m_search);

    auto* newChat = new QPushButton(QStringLiteral("New chat"), content);
    newChat->setObjectName(QStringLiteral("newChat"));
    newChat->setIcon(ui::icon(QStringLiteral("add"), t.text, 18));
    newChat->setFont(ui::textFont(13.5, QFont::Medium));
    newChat->setMinimumHeight(36);
    newChat->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(newChat, &QPushButton::clicked, this, [this] {
        m_state->newThread();
        if (m_afterPick) m_afterPick();
    });
    list->addWidget(newChat);

    m_tileList = new QWidget(content);
    m_tileList->setObjectName(QStringLiteral("tileList"));
    m_tileColumn = new QVBoxLayout(m_tileList);
    m_tileColumn->setContentsMargins(0, 0, 0, 0);
    m_tileColumn->setSpacing(1);
    list->addWidget(m_tileList);

    m_nothing = mutedNote(QString(), "nothingMatches", content);
    m_nothing->hide();
    list->addWidget(m_nothing);

    list->addSpacing(10);
    auto* recent = new QHBoxLayout;
    recent->setContentsMargins(8, 0, 0, 0);
    recent->addWidget(panelLabel(QStringLiteral("RECENT CHATS"), content));
    recent->addStretch();
    auto* reload =
        toolButton("refreshThreads", QStringLiteral("refresh"), QStringLiteral("Refresh"), 16, content);
    connect(reload, &QToolButton::clicked, this, [this] { m_state->loadThreads(); });
    recent->addWidget(reload);
    list->addLayout(recent);

    m_noChats = mutedNote(QStringLiteral("No conversations yet."), "noConversations", content);
    list->addWidget(m_noChats);

    m_threads = new ThreadList(content);
    connect(m_threads, &ThreadList::headerTapped, this, &LeftPanel::toggleSection);
    connect(m_threads, &ThreadList::openRequested, this, [this](const Thread& thread) {
        m_state->openThread(thread);
        if (m_afterPick) m_afterPick();
    });
    connect(m_threads, &ThreadList::renameRequested, this, &LeftPanel::renameChat);
    connect(m_threads, &ThreadList::deleteRequested, this, &LeftPanel::deleteChat);
    connect(m_threads, &ThreadList::downloadRequested, this,
            [this](const Thread& thread) { m_state->downloadChat(thread); });
    connect(m_threads, &ThreadList::shareRequested, this,
            [this](const Thread& thread) { showShareDialog(this, m_state, thread); });
    list->addWidget(m_threads);
    list->addStretch();
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);

    // The account row, below a rule, outside the scrolled list.
    auto* rule = new QWidget(this);
    rule->setObjectName(QStringLiteral("accountRule"));
    rule->setFixedHeight(1);
    column->addWidget(rule);
    m_account = new TapRow(this);
    m_account->setObjectName(QStringLiteral("accountRow"));
    auto* accountLine = new QHBoxLayout(m_account);
    accountLine->setContentsMargins(12, 10, 10, 10);
    accountLine->setSpacing(10);
    m_avatar = new UserAvatar(16, std::nullopt, QStringLiteral("U"), m_account);
    accountLine->addWidget(m_avatar);
    auto* who = new QVBoxLayout;
    who->setSpacing(0);
    m_name = new QLabel(m_account);
    m_name->setObjectName(QStringLiteral("accountName"));
    m_name->setFont(ui::textFont(13.5, QFont::DemiBold));
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_plan = new QLabel(m_account);
    m_plan->setObjectName(QStringLiteral("accountPlan"));
    m_plan->setFont(ui::textFont(12));
    who->addWidget(m_name);
    who->addWidget(m_plan);
    accountLine->addLayout(who, 1);
    auto* dots = new QLabel(m_account);
    dots->setObjectName(QStringLiteral("accountDots"));
    accountLine->addWidget(dots);
    connect(m_account, &TapRow::tapped, this, &LeftPanel::openAccountMenu);
    column->addWidget(m_account);

    auto restyle = [this, rule, dots] {
        const KeltoTokens& k = KeltoThemeX::tokens();
        ui::tint(rule, QPalette::Window, k.border);
        rule->setAutoFillBackground(true);
        dots->setPixmap(ui::iconPixmap(QStringLiteral("more_horiz"), k.textMuted, 18, devicePixelRatioF()));
        ui::setTextColor(m_plan, k.textMuted);
        ui::setTextColor(m_name, k.text);
        update();
    };
    restyle();
    connect(KeltoThemeX::instance(), &KeltoThemeX::changed, this, restyle);

    connect(state, &AppState::changed, this, [this](AppState::Changes what) {
        if (what & tileKinds) m_tilesStale = true;
        if (what & threadKinds) m_threadsStale = true;
        if (what & accountKinds) m_accountStale = true;
        // The share entry follows the profile and the hidden features.
        if (what & (AppState::Change::profile | AppState::Change::preferences)) m_threadsStale = true;
        if (what & (tileKinds | threadKinds | accountKinds)) m_binding->request();
    });
    refresh();
}

CategoryTile* LeftPanel::tile(const QString& key) const {
    return m_tiles.value(key);
}

void LeftPanel::reset() {
    m_openKey.reset();
    m_expanded.clear();
    m_followed = 0;
    m_search->clear();
    m_tilesStale = m_threadsStale = true;
    refresh();
}

void LeftPanel::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.fillRect(rect(), t.panel);
    p.fillRect(QRect(0, 51, width(), 1), t.border);
}

void LeftPanel::refresh() {
    followConversation();
    if (m_tilesStale) rebuildTiles();
    if (m_threadsStale) refreshThreads();
    if (m_accountStale) refreshAccount();
}

void LeftPanel::followConversation() {
    const qint64 count = m_state->categoryChangeCount();
    if (count == m_followed) return;
    const std::optional<QString> active = m_state->activeCategory();
    if (!active) return;
    m_followed = count;
    QString key = *active;
    for (const CategoryInfo& c :
         CategoryInference::pinnedCategories(m_state->categories(), m_state->categoryUse()))
        if (c.id == *active) key = QStringLiteral("pin:") + *active;
    // After this frame: open the tile, then scroll to it once it is laid out.
    QTimer::singleShot(0, this, [this, key] {
        m_openKey = key;
        rebuildTiles();
        QTimer::singleShot(0, this, [this, key] { scrollToTile(key); });
    });
}

void LeftPanel::rebuildTiles() {
    m_tilesStale = false;
    m_tiles.clear();
    while (QLayoutItem* item = m_tileColumn->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const bool searching = !m_query.isEmpty();
    auto addTile = [this, searching](const CategoryInfo& c, const QString& key) {
        CategoryTile::Spec spec;
        spec.category = c;
        spec.focused = m_state->activeCategory() == c.id;
        spec.focusedTopic = spec.focused ? m_state->activeTopic() : std::nullopt;
        spec.open = searching || m_openKey == key;
        spec.query = m_query;
        auto* tile = new CategoryTile(m_state, std::move(spec), m_afterPick, m_tileList);
        tile->setProperty("tileKey", key);
        connect(tile, &CategoryTile::headerTapped, this, [this, key] {
            m_openKey = m_openKey == key ? std::nullopt : std::optional<QString>(key);
            m_tilesStale = true;
            // The tap's own row goes away with the rebuild: rebuild after the event.
            QTimer::singleShot(0, this, [this] {
                if (m_tilesStale) rebuildTiles();
            });
        });
        m_tileColumn->addWidget(tile);
        m_tiles.insert(key, tile);
    };
    if (searching) {
        const QList<CategoryInfo> shown = filtered(m_state->categories(), m_query);
        for (const CategoryInfo& c : shown)
            addTile(c, c.id);
        m_nothing->setText(QStringLiteral("Nothing matches \"") + m_query +
                           QStringLiteral("\". Just ask in the chat."));
        m_nothing->setVisible(shown.isEmpty());
        return;
    }
    m_nothing->hide();
    const QList<CategoryInfo> pinned =
        CategoryInference::pinnedCategories(m_state->categories(), m_state->categoryUse());
    if (!pinned.isEmpty()) {
        QLabel* label = panelLabel(QStringLiteral("PINNED"), m_tileList);
        label->setObjectName(QStringLiteral("pinnedLabel"));
        label->setContentsMargins(8, 4, 0, 4);
        m_tileColumn->addWidget(label);
        for (const CategoryInfo& c : pinned)
            addTile(c, QStringLiteral("pin:") + c.id);
        m_tileColumn->addSpacing(8);
    }
    for (const CategoryInfo& c : m_state->categories())
        addTile(c, c.id);
}

void LeftPanel::refreshThreads() {
    m_threadsStale = false;
    std::optional<QString> current;
    if (m_state->currentThread()) current = m_state->currentThread()->id;
    m_threads->setShareOffered(m_state->feature(QStringLiteral("share")));
    m_threads->setEntries(ThreadList::threadRows(m_state->threads(), Clock::now(), m_expanded, current));
    m_noChats->setVisible(m_state->threads().isEmpty());
}

void LeftPanel::refreshAccount() {
    m_accountStale = false;
    const AccountTexts who = AccountTexts::read(*m_state);
    m_avatar->set(who.avatar, who.initial);
    m_name->setText(who.name);
    m_name->setToolTip(who.name);
    m_plan->setText(who.plan);
}

void LeftPanel::scrollToTile(const QString& key) {
    CategoryTile* target = m_tiles.value(key);
    if (!target || !isVisible()) return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int top = target->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
    const int to = std::clamp(top - m_scroll->viewport()->height() / 10, bar->minimum(), bar->maximum());
    auto* move = new QPropertyAnimation(bar, "value", this);
    move->setDuration(350);
    move->setEasingCurve(QEasingCurve::OutCubic);
    move->setEndValue(to);
    move->start(QAbstractAnimation::DeleteWhenStopped);
}

void LeftPanel::toggleSection(const QString& label) {
    if (!m_expanded.remove(label)) m_expanded.insert(label);
    refreshThreads();
}

void LeftPanel::renameChat(const Thread& thread) {
    auto* dialog = new RenameDialog(thread.title.value_or(QString()), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AppState> state(m_state);
    connect(dialog, &QDialog::finished, this, [dialog, state, thread](int result) {
        const QString name = dialog->text().trimmed();
        if (result != QDialog::Accepted || name.isEmpty() || !state) return;
        state->renameThread(thread, name);
    });
    dialog->open();
}

void LeftPanel::deleteChat(const Thread& thread) {
    const QString title = thread.title.value_or(QString());
    auto* dialog = new ConfirmDialog(
        window(), QStringLiteral("Delete chat?"),
        QStringLiteral("Delete \"") + (title.isEmpty() ? QStringLiteral("Untitled") : title) +
            QStringLiteral("\"? It leaves your list; the agent's memory notes are kept."));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AppState> state(m_state);
    connect(dialog, &QDialog::finished, this, [state, thread](int result) {
        if (result == QDialog::Accepted && state) state->deleteThread(thread);
    });
    dialog->open();
}

void LeftPanel::openAccountMenu() {
    QWidget* win = window();
    const QPoint at = m_account->mapTo(win, QPoint(0, 0));
    const QMargins insets(at.x() + 8, at.y() - 420, win->width() - (at.x() + m_account->width()) - 8,
                          win->height() - at.y());
    showAccountMenu(this, m_state, insets);
}
