/*
 * Keeps settings in a hash of QVariant, where the stored type tells a text from a list. A key
 * holds one value, so setting a list replaces a text under the same key.
 */
#pragma once

#include "platform/PreferenceStore.h"

#include <QHash>
#include <QVariant>

// Device settings kept for this run only; stands in when the host registered no store.
class MemoryPreferenceStore : public PreferenceStore {
    Q_OBJECT
public:
    using PreferenceStore::PreferenceStore;

    // There is no disk copy to read, so the values stay.
    void reload() override {}
    bool contains(const QString& key) const override { return m_values.contains(key); }
    std::optional<QString> text(const QString& key) const override {
        const QVariant v = m_values.value(key);
        // An absent key gives an invalid QVariant, which fails this test too. The exact type is
        // compared because toString() would also convert a list of one entry.
        if (v.typeId() != QMetaType::QString) return std::nullopt;
        return v.toString();
    }
    std::optional<QStringList> textList(const QString& key) const override {
        const QVariant v = m_values.value(key);
        if (v.typeId() != QMetaType::QStringList) return std::nullopt;
        return v.toStringList();
    }
    void setText(const QString& key, const QString& value) override { m_values.insert(key, value); }
    void setTextList(const QString& key, const QStringList& value) override { m_values.insert(key, value); }
    void remove(const QString& key) override { m_values.remove(key); }

private:
    QHash<QString, QVariant> m_values;
};
