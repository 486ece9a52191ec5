#include "Updater.h"

#include "api/KeltoApi.h"

#include <QPointer>
#include <QTimer>

QString Updater::platform() {
    return QStringLiteral("linux");
}

QString Updater::buildNumber() {
#ifdef MORVIK_BUILD_NUMBER
    const QString build = QStringLiteral(MORVIK_BUILD_NUMBER);
    return build.isEmpty() ? QStringLiteral("0") : build;
#else
    return QStringLiteral("0");
#endif
}

void Updater::checkForUpdate(KeltoApi* api, QObject* context, CheckDone done) {
    const ApiQuery query{{QStringLiteral("platform"), platform()}, {QStringLiteral("build"), buildNumber()}};
    api->get(QStringLiteral("/api/public/app-update"), query, context, [done](ApiResult<Json> result) {
        if (!done) return;
        if (!result.ok()) return done(result.error());
        try {
            done(ApiResult<std::optional<AppUpdate>>(AppUpdate::fromJson(result.value())));
        } catch (const json::TypeError& e) {
            done(ApiException::format(QString::fromUtf8(e.what())));
        }
    });
}

void Updater::installUpdate(const AppUpdate& update, Progress progress, QObject* context,
                            std::function<void(const QString& error)> failed) {
    // The installer itself is not part of this build yet: report that instead of pretending.
    Q_UNUSED(update);
    Q_UNUSED(progress);
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    QTimer::singleShot(0, [hasContext, guard, failed] {
        if (!failed || (hasContext && !guard)) return;
        failed(QStringLiteral("This version can't install updates by itself yet."));
    });
}
