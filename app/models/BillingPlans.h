#pragma once

#include "base/Json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The plans the service offers, read once from the plans answer.
struct BillingPlans {
    struct Plan {
        QString id;    // "free" and "pro" have a meaning of their own; ids may come as numbers
        QString name;  // empty when missing
        QString price; // the number of rupees as plain text ("1999", "1999.50"); empty when missing
        bool yearly = false;
        QString tagline; // empty when missing
        QStringList features;
        bool operator==(const Plan&) const = default;
    };

    QList<Plan> plans; // in display order
    std::optional<QString> current;
    bool paymentsOpen = false;

    // Throws json::TypeError when the answer is not a map or its "plans" is not a list; elements
    // that are not maps are left out.
    static BillingPlans fromJson(const Json& answer);
};

// The answer to a checkout: whether a payment page is available, its address and a message.
struct CheckoutAnswer {
    bool available = false;
    std::optional<QString> url;
    std::optional<QString> message;

    static CheckoutAnswer fromJson(const Json& answer);
};
