#pragma once

#include "base/Json.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

// One event of a run stream: a type name (never none) and its data map (empty when none).
//
// Nearly every event of a stream is a token or reasoning text whose data is only
// {"content": "…"}, perhaps with a "type" text beside it. The reader keeps such an event as its
// content text; the map is made from it only when data() is first asked for, and is the same map
// the text would have been read into.
class SseEvent {
public:
    QString type;

    SseEvent() = default;
    SseEvent(QString type, Json data)
        : type(std::move(type))
        , m_data(std::move(data)) {}

    // How the keys of a content-only event stood in its data text.
    enum class Keys : std::uint8_t { content, typeThenContent, contentThenType };
    // An event whose data held only `content` and, unless `keys` is Keys::content, a "type" text
    // `dataType` (which the event's own type need not match).
    struct ContentOnly {};
    SseEvent(ContentOnly, QString type, std::string_view content, Keys keys, std::string_view dataType)
        : type(std::move(type))
        , m_content(content)
        , m_dataType(dataType)
        , m_keys(keys)
        , m_contentOnly(true) {}

    SseEvent(const SseEvent&) = default;
    SseEvent(SseEvent&&) noexcept = default;
    SseEvent& operator=(const SseEvent&) = default;
    SseEvent& operator=(SseEvent&&) noexcept = default;
    // Most events are flat maps, freed here in one pass (see json::clearFlat).
    ~SseEvent() {
        if (m_data) json::clearFlat(*m_data);
    }

    const Json& data() const;
    // The content text of an event kept as its content alone; nullptr for any other event (its
    // content, if any, is in data()).
    const std::string* content() const { return m_contentOnly ? &m_content : nullptr; }

private:
    // Made when data() is first asked for: most events are read by their content alone, and an
    // empty map would cost an allocation of its own. Left unset, it costs nothing to free.
    mutable std::optional<Json> m_data;
    std::string m_content;
    std::string m_dataType;
    Keys m_keys = Keys::content;
    bool m_contentOnly = false;
};
