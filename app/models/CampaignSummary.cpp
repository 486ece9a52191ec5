/*
 * Reads the campaigns list and words each row, and builds the body that creates a new campaign.
 * Single campaigns are read leniently, but a list is accepted or refused as a whole. Both JSON
 * forms share the same templates.
 */
#include "CampaignSummary.h"

#include "base/TextCaps.h"

namespace {

template <typename Map> CampaignSummary readCampaignSummary(const Map& map) {
    CampaignSummary campaign;
    if (!map.is_object()) return campaign;
    campaign.id = json::optPlainText(map, "id").value_or(QString());
    campaign.name = caps::optPlainText(map, "name", caps::line).value_or(QString());
    campaign.status = json::optValueText(map, "status");
    campaign.mode = json::optValueText(map, "mode");
    campaign.people = json::optValueText(map, "people");
    campaign.reached = json::optValueText(map, "reached");
    campaign.replied = json::optValueText(map, "replied");
    campaign.replyRate = json::optValueText(map, "reply_rate");
    return campaign;
}

} // namespace

CampaignSummary CampaignSummary::fromJson(const Json& map) {
    return readCampaignSummary(map);
}

CampaignSummary CampaignSummary::fromJson(const json::Node& map) {
    return readCampaignSummary(map);
}

namespace {

// Checks every element before reading any, so one entry that is no map refuses the whole reply.
// Callers therefore never get a partly read list, and an empty list stays distinct from none.
template <typename List> std::optional<QList<CampaignSummary>> readList(const List& reply) {
    if (!reply.is_array()) return std::nullopt;
    for (const auto& item : json::elements(reply))
        if (!item.is_object()) return std::nullopt;
    return json::readEach<CampaignSummary>(reply, [](const auto& item) -> std::optional<CampaignSummary> {
        return CampaignSummary::fromJson(item);
    });
}

} // namespace

std::optional<QList<CampaignSummary>> CampaignSummary::listOf(const Json& reply) {
    return readList(reply);
}

std::optional<QList<CampaignSummary>> CampaignSummary::listOf(const json::Node& reply) {
    return readList(reply);
}

QString CampaignSummary::line() const {
    const QString dash = QStringLiteral("\u2014");
    const QString zero = QStringLiteral("0");
    const QString dot = QStringLiteral(" \u00b7 ");
    QString text = status.value_or(dash) + dot + mode.value_or(dash) + dot + people.value_or(zero) +
                   QStringLiteral(" people") + dot + reached.value_or(zero) + QStringLiteral(" reached") +
                   dot + replied.value_or(zero) + QStringLiteral(" replied");
    // The rate is already in percent and goes in as sent: "37.5" adds " (37.5%)".
    if (replyRate) text += QStringLiteral(" (") + *replyRate + QStringLiteral("%)");
    return text;
}

// Blanks around the number are ignored, so " 3 " gives 3; an empty text, "2.5", "soon" or a number
// too large for 64 bits gives 0.
qint64 CampaignDraft::delayDays(const QString& typed) {
    bool ok = false;
    const qint64 days = typed.trimmed().toLongLong(&ok);
    return ok ? days : 0;
}

Json CampaignDraft::body() const {
    Json steps = Json::array();
    // The local array hides the field of the same name, so the qualifier is needed to reach the
    // typed steps.
    for (const Step& step : this->steps) {
        const QString brief = step.brief.trimmed();
        // The delay goes with its step and is not added to the next one: delays 0, 5 and 3 with a
        // blank second brief are sent as 0 and 3.
        if (brief.isEmpty()) continue;
        Json entry = Json::object();
        entry["brief"] = json::toStd(brief);
        entry["delay_days"] = delayDays(step.delay);
        steps.push_back(std::move(entry));
    }
    Json out = Json::object();
    out["name"] = json::toStd(name.trimmed());
    out["goal"] = json::toStd(goal.trimmed());
    out["mode"] = json::toStd(mode);
    out["steps"] = std::move(steps);
    return out;
}
