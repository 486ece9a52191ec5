#pragma once

#include <QByteArray>
#include <QString>

// The process's private folder for temporary files: created once, exclusively, readable only by
// the user (0700), and removed when the process ends. Nothing goes into the shared temp folder
// under a guessable name.
class PrivateTempDir {
public:
    // Empty when the folder could not be created.
    static QString path();
    // Creates `name` inside the folder with the given bytes, flushed; an existing file of that
    // name is kept as it is. False on any failure (a partial file is removed).
    static bool writeOnce(const QString& name, const QByteArray& bytes, QString* filePath);
};
