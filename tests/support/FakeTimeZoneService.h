/*
 * Answers a time zone query on a later turn of the event loop, with the value held when the call
 * was made.
 */
#pragma once

#include <QTimer>

#include "platform/TimeZoneService.h"

// A fixed time zone for tests.
class FakeTimeZoneService : public TimeZoneService {
    Q_OBJECT
public:
    using TimeZoneService::TimeZoneService;

    std::optional<QString> zone = QStringLiteral("Asia/Kolkata");
    int calls = 0;

    void localTimeZone(QObject* context, std::function<void(std::optional<QString>)> done) override {
        ++calls;
        QTimer::singleShot(0, context ? context : this, [done, z = zone] { done(z); });
    }
};
