#pragma once

#include "api/ApiResult.h"
#include "models/AppUpdate.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class KeltoApi;

// The update announcement, the client tag and the entry to the self-installer.
class Updater {
public:
    using CheckDone = std::function<void(ApiResult<std::optional<AppUpdate>>)>;
    using Progress = std::function<void(double fraction)>;

    // "linux".
    static QString platform();
    // The application's build number; "0" when the build has none.
    static QString buildNumber();
    // "linux/" + version + "+" + build number ("0" when the build number is empty).
    static QString tagFor(const QString& version, const QString& build);
    // The tag of this build; none in test mode.
    static std::optional<QString> clientTag();

    // Asks the service which update it offers. An announcement without an https archive address
    // counts as no update. A failed request, or an answer that cannot be read, reaches `done` as
    // a failure.
    static void checkForUpdate(KeltoApi* api, QObject* context, CheckDone done);

    // Installs the update, reporting progress from 0 to 1. A success ends the process, so `failed`
    // is the only way it completes.
    static void installUpdate(const AppUpdate& update, Progress progress, QObject* context,
                              std::function<void(const QString& error)> failed);
};
