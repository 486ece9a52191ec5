#include "WaitingTask.h"

WaitingTask WaitingTask::fromJson(const Json& map) {
    WaitingTask task;
    task.id = json::optPlainText(map, "id");
    if (auto title = json::optPlainText(map, "title")) task.title = *title;
    task.question = json::optPlainText(map, "question").value_or(QString());
    return task;
}
