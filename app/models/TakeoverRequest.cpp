/*
 * Reads a takeover request; the two ids go through a different text reader than the other keys,
 * and `cleared` keeps its default.
 */
#include "TakeoverRequest.h"

TakeoverRequest TakeoverRequest::fromJson(const Json& map) {
    TakeoverRequest takeover;
    takeover.sessionId = json::optPlainText(map, "session_id");
    takeover.url = json::optAnyText(map, "url");
    takeover.reason = json::optAnyText(map, "reason");
    takeover.taskId = json::optPlainText(map, "task_id");
    takeover.screenshotUrl = json::optAnyText(map, "screenshot_url");
    return takeover;
}
