/*
 * Fills a grant from its JSON map field by field; an id or a count of the wrong kind leaves the
 * member at its default.
 */
#include "Grant.h"

#include <cmath>

Grant Grant::fromJson(const Json& map) {
    Grant grant;
    if (const Json* id = json::find(map, "id"); id && (id->is_string() || id->is_number()))
        grant.id = json::anyText(*id);
    grant.tool = json::optPlainText(map, "tool");
    grant.description = json::textOrNone(map, "description").value_or(QString());
    grant.scope = json::optPlainText(map, "scope").value_or(QString());
    grant.expiresAt = json::dateOrNone(map, "expires_at");
    if (const Json* uses = json::find(map, "uses"); uses && uses->is_number()) {
        const double value = std::trunc(uses->get<double>());
        // The bound keeps the cast to qint64 defined: 2.9 gives 2, while 1e300 leaves the count at
        // 0.
        if (std::isfinite(value) && std::abs(value) < 9e15) grant.uses = qint64(value);
    }
    return grant;
}
