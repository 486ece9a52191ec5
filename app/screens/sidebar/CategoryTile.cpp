/*
 * Draws one category from a Spec, a plain value that holds what the tile shows. The constructor
 * and setSpec() are the two ways in: both store the spec, let fillHeader() bring the header parts
 * up to date, and have makeBody() build the content while the tile is open. A tap on the header
 * only emits headerTapped(); the tile opens or closes when its owner answers with a new spec. Taps
 * on topics and prompts send their text to the app state and then run the afterPick callback. The
 * file's helpers supply field-by-field comparison, labels whose colours follow the theme, and the
 * topic rows that change in place.
 */
#include "CategoryTile.h"

#include "ConnectorRow.h"
#include "DashboardRow.h"
#include "LeftPanel.h"
#include "WorkList.h"
#include "screens/Opener.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/InertText.h"
#include "ui/KeyedRows.h"
#include "ui/Navigator.h"
#include "ui/PlainLabel.h"
#include "ui/TapRow.h"
#include "ui/TextColor.h"
#include "ui/Themed.h"
#include "ui/TintChip.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The category with this id is treated apart: its badge counts work instead of connectors, its
// body ends with the work list, and it gets no built-in note.
const QString goalsId = QStringLiteral("goals");

// Field by field: everything a tile shows of its category.
bool same(const ConnectorInfo& a, const ConnectorInfo& b);
bool same(const TopicChip& a, const TopicChip& b) {
    return a.icon == b.icon && a.label == b.label && a.prompt == b.prompt;
}
bool same(const ConnectedAccount& a, const ConnectedAccount& b) {
    return a.id == b.id && a.label == b.label;
}
// Two lists are the same when they have equal length and equal items in the same order. The
// overloads of same() must be declared above this template: argument-dependent lookup doesn't
// reach into the unnamed namespace, which is why the ConnectorInfo overload is declared before its
// definition.
template <typename T> bool sameList(const QList<T>& a, const QList<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const T& x, const T& y) { return same(x, y); });
}
bool same(const ConnectorInfo& a, const ConnectorInfo& b) {
    return a.id == b.id && a.name == b.name && a.auth == b.auth && a.connected == b.connected &&
           a.description == b.description && a.notes == b.notes && a.status == b.status &&
           a.requestUrl == b.requestUrl && a.logo == b.logo && a.slug == b.slug &&
           sameList(a.accounts, b.accounts);
}
// A field that the tile starts to show has to be added here too. Otherwise setSpec() takes a spec
// that differs only in that field for the old one and returns without updating anything.
bool same(const CategoryInfo& a, const CategoryInfo& b) {
    return a.id == b.id && a.title == b.title && a.icon == b.icon && a.prompts == b.prompts &&
           sameList(a.connectors, b.connectors) && a.moreQuery == b.moreQuery &&
           a.moreCategory == b.moreCategory && a.hasMore == b.hasMore && sameList(a.topics, b.topics) &&
           a.comingSoon == b.comingSoon && a.rollout == b.rollout && a.groupId == b.groupId &&
           a.groupTitle == b.groupTitle && a.groupIcon == b.groupIcon && a.order == b.order;
}

QLabel* iconLabel(const QString& icon, ui::Tone ink, QWidget* parent, int px = 16) {
    auto* label = new ui::PlainLabel(parent);
    ui::themedIcon(label, icon, std::move(ink), px);
    label->setFixedSize(px, px);
    return label;
}

// The plain text format keeps markup in a category's texts from being rendered; such text appears
// as typed.
QLabel* textLabel(const QString& text, qreal size, QFont::Weight weight, ui::Tone ink, QWidget* parent) {
    auto* label = new ui::PlainLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ui::textFont(size, weight));
    ui::themedTextColor(label, std::move(ink));
    return label;
}

