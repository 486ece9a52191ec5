/*
 * Shows the ideas of the app state as a column of tiles with two choices each, or a short text
 * page when there are none. A change of the ideas in the state leads to refresh(), which gives
 * each idea a key made from its content and has tiles built for keys that have none. A click
 * passes the idea's id to the calls in the ideas namespace; the page does not edit the list
 * itself. A tile is not refilled once built, so what it shows has to be part of its key. Colours
 * are set apart from content, by restyle() on the page and on its tiles.
 */
#include "IdeasScreen.h"

#include "state/AppState.h"
#include "state/IdeaCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/KeyedRows.h"
#include "ui/LaterTurn.h"
#include "ui/ListRow.h"
#include "ui/MoreLine.h"
#include "ui/Navigator.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/RoundedPanel.h"
#include "ui/RowText.h"
#include "ui/ScrollPage.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"
#include "ui/ViewBinding.h"
#include "ui/WhileShown.h"
#include "ui/WrapLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The most lines of an idea's reason a tile shows.
constexpr int whyLines = 6;

const QString emptyTitle = QStringLiteral("Nothing to suggest right now.");
const QString emptyDetail = QStringLiteral(
    "Ideas come from your own data: bills in your mail, exams and renewals coming up, habits worth a "
    "look, goals without a plan.");

// A small chip painted from the theme: muted text on the secondary surface, or bordered.
class SmallChip : public QWidget {
public:
    SmallChip(const QString& text, bool bordered, QWidget* parent)
        : QWidget(parent)
        , m_text(text)
        , m_bordered(bordered) {
        setObjectName(bordered ? QStringLiteral("evidenceChip") : QStringLiteral("categoryChip"));
        setAccessibleName(text);
        setFont(ui::textFont(11.5, QFont::Medium));
        // Maximum lets a layout squeeze the chip down to minimumSizeHint(), where the text is
        // elided, but not stretch it past its text.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    QString text() const { return m_text; }
    // A little room over the measured advance, so that rounding never elides a text that fits.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_text) + 20, 22}; }
    QSize minimumSizeHint() const override { return {24, 22}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moved in by half a pixel so that the one pixel wide border falls on whole pixels and is
        // not cut at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(m_bordered ? QPen(t.border, 1) : Qt::NoPen);
        p.setBrush(m_bordered ? t.bg : t.surfaceAlt);
        p.drawRoundedRect(box, 8, 8);
        p.setPen(m_bordered ? t.textSecondary : t.textMuted);
        // The 6 pixels free on each side are the 12 taken off the elide width, so the two change
        // together. A text 50 wide asks for a chip of 70 and has 58 to be drawn in.
        p.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignCenter,
                   fontMetrics().elidedText(m_text, Qt::ElideRight, width() - 12));
    }

private:
    QString m_text;
    bool m_bordered;
};

// The severity dot.
class Dot : public QWidget {
public:
    explicit Dot(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("severityDot"));
        setFixedSize(8, 8);
    }
    // Keeps the colour's role rather than the colour, so paintEvent() finds the shade of the
    // current theme. The tone goes into the accessible description because the dot itself tells
    // the severity by colour alone.
    void setInk(ui::Ink ink, const char* tone) {
        m_ink = ink;
        setAccessibleDescription(QLatin1String(tone));
        update();
    }
    ui::Ink ink() const { return m_ink; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::inkColor(KeltoThemeX::tokens(), m_ink));
        p.drawEllipse(rect());
    }

private:
    ui::Ink m_ink = ui::Ink::muted;
};

// Only the exact lower-case words "high" and "medium" have a colour of their own; any other value,
// an empty one included, is muted.
void paintSeverity(Dot* dot, const QString& severity) {
    if (severity == QLatin1String("high")) return dot->setInk(ui::Ink::danger, "danger");
    if (severity == QLatin1String("medium")) return dot->setInk(ui::Ink::warning, "warning");
    dot->setInk(ui::Ink::muted, "muted");
}

// Source "mail" with label "bill" gives "mail · bill", and without a label just "mail". tileKey()
// hashes the same text, so a change here changes the keys as well as the chips.
QString evidenceText(const Idea::Evidence& evidence) {
    QString text = evidence.source;
    if (evidence.label) text += QStringLiteral(" \u00b7 ") + *evidence.label;
    return text.trimmed();
}

