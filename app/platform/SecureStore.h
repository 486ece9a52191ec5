#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The platform's secure credential store (session tokens). Calls complete asynchronously; a
// callback runs only while its context object lives.
class SecureStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    using ReadDone = std::function<void(std::optional<QString> value)>;
    using Done = std::function<void(bool ok)>;

    // False when no keyring can be reached; callers then keep secrets in memory only.
    virtual bool available() const = 0;
    // None when the entry is absent or the store failed.
    virtual void read(const QString& key, QObject* context, ReadDone done) = 0;
    virtual void write(const QString& key, const QString& value, QObject* context, Done done) = 0;
    virtual void remove(const QString& key, QObject* context, Done done) = 0;
};