// A state label's tint over the panel.
ui::Tone chipFill(QColor KeltoTokens::*tone, double opacity) {
    // The tone is a function of the tokens, not a finished colour, so it can be worked out again
    // for another theme. It holds a pointer to the token's member and reads the colour when it is
    // called.
    return
        [tone, opacity](const KeltoTokens& k) { return KeltoTokens::blendOver(k.*tone, opacity, k.panel); };
}

// A label that cuts its one line with an ellipsis at whatever width it gets.
class ElidedLabel : public ui::PlainLabel {
public:
    ElidedLabel(const QString& text, QWidget* parent)
        : ui::PlainLabel(parent)
        , m_full(text) {
        // The ignored width lets a layout shrink the label below its text; the tooltip and the
        // accessible name keep the full text for when it is cut.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setTextFormat(Qt::PlainText);
        setToolTip(ui::plainTip(text));
        setAccessibleName(text);
    }
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // The cut starts from m_full, not from the text on show, so a label that grows gets its
        // lost characters back.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }
    // A topic row that becomes active turns bold in place: cut again for the new font.
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        // Before its first place the label has no width to cut to; its first resize cuts it.
        if (event->type() == QEvent::FontChange && testAttribute(Qt::WA_Resized))
            setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

// Takes a part out of the tile at once and deletes it later: the event that led here may still
// be on its way through it.
void dropLater(QWidget* part) {
    // Losing its parent also takes the part out of the tile's layout, so a new body can be added
    // in its place before the old one is deleted.
    part->hide();
    part->setParent(nullptr);
    part->deleteLater();
}

// One topic of a category: its icon and label, with an arrow while active or hovered. It becomes
// active or not in place, so its background fades.
class SubRow : public TapRow {
public:
    SubRow(const QString& icon, const QString& label, bool active, QWidget* parent)
        : TapRow(parent)
        , m_label(label) {
        setObjectName(QStringLiteral("topicRow"));
        m_line = new QHBoxLayout(this);
        m_line->setSpacing(8);
        m_line->addWidget(textLabel(icon, 13, QFont::Normal, ui::ink(&KeltoTokens::text), this));
        m_text = new ElidedLabel(label, this);
        m_text->setObjectName(QStringLiteral("topicLabel"));
        m_line->addWidget(m_text, 1);
        m_arrow = new ui::PlainLabel(this);
        m_arrow->setFixedSize(14, 14);
        m_line->addWidget(m_arrow);
        connect(this, &TapRow::hoverChanged, this, [this](bool on) { m_arrow->setVisible(m_active || on); });
        setActive(active);
    }

    const QString& label() const { return m_label; }

    void setActive(bool active) {
        // m_shown lets the first call through. Without it a row built as inactive would match the
        // default of m_active and return here with no fill, font, margins or arrow set.
        if (m_shown && m_active == active) return;
        m_shown = true;
        m_active = active;
        setProperty("active", active);
        if (active) {
            setFill([](const KeltoTokens& k) { return KeltoTokens::blendOver(k.accent, 0.10, k.panel); });
            // An active row keeps its accent tint under the pointer, so the hover fill is cleared;
            // the other branch does the reverse.
            setHoverFill({});
        } else {
            setFill({});
            setHoverFill([](const KeltoTokens& k) { return k.surfaceAlt; });
        }
        // The active row starts its content 2 px further right, which makes up for the 2 px bar
        // that paintEvent() draws at the left edge.
        m_line->setContentsMargins(active ? 10 : 8, 5, 8, 5);
        // Bold text is wider. The font change reaches ElidedLabel::changeEvent(), which cuts the
        // label again without waiting for a resize.
        m_text->setFont(ui::textFont(13, active ? QFont::DemiBold : QFont::Normal));
        ui::themedTextColor(m_text, ui::ink(active ? &KeltoTokens::accent : &KeltoTokens::textSecondary));
        ui::themedIcon(m_arrow, QStringLiteral("north_east"),
                       ui::ink(active ? &KeltoTokens::accent : &KeltoTokens::textMuted), 14);
        // The row may change while the pointer is on it, so the arrow follows the present hover
        // state and not just the next hoverChanged signal.
        m_arrow->setVisible(active || hovered());
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // The base class paints first, so the accent bar lies on top of the row's fill.
        TapRow::paintEvent(event);
        if (!m_active) return;
        QPainter p(this);
        p.fillRect(QRect(0, 0, 2, height()), KeltoThemeX::tokens().accent);
    }

private:
    QString m_label;
    bool m_active = false;
    bool m_shown = false;
    QHBoxLayout* m_line;
    ElidedLabel* m_text;
    QLabel* m_arrow;
};

// The open tile's content, indented under a thin rule in the border colour. It knows its topic
// rows, so a new focused topic changes them in place.
class TileBody : public QWidget {
public:
    explicit TileBody(QWidget* parent)
        : QWidget(parent) {}