// One idea: severity, title, category, why, evidence and the two choices.
class IdeaTile : public RoundedPanel {
public:
    // Works from its own copy of the idea, so the tile does not depend on the state's list, which
    // can change while the tile is on screen. An absent category, reason or evidence gets no
    // widget at all, so no empty gap is left in the column.
    IdeaTile(const Idea& idea, QWidget* parent)
        : RoundedPanel(14, parent)
        , m_idea(idea) {
        setObjectName(QStringLiteral("ideaTile"));
        setAccessibleName(idea.title);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(8);

        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        auto* dot = new Dot(this);
        paintSeverity(dot, idea.severity);
        // Texts cut to what a tile can mean to show before they are laid out.
        auto* title = new ui::PlainLabel(ui::rowText(idea.title, 2), this);
        title->setObjectName(QStringLiteral("ideaTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        title->setFont(ui::textFont(15, QFont::DemiBold));
        top->addWidget(dot, 0, Qt::AlignVCenter);
        top->addWidget(title, 1);
        if (idea.category) {
            // A long category gives way to the title.
            auto* category = new SmallChip(*idea.category, false, this);
            category->setMaximumWidth(180);
            top->addWidget(category, 0, Qt::AlignVCenter);
        }
        column->addLayout(top);

        // m_why stays null for a missing or empty reason, which is why restyle() checks it.
        if (idea.why && !idea.why->isEmpty()) {
            m_why = new ui::PlainLabel(ui::rowText(*idea.why, whyLines), this);
            m_why->setObjectName(QStringLiteral("ideaWhy"));
            m_why->setTextFormat(Qt::PlainText);
            m_why->setWordWrap(true);
            m_why->setFont(ui::textFont(13));
            column->addWidget(m_why);
        }

        if (!idea.evidence.isEmpty()) {
            auto* chips = new QWidget(this);
            auto* wrap = new WrapLayout(6, 6, chips);
            wrap->setContentsMargins(0, 0, 0, 0);
            // A few sources back an idea; a list of thousands shows its first few dozen.
            for (const Idea::Evidence& evidence : idea.evidence.mid(0, ui::shownEntries))
                wrap->addWidget(new SmallChip(ui::rowText(evidenceText(evidence)), true, chips));
            column->addWidget(chips);
        }

        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        // The kind "prompt" is worded as a question and every other kind as a task; restyle()
        // chooses the icon by the same test.
        const bool prompt = idea.kind == QLatin1String("prompt");
        m_accept = new QPushButton(prompt ? QStringLiteral("Ask") : QStringLiteral("Do it"), this);
        m_accept->setObjectName(QStringLiteral("ideaAccept"));
        m_accept->setCursor(Qt::PointingHandCursor);
        m_accept->setFont(ui::textFont(13.5, QFont::Medium));
        m_dismiss = new QPushButton(QStringLiteral("Dismiss"), this);
        m_dismiss->setObjectName(QStringLiteral("ideaDismiss"));
        ui::cancelButton(m_dismiss);
        m_dismiss->setCursor(Qt::PointingHandCursor);
        m_dismiss->setFont(ui::textFont(13.5, QFont::Medium));
        buttons->addWidget(m_accept);
        buttons->addWidget(m_dismiss);
        buttons->addStretch();
        column->addLayout(buttons);
        // Comes last because restyle() colours the labels and the accept button, which have to
        // exist by now.
        restyle();
    }

    const Idea& idea() const { return m_idea; }
    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* dismissButton() const { return m_dismiss; }

    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        setFill(t.bg);
        setBorder(t.border, 1);
        // The loop also reaches the reason, so its quieter colour has to be set afterwards. The
        // chips and the dot are not labels; they read the theme when they paint.
        for (QLabel* label : findChildren<QLabel*>())
            ui::setTextColor(label, t.text);
        if (m_why) ui::setTextColor(m_why, t.textSecondary);
        ui::fillButton(m_accept, t.accent, t.bg,
                       m_idea.kind == QLatin1String("prompt") ? QStringLiteral("chat_bubble_outline")
                                                              : QStringLiteral("play_arrow"));
        update();
    }

private:
    Idea m_idea;
    QLabel* m_why = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_dismiss = nullptr;
};

// The key of a tile: its idea's id (or place) and what it shows, so a changed idea gets a new
// tile.
QString tileKey(const Idea& idea, int position) {
    // A missing and an empty reason hash alike, which fits, as the tile leaves out both.
    QStringList shown{idea.title, idea.why.value_or(QString()), idea.kind, idea.severity,
                      idea.category.value_or(QString())};
    // All evidence counts, even entries past those shown as chips.
    for (const Idea::Evidence& evidence : idea.evidence)
        shown << evidenceText(evidence);
    // Without an id the index stands in: the idea at index 3 gets "~3", and so a new tile once it
    // moves to another place.
    const QString id = idea.id ? *idea.id : QStringLiteral("~%1").arg(position);
    // The separator keeps the borders between the fields in the hash; without it "ab", "c" and
    // "a", "bc" would join to the same text.
    return id + QLatin1Char('#') + QString::number(qHash(shown.join(QChar(0x1f))), 16);
}

} // namespace

