#include "BillingCalls.h"

#include "AppState.h"
#include "CallAnswers.h"
#include "api/Endpoints.h"

#include <QPointer>

namespace billing {

void loadPlans(AppState& state, QObject* context, std::function<void(ApiResult<BillingPlans>)> done) {
    // Read off the window's thread; the lists in the answer are kept to their first records.
    state.api()->getRecord<BillingPlans>(
        endpoints::billingPlans(), std::nullopt, context,
        [](const json::Answer& answer) -> ApiResult<BillingPlans> {
            try {
                return answer.read(
                    [](const auto& root) { return BillingPlans::fromJson(calls::keptValue(root)); });
            } catch (const json::TypeError&) {
                return ApiException::format(QStringLiteral("The plans could not be read."));
            }
        },
        std::move(done));
}

void checkout(AppState& state, const QString& planId, QObject* context,
              std::function<void(ApiResult<std::optional<QString>>)> done) {
    // Bound to the state: the payment page opens even when the asking view has gone meanwhile.
    state.api()->post(
        endpoints::billingCheckout(), Json{{"plan", json::toStd(planId)}}, &state,
        [&state, context = QPointer<QObject>(context), done = std::move(done)](ApiResult<Json> result) {
            const auto answer = [&](ApiResult<std::optional<QString>> text) {
                if (context && done) done(std::move(text));
            };
            if (!result.ok()) return answer(result.error());
            const CheckoutAnswer offer = CheckoutAnswer::fromJson(result.value());
            // Only a web or mail address opens; anything else falls back to the message.
            if (offer.available && offer.url && state.openUrl(*offer.url))
                return answer(std::optional<QString>());
            const QString message = offer.message.value_or(QString());
            answer(std::optional<QString>(message.isEmpty() ? QStringLiteral("Noted.") : message));
        });
}

} // namespace billing
