#include "AuditEntry.h"

AuditEntry AuditEntry::fromJson(const Json& map) {
    AuditEntry entry;
    if (auto decision = json::optPlainText(map, "decision")) entry.decision = *decision;
    entry.tool = json::optPlainText(map, "tool").value_or(QString());
    entry.summary = json::optPlainText(map, "result_summary").value_or(QString()).trimmed();
    entry.at = json::dateOrNone(map, "ts");
    return entry;
}
