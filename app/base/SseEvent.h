#pragma once

#include "base/Json.h"

#include <QString>

// One event of a run stream: a type name (never none) and its data map (empty when none).
struct SseEvent {
    QString type;
    Json data = Json::object();

    SseEvent() = default;
    SseEvent(QString type, Json data)
        : type(std::move(type))
        , data(std::move(data)) {}
    SseEvent(const SseEvent&) = default;
    SseEvent(SseEvent&&) noexcept = default;
    SseEvent& operator=(const SseEvent&) = default;
    SseEvent& operator=(SseEvent&&) noexcept = default;
    // Most events are flat maps, freed here in one pass (see json::clearFlat).
    ~SseEvent() { json::clearFlat(data); }
};
