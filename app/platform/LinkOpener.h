#pragma once

#include <QObject>
#include <QString>

// Opens an address in an external application (the default browser or mail program).
class LinkOpener : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The address is fully encoded; false when no application took it.
    virtual bool open(const QString& url) = 0;
};
