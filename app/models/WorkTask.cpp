#include "WorkTask.h"

#include "base/TextCaps.h"

namespace {

template <typename Map> WorkTask readWorkTask(const Map& map) {
    WorkTask task;
    task.id = json::optPlainText(map, "id");
    task.title = caps::cut(json::optPlainText(map, "title").value_or(QString()), caps::line);
    task.status = json::optPlainText(map, "status").value_or(QString());
    if (const auto attempts = json::find(map, "attempts"); attempts && attempts->is_number())
        task.attempts = json::truncate(*attempts);
    task.note = caps::cut(json::optPlainText(map, "note"), caps::paragraph);
    task.question = caps::cut(json::optPlainText(map, "question").value_or(QString()), caps::paragraph);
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
