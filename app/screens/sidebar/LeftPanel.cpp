/*
 * Lays out the side column and forwards calls to the sections that hold its state. The header and
 * the account row are fixed, and the scrolled page between them takes the remaining height.
 * Queries such as the search text or the open tile are answered by the tiles or threads section,
 * so nothing is stored twice here. A refresh reaches all three sections, while a reset leaves the
 * account section alone. A small overlay on the scroll area fades the list's lower edge while
 * there is more to scroll to.
 */
#include "LeftPanel.h"

#include "AccountSection.h"
#include "ThreadSection.h"
#include "TileSection.h"
#include "theme/KeltoThemeX.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/MorvikLockup.h"
#include "ui/ScrollPage.h"
#include "ui/SidebarIcon.h"
#include "ui/ThemeFollow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The panel's colour rising over the foot of the list while more of it lies below, so the row
// going under the account footer fades out instead of being cut through its text.
class ListFade : public QWidget {
public:
    // Hides QWidget::height() inside this class, so the widget's real height has to be asked for
    // with the QWidget:: prefix.
    static constexpr int height = 28;

    // Its parent is the scroll area, not the scrolled content, so it stays at the foot while the
    // list moves and is deleted with the scroll area.
    explicit ListFade(QScrollArea* scroll)
        : QWidget(scroll)
        , m_scroll(scroll) {
        setObjectName(QStringLiteral("panelListFade"));
        // Clicks and hovering pass through to the row under the fade.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QScrollBar* bar = scroll->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, &ListFade::place);
        // The range changes when the list grows or shrinks, even if the scroll position stays the
        // same.
        connect(bar, &QScrollBar::rangeChanged, this, &ListFade::place);
        scroll->viewport()->installEventFilter(this);
        ui::followTheme(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) place();
        // The event is only observed; the base class lets it go on to the viewport.
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        const QColor panel = KeltoThemeX::tokens().panel;
        QColor clear = panel;
        // The same colour with zero alpha, so the gradient changes in opacity only and takes on no
        // other tint halfway.
        clear.setAlpha(0);
        QLinearGradient fade(0, 0, 0, QWidget::height());
        fade.setColorAt(0, clear);
        fade.setColorAt(1, panel);
        QPainter(this).fillRect(rect(), fade);
    }

private:
    void place() {
        const QRect view = m_scroll->viewport()->geometry();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: a viewport at 0
        // with height 600 has bottom 599, and the fade covers 572 to 599.
        setGeometry(view.left(), view.bottom() + 1 - height, view.width(), height);
        const QScrollBar* bar = m_scroll->verticalScrollBar();
        // At the end of the list the value equals the maximum and the fade goes; a list that fits
        // has both at 0 and shows none.
        setVisible(bar->value() < bar->maximum());
        raise();
    }

    QScrollArea* m_scroll;
};

} // namespace

QList<CategoryInfo> LeftPanel::filtered(const QList<CategoryInfo>& categories, const QString& query) {
    // Normalised once here, because the match helpers lower only the text they search: " Mail "
    // becomes "mail".
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return categories;
    QList<CategoryInfo> out;
    for (const CategoryInfo& c : categories)
        if (matchesCategory(c, q)) out.append(c);
    return out;
}

// One hit in the title, a topic or a connector name is enough to keep the whole category.
bool LeftPanel::matchesCategory(const CategoryInfo& category, const QString& q) {
    if (category.title.toLower().contains(q)) return true;
    for (const TopicChip& topic : category.topics)
        if (matchesTopic(topic, q)) return true;
    for (const ConnectorInfo& connector : category.connectors)
        if (connector.name.toLower().contains(q)) return true;
    return false;
}

bool LeftPanel::matchesTopic(const TopicChip& topic, const QString& q) {
    // The prompt is searched too, so a topic can match on words that its label doesn't contain.
    return topic.label.toLower().contains(q) || topic.prompt.toLower().contains(q);
}

LeftPanel::LeftPanel(AppState& state, Opener& opener, std::function<void()> afterPick,
                     std::function<void()> collapse, QWidget* parent)
    : QWidget(parent)
    , m_collapse(std::move(collapse)) {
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
    // The bottom margin of 1 keeps the header's contents off the rule that paintEvent draws there.
    headerRow->setContentsMargins(14, 0, 8, 1);
    headerRow->addWidget(new MorvikLockup(30, header), 0, Qt::AlignVCenter);
    headerRow->addStretch();
    // The same painted glyph as the rail's "Open sidebar", so the two read as one control.
    m_close =
        new IconButton(QStringLiteral("closeSidebar"), QString(), QStringLiteral("Close sidebar"), header);
    auto* glyph = new SidebarIcon(IconButton::iconSide, t.textSecondary, m_close);
    glyph->setObjectName(QStringLiteral("closeSidebarGlyph"));
    // The glyph is a plain child of the button without a layout, so it is centred by hand.
    glyph->move((IconButton::side - IconButton::iconSide) / 2, (IconButton::side - IconButton::iconSide) / 2);
    ui::followTheme(glyph, [glyph] { glyph->setColor(KeltoThemeX::tokens().textSecondary); });
    // The button is created in either case, so closeButton() is never null; without a collapse
    // callback it is just hidden.
    m_close->setVisible(bool(m_collapse));
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_collapse) m_collapse();
    });
    headerRow->addWidget(m_close);
    column->addWidget(header);

    const ui::ScrollPage page = ui::scrollPage(QStringLiteral("panelScroll"), this);
    m_scroll = page.scroll;
    QWidget* content = page.content;
    content->setObjectName(QStringLiteral("panelContent"));
    // Content and viewport stay unfilled so that the panel colour from paintEvent shows through.
    content->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    QVBoxLayout* list = page.column;
    list->setContentsMargins(10, 10, 10, 10);
    list->setSpacing(6);
    // The callback is copied, not moved, since the threads section below needs it as well.
    m_tiles = new TileSection(state, opener, afterPick, m_scroll, content);
    list->addWidget(m_tiles);
    list->addSpacing(10);
    m_threads = new ThreadSection(state, afterPick, content);
    list->addWidget(m_threads);
    new ListFade(m_scroll);
    // Stretch 1 gives the list all spare height, which keeps the account row at the bottom.
    column->addWidget(m_scroll, 1);

    // The account row, below a rule, outside the scrolled list.
    m_account = new AccountSection(state, opener, this);
    column->addWidget(m_account);
}

QString LeftPanel::query() const {
    return m_tiles->query();
}

const QSet<QString>& LeftPanel::expanded() const {
    return m_threads->expanded();
}

std::optional<QString> LeftPanel::openTileKey() const {
    return m_tiles->openTileKey();
}

CategoryTile* LeftPanel::tile(const QString& key) const {
    return m_tiles->tile(key);
}

ThreadList* LeftPanel::threadList() const {
    return m_threads->list();
}

void LeftPanel::reset() {
    m_threads->reset();
    m_tiles->reset();
}

void LeftPanel::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.fillRect(rect(), t.panel);
    // The rule under the header: y 51 is the last pixel row of its fixed height of 52, so the two
    // numbers must change together.
    p.fillRect(QRect(0, 51, width(), 1), t.border);
}

void LeftPanel::refresh() {
    m_tiles->refresh();
    m_threads->refresh();
    m_account->refresh();
}
