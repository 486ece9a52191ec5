#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// The persistent key-value store of device settings (never secrets).
class PreferenceStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Re-reads the store from disk, so values another running copy wrote are seen.
    virtual void reload() = 0;
    virtual bool contains(const QString& key) const = 0;
    // None when absent or not a text.
    virtual std::optional<QString> text(const QString& key) const = 0;
    // None when absent or not a list of texts.
    virtual std::optional<QStringList> textList(const QString& key) const = 0;
    virtual void setText(const QString& key, const QString& value) = 0;
    virtual void setTextList(const QString& key, const QStringList& value) = 0;
    virtual void remove(const QString& key) = 0;
};
