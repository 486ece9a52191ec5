#pragma once

#include <QDateTime>
#include <functional>

// The one source of "now" for records and messages, so tests can fix the time.
namespace Clock {

using Source = std::function<QDateTime()>;

// The current local time, or the source's time when one is set.
QDateTime now();
// Replaces the time source; an empty source restores the system clock.
void setSource(Source source);

} // namespace Clock
