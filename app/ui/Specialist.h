#pragma once

#include <QRgb>
#include <QString>
#include <optional>

// The specialist whose portrait stands beside an answer, chosen by the conversation's category.
struct Specialist {
    QString key;
    QString role; // the portrait's tooltip
    QRgb skinColor;
    QRgb roleColor;

    bool operator==(const Specialist&) const = default;
};

// The specialist of a category key (compared exactly); the general assistant for any other key
// or none.
Specialist specialistFor(const std::optional<QString>& category);
// The resource path of the specialist's portrait, relative to the application's resources.
QString fullAssetFor(const std::optional<QString>& category);
