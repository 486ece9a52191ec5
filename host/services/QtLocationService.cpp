/*
 * Answers questions about location access and fetches single positions through one Qt position
 * source, created on first use. The yes/no and permission answers are computed at once but
 * delivered from the event loop. Position requests share the source, so one update or error
 * answers all that are pending. An access error seen during a request is remembered and changes
 * later permission answers.
 */
#include "QtLocationService.h"

#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QTimer>

namespace {

template <class F> void later(QObject* context, QObject* fallback, F f) {
    QTimer::singleShot(0, context ? context : fallback, std::move(f));
}

} // namespace

QGeoPositionInfoSource* QtLocationService::source() {
    // Creation can yield null, so the attempt itself is recorded; a failed one is not repeated for
    // the life of this object.
    if (!m_sourceTried) {
        m_sourceTried = true;
        m_source = QGeoPositionInfoSource::createDefaultSource(this);
        if (m_source)
            m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);
    }
    return m_source;
}

QString QtLocationService::permission() {
    auto* src = source();
    if (!src) return QString::fromLatin1(deniedForever);
    // m_refused keeps an access error in force even when the source's current error has since
    // changed.
    if (m_refused || src->error() == QGeoPositionInfoSource::AccessError)
        return QString::fromLatin1(deniedForever);
    return QString::fromLatin1(whileInUse);
}

void QtLocationService::serviceEnabled(QObject* context, std::function<void(bool)> done) {
    auto* src = source();
    const bool on = src && src->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
    later(context, this, [on, done] { done(on); });
}

void QtLocationService::checkPermission(QObject* context, std::function<void(QString)> done) {
    const QString p = permission();
    later(context, this, [p, done] { done(p); });
}

void QtLocationService::requestPermission(QObject* context, std::function<void(QString)> done) {
    // Nothing is prompted from here; a request gives the same answer as a check.
    checkPermission(context, std::move(done));
}

void QtLocationService::currentPosition(int timeoutMs, QObject* context,
                                        std::function<void(bool, double, double)> done) {
    auto* src = source();
    if (!src) {
        later(context, this, [done] { done(false, 0, 0); });
        return;
    }
    // One request at a time per answer: a small object carries the connections and goes away
    // with the first answer.
    auto* request = new QObject(this);
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    auto finish = [request, guard, hasContext, done](bool ok, double lat, double lon) {
        request->deleteLater();
        QObject::disconnect(request, nullptr, nullptr, nullptr);
        if (!hasContext || guard) done(ok, lat, lon);
    };
    // The first answer wins. The request object is only deleted later, so a second update or error
    // can still reach these lambdas and must be ignored.
    auto answered = std::make_shared<bool>(false);
    connect(src, &QGeoPositionInfoSource::positionUpdated, request,
            [finish, answered](const QGeoPositionInfo& info) {
                if (std::exchange(*answered, true)) return;
                const auto c = info.coordinate();
                // An update without a valid coordinate counts as a failure, so the numbers mean
                // something only when the first argument is true.
                finish(c.isValid(), c.latitude(), c.longitude());
            });
    // In Qt 6 a request that times out also arrives here as an error, so it ends in done(false, 0,
    // 0). Only an access error is remembered as a refusal.
    connect(src, &QGeoPositionInfoSource::errorOccurred, request,
            [this, finish, answered](QGeoPositionInfoSource::Error error) {
                if (std::exchange(*answered, true)) return;
                if (error == QGeoPositionInfoSource::AccessError) m_refused = true;
                finish(false, 0, 0);
            });
    src->requestUpdate(timeoutMs);
}