// Members are initialised in the order the class declares them, and m_ring takes m_lookAgain as
// its parent, so m_lookAgain has to stay declared first. m_column, m_more and m_tiles are filled
// in the body, ahead of the first restyle() and refresh(), which use them unchecked.
IdeasScreen::IdeasScreen(AppState& state, QWidget* parent)
    : PageFrame(QStringLiteral("Ideas"), parent)
    , m_state(state)
    , m_lookAgain(IconButton::plain(QStringLiteral("lookAgain"), QStringLiteral("Look again"), this))
    , m_ring(new BusyRing(18, 2, BusyRing::Tone::Muted, m_lookAgain))
    , m_pages(new QStackedWidget(this))
    , m_column(nullptr)
    , m_more(nullptr)
    , m_binding(new ViewBinding(this, [this] { refresh(); })) {
    setObjectName(QStringLiteral("ideasScreen"));
    m_lookAgain->setIconSize(QSize(22, 22));
    // The ring sits inside the button, centred where the icon is; restyle() takes the icon away
    // while the ring shows.
    auto* ringBox = new QHBoxLayout(m_lookAgain);
    ringBox->setContentsMargins(0, 0, 0, 0);
    ringBox->addWidget(m_ring, 0, Qt::AlignCenter);
    m_ring->hide();
    connect(m_lookAgain, &QToolButton::clicked, this, &IdeasScreen::lookAgain);
    actions()->addWidget(m_lookAgain);

    const ui::ScrollPage page = ui::scrollPage(QStringLiteral("ideasScroll"), m_pages);
    QScrollArea* scroll = page.scroll;
    QWidget* list = page.content;
    list->setObjectName(QStringLiteral("ideasList"));
    m_column = page.column;
    m_column->setContentsMargins(12, 12, 12, 12);
    m_column->setSpacing(10);
    m_more = new ui::PlainLabel(list);
    m_more->setObjectName(QStringLiteral("ideasMore"));
    m_more->setAlignment(Qt::AlignCenter);
    m_more->setFont(ui::textFont(13));
    m_more->hide();
    m_column->addWidget(m_more);
    m_column->addStretch();
    m_tiles = std::make_unique<KeyedRows>(m_column);

    auto* empty = new QWidget(m_pages);
    empty->setObjectName(QStringLiteral("ideasEmpty"));
    auto* emptyBox = new QVBoxLayout(empty);
    emptyBox->setContentsMargins(48, 32, 48, 32);
    emptyBox->setSpacing(10);
    emptyBox->addStretch();
    auto* bulb = new ui::PlainLabel(empty);
    bulb->setObjectName(QStringLiteral("ideasBulb"));
    bulb->setAlignment(Qt::AlignCenter);
    auto* title = new ui::PlainLabel(emptyTitle, empty);
    title->setObjectName(QStringLiteral("ideasEmptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setFont(ui::textFont(15, QFont::Medium));
    auto* detail = new ui::PlainLabel(emptyDetail, empty);
    detail->setObjectName(QStringLiteral("ideasEmptyDetail"));
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    detail->setFont(ui::textFont(13));
    emptyBox->addWidget(bulb);
    emptyBox->addWidget(title);
    emptyBox->addWidget(detail);
    // One part of the free height goes above the text and two below, so it stands higher than the
    // middle.
    emptyBox->addStretch(2);

    // refresh() picks the page by number, 0 for the list and 1 for the empty text, so these two
    // calls must keep their order.
    m_pages->addWidget(scroll);
    m_pages->addWidget(empty);
    body()->addWidget(m_pages, 1);

    m_binding->followChanges(&state, &AppState::changed, AppState::Change::ideas);
    ui::followTheme(this, &IdeasScreen::restyle);
    // The state may already hold ideas, so the first tiles are built here without waiting for a
    // change.
    restyle();
    refresh();
    // Loaded once after the first frame; the page shows what the state holds meanwhile.
    QTimer::singleShot(0, this, [this] { m_state.loadIdeas(); });
}

// Defined here, where KeyedRows is a complete type; the header only declares it, and the
// unique_ptr could not delete it there.
IdeasScreen::~IdeasScreen() = default;

void IdeasScreen::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    // No icon while busy, or the ring would turn on top of it; this is why setBusy() calls
    // restyle().
    m_lookAgain->setIcon(m_busy ? QIcon() : ui::icon(QStringLiteral("refresh"), t.text, 22));
    // The constructor keeps no pointers to the labels of the empty page, so they are found by
    // object name. A name changed there but not here leaves its label uncoloured without any
    // error.
    if (auto* bulb = findChild<QLabel*>(QStringLiteral("ideasBulb")))
        bulb->setPixmap(
            ui::iconPixmap(QStringLiteral("lightbulb_outline"), t.textMuted, 40, devicePixelRatioF()));
    if (auto* title = findChild<QLabel*>(QStringLiteral("ideasEmptyTitle"))) ui::setTextColor(title, t.text);
    if (auto* detail = findChild<QLabel*>(QStringLiteral("ideasEmptyDetail")))
        ui::setTextColor(detail, t.textMuted);
    ui::setTextColor(m_more, t.textMuted);
    // The rows come from the factory in refresh(), which makes nothing but IdeaTile, so the cast
    // holds.
    for (const QString& key : m_tiles->keys())
        if (auto* tile = static_cast<IdeaTile*>(m_tiles->row(key))) tile->restyle();
}

// Runs at the start, on changes of the ideas, and again after a frame while tiles are still due.
// With 20 new ideas and 8 tiles per turn, the first pass ends with 8 keys, the second with 16 and
// the third with all 20, because tiles that exist do not count against the limit.
void IdeasScreen::refresh() {
    const QList<Idea>& ideas = m_state.ideas();
    // A tile is a handful of widgets: past the first few dozen the page would cost more to build
    // than anyone reads, so the rest are counted instead.
    const int shown = int(qMin<qsizetype>(ideas.size(), shownTiles));
    QStringList keys;
    QHash<QString, int> positions;
    keys.reserve(shown);
    // Only a few new tiles per turn; the next turn, once they are painted, builds more.
    int built = 0;
    for (int i = 0; i < shown; ++i) {
        const QString key = tileKey(ideas.at(i), i);
        // Stops at the first tile over the limit instead of skipping it, so the keys stay an
        // unbroken start of the list and later turns only add below.
        if (!m_tiles->row(key) && ++built > tilesPerTurn) break;
        keys << key;
        // Equal keys stand for the same id and the same shown content, so the first place serves
        // them all.
        if (!positions.contains(key)) positions.insert(key, i);
    }
    // The flag allows one follow-up at a time, however often the ideas change before the next
    // frame. It is cleared before the call to refresh(), which could not ask for a further turn
    // otherwise.
    if (keys.size() < shown && !m_moreTilesDue) {
        m_moreTilesDue = true;
        ui::afterFrame(this, [this] {
            m_moreTilesDue = false;
            refresh();
        });
    }
    // Counted from the limit, not from the tiles built so far, so the number stays steady between
    // turns. With 63 ideas and 2 not read it is 63 − 50 + 2 = 15.
    const qsizetype more = ideas.size() - shown + m_state.ideasNotRead();
    m_more->setText(ui::moreText(more, QStringLiteral("idea"), QStringLiteral("ideas")));
    m_more->setVisible(more > 0);
    // The factory refers to locals of this call, so it may run only during sync().
    m_tiles->sync(keys, [this, &ideas, &positions](const QString& key) {
        const Idea& idea = ideas.at(positions.value(key));
        auto* tile = new IdeaTile(idea, this);
        connect(tile->acceptButton(), &QPushButton::clicked, this, [this, key] { accept(key); });
        // The handlers outlive this call and therefore take the key and the id by value. Inside
        // this one, ideas:: still means the namespace despite the local list of that name, since
        // only namespaces and types are looked up before the colons.
        connect(tile->dismissButton(), &QPushButton::clicked, this, [this, id = idea.id] {
            // Not waited for: the idea leaves the list when the state has dismissed it.
            ideas::dismiss(m_state, id.value_or(QString()));
        });
        return tile;
    });
    m_pages->setCurrentIndex(ideas.isEmpty() ? 1 : 0);
}

// Takes the key rather than a tile pointer, so a click whose tile is no longer in the rows does
// nothing.
void IdeasScreen::accept(const QString& key) {
    auto* tile = static_cast<IdeaTile*>(m_tiles->row(key));
    if (!tile) return;
    // Read now and captured by value, because the tile may be gone when the result arrives.
    const bool prompt = tile->idea().kind == QLatin1String("prompt");
    // The tile goes with the idea; the page stays to show the result and close after a question.
    ideas::accept(m_state, tile->idea().id.value_or(QString()),
                  ui::whileShown(this, [this, prompt](QString result) {
                      // Only a question closes the page, and only while this page is on top; a
                      // page opened over it in the meantime would be popped in its place.
                      ui::pageNotice(this, result, 320);
                      if (prompt && Navigator::top(this) == this) Navigator::pop(this);
                  }));
}

void IdeasScreen::lookAgain() {
    if (m_busy) return;
    // Set before the request, so that busy ends up off even if the callback ran at once. The
    // callback only ends the busy look; new ideas reach the page through the state's change.
    setBusy(true);
    ideas::refresh(m_state, this, [this] { setBusy(false); });
}

void IdeasScreen::setBusy(bool busy) {
    // The flag goes first because restyle() reads it to choose the icon.
    m_busy = busy;
    m_lookAgain->setEnabled(!busy);
    m_ring->setVisible(busy);
    restyle();
}
