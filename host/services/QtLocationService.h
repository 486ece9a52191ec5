#pragma once

#include "platform/LocationService.h"

class QGeoPositionInfoSource;

// The device location through Qt Positioning (GeoClue on most desktops). The desktop asks the
// user itself; a source that reports an access error counts as refused for good.
class QtLocationService : public LocationService {
    Q_OBJECT
public:
    using LocationService::LocationService;

    void serviceEnabled(QObject* context, std::function<void(bool on)> done) override;
    void checkPermission(QObject* context, std::function<void(QString permission)> done) override;
    void requestPermission(QObject* context, std::function<void(QString permission)> done) override;
    void currentPosition(int timeoutMs, QObject* context,
                         std::function<void(bool ok, double latitude, double longitude)> done) override;

private:
    QGeoPositionInfoSource* source();
    QString permission();

    QGeoPositionInfoSource* m_source = nullptr;
    bool m_sourceTried = false;
    bool m_refused = false;
};
