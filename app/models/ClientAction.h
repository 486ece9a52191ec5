#pragma once

#include "base/Json.h"

#include <QString>

// An action that the service asks the client to perform.
struct ClientAction {
    QString action;
    // Text-keyed map of the action's arguments, key order kept.
    Json args = Json::object();

    static ClientAction fromJson(const Json& map);
};
