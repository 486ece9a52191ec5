#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class PreferenceStore;

// How often each category became active, in order of first use. Kept on the device under
// deviceKey as "id=count" texts; it outlives sign-out and is shared by all users of the device.
class CategoryUse {
public:
    static inline const QString deviceKey = QStringLiteral("kelto.categoryUse");

    struct Entry {
        QString id;
        qint64 count = 0;
    };

    // Reads stored "id=count" texts; malformed texts are skipped, a later text for an id wins.
    static CategoryUse fromStored(const QStringList& stored);
    // Reads deviceKey from the store; empty when the key is absent or not a list of texts.
    static CategoryUse restore(const PreferenceStore& store);
    QStringList toStored() const;

    // Counts one use (a new id goes to the end) and writes the whole map to the store, if any.
    void countUse(const QString& id, PreferenceStore* store);
    qint64 count(const QString& id) const;
    const QList<Entry>& entries() const { return entries_; }

private:
    void set(const QString& id, qint64 count);

    QList<Entry> entries_;
};
