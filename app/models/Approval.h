#pragma once

#include "models/ActionRequest.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A run's request for the user's decision.
struct Approval {
    // "" when the message had no run id.
    QString runId;
    QList<ActionRequest> actions;
    QStringList allowedDecisions{QStringLiteral("approve"), QStringLiteral("reject")};
    // The run read outside content that tried to instruct it.
    bool tainted = false;
    std::optional<QString> decision;
    // The standing-permission scope chosen with the decision.
    std::optional<QString> grant;

    bool operator==(const Approval&) const = default;
};
