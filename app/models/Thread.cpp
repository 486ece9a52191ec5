/*
 * Reads one conversation under the same strict rules for Json and json::Node.
 */
#include "Thread.h"

#include "base/TextCaps.h"

#include "base/Clock.h"

namespace {

template <typename Map> Thread readThread(const Map& map) {
    Thread t;
    t.id = json::requiredText(map, "id");
    t.title = caps::optText(map, "title", caps::line);
    // The field is not optional, so a missing date falls back to the current time.
    t.updatedAt = Clock::orNow(json::optDate(map, "updated_at"));
    json::readNotKept(map, "kind", Json::value_t::string);
    return t;
}

} // namespace

Thread Thread::fromJson(const Json& map) {
    return readThread(map);
}

Thread Thread::fromJson(const json::Node& map) {
    return readThread(map);
}
