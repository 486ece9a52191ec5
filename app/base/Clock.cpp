#include "Clock.h"

namespace Clock {

namespace {
Source& current() {
    static Source source;
    return source;
}
} // namespace

QDateTime now() {
    const Source& source = current();
    return source ? source() : QDateTime::currentDateTime();
}

QDateTime orNow(const std::optional<QDateTime>& when) {
    return when ? *when : now();
}

int currentYear() {
    if (const Source& source = current()) return source().toLocalTime().date().year();
    // The span of the year last worked out, in the clock's own count: reading that count takes
    // no lock and converts nothing.
    thread_local qint64 from = 0;
    thread_local qint64 until = 0;
    thread_local int year = 0;
    const qint64 at = QDateTime::currentMSecsSinceEpoch();
    if (at < from || at >= until) {
        year = QDateTime::fromMSecsSinceEpoch(at).date().year();
        from = QDateTime(QDate(year, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
        until = QDateTime(QDate(year + 1, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    }
    return year;
}

void setSource(Source source) {
    current() = std::move(source);
}

} // namespace Clock
