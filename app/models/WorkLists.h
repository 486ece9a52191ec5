#pragma once

#include "models/Goal.h"
#include "models/Reminder.h"
#include "models/Watch.h"
#include "models/WorkTask.h"

#include <QList>

// The user's work items, each list in the service's order: the active goals, reminders and
// watches, and the tasks that run, pause or wait for their time.
struct WorkLists {
    QList<Goal> goals;
    QList<Reminder> reminders;
    QList<Watch> watches;
    QList<WorkTask> tasks;
    // The maps of each list past those kept, counted, not read (the work screen's lists).
    struct NotKept {
        qsizetype goals = 0;
        qsizetype reminders = 0;
        qsizetype watches = 0;
        qsizetype tasks = 0;

        bool operator==(const NotKept&) const = default;
    } notKept;

    qsizetype count() const { return goals.size() + reminders.size() + watches.size() + tasks.size(); }
    bool operator==(const WorkLists&) const = default;
};
