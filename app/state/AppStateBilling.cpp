#include "AppState.h"

#include "api/Endpoints.h"

// Plans and checkout. The answers go to the caller, which shows a failure itself: nothing here
// touches the banner.

void AppState::loadPlans(std::function<void(ApiResult<BillingPlans>)> done) {
    m_api->get(endpoints::billingPlans(), this, [done](ApiResult<Json> result) {
        if (!done) return;
        if (!result.ok()) return done(result.error());
        try {
            done(BillingPlans::fromJson(result.value()));
        } catch (const json::TypeError&) {
            done(ApiException::format(QStringLiteral("The plans could not be read.")));
        }
    });
}

void AppState::checkout(const QString& planId, std::function<void(ApiResult<std::optional<QString>>)> done) {
    m_api->post(endpoints::billingCheckout(), Json{{"plan", json::toStd(planId)}}, this,
                [this, done](ApiResult<Json> result) {
                    if (!result.ok()) {
                        if (done) done(result.error());
                        return;
                    }
                    const CheckoutAnswer answer = CheckoutAnswer::fromJson(result.value());
                    // Only a web or mail address opens; anything else falls back to the message.
                    if (answer.available && answer.url && openUrl(*answer.url)) {
                        if (done) done(std::optional<QString>());
                        return;
                    }
                    const QString message = answer.message.value_or(QString());
                    if (done)
                        done(std::optional<QString>(message.isEmpty() ? QStringLiteral("Noted.") : message));
                });
}
