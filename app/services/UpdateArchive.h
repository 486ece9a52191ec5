#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Unpacks an update archive (ZIP) into a folder, refusing anything that could land outside it.
class UpdateArchive {
public:
    // Whether an entry path stays inside the unpack folder: relative, not empty, no ".."
    // component.
    static bool safePath(const QString& path);
    // Whether a link at `entryPath` pointing to `target` stays inside the unpack folder.
    static bool safeLinkTarget(const QString& entryPath, const QString& target);

    // Unpacks `archive` into the existing folder `folder`. Every entry is checked before anything
    // is written: an absolute path, a ".." component, a link that leaves the folder or an entry
    // that is neither a file, a folder nor a link refuses the whole archive. The error text when
    // it fails, none when it succeeded.
    static std::optional<QString> unpack(const QString& archive, const QString& folder);

    static const QString failedText;
};
