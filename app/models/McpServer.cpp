/*
 * Reads a tool server from its map; the id comes first because a missing name falls back to it.
 */
#include "McpServer.h"

McpServer McpServer::fromJson(const Json& map) {
    McpServer server;
    server.id = json::optAnyText(map, "id").value_or(QString());
    server.name = json::optAnyText(map, "name").value_or(server.id);
    server.url = json::textOrNone(map, "url").value_or(QString());
    server.hasToken = json::onlyTrue(map, "has_token");
    return server;
}
