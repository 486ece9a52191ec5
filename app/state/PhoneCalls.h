#pragma once

#include "api/ApiResult.h"
#include "base/Json.h"

#include <QString>
#include <functional>
#include <optional>

class AppState;

// The phone dialog's calls. Bound to the state: the phone reload after a change belongs to the
// state. No failure reaches the banner; each reaches the caller.
namespace phone {

// The service's answer map; a failure reaches the caller.
void sendCode(AppState& state, const QString& number, std::function<void(ApiResult<Json>)> done);
// Reloads the phone after a success; a failure reaches the caller and skips the reload.
void verify(AppState& state, const QString& code, std::function<void(std::optional<ApiException>)> done = {});
void remove(AppState& state, std::function<void(std::optional<ApiException>)> done = {});

} // namespace phone
