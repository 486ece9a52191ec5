#pragma once

#include <QStringList>
#include <QWidget>

// The action notes of an answer, one line each behind a small bolt.
class NoteLines : public QWidget {
    Q_OBJECT
public:
    explicit NoteLines(const QStringList& notes, QWidget* parent = nullptr);
};
