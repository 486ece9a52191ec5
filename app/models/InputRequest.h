#pragma once

#include "base/Json.h"

#include <QString>
#include <optional>

// A question of a task that waits for the user's answer, read once from an "input_required"
// event. It arrives unanswered; answering the task marks it.
struct InputRequest {
    std::optional<QString> taskId; // the text form; ids may come as numbers
    QString title = QStringLiteral("Task");
    QString question; // empty when missing
    bool answered = false;

    bool operator==(const InputRequest&) const = default;

    static InputRequest fromJson(const Json& map);
};
