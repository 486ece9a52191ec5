/*
 * Keeps preferences in a map of variants and counts the calls that change or reload them. Reads
 * check the stored type, so a planted value of the wrong kind is not converted.
 */
#include "FakePreferenceStore.h"

void FakePreferenceStore::reload() {
    ++reloads_;
}

bool FakePreferenceStore::contains(const QString& key) const {
    return values_.contains(key);
}

std::optional<QString> FakePreferenceStore::text(const QString& key) const {
    const auto it = values_.constFind(key);
    // A stored number 5 gives nullopt here rather than "5", although contains still returns true
    // for its key.
    if (it == values_.constEnd() || it->typeId() != QMetaType::QString) return std::nullopt;
    return it->toString();
}

std::optional<QStringList> FakePreferenceStore::textList(const QString& key) const {
    const auto it = values_.constFind(key);
    if (it == values_.constEnd() || it->typeId() != QMetaType::QStringList) return std::nullopt;
    return it->toStringList();
}

void FakePreferenceStore::setText(const QString& key, const QString& value) {
    values_.insert(key, value);
    ++writes_;
}

void FakePreferenceStore::setTextList(const QString& key, const QStringList& value) {
    values_.insert(key, value);
    ++writes_;
}

void FakePreferenceStore::remove(const QString& key) {
    values_.remove(key);
    // Counted even if the key was not there.
    ++writes_;
}
