/*
 * Picks the widget for one dashboard section by its kind and keeps it current as new payloads
 * arrive. makeView() builds it from m_kind; setSection() first tries to hand a new payload to the
 * present view and builds another when that fails. A kind without a view of its own goes through
 * genericCard(), which trims and rewords a copy of the payload for a CardView. For such a card
 * m_generic keeps the full payload and m_builtDense the density it was cut for, so
 * densityChanged() can cut it again.
 */
#include "DashboardSectionBody.h"

#include "BreakdownSection.h"
#include "CompareSection.h"
#include "HeroCard.h"
#include "InsightsSection.h"
#include "ItemsSection.h"
#include "MonthlySection.h"
#include "PatternSection.h"
#include "QualitySection.h"
#include "ReorderSection.h"
#include "SourceBanner.h"
#include "models/CardData.h"
#include "screens/cards/CardView.h"

#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace {

// The same ten names as the tests in makeView() and the casts in setSection(). A kind added to one
// has to be added to the others, or hasOwnView() and the view drawn disagree.
constexpr std::array ownKinds{"source",  "hero",    "monthly", "breakdown", "items",
                              "reorder", "pattern", "quality", "insights",  "compare"};
constexpr int denseCardItems = 6;

// A key as words: its underscores as blanks.
std::string inWords(std::string key) {
    std::replace(key.begin(), key.end(), '_', ' ');
    return key;
}

// A value as a reader says it: yes or no for a flag, the text form of anything else, and a map's
// entries as "key: value" with its keys in words.
std::string readableText(const Json& value) {
    if (value.is_boolean()) return value.get<bool>() ? "Yes" : "No";
    if (!value.is_object()) return json::valueText(value).toStdString();
    std::string out;
    for (auto it = value.begin(); it != value.end(); ++it) {
        // Nulls are skipped before the separator is written, so {"a_b": true, "c": null, "d":
        // false} gives "a b: Yes, d: No" without a stray comma.
        if (it.value().is_null()) continue;
        if (!out.empty()) out += ", ";
        out += inWords(it.key()) + ": " + readableText(it.value());
    }
    return out;
}

// A section of a kind without a view shows its entries as rows: a flag reads "Yes" or "No" and a
// map one "key: value" line per entry, instead of their raw text forms.
void makeReadable(Json& payload) {
    // Only flags and maps at the top level change. A "paid" of true becomes "Yes", and a "details"
    // of {"is_big": true, "note": null} becomes [["is big", "Yes"]]; numbers, texts, arrays and
    // the top-level keys stay as they are.
    for (auto it = payload.begin(); it != payload.end(); ++it) {
        Json& value = it.value();
        if (value.is_boolean()) {
            value = readableText(value);
        } else if (value.is_object()) {
            Json lines = Json::array();
            for (auto entry = value.begin(); entry != value.end(); ++entry) {
                if (!entry.value().is_null())
                    lines.push_back(Json::array({inWords(entry.key()), readableText(entry.value())}));
            }
            // The lines are gathered in an array of their own because value is the very map being
            // walked until here.
            value = std::move(lines);
        }
    }
}

// Hands a new payload to a view of its own kind.
template <typename View> bool refreshAs(QWidget* view, const Json& payload) {
    // The cast gives null for a view of another class, and the false that follows lets
    // setSection() go on to the next type.
    auto* typed = qobject_cast<View*>(view);
    if (!typed) return false;
    typed->setPayload(payload);
    return true;
}

} // namespace

