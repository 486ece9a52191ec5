#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The desktop's local notifications and their permission. Calls complete asynchronously; a
// callback runs only while its context object lives.
class NotificationService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // What the desktop says about the permission; `answered` is false when it gave nothing.
    struct Permission {
        bool answered = false;
        bool enabled = false;
        bool provisional = false;
    };

    // Sets the service up without asking for any permission; false when there is no service.
    virtual void initialize(QObject* context, std::function<void(bool ok)> done) = 0;
    virtual void checkPermission(QObject* context, std::function<void(Permission)> done) = 0;
    // Asks the user for alerts, sounds and badges; none when the desktop gave no answer.
    virtual void requestPermission(QObject* context,
                                   std::function<void(std::optional<bool> allowed)> done) = 0;
    // Shows one notification as an alert with sound; nothing is reported back.
    virtual void show(int id, const QString& title, const QString& body) = 0;
};
