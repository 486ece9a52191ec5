/*
 * Reads the system's zone id at once but delivers it from the event loop, and not at all if the
 * context dies first.
 */
#include "SystemTimeZoneService.h"

#include <QTimeZone>
#include <QTimer>

void SystemTimeZoneService::localTimeZone(QObject* context,
                                          std::function<void(std::optional<QString>)> done) {
    const QString id = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    QTimer::singleShot(0, context ? context : this,
                       [id, done] { done(id.isEmpty() ? std::nullopt : std::optional<QString>(id)); });
}
