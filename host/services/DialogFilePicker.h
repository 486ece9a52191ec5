#pragma once

#include "platform/FilePicker.h"

class QFileDialog;

// Open and save dialogs of the desktop. They are window-modal but do not block the event loop.
class DialogFilePicker : public FilePicker {
    Q_OBJECT
public:
    using FilePicker::FilePicker;

    void openFiles(const QString& title, const QStringList& nameFilters, bool multiple, QObject* context,
                   std::function<void(QStringList paths)> done) override;
    void saveFile(const QString& suggestedName, const QString& mimeType, const QByteArray& bytes,
                  QObject* context, std::function<void(SaveOutcome)> done) override;

    // Where an open dialog starts: the user's home.
    static QString openFolder();
    // Where a save dialog opens: the user's download folder, or home when there is none.
    static QString saveFolder();
    // Writes the bytes through a temporary file that replaces the target only when complete.
    static bool writeWhole(const QString& path, const QByteArray& bytes);

private:
    static QFileDialog* makeDialog();
};
