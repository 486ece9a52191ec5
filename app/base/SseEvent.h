#pragma once

#include "base/Json.h"

#include <QString>

// One event of a run stream: a type name (never none) and its data map (empty when none).
struct SseEvent {
    QString type;
    Json data = Json::object();
};
