#pragma once

#include "base/Json.h"
#include "models/GrantScope.h"

#include <QList>
#include <QString>
#include <optional>

// One action inside an approval.
struct ActionRequest {
    QString name;
    Json args = Json::object();
    // What a standing permission would cover.
    std::optional<QString> target;
    QString description;
    QList<GrantScope> scopes;

    bool operator==(const ActionRequest&) const = default;
};
