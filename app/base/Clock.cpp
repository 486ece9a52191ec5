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

int currentYear() {
    if (const std::shared_ptr<const Source> source = current())
        return (*source)().toLocalTime().date().year();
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
    auto kept = source ? std::make_shared<const Source>(std::move(source)) : nullptr;
    const QMutexLocker locked(&sourceLock);
    installed = std::move(kept);
}

} // namespace Clock
