#pragma once

#include "platform/PreferenceStore.h"

#include <QSettings>

// Device settings in the user's configuration folder (QSettings, native format).
class SettingsPreferenceStore : public PreferenceStore {
    Q_OBJECT
public:
    explicit SettingsPreferenceStore(QObject* parent = nullptr);
    // A store in a given file, for tests.
    explicit SettingsPreferenceStore(const QString& fileName, QObject* parent = nullptr);

    QString fileName() const { return m_settings.fileName(); }

    void reload() override;
    bool contains(const QString& key) const override;
    std::optional<QString> text(const QString& key) const override;
    std::optional<QStringList> textList(const QString& key) const override;
    void setText(const QString& key, const QString& value) override;
    void setTextList(const QString& key, const QStringList& value) override;
    void remove(const QString& key) override;

private:
    mutable QSettings m_settings;
};
