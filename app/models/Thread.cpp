#include "Thread.h"

#include "base/Clock.h"

Thread Thread::fromJson(const Json& map) {
    Thread t;
    t.id = json::requiredText(map, "id");
    t.title = json::optText(map, "title");
    t.updatedAt = json::optDate(map, "updated_at").value_or(Clock::now());
    json::readNotKept(map, "kind", Json::value_t::string);
    return t;
}
