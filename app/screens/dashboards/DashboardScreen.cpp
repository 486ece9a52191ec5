#include "DashboardScreen.h"

#include "DashGrid.h"
#include "DashboardSectionBody.h"
#include "SectionFrames.h"
#include "SectionHeader.h"
#include "SectionReaders.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Chip.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/WrapLayout.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <exception>
#include <functional>

using namespace dash;

namespace {

using Ask = std::function<void(const QString&)>;

constexpr int maxPageWidth = 1440;
constexpr int denseOverviewLines = 8;
constexpr int longOverview = 220;

const QString loadFailed = QStringLiteral("Could not load this dashboard.");

// A narrative map, or none for anything else.
const Json* narrativeOf(const Json& doc) {
    const Json* narrative = at(doc, "narrative");
    return narrative && narrative->is_object() ? narrative : nullptr;
}

// The payload of a section: its "payload" map, or an empty one.
Json payloadOf(const Json& section) {
    const Json* payload = at(section, "payload");
    return payload && payload->is_object() ? *payload : Json::object();
}

// One planned cell: its kind and, for a section cell, the section.
struct Plan {
    QString kind;
    std::optional<Json> section;
};

QList<Plan> planCells(const Json& doc) {
    QList<Json> rest;
    QList<Json> leading;
    for (const Json& section : readMaps(doc, "sections")) {
        const QString kind = readText(section, "kind");
        (kind == QLatin1String("source") || kind == QLatin1String("hero") ? leading : rest).append(section);
    }
    QList<Plan> out;
    for (const Json& section : leading) {
        const QString kind = readText(section, "kind");
        out.append({kind, section});
        if (kind != QLatin1String("hero")) continue;
        // The comparison belongs next to the hero figure it compares.
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (readText(rest[i], "kind") != QLatin1String("compare")) continue;
            out.append({QStringLiteral("compare"), rest.takeAt(i)});
            break;
        }
    }
    if (!DashboardScreen::todoActions(doc).isEmpty()) out.append({QStringLiteral("todo"), std::nullopt});
    out.append({QStringLiteral("overview"), std::nullopt});
    for (const Json& section : rest)
        out.append({readText(section, "kind"), section});
    return out;
}

