#include "SettingsSections.h"

// Each section is one line here, in the order of the list. A section that has its own view
// replaces its placeholder line with the function of its file.
const QList<SettingsSection>& settingsSections() {
    static const QList<SettingsSection> all = {
        generalSection(),      notificationsSection(),  personalizationSection(), pluginsSection(),
        voiceSection(),        billingSection(),        usageSection(),           analyticsSection(),
        dataControlsSection(), storageSection(),        safetySection(),          securitySection(),
        parentalSection(),     trustedContactSection(), accountSection(),         keyboardSection(),
    };
    return all;
}

const SettingsSection* findSettingsSection(const QString& id) {
    for (const SettingsSection& section : settingsSections())
        if (section.id == id) return &section;
    return nullptr;
}
