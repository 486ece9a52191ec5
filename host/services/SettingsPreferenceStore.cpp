#include "SettingsPreferenceStore.h"

#include <QMetaType>

SettingsPreferenceStore::SettingsPreferenceStore(QObject* parent)
    : PreferenceStore(parent)
    , m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvik"),
                 QStringLiteral("Morvik")) {}

SettingsPreferenceStore::SettingsPreferenceStore(const QString& fileName, QObject* parent)
    : PreferenceStore(parent)
    , m_settings(fileName, QSettings::IniFormat) {}

void SettingsPreferenceStore::reload() {
    m_settings.sync();
}

bool SettingsPreferenceStore::contains(const QString& key) const {
    return m_settings.contains(key);
}

std::optional<QString> SettingsPreferenceStore::text(const QString& key) const {
    const QVariant v = m_settings.value(key);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

std::optional<QStringList> SettingsPreferenceStore::textList(const QString& key) const {
    // Lists are written with a type tag so that one-item and empty lists read back as lists.
    const QVariant v = m_settings.value(key);
    if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList) return std::nullopt;
    QStringList out;
    for (const QVariant& item : v.toList()) {
        if (item.typeId() != QMetaType::QString) return std::nullopt;
        out << item.toString();
    }
    return out;
}

void SettingsPreferenceStore::setText(const QString& key, const QString& value) {
    m_settings.setValue(key, value);
    m_settings.sync();
}

void SettingsPreferenceStore::setTextList(const QString& key, const QStringList& value) {
    QVariantList list;
    for (const QString& item : value)
        list << item;
    m_settings.setValue(key, QVariant(list));
    m_settings.sync();
}

void SettingsPreferenceStore::remove(const QString& key) {
    m_settings.remove(key);
    m_settings.sync();
}
