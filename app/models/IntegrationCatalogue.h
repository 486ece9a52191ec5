#pragma once

#include "base/Json.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The app catalogue of the integrations screen, read once from the service's reply. Texts are
// plain; a value of the wrong kind counts as missing.

// One account of a connected app.
struct IntegrationAccount {
    QString id;
    QString label;

    bool operator==(const IntegrationAccount&) const = default;
};

// One app of the catalogue.
struct IntegrationApp {
    QString slug;
    QString name;
    QString description;
    QString logo; // a whole address or one under the service's base; empty when none
    QStringList auth;
    std::optional<qint64> toolsCount;
    bool connected = false; // only the JSON value true counts
    QList<IntegrationAccount> accounts;
    // How many accounts the app has: an "accounts" that is missing or not a list counts as one.
    int accountCount = 1;

    // The name, or the slug when the name is empty.
    QString shownName() const { return name.isEmpty() ? slug : name; }

    bool operator==(const IntegrationApp&) const = default;
    static IntegrationApp fromJson(const Json& map);
};

// One page of the catalogue.
struct IntegrationCatalogue {
    bool enabled = true; // false only when "enabled" is exactly false
    QList<IntegrationApp> items;
    qint64 total = 0; // the number of matching apps; the item count when the reply has none
    QStringList categories;
    QSet<QString> connected; // slugs of the user's connected apps

    bool operator==(const IntegrationCatalogue&) const = default;
    static IntegrationCatalogue fromJson(const Json& map);
};

// The label of an auth scheme ("oauth2" is "OAuth2"); an unknown scheme reads as it is.
QString authLabel(const QString& scheme);