DashboardSectionBody::DashboardSectionBody(AppState& state, const QString& kind, const Json& payload,
                                           Ask onAsk, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_kind(kind)
    , m_onAsk(std::move(onAsk)) {
    setObjectName(QStringLiteral("dashboardSectionBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // makeView() reads m_kind and m_onAsk, so both have to be set before this call.
    m_view = makeView(payload);
    column->addWidget(m_view);
}

bool DashboardSectionBody::hasOwnView(const QString& kind) {
    for (const char* own : ownKinds)
        if (kind == QLatin1String(own)) return true;
    return false;
}

bool DashboardSectionBody::asks(const QString& kind) {
    return kind == QLatin1String("source") || kind == QLatin1String("items") ||
           kind == QLatin1String("reorder");
}

CardData DashboardSectionBody::genericCard(const QString& kind, const Json& payload, bool dense) {
    // The edits below need an object to look up keys in, so a payload of another type is replaced
    // by an empty one. The caller's payload is not changed.
    Json copy = payload.is_object() ? payload : Json::object();
    copy.erase("title");
    copy.erase("subtitle");
    makeReadable(copy);
    if (dense) {
        // With 9 items the first 6 stay; a list of 6 or fewer is left whole.
        const auto items = copy.find("items");
        if (items != copy.end() && items->is_array() && items->size() > denseCardItems)
            *items = Json(items->begin(), items->begin() + denseCardItems);
    }
    CardData card;
    card.kind = kind;
    card.payload = std::move(copy);
    card.id = std::nullopt;
    card.interactive = true;
    return card;
}

QWidget* DashboardSectionBody::makeView(const Json& payload) {
    // A kind that asks() does not name gets an empty function instead of the callback.
    const Ask ask = asks(m_kind) ? m_onAsk : Ask();
    if (m_kind == QLatin1String("source")) return new SourceBanner(payload, ask, this);
    if (m_kind == QLatin1String("hero")) return new HeroCard(payload, this);
    if (m_kind == QLatin1String("monthly")) return new MonthlySection(payload, this);
    if (m_kind == QLatin1String("breakdown")) return new BreakdownSection(payload, this);
    if (m_kind == QLatin1String("items")) return new ItemsSection(payload, ask, this);
    if (m_kind == QLatin1String("reorder")) return new ReorderSection(payload, ask, this);
    if (m_kind == QLatin1String("pattern")) return new PatternSection(payload, this);
    if (m_kind == QLatin1String("quality")) return new QualitySection(payload, this);
    if (m_kind == QLatin1String("insights")) return new InsightsSection(payload, this);
    if (m_kind == QLatin1String("compare")) return new CompareSection(payload, this);
    m_generic = payload;
    m_builtDense = DashDensity::of(this);
    return new CardView(m_state, genericCard(m_kind, payload, m_builtDense), this);
}

void DashboardSectionBody::setSection(const QString& kind, const Json& payload) {
    if (kind == m_kind) {
        if (refreshAs<SourceBanner>(m_view, payload) || refreshAs<HeroCard>(m_view, payload) ||
            refreshAs<MonthlySection>(m_view, payload) || refreshAs<BreakdownSection>(m_view, payload) ||
            refreshAs<ItemsSection>(m_view, payload) || refreshAs<ReorderSection>(m_view, payload) ||
            refreshAs<PatternSection>(m_view, payload) || refreshAs<QualitySection>(m_view, payload) ||
            refreshAs<InsightsSection>(m_view, payload) || refreshAs<CompareSection>(m_view, payload))
            return;
        if (auto* card = qobject_cast<CardView*>(m_view)) {
            m_generic = payload;
            m_builtDense = DashDensity::of(this);
            card->setCard(genericCard(m_kind, payload, m_builtDense));
            return;
        }
    }
    // The kind has to change before makeView(), which chooses the view by it.
    m_kind = kind;
    QWidget* next = makeView(payload);
    // replaceWidget() puts the new view in the old one's place and returns the old layout item,
    // which the caller has to delete. The old widget is not deleted with it and goes on the next
    // line.
    delete layout()->replaceWidget(m_view, next);
    delete m_view;
    m_view = next;
    if (DashDensity* host = DashDensity::nearest(this)) host->adopt(m_view);
}

void DashboardSectionBody::densityChanged() {
    auto* card = qobject_cast<CardView*>(m_view);
    // Only the generic card is cut again here. It is built from m_generic because a card already
    // cut to 6 items could not get the others back.
    if (!card || DashDensity::of(this) == m_builtDense) return;
    m_builtDense = DashDensity::of(this);
    card->setCard(genericCard(m_kind, m_generic, m_builtDense));
}
