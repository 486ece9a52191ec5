/*
 * Builds a switch or a dropdown tied to one stored preference. A user's change goes out through
 * setPref, and the refresh passed to follow reads the stored value back into the control whenever
 * preferences change.
 */
#include "PrefControls.h"

#include "state/AppState.h"
#include "ui/ViewBinding.h"

namespace settings {

namespace {

// Refreshes `control` from the preferences whenever they change.
void follow(QWidget* control, AppState& state, std::function<void()> refresh) {
    auto* binding = new ViewBinding(control, std::move(refresh));
    binding->followChanges(&state, &AppState::changed, AppState::Change::preferences);
}

} // namespace

SSwitch* prefSwitch(AppState& state, const PrefKey<bool>& key, QWidget* parent) {
    auto* control = new SSwitch(
        state.pref(key), [&state, key](bool next) { state.setPref(key, next); }, parent);
    // The key is captured by value, since the caller's reference may be gone by the time a refresh
    // runs.
    follow(control, state, [control, &state, key] { control->setValue(state.pref(key)); });
    return control;
}

SDropdown* prefDropdown(AppState& state, const PrefKey<QString>& key, SDropdown::Options options,
                        SDropdown::Lead lead, QWidget* parent) {
    auto* control = new SDropdown(
        state.pref(key), std::move(options),
        [&state, key](const QString& value) { state.setPref(key, value); }, std::move(lead), parent);
    follow(control, state, [control, &state, key] { control->setCurrent(state.pref(key)); });
    return control;
}

} // namespace settings
