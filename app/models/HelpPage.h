#pragma once

#include "base/Json.h"

#include <QString>
#include <optional>

// One help page of the service: its Markdown body and an optional title.
struct HelpPage {
    QString markdown;
    std::optional<QString> title;

    // None unless the answer is a map whose "markdown" is a text; a "title" of another kind
    // counts as missing.
    static std::optional<HelpPage> read(const Json& answer);
};
