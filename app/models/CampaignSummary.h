#pragma once

#include "base/Json.h"
#include "base/JsonNode.h"

#include <QList>
#include <QString>
#include <optional>

// One campaign of the campaigns list. Values are kept as the service writes them: a whole number
// without decimals, a real in its shortest form.
struct CampaignSummary {
    QString id; // text or number; empty when missing
    QString name;
    std::optional<QString> status;
    std::optional<QString> mode;
    std::optional<QString> people;
    std::optional<QString> reached;
    std::optional<QString> replied;
    std::optional<QString> replyRate; // in percent

    bool operator==(const CampaignSummary&) const = default;

    static CampaignSummary fromJson(const Json& map);
    static CampaignSummary fromJson(const json::Node& map);
    // The list reply: none unless it is a list of maps.
    static std::optional<QList<CampaignSummary>> listOf(const Json& reply);
    static std::optional<QList<CampaignSummary>> listOf(const json::Node& reply);

    // "active · copilot · 12 people · 8 reached · 3 replied (37.5%)"; a missing status or mode
    // shows as "—", a missing count as 0, and the bracket only comes with a reply rate.
    QString line() const;
};

// The campaigns list as the screen keeps it: its first campaigns, and how many more the answer
// held.
struct CampaignSummaries {
    QList<CampaignSummary> campaigns;
    qsizetype more = 0;

    bool operator==(const CampaignSummaries&) const = default;
};

// What the campaign editor sends to create a campaign.
struct CampaignDraft {
    struct Step {
        QString brief;
        QString delay; // as typed
    };
    QString name;
    QString goal;
    QString mode = QStringLiteral("copilot");
    QList<Step> steps;

    // {"name", "goal", "mode", "steps"} in this order: texts trimmed, steps with a blank brief
    // left out with their delay, each delay a whole number or 0.
    Json body() const;
    // A typed delay as a whole number; 0 when it does not read as one.
    static qint64 delayDays(const QString& typed);
};
