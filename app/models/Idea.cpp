/*
 * Reads one idea and its evidence list from a JSON map in a single pass.
 */
#include "Idea.h"

#include "base/TextCaps.h"

Idea Idea::fromJson(const Json& map) {
    Idea idea;
    idea.id = json::optPlainText(map, "id");
    idea.title = caps::optPlainText(map, "title", caps::line).value_or(QString());
    idea.why = caps::optPlainText(map, "why", caps::paragraph);
    // Assigned only when present, so a map without a kind keeps the declared default; severity
    // works the same way.
    if (auto kind = json::optPlainText(map, "kind")) idea.kind = *kind;
    if (auto severity = json::optPlainText(map, "severity")) idea.severity = *severity;
    idea.category = caps::optPlainText(map, "category", caps::line);
    idea.status = json::optPlainText(map, "status");
    if (const Json* evidence = json::find(map, "evidence"); evidence && evidence->is_array()) {
        for (const Json& item : *evidence) {
            // Only maps become evidence; one with neither source nor label still adds an entry,
            // with an empty source.
            if (!item.is_object()) continue;
            idea.evidence.append({caps::optPlainText(item, "source", caps::line).value_or(QString()),
                                  caps::optPlainText(item, "label", caps::line)});
        }
    }
    return idea;
}
