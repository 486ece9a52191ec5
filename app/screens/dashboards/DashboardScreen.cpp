/*
 * Shows one dashboard as a page that is, at a given moment, a loading ring, a failure message, a
 * note that there is no data yet, or the full page of cells. DashboardLoader holds the record;
 * when it signals a change, present() refreshes the header, picks the mode from the record and
 * load status, and then updates the data page in place or builds new content. Body hands each cell
 * of the document to a view it keeps under the cell's key, so a reload changes the existing cards
 * instead of replacing them. Chips, to-do rows and section views report a question through one
 * shared callback, which ends in DashboardScreen::ask and closes the screen. A wheel push at the
 * top or F5 asks the loader for the document again, while the header button asks it to rewrite the
 * overview.
 */
#include "DashboardScreen.h"

#include "DashGrid.h"
#include "DashboardLoader.h"
#include "DashboardSectionBody.h"
#include "SectionFrames.h"
#include "SectionHeader.h"
#include "SectionReaders.h"
#include "models/DashboardDoc.h"
#include "state/AppState.h"
#include "state/DashboardCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Chip.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/MoreLine.h"
#include "ui/Navigator.h"
#include "ui/RowText.h"
#include "ui/ScrollPage.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/WrapLayout.h"

#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>

using namespace dash;

namespace {

using Ask = std::function<void(const QString&)>;

// Upper limit for the width of the data page's Body, in logical pixels; a wider window leaves room
// at the sides.
constexpr int maxPageWidth = 1440;
// Lines of the overview shown in the dense layout until the user opens the whole text.
constexpr int denseOverviewLines = 8;
// Length in QString units above which a dense overview gets its "more" button: 220 gets none, 221
// gets one.
constexpr int longOverview = 220;

const QString loadFailed = QStringLiteral("Could not load this dashboard.");

// A rounded panel in one of the page's three looks, drawn from the current theme.
class Panel : public QWidget {
public:
    // Here muted backs the overview notices, accent the finished overview text and plain the to-do
    // rows.
    enum class Look { muted, accent, plain };
    Panel(Look look, QWidget* parent)
        : QWidget(parent)
        , m_look(look) {
        ui::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QColor fill = t.surfaceAlt;
        // Transparent doubles as the mark for "no border": its alpha of 0 selects Qt::NoPen below,
        // so the muted look is fill only.
        QColor edge = Qt::transparent;
        if (m_look == Look::accent) {
            fill = t.accent;
            // The accent look is derived from one theme colour at two strengths, 8% for the fill
            // and 25% for the edge, so it needs no tokens of its own.
            fill.setAlphaF(0.08f);
            edge = t.accent;
            edge.setAlphaF(0.25f);
        } else if (m_look == Look::plain) {
            fill = t.bg;
            edge = t.border;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(edge.alpha() ? QPen(edge, 1) : QPen(Qt::NoPen));
        p.setBrush(fill);
        // A pen one pixel wide is centred on the path. Moving each side in by half a pixel keeps
        // the whole stroke inside the widget; on the bare rect the outer half would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    Look m_look;
};

// A one-pixel line in the border colour.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(1);
        ui::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KeltoThemeX::tokens().border); }
};

// A round dot of 8 in a theme colour.
class Dot : public QWidget {
public:
    Dot(TokenOf ink, QWidget* parent)
        : QWidget(parent)
        , m_ink(ink) {
        setFixedSize(8, 8);
        ui::followTheme(this);
    }
    TokenOf ink() const { return m_ink; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colour is kept as a function of the tokens and called at paint time, so a repaint
        // after a theme change shows the new colour without rebuilding the row.
        p.setBrush(m_ink(KeltoThemeX::tokens()));
        p.drawEllipse(QRectF(rect()));
    }

private:
    TokenOf m_ink;
};

