#include "WorkTask.h"

#include "base/TextCaps.h"

namespace {

// Reads a task from either JSON form. A missing question becomes empty text, but a missing note
// stays unset, so the two need different checks.
template <typename Map> WorkTask readWorkTask(const Map& map) {
    WorkTask task;
    task.id = json::optPlainText(map, "id");
    task.title = caps::optPlainText(map, "title", caps::line).value_or(QString());
    task.status = json::optPlainText(map, "status").value_or(QString());
    // The type is checked before the conversion; anything but a number leaves attempts at 0.
    if (const auto attempts = json::find(map, "attempts"); attempts && attempts->is_number())
        task.attempts = json::truncate(*attempts);
    task.note = caps::optPlainText(map, "note", caps::paragraph);
    task.question = caps::optPlainText(map, "question", caps::paragraph).value_or(QString());
    task.nextRunAt = json::dateOrNone(map, "next_run_at");
    return task;
}

} // namespace

WorkTask WorkTask::fromJson(const Json& map) {
    return readWorkTask(map);
}

WorkTask WorkTask::fromJson(const json::Node& map) {
    return readWorkTask(map);
}
