/*
 * Plays a device's location service from plain fields that a test sets. Each call copies its
 * answer at once and delivers it from a zero timer, so changing a field afterwards affects only
 * later calls, and the event loop has to run before a callback arrives.
 */
#pragma once

#include <QTimer>

#include "platform/LocationService.h"

// A location service for tests with a configurable switch, permission and fix.
class FakeLocationService : public LocationService {
    Q_OBJECT
public:
    using LocationService::LocationService;

    bool enabled = true;
    QString permission = QString::fromLatin1(whileInUse);
    QString requestAnswer = QString::fromLatin1(whileInUse);
    bool fix = true;
    double latitude = 12.97;
    double longitude = 77.59;
    int requestCalls = 0;
    int positionCalls = 0;
    int lastTimeoutMs = 0;

    void serviceEnabled(QObject* context, std::function<void(bool)> done) override {
        QTimer::singleShot(0, context ? context : this, [done, on = enabled] { done(on); });
    }
    void checkPermission(QObject* context, std::function<void(QString)> done) override {
        QTimer::singleShot(0, context ? context : this, [done, p = permission] { done(p); });
    }
    void requestPermission(QObject* context, std::function<void(QString)> done) override {
        ++requestCalls;
        // The answer sticks at once: a checkPermission made before this callback has run already
        // reports requestAnswer.
        permission = requestAnswer;
        QTimer::singleShot(0, context ? context : this, [done, p = requestAnswer] { done(p); });
    }
    void currentPosition(int timeoutMs, QObject* context,
                         std::function<void(bool, double, double)> done) override {
        ++positionCalls;
        // The timeout is noted but not waited for; a missing fix is reported just as quickly as a
        // good one.
        lastTimeoutMs = timeoutMs;
        QTimer::singleShot(0, context ? context : this,
                           [done, ok = fix, lat = latitude, lon = longitude] { done(ok, lat, lon); });
    }
};
