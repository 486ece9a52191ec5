#pragma once

#include "base/Json.h"

#include <QString>
#include <optional>

// A task, goal, watch or reminder that a run created or changed, read once from its event. The
// item's own fields come from the map under the key named by the type; a missing item, or one
// that is not a map, counts as empty.
struct WorkItem {
    QString type;   // "task", "goal", "watch", "reminder": the event's name unless the data names one
    QString action; // what the agent did to the item ("created"); empty when missing
    QString title;  // "title", else "text", else "target", else the type
    QString at;     // a reminder's time as sent; empty when missing
    std::optional<QString> condition; // a watch's condition
    std::optional<QString> cadence;   // a goal's check-in rhythm
    QString status;                   // empty when missing

    bool operator==(const WorkItem&) const = default;

    // `type` is the event's name; a "type" key of the data replaces it.
    static WorkItem fromJson(const Json& data, const QString& type = {});
};
