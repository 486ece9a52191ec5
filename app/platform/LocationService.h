#pragma once

#include <QObject>
#include <QString>
#include <functional>

// The device's location and its permission.
class LocationService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Permission texts.
    static constexpr auto denied = "denied";
    static constexpr auto deniedForever = "deniedForever";
    static constexpr auto whileInUse = "whileInUse";
    static constexpr auto always = "always";

    virtual void serviceEnabled(QObject* context, std::function<void(bool on)> done) = 0;
    virtual void checkPermission(QObject* context, std::function<void(QString permission)> done) = 0;
    virtual void requestPermission(QObject* context, std::function<void(QString permission)> done) = 0;
    // A low-accuracy fix in degrees; ok is false on a failure or when timeoutMs passed first.
    virtual void currentPosition(int timeoutMs, QObject* context,
                                 std::function<void(bool ok, double latitude, double longitude)> done) = 0;
};
