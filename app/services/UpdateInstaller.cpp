#include "UpdateInstaller.h"

#include "platform/LinkOpener.h"
#include "platform/PlatformRegistry.h"
#include "services/UpdateArchive.h"
#include "services/UpdateDownload.h"
#include "services/UpdateSignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {

std::optional<UpdateInstaller::Setup>& overridden() {
    static std::optional<UpdateInstaller::Setup> setup;
    return setup;
}

QString join(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}

// Writes `bytes` to a new file. The failure's text when the file existed or a write failed.
std::optional<QString> writeNew(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return file.errorString();
    const bool ok = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (ok && file.error() == QFileDevice::NoError) return std::nullopt;
    return file.errorString();
}

} // namespace

const QString UpdateInstaller::cannotReplaceText =
    QStringLiteral("This copy of Morvik cannot replace itself here; the installer is downloading instead.");
const QString UpdateInstaller::noAppText = QStringLiteral("the update has no app inside");
const QString UpdateInstaller::notNewerText = QStringLiteral("the update is not newer than this version");
const QString UpdateInstaller::signatureText = QStringLiteral("could not verify the update's signature");
const QString UpdateInstaller::startFailedText = QStringLiteral("could not start the update");

UpdateInstaller::Setup UpdateInstaller::Setup::forThisProcess() {
    Setup setup;
    setup.executable = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    setup.publicKey = UpdateSignature::decodeKey(QByteArrayLiteral(MORVIK_UPDATE_PUBKEY));
    setup.pid = QCoreApplication::applicationPid();
    setup.build = QByteArrayLiteral(MORVIK_BUILD_NUMBER).toLongLong();
    setup.tempRoot = QDir::tempPath();
    setup.startDetached = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    setup.exit = [](int status) { QCoreApplication::exit(status); };
    setup.openLink = [](const QString& url) {
        auto* opener =
            PlatformRegistry::instance().get<LinkOpener>(QString::fromLatin1(PlatformNames::linkOpener));
        return opener && opener->open(url);
    };
    return setup;
}

UpdateInstaller::Setup UpdateInstaller::currentSetup() {
    return overridden() ? *overridden() : Setup::forThisProcess();
}

void UpdateInstaller::overrideSetup(std::optional<Setup> setup) {
    overridden() = std::move(setup);
}

bool UpdateInstaller::addressAccepted(const QUrl& url, bool httpAllowed) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (httpAllowed && scheme == QLatin1String("http"));
}

bool UpdateInstaller::isInstallFolder(const QString& folder) {
    const QFileInfo marker(join(folder, QString::fromLatin1(markerName)));
    return marker.isFile() && !marker.isSymLink();
}

qint64 UpdateInstaller::markedBuild(const QString& folder) {
    QFile marker(join(folder, QString::fromLatin1(markerName)));
    if (!marker.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : marker.read(4096).split('\n')) {
        if (!line.startsWith("build ")) continue;
        bool ok = false;
        const qint64 build = line.mid(6).trimmed().toLongLong(&ok);
        return ok && build > 0 ? build : 0;
    }
    return 0;
}

QString UpdateInstaller::installFolderOf(const QString& executable) {
    if (executable.isEmpty()) return {};
    const QString folder = QFileInfo(QFileInfo(executable).absolutePath()).absolutePath();
    return folder != QLatin1String("/") && isInstallFolder(folder) ? folder : QString();
}

