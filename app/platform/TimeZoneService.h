#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The identifier of the local time zone (an IANA name such as "Asia/Kolkata").
class TimeZoneService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // None when the system names no zone.
    virtual void localTimeZone(QObject* context, std::function<void(std::optional<QString> id)> done) = 0;
};
