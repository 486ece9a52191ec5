#pragma once

#include <QDateTime>
#include <functional>
#include <optional>

// The one source of "now" for records and messages, so tests can fix the time.
namespace Clock {

using Source = std::function<QDateTime()>;

// The current local time, or the source's time when one is set.
QDateTime now();
// `when`, or now when there is none. Now is read only then: the local time takes a process-wide
// lock, which a long list read on several threads would otherwise queue on for every record.
QDateTime orNow(const std::optional<QDateTime>& when);
// The local date of now. With the system clock it is worked out again only once the day it gave
// has ended: lists ask it for every date they show.
QDate today();
// Replaces the time source; an empty source restores the system clock.
void setSource(Source source);

} // namespace Clock
