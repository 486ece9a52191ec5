/*
 * Reads a remembered fact from its map and words the line shown beneath it.
 */
#include "MemoryFact.h"

QString MemoryFact::subtitle() const {
    const QString recalled = QStringLiteral("recalled ") + QString::number(recalls) + QStringLiteral("×");
    return source ? *source + QStringLiteral(" · ") + recalled : recalled;
}

MemoryFact MemoryFact::fromJson(const Json& map) {
    MemoryFact fact;
    fact.id = json::optAnyText(map, "id").value_or(QString());
    fact.text = json::optAnyText(map, "text").value_or(QString());
    // Trimming serves only the test: a source of blanks alone counts as none, while " chat " is
    // stored with its blanks.
    if (auto source = json::optAnyText(map, "source"); source && !source->trimmed().isEmpty())
        fact.source = *source;
    if (const Json* recalls = json::find(map, "recalls"); recalls && recalls->is_number())
        fact.recalls = json::truncate(*recalls);
    return fact;
}
