#pragma once

#include "models/Thread.h"

#include <QString>
#include <functional>
#include <optional>

class AppState;

// The share dialog's call. Bound to the state: a failure shows in the banner.
namespace sharing {

// The share link of a thread, or none.
void shareThread(AppState& state, const Thread& thread,
                 std::function<void(std::optional<QString>)> done = {});

} // namespace sharing
