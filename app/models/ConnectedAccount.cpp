/*
 * Reads a connected account from a generic JSON value or a parsed node through one template, so
 * both forms give the same id and label.
 */
#include "ConnectedAccount.h"

namespace {

template <typename Map> ConnectedAccount readAccount(const Map& map) {
    ConnectedAccount a;
    a.id = json::text(map, "id");
    a.label = json::text(map, "label");
    json::readNotKept(map, "status", Json::value_t::string);
    return a;
}

} // namespace

ConnectedAccount ConnectedAccount::fromJson(const Json& map) {
    return readAccount(map);
}

ConnectedAccount ConnectedAccount::fromJson(const json::Node& map) {
    return readAccount(map);
}
