#pragma once

#include "platform/PreferenceStore.h"

#include <QMap>
#include <QVariant>

// An in-memory preference store. Values are kept as variants so a test can also plant a value
// of the wrong kind (setRaw) and see how the reader copes.
class FakePreferenceStore : public PreferenceStore {
    Q_OBJECT
public:
    using PreferenceStore::PreferenceStore;

    void reload() override;
    bool contains(const QString& key) const override;
    std::optional<QString> text(const QString& key) const override;
    std::optional<QStringList> textList(const QString& key) const override;
    void setText(const QString& key, const QString& value) override;
    void setTextList(const QString& key, const QStringList& value) override;
    void remove(const QString& key) override;

    // Test side.
    void setRaw(const QString& key, const QVariant& value) { values_.insert(key, value); }
    QVariant raw(const QString& key) const { return values_.value(key); }
    const QMap<QString, QVariant>& values() const { return values_; }
    int writeCount() const { return writes_; }
    int reloadCount() const { return reloads_; }

private:
    QMap<QString, QVariant> values_;
    int writes_ = 0;
    int reloads_ = 0;
};
