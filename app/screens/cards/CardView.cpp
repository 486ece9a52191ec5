/*
 * Turns card data into widgets: an optional header line, a body chosen by the kind's name and a
 * count of list entries left out. The view keeps a copy of the card, and setCard compares the new
 * version with it to choose between switching controls, feeding the body in place and building
 * anew. rebuild calls makeBody, which picks a body class or falls back to label and value rows. A
 * theme change goes through restyle, which rebuilds or replaces just the header. The report state
 * and halted flag live in the view, so they outlast the bodies.
 */
#include "CardView.h"

#include "CardParts.h"
#include "Chart.h"
#include "Choices.h"
#include "FormCard.h"
#include "HtmlCard.h"
#include "LinkCards.h"
#include "PictureGrid.h"
#include "ProgressCard.h"
#include "SecretRequest.h"
#include "Stats.h"
#include "TextCards.h"
#include "theme/KeltoThemeX.h"
#include "ui/KeyedRows.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <functional>

namespace {

struct KindIcon {
    const char* kind;
    const char* icon;
};

constexpr KindIcon kIcons[] = {
    {"chart", "bar_chart_rounded"},
    {"products", "shopping_bag_outlined"},
    {"gallery", "photo_library_outlined"},
    {"map", "map_outlined"},
    {"facts", "fact_check_outlined"},
    {"comparison", "table_chart_outlined"},
    {"checklist", "checklist_rtl"},
    {"list", "list_alt"},
    {"news", "newspaper"},
    {"stats", "insights_outlined"},
    {"file", "attach_file"},
    {"files", "folder_open_outlined"},
    {"event", "event"},
    {"email_draft", "mail_outline"},
    {"summary", "notes"},
    {"form", "edit_note_outlined"},
};

// Kinds whose body draws its own top line.
constexpr const char* kNoHeader[] = {"report", "choices", "progress", "html"};

// Kinds whose body takes a card sent again under the same id in place: a progress bar moves from
// its old value, a preview loads the new page in its frame.
constexpr const char* kUpdatedInPlace[] = {"progress", "html"};

// A kind named in kUpdatedInPlace needs its own cast in setCard as well: setCard returns right
// after the casts, so without one the new payload would be stored but not shown.
bool updatedInPlace(const QString& kind) {
    for (const char* name : kUpdatedInPlace)
        if (kind == QLatin1String(name)) return true;
    return false;
}

// The fallback's text of one value: list elements one per line, a list inside joined by ": ".
QString fallbackValue(const Json& value) {
    if (!value.is_array()) return json::valueText(value);
    // [["Size", "L"], "New"] becomes the two lines "Size: L" and "New". An empty list gives an
    // empty text, which fallbackRows then drops.
    QStringList lines;
    for (const Json& element : value) {
        if (!element.is_array()) {
            lines << json::valueText(element);
            continue;
        }
        QStringList parts;
        for (const Json& inner : element)
            parts << json::valueText(inner);
        lines << parts.join(QStringLiteral(": "));
    }
    return lines.join(u'\n');
}

} // namespace

CardView::CardView(AppState& state, const CardData& card, QWidget* parent)
    : CardFrame(parent)
    , m_state(state)
    , m_card(card) {
    setObjectName(QStringLiteral("cardView"));
    // rebuild and restyle both work on m_layout, so it is set before either can run.
    m_layout = content();
    m_layout->setSpacing(0);
    ui::followTheme(this, &CardView::restyle);
    rebuild();
}

void CardView::setCard(const CardData& card) {
    // The comparisons need the old card, so they come before m_card is overwritten;
    // applyInteractive and rebuild then read the new one from m_card.
    const bool sameKindAndId = card.kind == m_card.kind && card.id == m_card.id;
    const bool samePayload = card.payload == m_card.payload;
    const bool interactiveChanged = card.interactive != m_card.interactive;
    m_card = card;
    if (sameKindAndId && samePayload) {
        // What the user typed or saved in the body stays: the flag only turns its controls on or off.
        if (interactiveChanged) applyInteractive();
        return;
    }
    // Both of these kinds also stand in kNoHeader, so no header with an old title is left over
    // when the body alone is updated.
    if (sameKindAndId && m_body && updatedInPlace(card.kind)) {
        if (auto* progress = qobject_cast<ProgressCard*>(m_body))
            progress->setPayload(card.payload);
        else if (auto* html = qobject_cast<HtmlCard*>(m_body))
            html->setPayload(card.payload);
        return;
    }
    rebuild();
}

