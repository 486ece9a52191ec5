/*
 * Reads a client action from its map; without arguments, args stays an empty object.
 */
#include "ClientAction.h"

ClientAction ClientAction::fromJson(const Json& map) {
    json::readNotKept(map, "id", Json::value_t::string);
    ClientAction a;
    a.action = json::text(map, "action");
    if (const Json* args = json::optObject(map, "args")) a.args = *args;
    return a;
}