// One named icon in a theme colour.
class Glyph : public QWidget {
public:
    Glyph(const QString& name, int px, TokenOf ink, QWidget* parent)
        : QWidget(parent)
        , m_name(name)
        , m_ink(ink) {
        setFixedSize(px, px);
        ui::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The widget is a fixed square, so its width is the icon's side. The screen's pixel ratio
        // goes along so that the pixmap can be made for the real pixels of a high-density display.
        p.drawPixmap(0, 0,
                     ui::iconPixmap(m_name, m_ink(KeltoThemeX::tokens()), width(), devicePixelRatioF()));
    }

private:
    QString m_name;
    TokenOf m_ink;
};

// The thin line at the top of the page while a pull-down reload runs.
class PullBar : public QWidget {
public:
    explicit PullBar(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("dashboardPull"));
        setFixedHeight(3);
        ui::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KeltoThemeX::tokens().accent); }
};

SectionText* pageText(const QString& text, qreal px, TokenOf ink, QWidget* parent,
                      QFont::Weight weight = QFont::Normal) {
    auto* label = new SectionText(text, px, ink, parent);
    if (weight != QFont::Normal) label->setPixelSize(px, weight);
    return label;
}

// Chips that ask the prompts' questions, in wrapping rows 8 apart; `centred` centres each row.
QWidget* promptChips(const QList<DashboardDoc::Prompt>& prompts, const Ask& onAsk, QWidget* parent,
                     bool centred = false) {
    // The chips and the layout belong to the holder, so deleting the returned widget removes the
    // whole group.
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("dashboardPrompts"));
    auto* flow = new WrapLayout(8, 8, holder);
    flow->setContentsMargins(0, 0, 0, 0);
    if (centred) flow->setAlignment(Qt::AlignHCenter);
    // A few questions; a list of thousands asks its first few dozen.
    for (const DashboardDoc::Prompt& prompt : prompts.mid(0, ui::shownEntries)) {
        // The chip shows the label as rowText prepares it for a single row, while the accessible
        // name below carries the label in full.
        auto* chip = new Chip(ui::rowText(prompt.label), {}, holder);
        chip->setObjectName(QStringLiteral("askChip"));
        chip->setAccessibleName(prompt.label);
        // The callback and the question are captured by value: the prompts list is only a
        // reference to the caller's document and may be gone by the time a chip is pressed.
        QObject::connect(chip, &Chip::clicked, holder,
                         [onAsk, question = prompt.question] { onAsk(question); });
        flow->addWidget(chip);
    }
    return holder;
}

