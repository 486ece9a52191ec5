#pragma once

#include "models/AppUpdate.h"
#include "services/UpdateArchive.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QUrl;

// Replaces the running install folder with the announced update and starts the new version.
//
// The install folder (B) is the folder above the running program's folder (B/bin/morvik) and is
// only ever replaced when it carries the marker file that `cmake --install` writes. The archive
// is downloaded into a new private temporary folder (T), checked against its detached signature
// (archive URL + ".sig"), unpacked there, and a shell script swaps the folders once this process
// has ended and starts the new program.
class UpdateInstaller : public QObject {
    Q_OBJECT
public:
    using Progress = std::function<void(double fraction)>;
    using Failed = std::function<void(const QString& error)>;

    // What the installer needs of the process; tests replace it.
    struct Setup {
        QString executable;       // the running program's resolved path
        QByteArray publicKey;     // raw Ed25519 key that signs archives; empty: nothing verifies
        bool httpAllowed = false; // plain http archive addresses (the loopback test service only)
        qint64 pid = 0;           // the process the swap waits for
        QString tempRoot;         // where T is created
        std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
        std::function<void(int status)> exit;
        std::function<bool(const QString& url)> openLink;
        qint64 build = 0;                           // the running program's build number
        qint64 maxArchiveBytes = 512 * 1024 * 1024; // the archive's download cap
        qint64 maxUnpackedBytes = UpdateArchive::maxUnpackedBytes;
        int maxEntries = UpdateArchive::maxEntries;

        static Setup forThisProcess();
    };

    static constexpr const char* markerName = ".morvik-install";
    // A detached signature is 64 bytes; anything much longer is not one and is not fetched whole.
    static constexpr qint64 maxSignatureBytes = 4096;
    static const QString cannotReplaceText;
    static const QString notNewerText;
    static const QString noAppText;
    static const QString signatureText;
    static const QString startFailedText;

    // The setup in force: this process's, unless a test replaced it (none restores it).
    static Setup currentSetup();
    static void overrideSetup(std::optional<Setup> setup);

    // https only; plain http as well when `httpAllowed`.
    static bool addressAccepted(const QUrl& url, bool httpAllowed);
    // Whether `folder` is a replaceable install folder: it carries the marker file.
    static bool isInstallFolder(const QString& folder);
    // The build number the marker file of an install folder names ("build <n>" on a line of its
    // own); 0 when it names none. The archive's signature covers the marker, so this is the
    // version the update really is, whatever the announcement says.
    static qint64 markedBuild(const QString& folder);
    // The install folder of a program's path (two levels up), or empty when it is none.
    static QString installFolderOf(const QString& executable);
    // One word for the shell that stands for `text` literally.
    static QString shellQuoted(const QString& text);
    // The swap script: waits for `pid` to end, replaces `installed` by a copy of `fresh` (keeping
    // the old folder until the copy succeeded), takes the new folder's name when that is free,
    // starts `program` (relative to the install folder) detached and removes `temp`.
    static QString linuxSwapScript(const QString& installed, const QString& fresh, qint64 pid,
                                   const QString& temp, const QString& program);

    UpdateInstaller(const AppUpdate& update, Setup setup, Progress progress, Failed failed);

    // Runs the steps. It belongs to `context` (when given): gone with it, it reports nothing.
    void start(QObject* context);

private:
    void probe();
    void downloadArchive();
    void downloadSignature();
    void unpackAndSwap();
    void fail(const QString& error);

    AppUpdate m_update;
    Setup m_setup;
    Progress m_progress;
    Failed m_failed;
    QNetworkAccessManager* m_network;
    QString m_installed; // B
    QString m_temp;      // T
};
