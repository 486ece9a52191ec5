/*
 * Replaces the system's notifications with settable answers and a list of what was shown.
 * Questions are answered from a zero timer with the values held at the time of the call, while
 * show takes effect immediately.
 */
#pragma once

#include <QList>
#include <QTimer>

#include "platform/NotificationService.h"

// Notifications for tests: answers as configured and records what was shown.
class FakeNotificationService : public NotificationService {
    Q_OBJECT
public:
    struct Shown {
        int id;
        QString title;
        QString body;
    };

    using NotificationService::NotificationService;

    bool initializes = true;
    Permission permission{true, true, false};
    std::optional<bool> requestAnswer = true;
    QList<Shown> shown;
    int initializeCalls = 0;
    int requestCalls = 0;

    void initialize(QObject* context, std::function<void(bool ok)> done) override {
        ++initializeCalls;
        QTimer::singleShot(0, context ? context : this, [done, ok = initializes] { done(ok); });
    }
    void checkPermission(QObject* context, std::function<void(Permission)> done) override {
        QTimer::singleShot(0, context ? context : this, [done, p = permission] { done(p); });
    }
    void requestPermission(QObject* context, std::function<void(std::optional<bool>)> done) override {
        // permission is left alone, so a later checkPermission reports a change only if the test
        // sets that field too.
        ++requestCalls;
        QTimer::singleShot(0, context ? context : this, [done, a = requestAnswer] { done(a); });
    }
    // Records the notification whatever the permission is and whether or not initialize was
    // called.
    void show(int id, const QString& title, const QString& body) override { shown.append({id, title, body}); }
};