// The narrative overview: a notice while it is rewritten, the text, or a note that it comes later.
// A new narrative keeps whether the user opened the whole text.
class OverviewCard : public QWidget, public DenseView {
public:
    // Sets up only the lasting part, the header and its gap. The panel below them comes from
    // rebuild(), so the card has none until the first setNarrative or densityChanged.
    explicit OverviewCard(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("overviewCard"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(new SectionHeader(QStringLiteral("In short"), std::nullopt, std::nullopt, this));
        column->addSpacing(6);
    }

    // Stores the new state and rebuilds the panel only if the text, the time or the rewriting flag
    // differ. A missing narrative counts as an empty text without a time, which shows the "written
    // later" note unless a rewrite runs.
    void setNarrative(const std::optional<DashboardDoc::Narrative>& narrative, bool rewriting) {
        QString overview = narrative ? narrative->overview : QString();
        std::optional<QDateTime> written = narrative ? narrative->written : std::nullopt;
        // The test for m_panel lets the first call through: without it, an empty narrative would
        // equal the initial fields and the card would stay without a panel.
        if (m_panel && overview == m_overview && written == m_written && rewriting == m_rewriting) return;
        m_overview = std::move(overview);
        m_written = std::move(written);
        m_rewriting = rewriting;
        rebuild();
    }
    // The panel may have been built before the card was placed in the grid, so the density it was
    // built with is compared with the present one. While nothing is built, m_builtDense is empty
    // and differs from either value, which causes a build.
    void densityChanged() override {
        if (m_builtDense != DashDensity::of(this)) rebuild();
    }

private:
    // Replaces the whole panel from the stored fields. It takes no arguments, so new data, a
    // density change and the "more" button can all use it.
    void rebuild() {
        const bool dense = DashDensity::of(this);
        m_builtDense = dense;
        if (m_panel) {
            // Later: the request may come from the panel's own "more" button.
            m_panel->hide();
            m_panel->deleteLater();
        }
        // A running rewrite takes precedence over existing text: the old overview is hidden behind
        // the notice, and the panel takes the muted look until the rewrite is over.
        const Panel::Look look =
            !m_rewriting && !m_overview.isEmpty() ? Panel::Look::accent : Panel::Look::muted;
        m_panel = new Panel(look, this);
        m_panel->setObjectName(m_rewriting            ? QStringLiteral("overviewRewriting")
                               : m_overview.isEmpty() ? QStringLiteral("overviewPending")
                                                      : QStringLiteral("overviewText"));
        auto* inner = new QVBoxLayout(m_panel);
        inner->setContentsMargins(16, 14, 16, 14);
        inner->setSpacing(8);
        if (m_rewriting) {
            auto* line = new QHBoxLayout;
            line->setSpacing(10);
            line->addWidget(new BusyRing(14, m_panel), 0, Qt::AlignTop);
            line->addWidget(pageText(QStringLiteral("Rewriting the overview with today's numbers\u2026"), 14,
                                     mutedOf, m_panel),
                            1);
            inner->addLayout(line);
        } else if (!m_overview.isEmpty()) {
            auto* text = pageText(m_overview, dense ? 14 : 15.5, textOf, m_panel);
            text->setObjectName(QStringLiteral("overviewBody"));
            text->setLineHeight(1.5);
            // The line limit applies only in the dense layout; on a roomier grid the text is shown
            // in full, whatever m_expanded says.
            if (dense && !m_expanded) text->setMaxLines(denseOverviewLines);
            inner->addWidget(text);
            auto* foot = new QHBoxLayout;
            foot->setContentsMargins(0, 0, 0, 0);
            if (m_written)
                foot->addWidget(
                    pageText(QStringLiteral("Overview written ") + agoText(*m_written), 12, mutedOf, m_panel),
                    1);
            else
                foot->addStretch(1);
            if (dense && m_overview.size() > longOverview) {
                auto* more = new IconButton(
                    QStringLiteral("overviewMore"), QString(),
                    {.iconSide = 0, .side = 0, .font = ui::textFont(12, QFont::DemiBold)}, m_panel);
                more->setText(m_expanded ? QStringLiteral("less") : QStringLiteral("more"));
                connect(more, &QToolButton::clicked, this, [this] {
                    // The flag lives in the card and not in the panel, so the choice outlasts this
                    // rebuild and later ones for new text or another density.
                    m_expanded = !m_expanded;
                    rebuild();
                });
                foot->addWidget(more);
            }
            inner->addLayout(foot);
        } else {
            inner->addWidget(pageText(QStringLiteral("The overview is written after your next chat in this "
                                                     "section \u2014 the numbers are live."),
                                      14, mutedOf, m_panel));
        }
        // The old panel can still be in the layout until its deferred deletion. As it is hidden,
        // the box layout gives it no room, and the new panel takes its place at once.
        layout()->addWidget(m_panel);
    }

    QString m_overview;
    std::optional<QDateTime> m_written;
    bool m_rewriting = false;
    bool m_expanded = false;
    // The density used for the last build; empty until there has been one.
    std::optional<bool> m_builtDense;
    Panel* m_panel = nullptr;
};

// One to-do row: severity dot, text, due date and an outward arrow; pressing it asks its question.
class ActionRow : public QWidget {
public:
    // Copies the question and the callback, so the row does not depend on the list it was made
    // from.
    ActionRow(const DashboardDoc::Action& action, const Ask& onTap, QWidget* parent)
        : QWidget(parent)
        , m_question(action.question)
        , m_onTap(onTap) {
        setObjectName(QStringLiteral("todoRow"));
        setAccessibleName(action.text);
        setCursor(Qt::PointingHandCursor);
        // The row can be reached with Tab and then pressed from the keyboard; a mouse click does
        // not move the focus to it.
        setFocusPolicy(Qt::TabFocus);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(14, 12, 14, 12);
        line->setSpacing(10);
        // Only "high" and "medium" have colours of their own; any other severity, an empty one
        // included, gets the muted dot. The severity is also given as text below, as colour alone
        // says nothing to a screen reader.
        auto* dot = new Dot(action.severity == QLatin1String("high")     ? dangerOf
                            : action.severity == QLatin1String("medium") ? warningOf
                                                                         : mutedOf,
                            this);
        dot->setObjectName(QStringLiteral("todoDot"));
        dot->setAccessibleDescription(action.severity);
        line->addWidget(dot, 0, Qt::AlignVCenter);
        line->addWidget(pageText(action.text, 14, textOf, this), 1);
        // dueText returns an empty text for a date it cannot read, and the row then has no due
        // label at all.
        if (const QString due = DashboardScreen::dueText(action.due); !due.isEmpty()) {
            auto* when = pageText(due, 12, mutedOf, this);
            when->setObjectName(QStringLiteral("todoDue"));
            line->addWidget(when);
        }
        line->addWidget(new Glyph(QStringLiteral("north_east"), 16, mutedOf, this));
    }

protected:
    // Acts on release and only if the pointer is still over the row, so a press can be called off
    // by dragging away before letting go.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap(m_question);
    }
    // Return, Enter and Space act like a click. Other keys go to QWidget, which ignores them, so
    // they travel on to the parents; that is how F5 can reach the screen while a row has the
    // focus.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            m_onTap(m_question);
        else
            QWidget::keyPressEvent(event);
    }

