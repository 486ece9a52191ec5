#pragma once

#include <QString>

// Where a screen's own load stands: what its loader tells the view. A reload keeps the record it
// shows, so `loading` with a record means "refreshing".
struct LoadStatus {
    enum class Phase { idle, loading, failed, ready };
    Phase phase = Phase::idle;
    QString error{}; // the failure's own text while failed

    bool idle() const { return phase == Phase::idle; }
    bool loading() const { return phase == Phase::loading; }
    bool failed() const { return phase == Phase::failed; }
    bool ready() const { return phase == Phase::ready; }
    bool operator==(const LoadStatus&) const = default;
};
