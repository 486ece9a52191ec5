#include "WaitingTask.h"

#include "base/TextCaps.h"

WaitingTask WaitingTask::fromJson(const Json& map) {
    WaitingTask task;
    task.id = json::optPlainText(map, "id");
    if (auto title = json::optPlainText(map, "title")) task.title = caps::cut(std::move(*title), caps::line);
    task.question = caps::optPlainText(map, "question", caps::paragraph).value_or(QString());
    return task;
}
