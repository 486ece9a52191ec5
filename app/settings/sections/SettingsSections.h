#pragma once

#include "settings/SettingsSection.h"

#include <QList>

// The sections of the settings dialog in the order they are listed; made once, at first use.
const QList<SettingsSection>& settingsSections();
// The section with `id`, or none.
const SettingsSection* findSettingsSection(const QString& id);

// The sections with their own views, one file each.
SettingsSection generalSection();
SettingsSection notificationsSection();
SettingsSection personalizationSection();
SettingsSection pluginsSection();
SettingsSection voiceSection();
SettingsSection safetySection();
SettingsSection keyboardSection();
SettingsSection billingSection();
SettingsSection usageSection();
SettingsSection analyticsSection();
SettingsSection dataControlsSection();
SettingsSection storageSection();
SettingsSection securitySection();
SettingsSection parentalSection();
SettingsSection trustedContactSection();
SettingsSection accountSection();
