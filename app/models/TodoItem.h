#pragma once

#include "base/Json.h"

#include <QString>

// One step of the agent's plan, read once from an entry of a "todos" event.
struct TodoItem {
    // "content", else "title", in its text form; an entry that is not a map is its own text form.
    QString text;
    QString status; // "completed", "in_progress", anything else is open; empty when missing

    bool operator==(const TodoItem&) const = default;

    static TodoItem fromJson(const Json& entry);
};
