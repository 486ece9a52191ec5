#pragma once

#include "base/Json.h"

#include <QString>
#include <optional>

// One card of a run.
struct CardData {
    // Chooses the card's view.
    QString kind;
    // The card's content, a text-keyed map passed to the card views unchanged.
    Json payload = Json::object();
    // Identity within its message; a later card with the same id replaces this one.
    std::optional<QString> id;
    // Set by the conversation view on each drawing: only the newest settled message takes input.
    bool interactive = true;
};
