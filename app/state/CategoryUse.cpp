/*
 * Keeps use counts as a short list searched from the front and turns it into and out of "id=count"
 * texts. Reading and counting both go through set, which keeps one entry per id, and each counted
 * use then rewrites the stored list in full.
 */
#include "CategoryUse.h"

#include "platform/PreferenceStore.h"

CategoryUse CategoryUse::fromStored(const QStringList& stored) {
    CategoryUse use;
    for (const QString& entry : stored) {
        const QStringList parts = entry.split(QLatin1Char('='));
        // Exactly one "=" is accepted: "mail=3" gives the id "mail" with 3, while "mail" and
        // "a=b=3" are skipped.
        if (parts.size() != 2) continue;
        bool ok = false;
        const qint64 count = parts[1].toLongLong(&ok);
        if (!ok) continue;
        use.set(parts[0], count);
    }
    return use;
}

CategoryUse CategoryUse::restore(const PreferenceStore& store) {
    return fromStored(store.textList(deviceKey).value_or(QStringList{}));
}

QStringList CategoryUse::toStored() const {
    QStringList out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_)
        out << e.id + QLatin1Char('=') + QString::number(e.count);
    return out;
}

void CategoryUse::countUse(const QString& id, PreferenceStore* store) {
    set(id, count(id) + 1);
    if (store) store->setTextList(deviceKey, toStored());
}

qint64 CategoryUse::count(const QString& id) const {
    for (const Entry& e : entries_) {
        if (e.id == id) return e.count;
    }
    return 0;
}

void CategoryUse::set(const QString& id, qint64 count) {
    for (Entry& e : entries_) {
        if (e.id == id) {
            // Replacing in place keeps the id where it first appeared.
            e.count = count;
            return;
        }
    }
    entries_.append(Entry{id, count});
}
