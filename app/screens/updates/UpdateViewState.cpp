/*
 * Copies what the state knows about an update into one value, writes a progress fraction as a
 * percentage and compares two such values, so that a view can skip a refresh that changes nothing.
 */
#include "UpdateViewState.h"

#include "state/AppState.h"

#include <cmath>

UpdateViewState UpdateViewState::read(const AppState& state) {
    UpdateViewState out;
    out.update = state.availableUpdate();
    out.dismissed = state.updateDismissed();
    out.progress = state.installProgress();
    out.error = state.installError();
    return out;
}

QString UpdateViewState::percent(double progress) {
    return QString::number(static_cast<qint64>(std::round(progress * 100))) + QLatin1Char('%');
}

bool UpdateViewState::operator==(const UpdateViewState& other) const {
    // Presence is compared first, so other.update is dereferenced only when both are set. Url and
    // notes count as changes even where sameAs() holds.
    const bool sameUpdate = update.has_value() == other.update.has_value() &&
                            (!update || (update->sameAs(*other.update) && update->url == other.update->url &&
                                         update->notes == other.update->notes));
    return sameUpdate && dismissed == other.dismissed && progress == other.progress && error == other.error;
}
