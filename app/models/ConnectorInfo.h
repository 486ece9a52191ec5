#pragma once

#include "base/Json.h"
#include "base/JsonNode.h"
#include "models/ConnectedAccount.h"

#include <QList>
#include <QString>

// An outside app that can be connected.
struct ConnectorInfo {
    // Ids of the integration service begin with "composio:".
    QString id;
    QString name;
    // "oauth", "composio" or "token".
    QString auth = QStringLiteral("oauth");
    bool connected = false;
    QString description;
    QString notes;
    QString status = QStringLiteral("available");
    QString requestUrl;
    QString logo;
    // The integration service's name of the app.
    QString slug;
    QList<ConnectedAccount> accounts;

    bool operator==(const ConnectorInfo&) const = default;

    static ConnectorInfo fromJson(const Json& map);
    static ConnectorInfo fromJson(const json::Node& map);

    bool builtin() const { return status == QLatin1String("builtin"); }
    bool comingSoon() const { return status == QLatin1String("coming_soon"); }
    bool awaitingApproval() const { return status == QLatin1String("awaiting_approval"); }
};
