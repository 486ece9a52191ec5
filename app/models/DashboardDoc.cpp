#include "DashboardDoc.h"

#include "base/TextCaps.h"

#include <QHash>

namespace {

// The pointer leads into `map` and is valid only as long as that value is neither changed nor
// destroyed. A key that holds null still gives a pointer, so callers that treat null as missing
// test for it themselves.
const Json* at(const Json& map, std::string_view key) {
    if (!map.is_object()) return nullptr;
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &*found;
}

// A value's text form cut to `cap`; "" for none or null.
QString textOf(const Json& map, std::string_view key, qsizetype cap = caps::line) {
    const Json* value = at(map, key);
    if (!value || value->is_null()) return QString();
    // A string is read by reference, which spares a copy of the whole text before the cut; other
    // kinds are turned into text first.
    return value->is_string() ? caps::fromUtf8(value->get_ref<const std::string&>(), cap)
                              : caps::cut(json::anyText(*value), cap);
}

// A section shows a handful of entries of each of its lists: past the first few dozen an entry
// is left out when it is read, so no section builds or measures thousands.
constexpr size_t sectionEntries = 50;

// Builds a cut copy and leaves the source as it was. The limit holds for each list at each depth,
// not for the sum: a list of 120 entries keeps the first 50, and 50 lists of 50 inside one list
// still make 2500. Maps keep all their keys.
Json withListsCut(const Json& value) {
    if (value.is_array()) {
        Json out = Json::array();
        for (size_t i = 0; i < value.size() && i < sectionEntries; ++i)
            out.push_back(withListsCut(value[i]));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = withListsCut(it.value());
        return out;
    }
    return value;
}

// Gives pointers to the elements inside `map`, in their order, so the result must not outlive it.
QList<const Json*> mapsOf(const Json& map, std::string_view key) {
    QList<const Json*> out;
    const Json* list = at(map, key);
    if (!list || !list->is_array()) return out;
    for (const Json& element : *list)
        if (element.is_object()) out.append(&element);
    return out;
}

// The question a chip asks: its "prompt", or `fallback` when it has none (a null one included).
QString questionOf(const Json& map, const QString& fallback) {
    const Json* prompt = at(map, "prompt");
    // An empty prompt text counts as a prompt here and does not fall back, so read() drops such a
    // chip even when it has a label.
    return prompt && !prompt->is_null() ? textOf(map, "prompt", caps::paragraph) : fallback;
}

QList<DashboardDoc::Action> actionsOf(const Json& map) {
    QList<DashboardDoc::Action> out;
    for (const Json* action : mapsOf(map, "actions")) {
        DashboardDoc::Action row;
        row.text = textOf(*action, "text", caps::paragraph);
        const QString prompt = textOf(*action, "prompt", caps::paragraph);
        // Unlike a chip, an action with an empty prompt asks its own text.
        row.question = prompt.isEmpty() ? row.text : prompt;
        const Json* severity = at(*action, "severity");
        // Only a missing or null severity becomes "medium"; an empty text stays empty.
        row.severity =
            severity && !severity->is_null() ? textOf(*action, "severity") : QStringLiteral("medium");
        row.due = textOf(*action, "due");
        out.append(row);
    }
    return out;
}

} // namespace

// Only a value that is not a map fails. Below that, a missing or mistyped part falls back on its
// own and does not affect the others.
std::optional<DashboardDoc> DashboardDoc::read(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    DashboardDoc doc;
    doc.title = textOf(value, "title");
    if (doc.title.isEmpty()) doc.title = QStringLiteral("Dashboard");
    doc.icon = caps::cut(textOf(value, "icon"), caps::icon);
    doc.hasData = json::onlyTrue(value, "has_data");
    doc.headline = textOf(value, "headline");
    if (const Json* narrative = at(value, "narrative"); narrative && narrative->is_object()) {
        Narrative n;
        n.overview = textOf(*narrative, "overview", caps::paragraph);
        // A time that is not text or does not parse leaves `written` unset, and the rest of the
        // narrative is still kept.
        if (const Json* when = at(*narrative, "generated_at"); when && when->is_string())
            if (auto moment = json::parseIsoDate(json::toQString(when->get<std::string>())))
                n.written = moment->toLocalTime();
        n.stale = json::onlyTrue(*narrative, "stale");
        n.actions = actionsOf(*narrative);
        doc.narrative = std::move(n);
    }
    doc.actions = actionsOf(value);
    for (const Json* section : mapsOf(value, "sections")) {
        Section s;
        s.kind = textOf(*section, "kind");
        s.title = textOf(*section, "title");
        const Json* payload = at(*section, "payload");
        // The lists are cut first, so the pass over the texts only visits entries that stay.
        s.payload = payload && payload->is_object()
                        ? caps::withTextsCut(withListsCut(*payload), caps::paragraph)
                        : Json::object();
        // Read from the payload just stored, so it must follow that assignment; a payload that was
        // not a map gives an empty subtitle.
        s.subtitle = textOf(s.payload, "subtitle");
        doc.sections.append(std::move(s));
    }
    for (const Json* prompt : mapsOf(value, "prompts")) {
        // A chip that would ask nothing is left out: pressing it would close the page for an empty
        // chat.
        const QString label = textOf(*prompt, "label");
        const QString question = questionOf(*prompt, label);
        if (question.trimmed().isEmpty()) continue;
        doc.prompts.append({label, question});
    }
    // Only a missing key brings the standard hint. A null one is found by at() and read as an
    // empty text.
    doc.emptyHint = at(value, "empty_hint")
                        ? textOf(value, "empty_hint", caps::paragraph)
                        : QStringLiteral("Start a chat in this section and the dashboard fills itself in.");
    return doc;
}

// A stale narrative, or one without actions, gives way to the document's own list, which may be
// empty too.
QList<DashboardDoc::Action> DashboardDoc::todo() const {
    if (narrative && !narrative->stale && !narrative->actions.isEmpty()) return narrative->actions;
    return actions;
}

QList<DashboardDoc::Cell> DashboardDoc::cells() const {
    QList<Section> leading;
    QList<Section> rest;
    for (const Section& section : sections) {
        const bool lead = section.kind == QLatin1String("source") || section.kind == QLatin1String("hero");
        (lead ? leading : rest).append(section);
    }
    QList<Cell> out;
    QHash<QString, int> seen;
    const auto add = [&out, &seen](const QString& kind, std::optional<Section> section) {
        out.append({kind, kind + QLatin1Char('#') + QString::number(seen[kind]++), std::move(section)});
    };
    for (const Section& section : leading) {
        add(section.kind, section);
        if (section.kind != QLatin1String("hero")) continue;
        // The comparison belongs next to the hero figure it compares.
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest[i].kind != QLatin1String("compare")) continue;
            // Taking the section out of `rest` keeps it from being shown again at the end and
            // leaves the next compare section to the next hero.
            Section compare = rest.takeAt(i);
            // A copy is needed because `add` takes the kind by reference: moving `compare` into
            // the other parameter would empty its own kind before the key is built.
            const QString kind = compare.kind;
            add(kind, std::move(compare));
            break;
        }
    }
    if (!todo().isEmpty()) add(QStringLiteral("todo"), std::nullopt);
    add(QStringLiteral("overview"), std::nullopt);
    // Compare sections that no hero took are still here and keep their place among the others.
    for (const Section& section : rest)
        add(section.kind, section);
    return out;
}
