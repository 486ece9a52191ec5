#pragma once

#include <QString>

// One standing-permission scope that an approval offers.
struct GrantScope {
    QString scope;
    // The text shown; the scope itself when the service gives no label.
    QString label;

    bool operator==(const GrantScope&) const = default;
};
