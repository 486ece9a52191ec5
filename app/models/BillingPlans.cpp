/*
 * Reads the plans answer and the checkout answer. The two differ in strictness: a malformed plans
 * answer throws, while a malformed checkout answer becomes one that is simply not available.
 */
#include "BillingPlans.h"

BillingPlans BillingPlans::fromJson(const Json& answer) {
    if (!answer.is_object()) throw json::TypeError("the plans answer is not a map");
    const Json* list = json::find(answer, "plans");
    if (!list || !list->is_array()) throw json::TypeError("\"plans\" is not a list");
    BillingPlans out;
    for (const Json& entry : *list) {
        if (!entry.is_object()) continue;
        Plan plan;
        plan.id = json::optPlainText(entry, "id").value_or(QString());
        plan.name = json::textOrNone(entry, "name").value_or(QString());
        // Only a JSON number counts as a price: 1999 becomes "1999", while a price sent as text
        // leaves the field empty.
        if (const Json* price = json::find(entry, "price_inr"); price && price->is_number())
            plan.price = json::anyText(*price);
        // A missing interval compares unequal to "year", so the plan then counts as not yearly.
        plan.yearly = json::textOrNone(entry, "interval") == QLatin1String("year");
        plan.tagline = json::textOrNone(entry, "tagline").value_or(QString());
        if (const Json* features = json::find(entry, "features"); features && features->is_array()) {
            for (const Json& feature : *features)
                plan.features << json::valueText(feature);
        }
        out.plans << plan;
    }
    out.current = json::optPlainText(answer, "current");
    out.paymentsOpen = json::onlyTrue(answer, "payments_open");
    return out;
}

CheckoutAnswer CheckoutAnswer::fromJson(const Json& answer) {
    CheckoutAnswer out;
    // The defaults already say "not available", without address or message, so the caller needs no
    // error path for this.
    if (!answer.is_object()) return out;
    out.available = json::onlyTrue(answer, "available");
    out.url = json::textOrNone(answer, "url");
    out.message = json::textOrNone(answer, "message");
    return out;
}
