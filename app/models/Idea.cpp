#include "Idea.h"

namespace {

// The text form of a plain value (not a map or a list); none when missing or null.
std::optional<QString> plainText(const Json& map, std::string_view key) {
    const Json* value = json::find(map, key);
    if (!value || value->is_object() || value->is_array()) return std::nullopt;
    return json::optAnyText(map, key);
}

} // namespace

Idea Idea::fromJson(const Json& map) {
    Idea idea;
    idea.id = plainText(map, "id");
    idea.title = plainText(map, "title").value_or(QString());
    idea.why = plainText(map, "why");
    if (auto kind = plainText(map, "kind")) idea.kind = *kind;
    if (auto severity = plainText(map, "severity")) idea.severity = *severity;
    idea.category = plainText(map, "category");
    idea.status = plainText(map, "status");
    if (const Json* evidence = json::find(map, "evidence"); evidence && evidence->is_array()) {
        for (const Json& item : *evidence) {
            if (!item.is_object()) continue;
            idea.evidence.append({plainText(item, "source").value_or(QString()), plainText(item, "label")});
        }
    }
    return idea;
}
