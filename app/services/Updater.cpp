/*
 * Asks the service for an update, filters the answer and starts the installer; the platform name
 * and build number sent with the question also go into the client tag. Checking and installing are
 * separate calls: checkForUpdate reports an offer, and installUpdate later acts on it with the
 * setup in force at that moment.
 */
#include "Updater.h"

#include "api/Endpoints.h"
#include "api/KeltoApi.h"
#include "platform/TestMode.h"
#include "services/UpdateInstaller.h"

#include <QUrl>

QString Updater::platform() {
    return QStringLiteral("linux");
}

QString Updater::buildNumber() {
    const QString build = QStringLiteral(MORVIK_BUILD_NUMBER);
    return build.isEmpty() ? QStringLiteral("0") : build;
}

// Version 1.4.0 with an empty build gives linux/1.4.0+0.
QString Updater::tagFor(const QString& version, const QString& build) {
    return platform() + QLatin1Char('/') + version + QLatin1Char('+') +
           (build.isEmpty() ? QStringLiteral("0") : build);
}

std::optional<QString> Updater::clientTag() {
    if (testModeOn()) return std::nullopt;
    return tagFor(QStringLiteral(MORVIK_VERSION), buildNumber());
}

void Updater::checkForUpdate(KeltoApi* api, QObject* context, CheckDone done) {
    const ApiQuery query{{QStringLiteral("platform"), platform()}, {QStringLiteral("build"), buildNumber()}};
    api->get(endpoints::appUpdate(), query, context, [done](ApiResult<Json> result) {
        if (!done) return;
        if (!result.ok()) return done(result.error());
        std::optional<AppUpdate> found;
        // A field of the wrong type throws; caught here it becomes a failure for `done` instead of
        // escaping the reply callback.
        try {
            found = AppUpdate::fromJson(result.value());
        } catch (const json::TypeError& e) {
            return done(ApiException::format(QString::fromUtf8(e.what())));
        }
        // Only an archive fetched over https can be installed; anything else is no offer at all.
        if (found && !UpdateInstaller::addressAccepted(QUrl(found->url), false)) found.reset();
        done(ApiResult<std::optional<AppUpdate>>(found));
    });
}

void Updater::installUpdate(const AppUpdate& update, Progress progress, QObject* context,
                            std::function<void(const QString& error)> failed) {
    auto* installer =
        new UpdateInstaller(update, UpdateInstaller::currentSetup(), std::move(progress), std::move(failed));
    // The installer deletes itself after failing or handing over to the swap script, so no pointer
    // is kept.
    installer->start(context);
}
