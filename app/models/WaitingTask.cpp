#include "WaitingTask.h"

#include "base/TextCaps.h"

namespace {

// Builds the task field by field, the same way for both JSON forms.
template <typename Map> WaitingTask readTask(const Map& map) {
    WaitingTask task;
    task.id = json::optPlainText(map, "id");
    // Assigned only when a title was read, so the default "Task" survives; value_or(QString())
    // would blank it.
    if (auto title = caps::optPlainText(map, "title", caps::line)) task.title = std::move(*title);
    task.question = caps::optPlainText(map, "question", caps::paragraph).value_or(QString());
    return task;
}

} // namespace

WaitingTask WaitingTask::fromJson(const Json& map) {
    return readTask(map);
}

WaitingTask WaitingTask::fromJson(const json::Node& map) {
    return readTask(map);
}