QString UpdateInstaller::shellQuoted(const QString& text) {
    // Inside single quotes nothing is special but the single quote itself, which is closed,
    // escaped and reopened.
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString UpdateInstaller::linuxSwapScript(const QString& installed, const QString& fresh, qint64 pid,
                                         const QString& temp, const QString& program) {
    const QString b = shellQuoted(installed);
    const QString old = shellQuoted(installed + QStringLiteral(".old"));
    const QString n = shellQuoted(fresh);
    const QString d = shellQuoted(join(QFileInfo(installed).absolutePath(), QFileInfo(fresh).fileName()));
    QStringList lines;
    lines << QStringLiteral("#!/bin/sh")
          << QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.3; done").arg(pid)
          << QStringLiteral("rm -rf %1").arg(old)
          << QStringLiteral(
                 "if mv %1 %2; then if cp -R -P -p %3 %1; then rm -rf %2; else rm -rf %1; mv %2 %1; fi; fi")
                 .arg(b, old, n)
          << QStringLiteral("app=%1").arg(b)
          << QStringLiteral("if [ %1 != %2 ] && [ ! -e %2 ] && mv %1 %2; then app=%2; fi").arg(b, d)
          << QStringLiteral("\"$app\"/%1 </dev/null >/dev/null 2>&1 &").arg(shellQuoted(program))
          << QStringLiteral("rm -rf %1").arg(shellQuoted(temp));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

UpdateInstaller::UpdateInstaller(const AppUpdate& update, Setup setup, Progress progress, Failed failed)
    : m_update(update)
    , m_setup(std::move(setup))
    , m_progress(std::move(progress))
    , m_failed(std::move(failed))
    , m_network(new QNetworkAccessManager(this)) {}

void UpdateInstaller::start(QObject* context) {
    if (context) setParent(context);
    // Every step reports later, never inside the caller's own call.
    QTimer::singleShot(0, this, [this] { probe(); });
}

void UpdateInstaller::fail(const QString& error) {
    // A failed attempt leaves nothing behind in the temporary folder.
    if (!m_temp.isEmpty()) QDir(m_temp).removeRecursively();
    Failed failed = std::move(m_failed);
    m_failed = nullptr;
    deleteLater();
    if (failed) failed(error);
}

void UpdateInstaller::probe() {
    m_installed = installFolderOf(m_setup.executable);
    // Without a key no archive can ever be verified: fetching it would only end in a refusal,
    // so such a build hands the archive to the user like a folder it may not replace.
    bool writable = !m_installed.isEmpty() && m_setup.publicKey.size() == UpdateSignature::keyBytes;
    if (writable) {
        const QString probeFile =
            join(QFileInfo(m_installed).absolutePath(), QStringLiteral(".quenfold-update-probe"));
        QFile::remove(probeFile);
        writable = !writeNew(probeFile, QByteArrayLiteral("x")) && QFile::remove(probeFile);
    }
    if (!writable) {
        // Not our own replaceable folder (a system prefix, a build tree), not writable or no key to
        // check the archive with: the user fetches it instead, and nothing here is moved.
        if (addressAccepted(QUrl(m_update.url), m_setup.httpAllowed) && m_setup.openLink)
            m_setup.openLink(m_update.url);
        return fail(cannotReplaceText);
    }

    // T outlives this process (the swap script runs from it), so it is not removed here.
    QTemporaryDir temp(join(m_setup.tempRoot, QStringLiteral("quenfold-update-XXXXXX")));
    if (!temp.isValid()) return fail(temp.errorString());
    temp.setAutoRemove(false);
    m_temp = QFileInfo(temp.path()).canonicalFilePath();
    downloadArchive();
}

void UpdateInstaller::downloadArchive() {
    UpdateDownload::start(m_network, QUrl(m_update.url), join(m_temp, QStringLiteral("update.zip")),
                          m_setup.httpAllowed, m_setup.maxArchiveBytes, m_progress,
                          [this](std::optional<QString> error) {
                              if (error) return fail(*error);
                              downloadSignature();
                          });
}

void UpdateInstaller::downloadSignature() {
    UpdateDownload::start(m_network, QUrl(m_update.url + QStringLiteral(".sig")),
                          join(m_temp, QStringLiteral("update.zip.sig")), m_setup.httpAllowed,
                          maxSignatureBytes, {}, [this](std::optional<QString> error) {
                              // A missing signature is an unverifiable update, whatever the cause.
                              if (error) return fail(signatureText);
                              unpackAndSwap();
                          });
}

void UpdateInstaller::unpackAndSwap() {
    const QString archive = join(m_temp, QStringLiteral("update.zip"));
    if (!UpdateSignature::verify(archive, archive + QStringLiteral(".sig"), m_setup.publicKey))
        return fail(signatureText);

    const QString unpacked = join(m_temp, QStringLiteral("new"));
    if (!QDir().mkdir(unpacked)) return fail(UpdateArchive::failedText);
    if (auto error = UpdateArchive::unpack(archive, unpacked, m_setup.maxUnpackedBytes, m_setup.maxEntries))
        return fail(*error);

    // The new folder must be one of ours too, holding the program where the old one has it.
    const QString program = QDir(m_installed).relativeFilePath(m_setup.executable);
    QString fresh;
    const auto folders =
        QDir(unpacked).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& folder : folders) {
        const QFileInfo newProgram(join(folder.filePath(), program));
        if (!folder.isSymLink() && isInstallFolder(folder.filePath()) && newProgram.isFile() &&
            newProgram.isExecutable()) {
            fresh = folder.filePath();
            break;
        }
    }
    if (fresh.isEmpty()) return fail(noAppText);
    // An older signed archive offered as newer would install an older version: the build the
    // signed archive names must be the one announced and newer than this one.
    const qint64 build = markedBuild(fresh);
    if (build <= m_setup.build || build != m_update.build) return fail(notNewerText);

    const QString script = join(m_temp, QStringLiteral("swap.sh"));
    const QByteArray text = linuxSwapScript(m_installed, fresh, m_setup.pid, m_temp, program).toUtf8();
    if (auto error = writeNew(script, text)) return fail(*error);
    if (!m_setup.startDetached || !m_setup.startDetached(QStringLiteral("/bin/sh"), {script}))
        return fail(startFailedText);
    m_failed = nullptr;
    deleteLater();
    if (m_setup.exit) m_setup.exit(0);
}
