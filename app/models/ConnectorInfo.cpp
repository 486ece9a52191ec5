/*
 * Turns the description of an outside app into a ConnectorInfo, with one template serving both
 * JSON forms. The id and name go through the required readers, the other fields through readers
 * that take a missing value. The nested accounts are read by ConnectedAccount::fromJson for the
 * same form.
 */
#include "ConnectorInfo.h"

#include "base/TextCaps.h"

namespace {

// An element of json::objectList: a pointer for the generic value, the node itself else.
const Json& mapOf(const Json* map) {
    return *map;
}
const json::Node& mapOf(const json::Node& map) {
    return map;
}

template <typename Map> ConnectorInfo readConnector(const Map& map) {
    ConnectorInfo c;
    c.id = json::requiredText(map, "id");
    c.name = caps::requiredText(map, "name", caps::line);
    // This fallback and the one for `status` repeat the initialisers in the struct, so change them
    // together.
    c.auth = json::text(map, "auth", QStringLiteral("oauth"));
    c.connected = json::boolean(map, "connected", false);
    c.description = caps::text(map, "description", caps::paragraph);
    c.notes = caps::text(map, "notes", caps::paragraph);
    c.status = json::text(map, "status", QStringLiteral("available"));
    c.requestUrl = json::text(map, "request_url");
    c.logo = json::text(map, "logo");
    c.slug = json::text(map, "slug");
    for (const auto& account : json::objectList(map, "accounts"))
        c.accounts << ConnectedAccount::fromJson(mapOf(account));
    return c;
}

} // namespace

ConnectorInfo ConnectorInfo::fromJson(const Json& map) {
    return readConnector(map);
}

ConnectorInfo ConnectorInfo::fromJson(const json::Node& map) {
    return readConnector(map);
}
