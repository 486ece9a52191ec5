#pragma once

#include "base/Json.h"
#include "base/JsonNode.h"
#include "models/ConnectorInfo.h"
#include "models/TopicChip.h"

#include <QList>
#include <QString>
#include <QStringList>

// One category of the catalogue, in the order of the service's list.
struct CategoryInfo {
    QString id;
    QString title;
    // An emoji or short symbol shown before the title.
    QString icon = QStringLiteral("\u2022");
    // Example prompts; elements that are not texts are dropped when the category is built.
    QStringList prompts;
    QList<ConnectorInfo> connectors;
    QString moreQuery;
    QString moreCategory;
    bool hasMore = false;
    QList<TopicChip> topics;
    bool comingSoon = false;
    // "live", or "testing" for a category shown to administrators.
    QString rollout = QStringLiteral("live");
    QString groupId;
    QString groupTitle;
    QString groupIcon;
    qint64 order = 99;

    // Fails as a whole when one of its topics, connectors or accounts fails.
    bool operator==(const CategoryInfo&) const = default;

    static CategoryInfo fromJson(const Json& map);
    static CategoryInfo fromJson(const json::Node& map);
};
