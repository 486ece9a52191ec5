#pragma once

#include "base/Json.h"

#include <QString>
#include <optional>

// An update announced by the service.
struct AppUpdate {
    QString version;
    qint64 build = 0;
    QString url;
    QString notes;
    bool required = false;

    // None unless the announcement's "update" is exactly true and it names a "url". Throws
    // json::TypeError when "build" is not a number.
    static std::optional<AppUpdate> fromJson(const Json& value);

    bool sameAs(const AppUpdate& other) const {
        return build == other.build && version == other.version && required == other.required;
    }
};