    // The list borrows the rows. They must be children of this body, so that the pointers stay
    // valid as long as the body does.
    void addTopic(SubRow* row) { m_topics.append(row); }
    void setFocusedTopic(const std::optional<QString>& topic) {
        // An empty topic equals no label, so clearing the focused topic turns the active row off.
        // Rows that already have the right state return early from setActive().
        for (SubRow* row : std::as_const(m_topics))
            row->setActive(topic == row->label());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The rule stands at x 10, inside the 18 px left margin that makeBody() leaves free, and
        // stops 2 px short of both ends: in a body 100 high it runs from y 2 to y 98.
        p.fillRect(QRect(10, 2, 1, height() - 4), KeltoThemeX::tokens().border);
    }

private:
    QList<SubRow*> m_topics;
};

} // namespace

// An empty search or a match in the category's title shows the topic whatever its own text is;
// otherwise the topic itself has to match. With the title "Music" and the search " MUS ", the
// trimmed lower-case "mus" is in the title, so the topics all stay.
bool CategoryTile::show(const CategoryInfo& category, const TopicChip& topic, const QString& query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty() || category.title.toLower().contains(q)) return true;
    return LeftPanel::matchesTopic(topic, q);
}

// A count of zero gives no badge, and neither does a category that is coming soon. Built-in
// connectors aren't counted: with two connected apps and one built-in connector the badge says "2
// on". For goals the work count is used instead, so 3 gives "3 active".
std::optional<QString> CategoryTile::badgeText(const CategoryInfo& category, int workCount) {
    if (category.comingSoon) return std::nullopt;
    if (category.id == goalsId)
        return workCount > 0 ? std::optional<QString>(QString::number(workCount) + QStringLiteral(" active"))
                             : std::nullopt;
    int on = 0;
    for (const ConnectorInfo& c : category.connectors)
        if (c.connected && !c.builtin()) ++on;
    return on > 0 ? std::optional<QString>(QString::number(on) + QStringLiteral(" on")) : std::nullopt;
}

// Covers the header and the body together. setSpec() uses it to skip updates that change nothing,
// then makes a narrower comparison to decide on the body.
bool CategoryTile::Spec::operator==(const Spec& other) const {
    return same(category, other.category) && focused == other.focused && focusedTopic == other.focusedTopic &&
           open == other.open && query == other.query && workCount == other.workCount &&
           dashboard == other.dashboard;
}

