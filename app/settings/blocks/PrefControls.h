#pragma once

#include "settings/blocks/SDropdown.h"
#include "settings/blocks/SSwitch.h"
#include "state/PrefKey.h"

class AppState;

// Controls bound to one preference. Each shows the stored value, follows the preferences through
// its own binding (so it updates in place: focus and an open menu survive) and writes a change
// with AppState::setPref; a refused change leaves the stored value shown.
namespace settings {

SSwitch* prefSwitch(AppState& state, const PrefKey<bool>& key, QWidget* parent = nullptr);
SDropdown* prefDropdown(AppState& state, const PrefKey<QString>& key, SDropdown::Options options,
                        SDropdown::Lead lead = {}, QWidget* parent = nullptr);

} // namespace settings
