#pragma once

#include "base/Json.h"

#include <QString>
#include <optional>

// An uploaded file waiting for the next send, read once from the upload's answer.
struct Attachment {
    std::optional<QString> id; // the text form; ids may come as numbers
    std::optional<QString> name;
    std::optional<QString> kind;
    std::optional<qint64> size; // bytes
    std::optional<QString> url;

    bool operator==(const Attachment&) const = default;

    static Attachment fromJson(const Json& map);
    // The map a sent message keeps, with the keys that are present.
    Json toJson() const;
};
