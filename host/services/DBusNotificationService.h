#pragma once

#include <QDBusConnection>

#include "platform/NotificationService.h"

// Desktop notifications through the freedesktop notification service on the session bus.
// There is no permission prompt on Linux: notifications are allowed exactly when a notification
// service is running or can be started on the bus.
class DBusNotificationService : public NotificationService {
    Q_OBJECT
public:
    explicit DBusNotificationService(QObject* parent = nullptr);
    DBusNotificationService(const QDBusConnection& bus, QObject* parent = nullptr);

    void initialize(QObject* context, std::function<void(bool ok)> done) override;
    void checkPermission(QObject* context, std::function<void(Permission)> done) override;
    void requestPermission(QObject* context, std::function<void(std::optional<bool> allowed)> done) override;
    void show(int id, const QString& title, const QString& body) override;

private:
    // Whether the service runs or can be started; runs `done` while `context` lives.
    void probe(QObject* context, std::function<void(bool present)> done);

    QDBusConnection m_bus;
};
