#pragma once

#include "api/ApiResult.h"
#include "models/BillingPlans.h"

#include <QString>
#include <functional>
#include <optional>

class AppState;
class QObject;

// The upgrade dialog's calls: the plans and the checkout. Answers go to `context` and are dropped
// once it is gone; no failure reaches the banner.
namespace billing {

// The plans on offer. A failure, or an answer whose "plans" is not a list, fails.
void loadPlans(AppState& state, QObject* context, std::function<void(ApiResult<BillingPlans>)> done);
// Starts a checkout of the plan. When the service offers a payment page with a web address it
// opens in the browser and `done` gets none; otherwise `done` gets the text to show (the service's
// message, or "Noted.").
void checkout(AppState& state, const QString& planId, QObject* context,
              std::function<void(ApiResult<std::optional<QString>>)> done);

} // namespace billing
