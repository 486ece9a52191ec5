#pragma once

#include "base/Json.h"

#include <QList>

class AppState;

// Readers of the settings catalogue the service sends with the settings.
namespace catalogue {

// Shortcut id -> {"enabled", "keys", "title", "group", "default_keys"}: the catalogue's shortcuts
// with the user's overrides, built afresh on each call.
Json shortcuts(const AppState& state);
// {"id", "title", "needs_phone"} maps.
QList<Json> notificationChannels(const AppState& state);

} // namespace catalogue
