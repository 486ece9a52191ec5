#pragma once

#include <QObject>
#include <QString>

// The system clipboard.
class Clipboard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True once the clipboard holds the text (a platform without a clipboard takes it and keeps
    // nothing).
    virtual bool setText(const QString& text) = 0;
};