void CardView::setRunHalted(bool halted) {
    // Stored even when the body is no progress card, because makeBody hands the flag to one built
    // later. It stays as it is through setCard until this is called again.
    m_runHalted = halted;
    if (auto* progress = qobject_cast<ProgressCard*>(m_body)) progress->setHalted(halted);
}

// Form and choices are the two kinds that makeBody builds with the interactive flag. Another kind
// that takes it needs a branch here, or a card sent again with just the flag changed would keep
// its old controls.
void CardView::applyInteractive() {
    if (auto* form = qobject_cast<FormCard*>(m_body))
        form->setInteractive(m_card.interactive);
    else if (auto* choices = qobject_cast<Choices*>(m_body))
        choices->setInteractive(m_card.interactive);
}

void CardView::restyle() {
    // Bodies that hold what the user did or saw (a typed or saved password, a loaded page, a
    // moving bar) follow the theme themselves; the others are drawn anew (a form's typed answers
    // live in its memory, a report's expanded flag in its place).
    if (m_body && m_body->property("restylesItself").toBool()) {
        // Direct children only, so that a widget of the same name deeper in a body is not taken
        // for this header.
        if (QWidget* head = findChild<QWidget*>(QStringLiteral("cardHeader"), Qt::FindDirectChildrenOnly)) {
            // replaceWidget hands back the layout item of the old header, which the caller must
            // delete; the old widget is not deleted with it.
            delete m_layout->replaceWidget(head, header());
            // deleteLater leaves the old header a child of this view until the event loop runs.
            // With its name kept, a second theme change before then could find it instead of the
            // new one, and without hide it would stay visible outside the layout.
            head->setObjectName(QString());
            head->hide();
            head->deleteLater();
        }
        return;
    }
    rebuild();
}

bool CardView::showsHeader(const CardData& card) {
    if (json::absent(card.payload, "title")) return false;
    for (const char* kind : kNoHeader)
        if (card.kind == QLatin1String(kind)) return false;
    return true;
}

QString CardView::iconFor(const QString& kind) {
    for (const KindIcon& entry : kIcons)
        if (kind == QLatin1String(entry.kind)) return QLatin1String(entry.icon);
    return {};
}

std::vector<std::pair<QString, QString>> CardView::fallbackRows(const Json& payload) {
    std::vector<std::pair<QString, QString>> rows;
    if (!payload.is_object()) return rows;
    for (auto it = payload.begin(); it != payload.end(); ++it) {
        // The title is left out because the header shows it: no kind that ends in the fallback
        // stands in kNoHeader.
        if (it.key() == "title" || it.value().is_null()) continue;
        const QString value = fallbackValue(it.value());
        if (value.isEmpty()) continue;
        rows.emplace_back(json::toQString(it.key()).replace(u'_', u' '), value);
    }
    return rows;
}

void CardView::rebuild() {
    ::clearLater(m_layout);
    if (showsHeader(m_card)) {
        m_layout->addWidget(header());
        m_layout->addSpacing(10);
    }
    // A chart draws every point within its width at a bounded cost, so it keeps them all.
    qsizetype hidden = 0;
    const bool whole = m_card.kind == QLatin1String("chart") || m_card.kind == QLatin1String("html");
    // Each its own call: one conditional of the payload and a capped copy would copy the payload.
    if (whole)
        m_body = makeBody(m_card.payload);
    else
        m_body = makeBody(cards::capLists(m_card.payload, maxItems, maxNestedItems, hidden));
    m_layout->addWidget(m_body);
    // A list of 60 entries is cut to maxItems, 50, and leaves hidden at 10, which adds "… 10 more"
    // under the body. A payload passed on whole leaves hidden at 0.
    if (hidden > 0) {
        QLabel* more = cards::exactLabel(cards::moreText(hidden), 12, QFont::Normal,
                                         KeltoThemeX::tokens().textMuted, this);
        more->setObjectName(QStringLiteral("cardMore"));
        m_layout->addSpacing(6);
        m_layout->addWidget(more);
    }
}

