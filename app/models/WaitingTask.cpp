#include "WaitingTask.h"

#include "base/TextCaps.h"

WaitingTask WaitingTask::fromJson(const Json& map) {
    WaitingTask task;
    task.id = json::optPlainText(map, "id");
    if (auto title = caps::optPlainText(map, "title", caps::line)) task.title = std::move(*title);
    task.question = caps::optPlainText(map, "question", caps::paragraph).value_or(QString());
    return task;
}
