#include "SettingsSections.h"

// Each section is one line here, in the order of the list. A section that has its own view
// replaces its placeholder line with the function of its file.
const QList<SettingsSection>& settingsSections() {
    static const QList<SettingsSection> all = {
        generalSection(),
        notificationsSection(),
        personalizationSection(),
        pluginsSection(),
        voiceSection(),
        billingSection(),
        usageSection(),
        analyticsSection(),
        dataControlsSection(),
        storageSection(),
        safetySection(),
        placeholderSection(
            QStringLiteral("security"), QStringLiteral("Security and login"), QStringLiteral("lock_outline"),
            QStringLiteral("password passkeys mfa authenticator two factor sessions devices log "
                           "out")),
        placeholderSection(QStringLiteral("parental"), QStringLiteral("Parental controls"),
                           QStringLiteral("family_restroom"),
                           QStringLiteral("teen family member link quiet hours")),
        placeholderSection(QStringLiteral("trusted"), QStringLiteral("Trusted contact"),
                           QStringLiteral("support"), QStringLiteral("emergency contact check in")),
        accountSection(),
        keyboardSection(),
    };
    return all;
}

const SettingsSection* findSettingsSection(const QString& id) {
    for (const SettingsSection& section : settingsSections())
        if (section.id == id) return &section;
    return nullptr;
}