// The colours are read from the theme at this moment and not followed, which is why restyle asks
// for a new header.
QWidget* CardView::header() {
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("cardHeader"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (const QString icon = iconFor(m_card.kind); !icon.isEmpty()) {
        QLabel* label = cards::iconLabel(icon, tokens.accent, 16, row);
        label->setObjectName(QStringLiteral("cardIcon"));
        layout->addWidget(label, 0, Qt::AlignTop);
    }
    QLabel* title =
        cards::textLabel(cards::textOr(m_card.payload, "title"), 15, QFont::DemiBold, tokens.text, row);
    title->setObjectName(QStringLiteral("cardTitle"));
    layout->addWidget(title, 1);
    return row;
}

// The payload may be a capped temporary that ends with rebuild's call, so a body must copy what it
// needs from it and keep no reference.
QWidget* CardView::makeBody(const Json& payload) {
    const QString& kind = m_card.kind;
    using Build = std::function<QWidget*()>;
    // The builders capture locals by reference, so the table is made per call and must not outlive
    // it. Just the matching builder runs; the others create no widget.
    const std::pair<const char*, Build> bodies[] = {
        {"progress",
         [&] {
             auto* progress = new ProgressCard(payload, this);
             // A card rebuilt after its run ended must not start moving again.
             progress->setHalted(m_runHalted);
             return progress;
         }},
        {"facts", [&] { return cards::factsBody(payload, this); }},
        {"comparison", [&] { return cards::comparisonBody(payload, this); }},
        {"checklist", [&] { return cards::checklistBody(payload, this); }},
        {"list", [&] { return listBody(payload); }},
        {"news", [&] { return listBody(payload); }},
        {"chart", [&] { return new Chart(payload, this); }},
        {"products", [&] { return cards::products(m_state, cards::mapsAt(payload, "items"), this); }},
        {"choices", [&] { return new Choices(m_state, payload, m_card.interactive, this); }},
        {"gallery", [&] { return new PictureGrid(m_state, cards::mapsAt(payload, "items"), this); }},
        {"map", [&] { return cards::mapCard(m_state, payload, this); }},
        {"stats", [&] { return new Stats(cards::mapsAt(payload, "stats"), this); }},
        {"report",
         [&] {
             // m_report is handed in from the view, so a report built anew after a theme change
             // can open as the old one stood.
             return new Report(m_state, m_report, cards::textOr(payload, "title", QStringLiteral("Report")),
                               cards::optText(payload, "subtitle"), cards::mapsAt(payload, "sections"),
                               cards::mapsAt(payload, "stats"), this);
         }},
        {"file", [&] { return cards::fileTile(m_state, payload, this); }},
        {"files", [&] { return cards::fileList(m_state, cards::mapsAt(payload, "items"), this); }},
        {"summary", [&] { return cards::summaryBody(m_state, payload, this); }},
        {"email_draft", [&] { return cards::emailDraftBody(payload, this); }},
        {"event", [&] { return cards::eventBody(payload, this); }},
        {"form",
         [&] {
             return new FormCard(payload, m_card.interactive, FormCard::sendVia(m_state), m_card.id, this);
         }},
        {"html", [&] { return new HtmlCard(m_state, payload, this); }},
        {"secret_request", [&] { return cards::secretRequest(m_state, payload, this); }},
    };
    QWidget* widget = nullptr;
    QString drawn = QStringLiteral("fallback");
    for (const auto& [name, build] : bodies) {
        if (kind == QLatin1String(name)) {
            widget = build();
            drawn = kind;
            break;
        }
    }
    // An unknown kind, or a builder that gave nullptr, still gets a body, so rebuild has a widget
    // to add.
    if (!widget) widget = fallbackBody(payload);
    widget->setProperty("cardBody", drawn);
    return widget;
}

QWidget* CardView::listBody(const Json& payload) {
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A loose entry "Berlin" goes on as {"title": "Berlin"}, so listItem is given a map in both
    // cases.
    for (const Json& entry : cards::listAt(payload, "items")) {
        // A loose entry is a result with only its title.
        const Json item = entry.is_object() ? entry : Json{{"title", json::toStd(json::valueText(entry))}};
        layout->addWidget(cards::listItem(m_state, item, body));
    }
    return body;
}

QWidget* CardView::fallbackBody(const Json& payload) {
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto rows = fallbackRows(payload);
    // capLists cuts lists but not the number of keys in a map, so the rows are limited here: 70
    // rows show 50 and "… 20 more".
    const std::size_t shown = std::min(rows.size(), std::size_t(maxItems));
    for (std::size_t i = 0; i < shown; ++i)
        if (QWidget* row = cards::kv(rows[i].first, rows[i].second, false, body)) layout->addWidget(row);
    if (shown < rows.size()) {
        QLabel* more = cards::exactLabel(cards::moreText(qsizetype(rows.size() - shown)), 12, QFont::Normal,
                                         KeltoThemeX::tokens().textMuted, body);
        more->setObjectName(QStringLiteral("cardMore"));
        layout->addWidget(more);
    }
    return body;
}