CategoryTile::CategoryTile(AppState& state, Opener& opener, Spec spec, std::function<void()> afterPick,
                           QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_opener(opener)
    , m_spec(std::move(spec))
    , m_afterPick(std::move(afterPick)) {
    setObjectName(QStringLiteral("categoryTile"));
    setProperty("categoryId", m_spec.category.id);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(2);
    m_header = new TapRow(this);
    m_header->setObjectName(QStringLiteral("tileHeader"));
    // Taken by a click or by Tab; Enter or Space taps it.
    m_header->setFocusPolicy(Qt::StrongFocus);
    auto* line = new QHBoxLayout(m_header);
    line->setContentsMargins(8, 7, 8, 7);
    line->setSpacing(8);
    // The parts work on the header's layout, so they are made after it and before fillHeader()
    // needs them. As a member, the object is destroyed before the child widgets and their layouts
    // are.
    m_headerParts = std::make_unique<KeyedRows>(line);
    connect(m_header, &TapRow::tapped, this, &CategoryTile::headerTapped);
    m_column->addWidget(m_header);
    fillHeader();
    if (m_spec.open) {
        m_body = makeBody();
        m_column->addWidget(m_body);
    }
}

void CategoryTile::setSpec(Spec spec) {
    if (spec == m_spec) return;
    // A new focused topic changes the topic rows in place.
    const bool bodyChanged = !same(spec.category, m_spec.category) || spec.dashboard != m_spec.dashboard ||
                             spec.query != m_spec.query;
    // The old open state and the body comparison are both taken before the move below overwrites
    // m_spec. The work count and the focus aren't part of that comparison, as they need no new
    // body.
    const bool wasOpen = m_spec.open;
    m_spec = std::move(spec);
    // From here on m_spec is the new spec; fillHeader() and makeBody() take no arguments and read
    // it, so it has to be stored before they run.
    setProperty("categoryId", m_spec.category.id);
    fillHeader();
    // A body exists exactly while the tile is open. Closing drops it; changed content drops it
    // too, and the next step then builds a new one because m_body is null. If just the focused
    // topic changed, the body stays and its rows are switched in place, so their widgets survive.
    if (m_body && (!m_spec.open || bodyChanged)) {
        dropLater(m_body);
        m_body = nullptr;
    }
    if (m_spec.open && (!wasOpen || !m_body)) {
        m_body = makeBody();
        m_column->addWidget(m_body);
    } else if (m_body) {
        // The cast holds because makeBody() is the one source of m_body and creates a TileBody.
        static_cast<TileBody*>(m_body)->setFocusedTopic(m_spec.focusedTopic);
    }
}

void CategoryTile::fillHeader() {
    const CategoryInfo& c = m_spec.category;
    const bool bright = m_spec.focused || m_spec.open;
    // The header is tinted when the category itself is focused. When one of its topics is, that
    // topic's row carries the tint and the header gets just the brighter title.
    if (m_spec.focused && !m_spec.focusedTopic)
        m_header->setFill(
            [](const KeltoTokens& k) { return KeltoTokens::blendOver(k.accent, 0.12, k.panel); });
    else
        m_header->setFill({});
    // The header itself stays (and with it the focus); each part is keyed by what it shows, so
    // only a part that shows something else is made again.
    const QString dimmed = c.comingSoon ? QStringLiteral("dim") : QString();
    const std::optional<QString> badge = badgeText(c, m_spec.workCount);
    // A key is the part's name, a line break and what the part shows, including its style. A
    // closed, unfocused category "Music" that is coming soon has the title key "title", line
    // break, "Musicdim"; opening it adds "bright", so the title is made again while the icon,
    // whose key is unchanged, stays.
    QStringList keys{QStringLiteral("icon\n") + c.icon + dimmed,
                     QStringLiteral("title\n") + c.title + dimmed +
                         (bright ? QStringLiteral("bright") : QString())};
    if (c.comingSoon) keys << QStringLiteral("comingSoon");
    if (c.rollout == QLatin1String("testing")) keys << QStringLiteral("adminsOnly");
    if (badge) keys << QStringLiteral("badge\n") + *badge;
    keys << (m_spec.open ? QStringLiteral("chevron\nopen") : QStringLiteral("chevron"));
    QWidget* header = m_header;
    // Makes the widget for one key. The text before the first line break names the part; the
    // content comes from the spec, not from the key. It captures local variables by reference, so
    // it must not be run after fillHeader() returns.
    m_headerParts->sync(keys, [&](const QString& key) -> QWidget* {
        const QString part = key.section(QLatin1Char('\n'), 0, 0);
        if (part == QLatin1String("icon")) {
            auto* icon = textLabel(c.icon, 15, QFont::Normal, ui::ink(&KeltoTokens::text), header);
            icon->setObjectName(QStringLiteral("tileIcon"));
            // The icon is faded through an effect, as a text colour may not dim a colour emoji;
            // the title below gets the muted colour instead.
            if (c.comingSoon) {
                auto* dim = new QGraphicsOpacityEffect(icon);
                dim->setOpacity(0.55);
                icon->setGraphicsEffect(dim);
            }
            return icon;
        }
        if (part == QLatin1String("title")) {
            auto* title = new ElidedLabel(c.title, header);
            title->setObjectName(QStringLiteral("tileTitle"));
            title->setFont(ui::textFont(14, bright ? QFont::DemiBold : QFont::Medium));
            ui::themedTextColor(title, ui::ink(c.comingSoon ? &KeltoTokens::textMuted
                                               : bright     ? &KeltoTokens::text
                                                            : &KeltoTokens::textSecondary));
            return title;
        }
        if (part == QLatin1String("comingSoon")) {
            auto* chip = new TintChip(QStringLiteral("Coming soon"), ui::ink(&KeltoTokens::textMuted),
                                      chipFill(&KeltoTokens::textMuted, 0.14), header);
            chip->setObjectName(QStringLiteral("tileComingSoon"));
            return chip;
        }
        if (part == QLatin1String("adminsOnly")) {
            auto* chip = new TintChip(QStringLiteral("Admins only"), ui::ink(&KeltoTokens::warning),
                                      chipFill(&KeltoTokens::warning, 0.14), header);
            chip->setObjectName(QStringLiteral("tileAdminsOnly"));
            return chip;
        }
        if (part == QLatin1String("badge")) {
            auto* chip = new TintChip(*badge, ui::ink(&KeltoTokens::success),
                                      chipFill(&KeltoTokens::success, 0.15), header);
            chip->setObjectName(QStringLiteral("tileBadge"));
            return chip;
        }
        // The chevron is the part left over, so a new kind of key needs its own branch above this
        // line.
        return iconLabel(m_spec.open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                         ui::ink(&KeltoTokens::textMuted), header, 18);
    });
    // The title takes the room the others leave.
    auto* line = static_cast<QHBoxLayout*>(m_header->layout());
    // keys.at(1) is the title's key, so the title must stay second in the list. The stretch is set
    // for the whole line each time because parts may have been added, removed or moved.
    for (int i = 0; i < line->count(); ++i)
        line->setStretch(i, line->itemAt(i)->widget() == m_headerParts->row(keys.at(1)) ? 1 : 0);
}

// Builds the content from m_spec as it is now and leaves it to the caller to put it in the column.
// The order of the blocks below is the order on screen.
QWidget* CategoryTile::makeBody() {
    const CategoryInfo& c = m_spec.category;
    auto* body = new TileBody(this);
    body->setObjectName(QStringLiteral("tileBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(18, 2, 0, 6);
    column->setSpacing(1);
    // The tap handlers hold this guarded pointer, not m_state: it turns null when the state is
    // destroyed, whereas a reference could not tell them.
    QPointer<AppState> state(&m_state);
    // Returns a handler that owns a copy of its text, so it doesn't depend on the spec it was
    // built from. The message is sent first, then afterPick runs if one was given.
    auto pick = [this, state](const QString& text) {
        return [this, state, text] {
            if (!state) return;
            state->send(text);
            if (m_afterPick) m_afterPick();
        };
    };

    const std::optional<DashboardSummary>& dashboard = m_spec.dashboard;
    if (dashboard) column->addWidget(new DashboardRow(m_opener, *dashboard, body));

    for (const ConnectorInfo& connector : c.connectors)
        column->addWidget(new ConnectorRow(m_state, connector, body));

    for (const TopicChip& topic : c.topics) {
        // The search decides which rows exist at all, which is why setSpec() rebuilds the body
        // when the query changes.
        if (!show(c, topic, m_spec.query)) continue;
        auto* row = new SubRow(topic.icon, topic.label, m_spec.focusedTopic == topic.label, body);
        body->addTopic(row);
        // The tap sends the topic's prompt, which may differ from the label shown.
        connect(row, &TapRow::tapped, this, pick(topic.prompt));
        column->addWidget(row);
    }

    if (c.hasMore) {
        auto* row = new TapRow(body);
        row->setObjectName(QStringLiteral("moreApps"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 5, 8, 5);
        line->setSpacing(8);
        line->addWidget(iconLabel(QStringLiteral("apps"), ui::ink(&KeltoTokens::textSecondary), row));
        // A query or a category narrows the apps page, and the label then names the category: the
        // title "Music" gives "More music apps". With neither, the row offers the whole list.
        const QString text = !c.moreQuery.isEmpty() || !c.moreCategory.isEmpty()
                                 ? QStringLiteral("More ") + c.title.toLower() + QStringLiteral(" apps")
                                 : QStringLiteral("More · all 1,500+ apps");
        auto* label = textLabel(text, 13, QFont::Normal, ui::ink(&KeltoTokens::textSecondary), row);
        label->setObjectName(QStringLiteral("moreAppsLabel"));
        line->addWidget(label, 1);
        line->addWidget(iconLabel(QStringLiteral("chevron_right"), ui::ink(&KeltoTokens::textMuted), row));
        // The query and the category are copied into the handler because c refers to m_spec, which
        // setSpec() replaces.
        connect(row, &TapRow::tapped, this, [this, state, query = c.moreQuery, category = c.moreCategory] {
            if (!state) return;
            state->setScreen(QStringLiteral("integrations"), QStringLiteral("all"));
            // The screen is set to the apps list before the page is pushed, and the callback sets
            // it back to the chat. The callback checks the state again, as it may be gone by then.
            Navigator::push(this, m_opener.appsPage(query, category), [state] {
                if (state) state->setScreen(QStringLiteral("chat"));
            });
        });
        column->addWidget(row);
    }

    if (c.id == goalsId) column->addWidget(new WorkList(m_state, m_opener, body));

    // Prompts don't count as content here: a category with nothing but prompts shows this note and
    // the prompts below it.
    if (c.connectors.isEmpty() && c.topics.isEmpty() && c.id != goalsId && !dashboard) {
        auto* note = textLabel(QStringLiteral("Built in — just ask in chat."), 12.5, QFont::Normal,
                               ui::ink(&KeltoTokens::textMuted), body);
        note->setObjectName(QStringLiteral("builtInNote"));
        note->setContentsMargins(8, 4, 8, 4);
        column->addWidget(note);
    }

    if (!c.prompts.isEmpty()) {
        auto* tryLabel =
            textLabel(QStringLiteral("TRY"), 11, QFont::Bold, ui::ink(&KeltoTokens::textMuted), body);
        tryLabel->setObjectName(QStringLiteral("tryLabel"));
        // The font is copied, changed and set again because the label hands out its font as
        // read-only.
        QFont spaced = tryLabel->font();
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        tryLabel->setFont(spaced);
        tryLabel->setContentsMargins(8, 8, 8, 2);
        column->addWidget(tryLabel);
        for (const QString& prompt : c.prompts) {
            auto* row = new TapRow(body);
            row->setObjectName(QStringLiteral("promptRow"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(8, 5, 8, 5);
            line->setSpacing(8);
            line->addWidget(
                iconLabel(QStringLiteral("chat_bubble_outline"), ui::ink(&KeltoTokens::textMuted), row, 14));
            // The label may be cut to fit, but the handler below gets the full prompt, so that is
            // what is sent.
            auto* text = new ElidedLabel(prompt, row);
            text->setFont(ui::textFont(12.5));
            ui::themedTextColor(text, ui::ink(&KeltoTokens::textSecondary));
            line->addWidget(text, 1);
            connect(row, &TapRow::tapped, this, pick(prompt));
            column->addWidget(row);
        }
    }
    return body;
}
