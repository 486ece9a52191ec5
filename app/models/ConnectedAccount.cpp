#include "ConnectedAccount.h"

ConnectedAccount ConnectedAccount::fromJson(const Json& map) {
    ConnectedAccount a;
    a.id = json::text(map, "id");
    a.label = json::text(map, "label");
    json::readNotKept(map, "status", Json::value_t::string);
    return a;
}
