/*
 * Keeps one temporary folder for the life of the process and writes files into it under fixed
 * names. The folder is made on the first call that needs it, and both public methods reach it
 * through the same function. If creating it fails, that result is kept too: path() stays empty and
 * writeOnce() returns false from then on.
 */
#include "PrivateTempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

namespace {

QTemporaryDir* folder() {
    // mkdtemp creates the folder exclusively with mode 0700.
    static const std::unique_ptr<QTemporaryDir> dir =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/morvik-XXXXXX"));
    return dir->isValid() ? dir.get() : nullptr;
}

} // namespace

QString PrivateTempDir::path() {
    auto* dir = folder();
    return dir ? dir->path() : QString();
}

bool PrivateTempDir::writeOnce(const QString& name, const QByteArray& bytes, QString* filePath) {
    const QString dir = path();
    if (dir.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/'))) return false;
    const QString target = dir + QLatin1Char('/') + name;
    if (filePath) *filePath = target;
    // exists() follows links and is false for a dangling one, hence the separate link test. A link
    // or a folder of that name is a failure; a regular file is accepted without comparing its
    // bytes.
    const QFileInfo info(target);
    if (info.exists() || info.isSymLink()) return info.isFile() && !info.isSymLink();

    QFile file(target);
    // NewOnly makes the open fail if the name has appeared since the check above, instead of
    // overwriting it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    const bool ok = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!ok || file.error() != QFileDevice::NoError) {
        file.remove();
        return false;
    }
    return true;
}
