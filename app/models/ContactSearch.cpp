/*
 * Reads the answer of a contacts search in one pass, keeping the order of the matches. The parts
 * are independent: a missing or mistyped list of contacts or filters stays empty, while the total
 * and the error are still read.
 */
#include "ContactSearch.h"

#include <QStringList>

ContactSearch ContactSearch::fromJson(const Json& map) {
    ContactSearch search;
    if (!map.is_object()) return search;
    if (const Json* list = json::find(map, "contacts"); list && list->is_array()) {
        // An upper bound, since elements that are not maps are skipped below.
        search.contacts.reserve(qsizetype(list->size()));
        for (const Json& item : *list)
            if (item.is_object()) search.contacts.append(Contact::fromJson(item));
    }
    search.total = Contact::count(map, "total");
    if (const Json* filters = json::find(map, "filters"); filters && filters->is_object()) {
        for (auto it = filters->begin(); it != filters->end(); ++it) {
            QString value;
            if (it.value().is_array()) {
                QStringList parts;
                for (const Json& part : it.value())
                    parts << json::valueText(part);
                // A filter "seniority" holding ["vp", "director"] is kept as the pair "seniority"
                // and "vp/director".
                value = parts.join(QLatin1Char('/'));
            } else {
                value = json::valueText(it.value());
            }
            search.filters.append({json::toQString(it.key()), value});
        }
    }
    if (const Json* error = json::find(map, "error")) search.error = json::valueText(*error);
    return search;
}
