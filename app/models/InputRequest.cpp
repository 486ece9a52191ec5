/*
 * Reads a task's question from an event map; the declared title stays when the map gives none.
 */
#include "InputRequest.h"

InputRequest InputRequest::fromJson(const Json& map) {
    InputRequest request;
    request.taskId = json::optPlainText(map, "task_id");
    if (auto title = json::optValueText(map, "title")) request.title = *title;
    request.question = json::optValueText(map, "question").value_or(QString());
    return request;
}
