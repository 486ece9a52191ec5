#pragma once

#include "platform/TimeZoneService.h"

// The system's time zone as an IANA identifier.
class SystemTimeZoneService : public TimeZoneService {
    Q_OBJECT
public:
    using TimeZoneService::TimeZoneService;

    void localTimeZone(QObject* context, std::function<void(std::optional<QString> id)> done) override;
};
