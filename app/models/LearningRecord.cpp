/*
 * Reads the learning reply into proposals, published names, insights and the state of the last
 * pass, and words the notice that follows a pass. The readers share small lookup helpers that turn
 * an absent or wrongly typed value into none, an empty text or 0. One malformed field therefore
 * leaves the rest of the record readable.
 */
#include "LearningRecord.h"

namespace {

// A missing key and a map that is no object both yield the shared null, so lookups can be chained
// without checks between them.
const Json& valueAt(const Json& map, const char* key) {
    static const Json none;
    if (!map.is_object()) return none;
    const auto it = map.find(key);
    return it == map.end() ? none : *it;
}

std::optional<QString> optTextAt(const Json& map, const char* key) {
    const Json& v = valueAt(map, key);
    if (!v.is_string()) return std::nullopt;
    return json::toQString(v.get<std::string>());
}

QString textAt(const Json& map, const char* key) {
    return optTextAt(map, key).value_or(QString());
}

// Counts the elements whatever their kind; anything but a list gives 0.
int lengthAt(const Json& map, const char* key) {
    const Json& v = valueAt(map, key);
    return v.is_array() ? int(v.size()) : 0;
}

} // namespace

LearningProposal LearningProposal::fromJson(const Json& map) {
    LearningProposal p;
    const Json& id = valueAt(map, "id");
    // Booleans, maps and lists are no id and leave it empty.
    if (id.is_string() || id.is_number()) p.id = json::anyText(id);
    p.title = optTextAt(map, "title");
    p.name = textAt(map, "name");
    p.when = textAt(map, "when");
    p.instructions = textAt(map, "instructions");
    p.evidence = lengthAt(map, "evidence");
    return p;
}

LearningRecord LearningRecord::fromJson(const Json& map) {
    LearningRecord r;
    if (const Json& list = valueAt(map, "proposals"); list.is_array())
        for (const Json& item : list)
            if (item.is_object()) r.proposals.append(LearningProposal::fromJson(item));
    // A map without a name still adds an empty text, so the list has one entry for each map.
    if (const Json& list = valueAt(map, "published"); list.is_array())
        for (const Json& item : list)
            if (item.is_object()) r.published.append(textAt(item, "name"));
    if (const Json& list = valueAt(map, "insights"); list.is_array()) {
        for (const Json& item : list) {
            if (!item.is_object()) continue;
            QStringList texts;
            if (const Json& lines = valueAt(item, "insights"); lines.is_array())
                for (const Json& line : lines)
                    if (line.is_string()) texts << json::toQString(line.get<std::string>());
            // Appended even when no texts were found, so an insight map without lines remains as
            // an empty list.
            r.insights.append(texts);
        }
    }
    // If "state" is missing this is the shared null, and the two lookups below then find nothing.
    const Json& state = valueAt(map, "state");
    if (const auto at = optTextAt(state, "last_run_at")) r.lastRunAt = json::parseIsoDate(*at);
    r.lastResult = textAt(state, "last_result");
    return r;
}

// A skipped pass ignores the counts. Otherwise only "proposal" changes with its number: 1 proposal
// without a run count reads "1 proposal from 0 conversations."
QString LearningPass::notice() const {
    if (skipped) return QStringLiteral("Nothing new to learn from yet.");
    return QString::number(proposals) + QStringLiteral(" proposal") +
           (proposals == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" from ") +
           (runs ? QString::number(*runs) : QStringLiteral("0")) + QStringLiteral(" conversations.");
}

LearningPass LearningPass::fromJson(const Json& map) {
    LearningPass pass;
    pass.skipped = json::onlyTrue(valueAt(map, "skipped"));
    pass.proposals = lengthAt(map, "proposals");
    // Stays none without a number, which keeps an unreported count apart from a real 0.
    if (const Json& runs = valueAt(map, "runs"); runs.is_number()) pass.runs = json::truncate(runs);
    return pass;
}
