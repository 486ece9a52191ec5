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

    // What an update may hold once unpacked: far above a real one (a program and its few
    // libraries, tens of MB in a handful of files), far below what would fill a disk.
    static constexpr qint64 maxUnpackedBytes = 1024LL * 1024 * 1024;
    static constexpr int maxEntries = 10000;

    // Unpacks `archive` into the existing folder `folder`. Every entry is checked before anything
    // is written: an absolute path, a ".." component, a link that leaves the folder or an entry
    // that is neither a file, a folder nor a link refuses the whole archive, and so do more than
    // `maxEntries` entries or more than `maxBytes` of unpacked data (counted as it unpacks, not
    // as the entries declare it). The error text when it fails, none when it succeeded.
    static std::optional<QString> unpack(const QString& archive, const QString& folder, qint64 maxBytes,
                                         int maxEntries);

    static const QString failedText;
};
