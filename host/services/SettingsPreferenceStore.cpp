#include "SettingsPreferenceStore.h"

#include "base/Json.h"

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
    // Lists are written as bytes holding a JSON list of texts: the settings file keeps the byte
    // type, so a list never reads back as a text, and an empty or one-item list stays a list
    // (QSettings cannot tag those in its own list form).
    const QVariant v = m_settings.value(key);
    QStringList out;
    if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = v.toByteArray();
        const Json list = json::tryParse(std::string_view(bytes.constData(), size_t(bytes.size())));
        if (!list.is_array()) return std::nullopt;
        for (const Json& item : list) {
            if (!item.is_string()) return std::nullopt;
            out << json::toQString(item.get<std::string>());
        }
        return out;
    }
    // Lists an earlier version wrote in QSettings' own form.
    if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList) return std::nullopt;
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
    Json list = Json::array();
    for (const QString& item : value)
        list.push_back(json::toStd(item));
    m_settings.setValue(key, QByteArray::fromStdString(list.dump()));
    m_settings.sync();
}

void SettingsPreferenceStore::remove(const QString& key) {
    m_settings.remove(key);
    m_settings.sync();
}
