#pragma once

#include "base/Json.h"
#include "base/JsonNode.h"

#include <QString>

// One connected account of an outside app.
struct ConnectedAccount {
    QString id;
    QString label;

    bool operator==(const ConnectedAccount&) const = default;

    static ConnectedAccount fromJson(const Json& map);
    static ConnectedAccount fromJson(const json::Node& map);
};
