#include "CardView.h"

#include "CardParts.h"
#include "Chart.h"
#include "Choices.h"
#include "FormCard.h"
#include "HtmlCard.h"
#include "LinkCards.h"
#include "PictureGrid.h"
#include "SecretRequest.h"
#include "Stats.h"
#include "TextCards.h"
#include "theme/KeltoThemeX.h"
#include "ui/Texts.h"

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

bool sameCard(const CardData& a, const CardData& b) {
    return a.kind == b.kind && a.payload == b.payload && a.id == b.id && a.interactive == b.interactive;
}

// The fallback's text of one value: list elements one per line, a list inside joined by ": ".
QString fallbackValue(const Json& value) {
    if (!value.is_array()) return json::valueText(value);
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
    m_layout = content();
    m_layout->setSpacing(0);
    connect(KeltoThemeX::instance(), &KeltoThemeX::changed, this, &CardView::rebuild);
    rebuild();
}

void CardView::setCard(const CardData& card) {
    if (sameCard(card, m_card)) return;
    m_card = card;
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
        if (it.key() == "title" || it.value().is_null()) continue;
        const QString value = fallbackValue(it.value());
        if (value.isEmpty()) continue;
        rows.emplace_back(json::toQString(it.key()).replace(u'_', u' '), value);
    }
    return rows;
}

void CardView::rebuild() {
    cards::clearLater(m_layout);
    if (showsHeader(m_card)) {
        m_layout->addWidget(header());
        m_layout->addSpacing(10);
    }
    m_layout->addWidget(body());
}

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

QWidget* CardView::body() {
    const Json& payload = m_card.payload;
    const QString& kind = m_card.kind;
    using Build = std::function<QWidget*()>;
    const std::pair<const char*, Build> bodies[] = {
        {"facts", [&] { return cards::factsBody(payload, this); }},
        {"comparison", [&] { return cards::comparisonBody(payload, this); }},
        {"checklist", [&] { return cards::checklistBody(payload, this); }},
        {"list", [&] { return listBody(); }},
        {"news", [&] { return listBody(); }},
        {"chart", [&] { return new Chart(payload, this); }},
        {"products", [&] { return cards::products(m_state, cards::mapsAt(payload, "items"), this); }},
        {"choices", [&] { return new Choices(m_state, payload, m_card.interactive, this); }},
        {"gallery", [&] { return new PictureGrid(m_state, cards::mapsAt(payload, "items"), this); }},
        {"map", [&] { return cards::mapCard(m_state, payload, this); }},
        {"stats", [&] { return new Stats(cards::mapsAt(payload, "stats"), this); }},
        {"report",
         [&] {
             return new Report(m_state, m_report, cards::textOr(payload, "title", QStringLiteral("Report")),
                               cards::optText(payload, "subtitle"), cards::mapsAt(payload, "sections"),
                               cards::mapsAt(payload, "stats"), this);
         }},
        {"file", [&] { return cards::fileTile(m_state, payload, this); }},
        {"files", [&] { return cards::fileList(m_state, cards::mapsAt(payload, "items"), this); }},
        {"summary", [&] { return cards::summaryBody(payload, this); }},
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
    // Kinds whose bodies are not part of this family yet show their rows until they arrive.
    if (!widget) widget = fallbackBody();
    widget->setProperty("cardBody", drawn);
    return widget;
}

QWidget* CardView::listBody() {
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const Json& entry : cards::listAt(m_card.payload, "items")) {
        // A loose entry is a result with only its title.
        const Json item = entry.is_object() ? entry : Json{{"title", json::toStd(json::valueText(entry))}};
        layout->addWidget(cards::listItem(m_state, item, body));
    }
    return body;
}

QWidget* CardView::fallbackBody() {
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto& [label, value] : fallbackRows(m_card.payload))
        if (QWidget* row = cards::kv(label, value, false, body)) layout->addWidget(row);
    return body;
}