private:
    QString m_question;
    Ask m_onTap;
};

// The to-do card: its header with the count and a panel of rows, made again only when the list
// changes.
class TodoCard : public QWidget {
public:
    TodoCard(const Ask& onAsk, QWidget* parent)
        : QWidget(parent)
        , m_onAsk(onAsk) {
        setObjectName(QStringLiteral("todoCard"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_header = new SectionHeader(QStringLiteral("To do"), std::nullopt, QString(), this);
        column->addWidget(m_header);
        column->addSpacing(6);
    }

    // Rebuilds the header count and the rows together, so the number matches the rows shown. An
    // unchanged list returns early and keeps the row widgets, and with them the keyboard focus.
    void setActions(const QList<DashboardDoc::Action>& actions) {
        // The panel test makes the first call build even for an empty list, which would otherwise
        // equal the initial m_actions.
        if (m_panel && actions == m_actions) return;
        m_actions = actions;
        m_header->setTexts(QStringLiteral("To do"), std::nullopt, QString::number(actions.size()));
        delete m_panel;
        m_panel = new Panel(Panel::Look::plain, this);
        auto* rows = new QVBoxLayout(m_panel);
        rows->setContentsMargins(0, 2, 0, 2);
        rows->setSpacing(0);
        for (qsizetype i = 0; i < actions.size(); ++i) {
            // Dividers stand only between rows: three actions give two lines, one action gives
            // none.
            if (i > 0) rows->addWidget(new Divider(m_panel));
            rows->addWidget(new ActionRow(actions[i], m_onAsk, m_panel));
        }
        layout()->addWidget(m_panel);
    }

private:
    Ask m_onAsk;
    SectionHeader* m_header;
    Panel* m_panel = nullptr;
    QList<DashboardDoc::Action> m_actions;
};

// One section of the grid: its header (never for the source banner) and the view of its kind. A
// new version of the section updates both in place.
class SectionCell : public QWidget {
public:
    // The body goes into the column first and setHeader puts the title above it afterwards, the
    // same path a later title change takes.
    SectionCell(AppState& state, const DashboardDoc::Section& section, const Ask& onAsk, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("dashboardSection"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
        m_body = new DashboardSectionBody(state, section.kind, section.payload, onAsk, this);
        m_column->addWidget(m_body);
        setHeader(section);
    }

    // The body gets the kind along with the payload, as the same cell may be given a new version
    // of its section.
    void setSection(const DashboardDoc::Section& section) {
        setHeader(section);
        m_body->setSection(section.kind, section.payload);
    }

private:
    void setHeader(const DashboardDoc::Section& section) {
        // A section of kind "source" has no header even if it carries a title; other kinds have
        // one only when the title is not empty.
        const bool wanted = section.kind != QLatin1String("source") && !section.title.isEmpty();
        const std::optional<QString> subtitle =
            section.subtitle.isEmpty() ? std::nullopt : std::optional(section.subtitle);
        if (wanted && m_header) return m_header->setTexts(section.title, subtitle, std::nullopt);
        if (!wanted && !m_header) return;
        if (m_header) {
            delete m_gap;
            delete m_header;
            m_header = nullptr;
            return;
        }
        m_header = new SectionHeader(section.title, subtitle, std::nullopt, this);
        // Positions 0 and 1 place the header and its gap of 6 before the body, which is already in
        // the column.
        m_column->insertWidget(0, m_header);
        m_gap = new QSpacerItem(0, 6, QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_column->insertSpacerItem(1, m_gap);
    }

    QVBoxLayout* m_column;
    SectionHeader* m_header = nullptr;
    QSpacerItem* m_gap = nullptr;
    DashboardSectionBody* m_body;
};

// The page with data: the headline, the grid of cells and the suggested questions. A new document
// keeps the cells that stay (by kind and place among the cells of that kind) and updates them.
class Body : public QWidget {
public:
    Body(AppState& state, const Ask& onAsk, QWidget* parent)
        : QWidget(parent)
        , m_state(state)
        , m_onAsk(onAsk) {
        setObjectName(QStringLiteral("dashboardBody"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
        m_headline = pageText(QString(), 15, secondaryOf, this);
        m_headline->setObjectName(QStringLiteral("dashboardHeadline"));
        m_column->addWidget(m_headline);
        m_column->addSpacing(10);
        m_grid = new DashGrid(this);
        m_grid->setObjectName(QStringLiteral("dashboardGrid"));
        m_column->addWidget(m_grid);
        m_moreCells = new ui::MoreLine(QStringLiteral("dashboardMoreSections"), QStringLiteral("section"),
                                       QStringLiteral("sections"), this);
        m_column->addWidget(m_moreCells);
        m_column->addStretch(1);
    }

    // Matches the document's cells with the views of the previous call by key, updates or creates
    // each one, and then passes the list to the grid in document order. Suggested questions come
    // last, as they stand under the grid.
    void setDocument(const DashboardDoc& doc, bool rewriting) {
        m_headline->setText(ui::rowText(doc.headline, 4));
        QList<DashGrid::Cell> cells;
        QHash<QString, QWidget*> views;
        // A dashboard has about a dozen sections: past the first few dozen they are counted.
        const QList<DashboardDoc::Cell> all = doc.cells();
        // The difference is zero or negative when all cells fit; above zero it is the number of
        // cells left out of the grid.
        m_moreCells->setMore(all.size() - ui::shownEntries);
        for (const DashboardDoc::Cell& cell : all.mid(0, ui::shownEntries)) {
            // Null for a key not seen before, which means a view has to be created. The
            // static_casts below rely on a key keeping its sort: one used for a section must not
            // later name the to-do list or the overview, since the stored pointer is only a
            // QWidget.
            QWidget* view = m_views.value(cell.key);
            if (cell.section) {
                if (view)
                    static_cast<SectionCell*>(view)->setSection(*cell.section);
                else
                    view = new SectionCell(m_state, *cell.section, m_onAsk, nullptr);
            } else if (cell.kind == QLatin1String("todo")) {
                // New views start without a parent, because the grid takes them over in setCells
                // below.
                if (!view) view = new TodoCard(m_onAsk, nullptr);
                static_cast<TodoCard*>(view)->setActions(doc.todo());
            } else {
                if (!view) view = new OverviewCard(nullptr);
                // The rewriting notice shows for a document that reports itself stale as well as
                // for a rewrite the loader is running, so it can appear without the user pressing
                // the button.
                static_cast<OverviewCard*>(view)->setNarrative(doc.narrative, doc.stale() || rewriting);
            }
            views.insert(cell.key, view);
            cells.append({cell.kind, view});
        }
        // Only the views of this document are remembered. The grid drops the others, so a pointer
        // left in the map would later be reused after its widget is gone.
        m_views = views;
        // The grid takes the cells in, tells them its density and drops the ones gone.
        m_grid->setCells(cells);
        setPrompts(doc.prompts);
    }

private:
    void setPrompts(const QList<DashboardDoc::Prompt>& prompts) {
        // Unchanged questions keep their chips. With an empty list m_prompts stays null, so each
        // such call goes on and ends at the isEmpty test.
        if (m_prompts && prompts == m_shownPrompts) return;
        m_shownPrompts = prompts;
        delete m_prompts;
        m_prompts = nullptr;
        if (prompts.isEmpty()) return;
        m_prompts = new QWidget(this);
        auto* column = new QVBoxLayout(m_prompts);
        column->setContentsMargins(0, 18, 0, 0);
        column->setSpacing(8);
        column->addWidget(
            new SectionHeader(QStringLiteral("Ask about this"), std::nullopt, std::nullopt, m_prompts));
        column->addWidget(promptChips(prompts, m_onAsk, m_prompts));
        // Under the grid, above the stretch.
        m_column->insertWidget(m_column->count() - 1, m_prompts);
    }

    AppState& m_state;
    Ask m_onAsk;
    QVBoxLayout* m_column;
    SectionText* m_headline;
    DashGrid* m_grid;
    ui::MoreLine* m_moreCells;
    // The views of the last document by cell key. The widgets belong to the grid; this map only
    // finds them again.
    QHash<QString, QWidget*> m_views;
    QWidget* m_prompts = nullptr;
    QList<DashboardDoc::Prompt> m_shownPrompts;
};

// The page of a document without data: its icon, a note, the hint and the suggested questions.
QWidget* emptyPage(const DashboardDoc& doc, const Ask& onAsk, QWidget* parent) {
    // Builds the page for one fixed document. It has no way to update, so present() replaces it
    // when the document differs.
    const ui::ScrollPage page = ui::scrollPage(QString(), parent, ui::PagePlace::centred);
    page.content->setObjectName(QStringLiteral("dashboardEmpty"));
    page.column->setContentsMargins(16, 24, 16, 24);
    // Narrower than the page, the column stands in its middle.
    auto* column = new QWidget(page.content);
    column->setMaximumWidth(520);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(10);
    if (!doc.icon.isEmpty()) {
        auto* big = pageText(doc.icon, 44, textOf, column);
        big->setAlignment(Qt::AlignHCenter);
        lines->addWidget(big);
    }
    auto* note = pageText(QStringLiteral("Nothing here yet"), 20, textOf, column, QFont::DemiBold);
    note->setAlignment(Qt::AlignHCenter);
    lines->addWidget(note);
    // The hint comes from the document, unlike the fixed heading above it.
    auto* said = pageText(doc.emptyHint, 14, secondaryOf, column);
    said->setObjectName(QStringLiteral("dashboardEmptyHint"));
    said->setAlignment(Qt::AlignHCenter);
    lines->addWidget(said);
    if (!doc.prompts.isEmpty()) {
        lines->addSpacing(6);
        // Under the centred icon and texts, each row of chips is centred too.
        lines->addWidget(promptChips(doc.prompts, onAsk, column, true));
    }
    page.column->addWidget(column, 0, Qt::AlignHCenter);
    return page.scroll;
}

// A centred message of the page without a document.
QWidget* messagePage(const QString& text, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("dashboardMessage"));
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    auto* said = pageText(text, 14, mutedOf, page);
    said->setObjectName(QStringLiteral("dashboardMessageText"));
    said->setAlignment(Qt::AlignHCenter);
    column->addWidget(said);
    column->addStretch(1);
    return page;
}

} // namespace

DashboardScreen::DashboardScreen(AppState& state, const QString& categoryId, QWidget* parent)
    : PageFrame(QStringLiteral("Dashboard"), parent)
    , m_state(state)
    , m_categoryId(categoryId)
    , m_loader(new DashboardLoader(state, categoryId, this)) {
    setObjectName(QStringLiteral("dashboardScreen"));
    // The bar has to exist before the first present(), which sets its visibility.
    m_pullBar = new PullBar(this);
    m_pullBar->hide();
    body()->addWidget(m_pullBar);
    // Connected before load() so that no change the load reports is missed. The page is brought up
    // to date before loaded() is emitted, so listeners find the new content in place.
    connect(m_loader, &LoaderBase::changed, this, [this] {
        present();
        if (!m_loader->status().loading()) Q_EMIT loaded();
    });
    // Shows a first state before the load begins: the ring, or the record if the loader already
    // has one.
    present();
    m_loader->load();
}

// Takes the calendar day from the leading digits instead of converting a time.
// "2025-03-01T22:00:00Z" stays 1 March, although in a zone at +05:30 that moment is already 2
// March. Leading spaces are allowed.
QString DashboardScreen::dueText(const QString& due) {
    // The date as written: a due day stays that day whatever the zone of its time.
    static const QRegularExpression day(QStringLiteral(R"(^\s*(\d{4})-(\d\d)-(\d\d))"));
    const auto match = day.match(due);
    // The pattern only looks at the start of the text, so the whole must also pass parseIsoDate;
    // either failure gives an empty text and no due label.
    if (!match.hasMatch() || !json::parseIsoDate(due)) return {};
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return ui::monthDayText(date);
}

// True until there is a record or a failure, so the time before load() is called counts as loading
// too.
bool DashboardScreen::loading() const {
    return !m_loader->record() && !m_loader->status().failed();
}

// Tells of a rewrite of the overview, not of a reload of the document; that is pulling(). The two
// are shown in different places, as the ring in the header and the bar at the top.
bool DashboardScreen::refreshing() const {
    return m_loader->rewriting();
}

bool DashboardScreen::pulling() const {
    return m_loader->reloading();
}

void DashboardScreen::pullToReload() {
    // Only the data page can be reloaded this way. The pulling() test keeps further wheel steps or
    // F5 presses from starting another load while a reload is running.
    if (m_mode != Mode::page || pulling()) return;
    m_loader->load();
}

void DashboardScreen::ask(const QString& question) {
    // Taken into a local before the pop, as the pop may end this screen's life; the call after it
    // then reads no member through this.
    AppState& state = m_state;
    Navigator::pop(this);
    dashboards::ask(state, question);
}

// Sets the title each time but replaces the action widget only when its kind changes, so the busy
// ring keeps turning through repeated updates.
void DashboardScreen::showHeader() {
    const std::optional<DashboardDoc>& doc = m_loader->record();
    QString title = QStringLiteral("Dashboard");
    if (doc) title = doc->icon.isEmpty() ? doc->title : doc->icon + QStringLiteral("  ") + doc->title;
    setTitle(title);
    // The button only with data; the ring in its place while a rewrite runs.
    const Action wanted = !doc || !doc->hasData ? Action::none : refreshing() ? Action::ring : Action::button;
    if (wanted == m_actionKind) return;
    m_actionKind = wanted;
    if (m_action) {
        // Later: the request may come from the button itself.
        m_action->hide();
        m_action->deleteLater();
        m_action = nullptr;
    }
    if (wanted == Action::none) return;
    if (wanted == Action::ring) {
        auto* ring = new BusyRing(18, this);
        ring->setObjectName(QStringLiteral("dashboardRefreshing"));
        m_action = ring;
    } else {
        auto* button = new IconButton(QStringLiteral("dashboardRefresh"), QStringLiteral("refresh"),
                                      QStringLiteral("Rewrite the overview now"), this);
        connect(button, &IconButton::clicked, m_loader, &DashboardLoader::rewrite);
        m_action = button;
    }
    actions()->addWidget(m_action);
    // Shown with the page it belongs to, not a turn of the event loop later.
    m_action->show();
}

// Brings the whole screen in line with the loader and can be called at any time. The data page is
// updated in place, an unchanged mode is left alone, and otherwise the old content is replaced.
void DashboardScreen::present() {
    showHeader();
    m_pullBar->setVisible(pulling());
    const std::optional<DashboardDoc>& doc = m_loader->record();
    // A record outranks the load status: if a later reload fails, the data already shown stays.
    // The failure message appears only when there has been no record at all.
    const Mode mode = doc         ? (doc->hasData ? Mode::page : Mode::empty)
                      : loading() ? Mode::loading
                                  : Mode::message;
    const Ask onAsk = [this](const QString& question) { ask(question); };
    // Updating the existing Body keeps the scroll position and an opened overview, both of which a
    // new page would lose.
    if (mode == m_mode && mode == Mode::page) {
        static_cast<Body*>(m_body)->setDocument(*doc, refreshing());
        return;
    }
    // The ring and the message have nothing that changes, so the same mode is enough to keep them;
    // an empty page is kept only if its document is equal too. The mode is empty only with a
    // record, so the dereference has a value.
    if (mode == m_mode && (mode != Mode::empty || *doc == m_emptyDoc)) return;
    m_mode = mode;
    // Remembered only for the empty mode, as the comparison above is its one use here.
    m_emptyDoc = mode == Mode::empty ? doc : std::nullopt;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // Both pointed into the old content. Clearing them lets eventFilter ignore wheel events still
    // arriving there, and leaves them null in modes that have no scroll area.
    m_scroll = nullptr;
    m_body = nullptr;
    switch (mode) {
    case Mode::loading: {
        m_content = new QWidget(this);
        auto* centre = new QVBoxLayout(m_content);
        auto* ring = new BusyRing(28, m_content);
        ring->setObjectName(QStringLiteral("dashboardLoading"));
        centre->addWidget(ring, 0, Qt::AlignCenter);
        break;
    }
    case Mode::message:
        // The page's own text: a failure of the first load says nothing more to the user.
        m_content = messagePage(loadFailed, this);
        break;
    case Mode::empty: {
        m_content = emptyPage(*doc, onAsk, this);
        break;
    }
    case Mode::page: {
        const ui::ScrollPage page = ui::scrollPage(QStringLiteral("dashboardScroll"), this);
        m_scroll = page.scroll;
        page.column->setContentsMargins(16, 12, 16, 32);
        page.column->setSpacing(0);
        // Wider than its measure, the page stands in the middle.
        auto* body = new Body(m_state, onAsk, page.content);
        body->setMaximumWidth(maxPageWidth);
        body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Filled before it joins the layout, so the page already has its cells when it first
        // appears.
        body->setDocument(*doc, refreshing());
        m_body = body;
        page.column->addWidget(m_body);
        // The wheel events of a scroll area arrive at its viewport, so the filter sits there and
        // not on the area itself.
        m_scroll->viewport()->installEventFilter(this);
        m_content = m_scroll;
        break;
    }
    }
    m_content->setAutoFillBackground(false);
    body()->addWidget(m_content, 1);
}

// Only watches the wheel. The event goes on to the base class in each case, so normal scrolling is
// unaffected.
bool DashboardScreen::eventFilter(QObject* watched, QEvent* event) {
    // A wheel push past the top of the page reloads it.
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QScrollBar* bar = m_scroll->verticalScrollBar();
        // A positive delta is a turn upwards. A page short enough to need no scrolling is always
        // at its minimum, so an upward turn reloads it as well.
        if (wheel->angleDelta().y() > 0 && bar->value() <= bar->minimum()) pullToReload();
    }
    return PageFrame::eventFilter(watched, event);
}

void DashboardScreen::keyPressEvent(QKeyEvent* event) {
    // Plain F5 only; with Ctrl, Shift or another modifier the key goes to the base class.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        pullToReload();
        return;
    }
    PageFrame::keyPressEvent(event);
}
