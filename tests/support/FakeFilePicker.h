/*
 * Answers file dialogs without showing any. The outcome is copied when the call is made and handed
 * over from a zero timer, so a test sets the answer before the call and lets the event loop run
 * before it looks for the result.
 */
#pragma once

#include <QTimer>

#include "platform/FilePicker.h"

// Dialogs for tests: answer with a configured outcome and record what they were given.
class FakeFilePicker : public FilePicker {
    Q_OBJECT
public:
    using FilePicker::FilePicker;

    SaveOutcome saveAnswer = SaveOutcome::Saved;
    QStringList openAnswer;
    QString suggestedName;
    QString mimeType;
    QByteArray bytes;
    int saves = 0;

    void openFiles(const QString&, const QStringList&, bool, QObject* context,
                   std::function<void(QStringList)> done) override {
        // Destroying context first cancels the callback; without a context the picker takes that
        // role.
        QTimer::singleShot(0, context ? context : this, [done, paths = openAnswer] { done(paths); });
    }
    void saveFile(const QString& name, const QString& mime, const QByteArray& data, QObject* context,
                  std::function<void(SaveOutcome)> done) override {
        ++saves;
        suggestedName = name;
        mimeType = mime;
        bytes = data;
        QTimer::singleShot(0, context ? context : this, [done, outcome = saveAnswer] { done(outcome); });
    }
};
