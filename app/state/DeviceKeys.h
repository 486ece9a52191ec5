#pragma once

#include <QString>

// The keys under which the state keeps its device values: the two tokens in the secure store,
// everything else in the preference store.
namespace DeviceKeys {
inline const QString baseUrl = QStringLiteral("kelto.baseUrl");
inline const QString token = QStringLiteral("kelto.token");
inline const QString refresh = QStringLiteral("kelto.refresh");
inline const QString userId = QStringLiteral("kelto.userId");
inline const QString email = QStringLiteral("kelto.email");
inline const QString theme = QStringLiteral("kelto.theme");
inline const QString accent = QStringLiteral("kelto.accent");
inline const QString contrast = QStringLiteral("kelto.contrast");
inline const QString featuresHidden = QStringLiteral("kelto.featuresHidden");
inline const QString languages = QStringLiteral("kelto.languages");
} // namespace DeviceKeys
