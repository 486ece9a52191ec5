#pragma once

#include "models/AppUpdate.h"

#include <QString>
#include <optional>

class AppState;

// What the update banner and gate read of the state.
struct UpdateViewState {
    std::optional<AppUpdate> update;
    bool dismissed = false;
    std::optional<double> progress; // set while an installation runs
    std::optional<QString> error;   // the last failed installation's text

    static UpdateViewState read(const AppState& state);

    bool installing() const { return progress.has_value(); }
    // The optional update the banner offers; the required one the gate demands.
    bool bannerShown() const { return update && !update->required && !dismissed; }
    bool gateShown() const { return update && update->required; }

    // "13%": the progress as a whole percentage, halves rounded away from zero.
    static QString percent(double progress);

    bool operator==(const UpdateViewState& other) const;
};
