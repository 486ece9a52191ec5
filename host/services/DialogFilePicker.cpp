/*
 * Shows the desktop's open and save dialogs and hands each outcome to a callback. Both entry
 * points build a dialog, connect its chosen and rejected signals to one shared once-only flag, and
 * return once the dialog is shown, so the answer comes later through a signal. Saving also writes
 * the bytes before it reports. A callback whose context object has died by then is dropped.
 */
#include "DialogFilePicker.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

template <class... Args>
std::function<void(Args...)> bound(QObject* context, std::function<void(Args...)> f) {
    // Recorded apart from the guard, because a QPointer looks the same for a null context (run
    // without a guard) and for one that has been destroyed (do not run).
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    return [hasContext, guard, f = std::move(f)](Args... args) {
        if (f && (!hasContext || guard)) f(args...);
    };
}

} // namespace

QFileDialog* DialogFilePicker::makeDialog() {
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    // The dialog frees itself when it closes, so the callers must not keep or delete the pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

void DialogFilePicker::openFiles(const QString& title, const QStringList& nameFilters, bool multiple,
                                 QObject* context, std::function<void(QStringList)> done) {
    auto finish = bound<QStringList>(context, std::move(done));
    auto* dialog = makeDialog();
    dialog->setWindowTitle(title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!nameFilters.isEmpty()) dialog->setNameFilters(nameFilters);
    // Never the folder the program happened to be started in.
    dialog->setDirectory(openFolder());
    // Shared between both lambdas, which run after this function has returned; whichever signal
    // comes first flips it and a later one does nothing.
    auto answered = std::make_shared<bool>(false);
    connect(dialog, &QFileDialog::filesSelected, this, [finish, answered](const QStringList& paths) {
        if (!std::exchange(*answered, true)) finish(paths);
    });
    connect(dialog, &QFileDialog::rejected, this, [finish, answered] {
        // A dismissed dialog answers with an empty list.
        if (!std::exchange(*answered, true)) finish({});
    });
    dialog->open();
}

void DialogFilePicker::saveFile(const QString& suggestedName, const QString& mimeType,
                                const QByteArray& bytes, QObject* context,
                                std::function<void(SaveOutcome)> done) {
    auto finish = bound<SaveOutcome>(context, std::move(done));
    auto* dialog = makeDialog();
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!mimeType.isEmpty())
        dialog->setMimeTypeFilters({mimeType, QStringLiteral("application/octet-stream")});
    dialog->setDirectory(saveFolder());
    // Only the name is suggested; a path in it must not pick the folder.
    dialog->selectFile(QFileInfo(suggestedName).fileName());
    auto answered = std::make_shared<bool>(false);
    // The lambda holds its own QByteArray, since the caller's reference may be gone when the user
    // picks a path.
    connect(dialog, &QFileDialog::fileSelected, this, [finish, answered, bytes](const QString& path) {
        if (std::exchange(*answered, true)) return;
        finish(writeWhole(path, bytes) ? SaveOutcome::Saved : SaveOutcome::Failed);
    });
    connect(dialog, &QFileDialog::rejected, this, [finish, answered] {
        if (!std::exchange(*answered, true)) finish(SaveOutcome::Cancelled);
    });
    dialog->open();
}

QString DialogFilePicker::openFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

QString DialogFilePicker::saveFolder() {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The system can name a download folder that does not exist on disk, so it must also be a
    // directory.
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir()) return downloads;
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

bool DialogFilePicker::writeWhole(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // A short write, say 3 of 10 bytes, is cancelled, which leaves an existing target as it was.
    // commit() can still fail, so its result is the answer.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
