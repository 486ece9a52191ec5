#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// The desktop's open and save dialogs. The dialogs do not block; the answer comes through the
// callback, which runs only while its context object lives.
class FilePicker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    enum class SaveOutcome { Saved, Cancelled, Failed };

    // Paths of the chosen files; empty when the dialog was cancelled.
    virtual void openFiles(const QString& title, const QStringList& nameFilters, bool multiple,
                           QObject* context, std::function<void(QStringList paths)> done) = 0;
    // Asks where to save, suggesting a name and a type, and writes the bytes there whole or not
    // at all. A cancelled dialog writes nothing.
    virtual void saveFile(const QString& suggestedName, const QString& mimeType, const QByteArray& bytes,
                          QObject* context, std::function<void(SaveOutcome)> done) = 0;
};
