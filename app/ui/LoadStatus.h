#pragma once

#include <QString>

// Where a screen's own load stands: what its loader tells the view.
struct LoadStatus {
    enum class Phase { loading, failed, ready };
    Phase phase = Phase::loading;
    QString error{}; // the failure's text while failed

    bool loading() const { return phase == Phase::loading; }
    bool failed() const { return phase == Phase::failed; }
    bool ready() const { return phase == Phase::ready; }
    bool operator==(const LoadStatus&) const = default;
};
