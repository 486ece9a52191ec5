/*
 * Reads one activity log entry from either JSON form through a shared template.
 */
#include "AuditEntry.h"

#include "base/JsonNode.h"

namespace {

template <typename Map> AuditEntry read(const Map& map) {
    AuditEntry entry;
    // Assigned only when present, so a missing decision keeps the struct's default "auto"; falling
    // back to an empty text here would erase it.
    if (auto decision = json::optPlainText(map, "decision")) entry.decision = *decision;
    entry.tool = json::optPlainText(map, "tool").value_or(QString());
    entry.summary = json::optPlainText(map, "result_summary").value_or(QString()).trimmed();
    entry.at = json::dateOrNone(map, "ts");
    return entry;
}

} // namespace

AuditEntry AuditEntry::fromJson(const Json& map) {
    return read(map);
}

AuditEntry AuditEntry::fromJson(const json::Node& map) {
    return read(map);
}
