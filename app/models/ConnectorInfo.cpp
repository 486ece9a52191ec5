#include "ConnectorInfo.h"

#include "base/TextCaps.h"

ConnectorInfo ConnectorInfo::fromJson(const Json& map) {
    ConnectorInfo c;
    c.id = json::requiredText(map, "id");
    c.name = caps::requiredText(map, "name", caps::line);
    c.auth = json::text(map, "auth", QStringLiteral("oauth"));
    c.connected = json::boolean(map, "connected", false);
    c.description = caps::text(map, "description", caps::paragraph);
    c.notes = caps::text(map, "notes", caps::paragraph);
    c.status = json::text(map, "status", QStringLiteral("available"));
    c.requestUrl = json::text(map, "request_url");
    c.logo = json::text(map, "logo");
    c.slug = json::text(map, "slug");
    for (const Json* account : json::objectList(map, "accounts")) {
        c.accounts << ConnectedAccount::fromJson(*account);
    }
    return c;
}
