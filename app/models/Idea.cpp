#include "Idea.h"

Idea Idea::fromJson(const Json& map) {
    Idea idea;
    idea.id = json::optPlainText(map, "id");
    idea.title = json::optPlainText(map, "title").value_or(QString());
    idea.why = json::optPlainText(map, "why");
    if (auto kind = json::optPlainText(map, "kind")) idea.kind = *kind;
    if (auto severity = json::optPlainText(map, "severity")) idea.severity = *severity;
    idea.category = json::optPlainText(map, "category");
    idea.status = json::optPlainText(map, "status");
    if (const Json* evidence = json::find(map, "evidence"); evidence && evidence->is_array()) {
        for (const Json& item : *evidence) {
            if (!item.is_object()) continue;
            idea.evidence.append(
                {json::optPlainText(item, "source").value_or(QString()), json::optPlainText(item, "label")});
        }
    }
    return idea;
}
