#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// Unpacks an update archive (ZIP) into a folder, refusing anything that could land outside it.
class UpdateArchive {
public:
    // Whether an entry path stays inside the unpack folder: relative, not empty, no ".."
    // component.
    static bool safePath(const QString& path);
    // Whether a link at `entryPath` pointing to `target` stays inside the unpack folder. The walk
    // follows the archive's other `links` (path -> target) where it passes through them, so a
    // chain of links is judged by where it really ends.
    static bool safeLinkTarget(const QString& entryPath, const QString& target,
                               const QHash<QString, QString>& links = {});

    // Unpacks `archive` into the existing folder `folder`. Every entry is checked before anything
    // is written: an absolute path, a ".." component, a link that leaves the folder or an entry
    // that is neither a file, a folder nor a link refuses the whole archive. The error text when
    // it fails, none when it succeeded. More than `maxBytes` unpacked refuses it too.
    static std::optional<QString> unpack(const QString& archive, const QString& folder, qint64 maxBytes);

    static const QString failedText;
};