// A rounded panel in one of the page's three looks, drawn from the current theme.
class Panel : public QWidget {
public:
    enum class Look { muted, accent, plain };
    Panel(Look look, QWidget* parent)
        : QWidget(parent)
        , m_look(look) {
        connect(KeltoThemeX::instance(), &KeltoThemeX::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QColor fill = t.surfaceAlt;
        QColor edge = Qt::transparent;
        if (m_look == Look::accent) {
            fill = t.accent;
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
        connect(KeltoThemeX::instance(), &KeltoThemeX::changed, this, qOverload<>(&QWidget::update));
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
        connect(KeltoThemeX::instance(), &KeltoThemeX::changed, this, qOverload<>(&QWidget::update));
    }
    TokenOf ink() const { return m_ink; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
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
        connect(KeltoThemeX::instance(), &KeltoThemeX::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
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
        connect(KeltoThemeX::instance(), &KeltoThemeX::changed, this, qOverload<>(&QWidget::update));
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
QWidget* promptChips(const QList<Json>& prompts, const Ask& onAsk, QWidget* parent, bool centred = false) {
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("dashboardPrompts"));
    auto* flow = new WrapLayout(8, 8, holder);
    flow->setContentsMargins(0, 0, 0, 0);
    if (centred) flow->setAlignment(Qt::AlignHCenter);
    for (const Json& prompt : prompts) {
        const QString label = readText(prompt, "label");
        const QString question = at(prompt, "prompt") ? readText(prompt, "prompt") : label;
        // A chip that would ask nothing (a null or empty "prompt") is left out: pressing it would
        // only close the page on an empty chat.
        if (question.isEmpty()) continue;
        auto* chip = new Chip(label, {}, holder);
        chip->setObjectName(QStringLiteral("askChip"));
        chip->setAccessibleName(label);
        QObject::connect(chip, &Chip::clicked, holder, [onAsk, question] { onAsk(question); });
        flow->addWidget(chip);
    }
    return holder;
}

// The narrative overview: a notice while it is rewritten, the text, or a note that it comes later.
class OverviewCard : public QWidget, public DenseView {
public:
    OverviewCard(const Json* narrative, bool rewriting, QWidget* parent)
        : QWidget(parent)
        , m_rewriting(rewriting) {
        setObjectName(QStringLiteral("overviewCard"));
        if (narrative) {
            m_overview = readText(*narrative, "overview");
            if (const Json* when = at(*narrative, "generated_at"); when && when->is_string())
                if (auto moment = json::parseIsoDate(json::toQString(when->get<std::string>())))
                    m_written = moment->toLocalTime();
        }
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(new SectionHeader(QStringLiteral("In short"), std::nullopt, std::nullopt, this));
        column->addSpacing(6);
        rebuild();
    }

    void setRewriting(bool rewriting) {
        if (rewriting == m_rewriting) return;
        m_rewriting = rewriting;
        rebuild();
    }
    void densityChanged() override {
        if (m_builtDense != DashDensity::of(this)) rebuild();
    }

private:
    void rebuild() {
        const bool dense = DashDensity::of(this);
        m_builtDense = dense;
        if (m_panel) {
            // Later: the request may come from the panel's own "more" button.
            m_panel->hide();
            m_panel->deleteLater();
        }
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
                auto* more = new QToolButton(m_panel);
                more->setObjectName(QStringLiteral("overviewMore"));
                more->setAutoRaise(true);
                more->setCursor(Qt::PointingHandCursor);
                more->setFont(ui::textFont(12, QFont::DemiBold));
                more->setText(m_expanded ? QStringLiteral("less") : QStringLiteral("more"));
                connect(more, &QToolButton::clicked, this, [this] {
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
        layout()->addWidget(m_panel);
    }

    QString m_overview;
    std::optional<QDateTime> m_written;
    bool m_rewriting = false;
    bool m_expanded = false;
    std::optional<bool> m_builtDense;
    Panel* m_panel = nullptr;
};

// One to-do row: severity dot, text, due date and an outward arrow; pressing it asks its question.
class ActionRow : public QWidget {
public:
    ActionRow(const Json& action, const Ask& onTap, QWidget* parent)
        : QWidget(parent) {
        const QString text = readText(action, "text");
        m_question =
            at(action, "prompt") && !readText(action, "prompt").isEmpty() ? readText(action, "prompt") : text;
        m_onTap = onTap;
        const Json* given = at(action, "severity");
        const QString severity = given && !given->is_null() ? readText(given) : QStringLiteral("medium");
        setObjectName(QStringLiteral("todoRow"));
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(14, 12, 14, 12);
        line->setSpacing(10);
        auto* dot = new Dot(severity == QLatin1String("high")     ? dangerOf
                            : severity == QLatin1String("medium") ? warningOf
                                                                  : mutedOf,
                            this);
        dot->setObjectName(QStringLiteral("todoDot"));
        dot->setAccessibleDescription(severity);
        line->addWidget(dot, 0, Qt::AlignVCenter);
        line->addWidget(pageText(text, 14, textOf, this), 1);
        if (const QString due = DashboardScreen::dueText(readText(action, "due")); !due.isEmpty()) {
            auto* when = pageText(due, 12, mutedOf, this);
            when->setObjectName(QStringLiteral("todoDue"));
            line->addWidget(when);
        }
        line->addWidget(new Glyph(QStringLiteral("north_east"), 16, mutedOf, this));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap(m_question);
    }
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

QWidget* todoCard(const QList<Json>& actions, const Ask& onAsk, QWidget* parent) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("todoCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new SectionHeader(QStringLiteral("To do"), std::nullopt, QString::number(actions.size()), card));
    column->addSpacing(6);
    auto* panel = new Panel(Panel::Look::plain, card);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 2, 0, 2);
    rows->setSpacing(0);
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (i > 0) rows->addWidget(new Divider(panel));
        rows->addWidget(new ActionRow(actions[i], onAsk, panel));
    }
    column->addWidget(panel);
    return card;
}

// One section of the grid: its header (never for the source banner) and the view of its kind.
QWidget* sectionCell(AppState& state, const Json& section, const Ask& onAsk, QWidget* parent) {
    auto* cell = new QWidget(parent);
    cell->setObjectName(QStringLiteral("dashboardSection"));
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString kind = readText(section, "kind");
    const QString title = readText(section, "title");
    const Json payload = payloadOf(section);
    if (kind != QLatin1String("source") && !title.isEmpty()) {
        const QString subtitle = readText(payload, "subtitle");
        column->addWidget(new SectionHeader(
            title, subtitle.isEmpty() ? std::nullopt : std::optional(subtitle), std::nullopt, cell));
        column->addSpacing(6);
    }
    column->addWidget(new DashboardSectionBody(state, kind, payload, onAsk, cell));
    return cell;
}

// The page with data: the headline, the grid of cells and the suggested questions.
class Body : public QWidget {
public:
    Body(AppState& state, const Json& doc, const Ask& onAsk, bool refreshing, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("dashboardBody"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* headline = pageText(readText(doc, "headline"), 15, secondaryOf, this);
        headline->setObjectName(QStringLiteral("dashboardHeadline"));
        column->addWidget(headline);
        column->addSpacing(10);
        m_grid = new DashGrid(this);
        m_grid->setObjectName(QStringLiteral("dashboardGrid"));
        QList<DashGrid::Cell> cells;
        const bool stale = DashboardScreen::isStale(&doc);
        for (const Plan& plan : planCells(doc)) {
            QWidget* view = nullptr;
            if (plan.section) {
                view = sectionCell(state, *plan.section, onAsk, nullptr);
            } else if (plan.kind == QLatin1String("todo")) {
                view = todoCard(DashboardScreen::todoActions(doc), onAsk, nullptr);
            } else {
                m_overview = new OverviewCard(narrativeOf(doc), stale || refreshing, nullptr);
                view = m_overview;
            }
            cells.append({plan.kind, view});
        }
        // The grid takes the cells in and tells them its density.
        m_grid->setCells(cells);
        column->addWidget(m_grid);
        const QList<Json> prompts = readMaps(doc, "prompts");
        if (!prompts.isEmpty()) {
            column->addSpacing(18);
            column->addWidget(
                new SectionHeader(QStringLiteral("Ask about this"), std::nullopt, std::nullopt, this));
            column->addSpacing(8);
            column->addWidget(promptChips(prompts, onAsk, this));
        }
        column->addStretch(1);
        m_stale = stale;
    }

    void setRefreshing(bool refreshing) { m_overview->setRewriting(m_stale || refreshing); }

private:
    DashGrid* m_grid = nullptr;
    OverviewCard* m_overview = nullptr;
    bool m_stale = false;
};

// The page of a document without data: its icon, a note, the hint and the suggested questions.
QWidget* emptyPage(const Json& doc, const Ask& onAsk, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("dashboardEmpty"));
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(16, 24, 16, 24);
    auto* column = new QWidget(page);
    column->setMaximumWidth(520);
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(10);
    lines->addStretch(1);
    if (const QString icon = readText(doc, "icon"); !icon.isEmpty()) {
        auto* big = pageText(icon, 44, textOf, column);
        big->setAlignment(Qt::AlignHCenter);
        lines->addWidget(big);
    }
    auto* note = pageText(QStringLiteral("Nothing here yet"), 20, textOf, column, QFont::DemiBold);
    note->setAlignment(Qt::AlignHCenter);
    lines->addWidget(note);
    const QString hint =
        at(doc, "empty_hint")
            ? readText(doc, "empty_hint")
            : QStringLiteral("Start a chat in this section and the dashboard fills itself in.");
    auto* said = pageText(hint, 14, secondaryOf, column);
    said->setObjectName(QStringLiteral("dashboardEmptyHint"));
    said->setAlignment(Qt::AlignHCenter);
    lines->addWidget(said);
    if (const QList<Json> prompts = readMaps(doc, "prompts"); !prompts.isEmpty()) {
        lines->addSpacing(6);
        // Under the centred icon and texts, each row of chips is centred too.
        lines->addWidget(promptChips(prompts, onAsk, column, true));
    }
    lines->addStretch(1);
    outer->addStretch(1);
    outer->addWidget(column, 1000);
    outer->addStretch(1);
    return page;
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

DashboardScreen::DashboardScreen(AppState* state, const QString& categoryId, QWidget* parent)
    : PageFrame(QStringLiteral("Dashboard"), parent)
    , m_state(*state)
    , m_categoryId(categoryId) {
    setObjectName(QStringLiteral("dashboardScreen"));
    m_pullBar = new PullBar(this);
    m_pullBar->hide();
    body()->addWidget(m_pullBar);
    present();
    load(false);
}

bool DashboardScreen::isStale(const Json* doc) {
    if (!doc) return false;
    const Json* narrative = narrativeOf(*doc);
    return narrative && json::onlyTrue(*narrative, "stale");
}

QStringList DashboardScreen::cellKinds(const Json& doc) {
    QStringList out;
    for (const Plan& plan : planCells(doc))
        out.append(plan.kind);
    return out;
}

QList<Json> DashboardScreen::todoActions(const Json& doc) {
    if (!isStale(&doc)) {
        if (const Json* narrative = narrativeOf(doc)) {
            QList<Json> own = readMaps(*narrative, "actions");
            if (!own.isEmpty()) return own;
        }
    }
    return readMaps(doc, "actions");
}

QString DashboardScreen::dueText(const QString& due) {
    // The date as written: a due day stays that day whatever the zone of its time.
    static const QRegularExpression day(QStringLiteral(R"(^\s*(\d{4})-(\d\d)-(\d\d))"));
    const auto match = day.match(due);
    if (!match.hasMatch() || !json::parseIsoDate(due)) return {};
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return QLocale().toString(date, QStringLiteral("MMM d"));
}

void DashboardScreen::pullToReload() {
    if (m_mode != Mode::page || m_pulling) return;
    m_pulling = true;
    m_pullBar->show();
    load(false);
}

void DashboardScreen::load(bool refresh) {
    if (refresh) {
        m_refreshing = true;
        present();
    }
    auto done = [this, refresh](ApiResult<Json> result) {
        bool failed = !result.ok() || !result.value().is_object();
        try {
            if (!failed) {
                m_doc = std::move(result).value();
                m_error.reset();
                // The menu, the left panel and the life overview follow the rewrite.
                if (refresh) m_state.loadDashboards();
                if (!refresh && !m_autoRefreshed && isStale(&*m_doc)) {
                    m_autoRefreshed = true;
                    m_loading = false;
                    load(true);
                }
            }
        } catch (const std::exception&) {
            failed = true;
        }
        // A document already shown stays as it was.
        if (failed && !m_doc) m_error = loadFailed;
        m_loading = false;
        m_refreshing = false;
        if (!refresh) {
            m_pulling = false;
            m_pullBar->hide();
        }
        present();
        Q_EMIT loaded();
    };
    if (refresh)
        m_state.rewriteDashboard(m_categoryId, this, std::move(done));
    else
        m_state.fetchDashboard(m_categoryId, this, std::move(done));
}

void DashboardScreen::ask(const QString& question) {
    AppState& state = m_state;
    Navigator::pop(this);
    state.askFromDashboard(question);
}

void DashboardScreen::showHeader() {
    QString title = QStringLiteral("Dashboard");
    if (m_doc) {
        if (const QString named = readText(*m_doc, "title"); !named.isEmpty()) title = named;
        if (const QString icon = readText(*m_doc, "icon"); !icon.isEmpty())
            title = icon + QStringLiteral("  ") + title;
    }
    setTitle(title);
    // The button only with data; the ring in its place while a rewrite runs.
    const Action wanted = !m_doc || !json::onlyTrue(*m_doc, "has_data") ? Action::none
                          : m_refreshing                                ? Action::ring
                                                                        : Action::button;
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
        connect(button, &IconButton::clicked, this, [this] { load(true); });
        m_action = button;
    }
    actions()->addWidget(m_action);
    // Shown with the page it belongs to, not a turn of the event loop later.
    m_action->show();
}

void DashboardScreen::present() {
    showHeader();
    const Mode mode = m_loading                            ? Mode::loading
                      : !m_doc                             ? Mode::message
                      : json::onlyTrue(*m_doc, "has_data") ? Mode::page
                                                           : Mode::empty;
    if (mode == m_mode && m_doc == m_shownDoc) {
        if (auto* body = dynamic_cast<Body*>(m_body)) body->setRefreshing(m_refreshing);
        return;
    }
    m_mode = mode;
    m_shownDoc = m_doc;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_scroll = nullptr;
    m_body = nullptr;
    const Ask onAsk = [this](const QString& question) { ask(question); };
    switch (mode) {
    case Mode::none:
    case Mode::loading: {
        m_content = new QWidget(this);
        auto* centre = new QVBoxLayout(m_content);
        auto* ring = new BusyRing(28, m_content);
        ring->setObjectName(QStringLiteral("dashboardLoading"));
        centre->addWidget(ring, 0, Qt::AlignCenter);
        break;
    }
    case Mode::message:
        m_content = messagePage(m_error.value_or(QStringLiteral("No dashboard for this section.")), this);
        break;
    case Mode::empty: {
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setWidget(emptyPage(*m_doc, onAsk, m_scroll));
        m_content = m_scroll;
        m_scroll = nullptr;
        break;
    }
    case Mode::page: {
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("dashboardScroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* holder = new QWidget(m_scroll);
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(16, 12, 16, 32);
        row->setSpacing(0);
        m_body = new Body(m_state, *m_doc, onAsk, m_refreshing, holder);
        m_body->setMaximumWidth(maxPageWidth);
        m_body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        row->addStretch(1);
        row->addWidget(m_body, 1000);
        row->addStretch(1);
        m_scroll->setWidget(holder);
        m_scroll->viewport()->installEventFilter(this);
        m_content = m_scroll;
        break;
    }
    }
    m_content->setAutoFillBackground(false);
    body()->addWidget(m_content, 1);
}

bool DashboardScreen::eventFilter(QObject* watched, QEvent* event) {
    // A wheel push past the top of the page reloads it.
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QScrollBar* bar = m_scroll->verticalScrollBar();
        if (wheel->angleDelta().y() > 0 && bar->value() <= bar->minimum()) pullToReload();
    }
    return PageFrame::eventFilter(watched, event);
}

void DashboardScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        pullToReload();
        return;
    }
    PageFrame::keyPressEvent(event);
}
