#include "Clock.h"

#include <QMutex>
#include <memory>

namespace Clock {

namespace {

// Records are read on worker threads too, which may ask for the time while a test sets its source.
QMutex sourceLock;
std::shared_ptr<const Source> installed;

std::shared_ptr<const Source> current() {
    const QMutexLocker locked(&sourceLock);
    return installed;
}

} // namespace

QDateTime now() {
    const std::shared_ptr<const Source> source = current();
    return source ? (*source)() : QDateTime::currentDateTime();
}

QDateTime orNow(const std::optional<QDateTime>& when) {
    return when ? *when : now();
}

QDate today() {
    if (const std::shared_ptr<const Source> source = current()) return (*source)().toLocalTime().date();
    // The span of the day last worked out, in the clock's own count: reading that count takes
    // no lock and converts nothing.
    thread_local qint64 from = 0;
    thread_local qint64 until = 0;
    thread_local QDate day;
    const qint64 at = QDateTime::currentMSecsSinceEpoch();
    if (at < from || at >= until) {
        day = QDateTime::fromMSecsSinceEpoch(at).date();
        from = day.startOfDay().toMSecsSinceEpoch();
        until = day.addDays(1).startOfDay().toMSecsSinceEpoch();
    }
    return day;
}

void setSource(Source source) {
    auto kept = source ? std::make_shared<const Source>(std::move(source)) : nullptr;
    const QMutexLocker locked(&sourceLock);
    installed = std::move(kept);
}

} // namespace Clock
