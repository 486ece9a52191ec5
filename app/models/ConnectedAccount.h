#pragma once

#include "base/Json.h"

#include <QString>

// One connected account of an outside app.
struct ConnectedAccount {
    QString id;
    QString label;

    static ConnectedAccount fromJson(const Json& map);
};
