#pragma once

#include "base/Json.h"

#include <QString>
#include <functional>
#include <optional>

class AppState;

// The takeover console's calls to the agent's browser. Bound to the state; failures are silent.
namespace takeover {

// The screenshot map ("png_base64", "width", "height"), or none.
void screenshot(AppState& state, const QString& sessionId, std::function<void(std::optional<Json>)> done);
// True when the browser took the input.
void input(AppState& state, const QString& sessionId, const Json& input, std::function<void(bool)> done = {});

} // namespace takeover
