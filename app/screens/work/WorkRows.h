#pragma once

#include "models/Reminder.h"
#include "ui/ListRow.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Texts and rows shared by the work screen's tabs.
namespace work {

// The work screen's date text: local time as "Mar 5 3:07 PM"; empty for none.
QString fmt(const std::optional<QDateTime>& time);
// Whole minutes from `now` until 9:00 of the next calendar day in now's own time zone, cut toward
// zero; a change of the clocks overnight counts as the real time it takes.
int minutesUntilTomorrowNine(const QDateTime& now);
// The row key of an item: its id, or its place in the list when it has none.
QString rowKey(const QString& id, int position);

// The row of one reminder; one without an id has no controls (nothing to address).
ui::ListRow reminder(const Reminder& item, int position);

} // namespace work
