#pragma once

#include "base/Json.h"

#include <QString>
#include <optional>

// The agent's request to hand its live browser to the user, read once from a "browser_takeover"
// event. It arrives not cleared; the user finishing the takeover clears it.
struct TakeoverRequest {
    std::optional<QString> sessionId; // the text form; ids may come as numbers
    std::optional<QString> url;
    std::optional<QString> reason;
    std::optional<QString> taskId; // the text form; ids may come as numbers
    std::optional<QString> screenshotUrl;
    bool cleared = false;

    bool operator==(const TakeoverRequest&) const = default;

    static TakeoverRequest fromJson(const Json& map);
};
