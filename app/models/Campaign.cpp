/*
 * Reads an outreach campaign with its steps and people, and words the lines and launch questions
 * its page shows. Both JSON forms pass through one template, which relies on overloads of a list
 * helper to hide their difference. Reading is lenient: a wrong kind of value leaves the default,
 * and the text methods later turn missing values into a dash or a zero. Previews and the result of
 * adding people are read separately, in the same lenient way.
 */
#include "Campaign.h"

#include "base/TextCaps.h"

#include <QHash>

namespace {

const QString dash = QStringLiteral("\u2014");
// Carries its own spaces, so the parts joined with it must not bring any.
const QString dot = QStringLiteral(" \u00b7 ");

template <typename Map> QString textOf(const Map& map, std::string_view key) {
    return json::textOrNone(map, key).value_or(QString());
}

// A list under key; an empty one for anything else.
const Json& listAt(const Json& map, std::string_view key) {
    // Static because a reference to it is returned; a local array would be gone before the
    // caller's loop starts.
    static const Json empty = Json::array();
    const Json* value = json::find(map, key);
    return value && value->is_array() ? *value : empty;
}
// Returns the items by value, unlike the overload above, so a loop over the result keeps them
// alive itself.
std::vector<json::Node> listAt(const json::Node& map, std::string_view key) {
    const std::optional<json::Node> value = json::find(map, key);
    return value && value->is_array() ? value->items() : std::vector<json::Node>{};
}

// Steps are read before the people because a missing or mistyped "enrollments" returns early;
// anything read after that point would be skipped for such a campaign.
template <typename Map> Campaign readCampaign(const Map& map) {
    Campaign campaign;
    if (!map.is_object()) return campaign;
    campaign.name = caps::optPlainText(map, "name", caps::line);
    campaign.goal = caps::textOrNone(map, "goal", caps::paragraph).value_or(QString());
    campaign.status = json::optValueText(map, "status").value_or(QString());
    campaign.mode = json::optValueText(map, "mode");
    campaign.dailyLimit = json::optValueText(map, "daily_limit");
    campaign.people = json::optValueText(map, "people");
    campaign.reached = json::optValueText(map, "reached");
    campaign.replied = json::optValueText(map, "replied");
    campaign.interested = json::optValueText(map, "interested");
    for (const auto& item : listAt(map, "steps")) {
        if (!item.is_object()) continue;
        // Filled by position, so the order here must follow the field order of CampaignStep.
        campaign.steps.append({caps::textOrNone(item, "brief", caps::paragraph).value_or(QString()),
                               json::optValueText(item, "delay_days")});
    }
    const auto enrollments = json::find(map, "enrollments");
    if (!enrollments || !enrollments->is_array()) return campaign;
    // Counts each entry, even one that is no map, and does not stop at the kept limit. The launch
    // question and launchable() depend on this number, not on the length of the kept list.
    campaign.enrollmentCount = qsizetype(enrollments->size());
    campaign.enrollments = json::readFirst<Enrollment>(
        *enrollments, Campaign::keptEnrollments, [](const auto& item) -> std::optional<Enrollment> {
            // Returning none drops the entry from the list; a map without a usable contact is
            // still kept, with its contact unset.
            if (!item.is_object()) return std::nullopt;
            Enrollment enrollment;
            if (const auto contact = json::find(item, "contact"); contact && contact->is_object())
                enrollment.contact = Contact::fromJson(*contact);
            enrollment.state = json::optValueText(item, "state").value_or(QString());
            enrollment.sent = Contact::count(item, "sent");
            if (const auto reply = json::find(item, "reply"); reply && reply->is_object()) {
                // Set by the map alone, so a reply without a summary still counts as a reply.
                enrollment.replied = true;
                enrollment.replySummary = json::textOrNone(*reply, "summary");
                // An empty summary is made none, because stateLine() adds each text that is set
                // and would otherwise end in a bare separator. The last error below gets the same
                // treatment.
                if (enrollment.replySummary && enrollment.replySummary->isEmpty())
                    enrollment.replySummary.reset();
            }
            enrollment.lastError = json::textOrNone(item, "last_error");
            if (enrollment.lastError && enrollment.lastError->isEmpty()) enrollment.lastError.reset();
            return enrollment;
        });
    // Counts the maps over the whole list, since only those could have been kept. With 620 entries
    // of which 10 are no maps, enrollmentCount is 620, 500 are kept and 110 are reported as not
    // kept.
    qsizetype maps = 0;
    for (const auto& item : json::elements(*enrollments))
        maps += item.is_object() ? 1 : 0;
    campaign.enrollmentsNotKept = maps - campaign.enrollments.size();
    return campaign;
}

} // namespace

// The index counts from 0. The first step has nothing before it, so its delay is ignored even when
// one was sent.
QString CampaignStep::when(int index) const {
    if (index == 0) return QStringLiteral("first");
    return QStringLiteral("after ") + delayDays.value_or(QStringLiteral("0")) + QStringLiteral(" days");
}

QString Enrollment::stateLabel(const QString& state) {
    static const QHash<QString, QString> labels = {
        {QStringLiteral("queued"), QStringLiteral("Waiting to start")},
        {QStringLiteral("scheduled"), QStringLiteral("Next step scheduled")},
        {QStringLiteral("review"), QStringLiteral("Written \u2014 waiting for your OK")},
        {QStringLiteral("ready"), QStringLiteral("Approved \u2014 send it on LinkedIn")},
        {QStringLiteral("approved"), QStringLiteral("Approved \u2014 going out in the next window")},
        {QStringLiteral("invited"), QStringLiteral("Invitation sent")},
        {QStringLiteral("accepted"), QStringLiteral("Accepted the invitation")},
        {QStringLiteral("replied"), QStringLiteral("Replied")},
        {QStringLiteral("done"), QStringLiteral("All steps sent")},
        {QStringLiteral("skipped"), QStringLiteral("Skipped")},
        {QStringLiteral("failed"), QStringLiteral("Failed")},
        {QStringLiteral("unknown"), QStringLiteral("Not confirmed \u2014 check LinkedIn")},
        {QStringLiteral("opted_out"), QStringLiteral("Asked not to be contacted")},
        {QStringLiteral("not_accepted"), QStringLiteral("Did not accept")},
        {QStringLiteral("cancelled"), QStringLiteral("Cancelled")},
        {QStringLiteral("removed"), QStringLiteral("Removed")},
    };
    // The state doubles as the default, so one the table does not know is shown as sent instead of
    // as a blank.
    return labels.value(state, state);
}

// State "failed" with 2 sent and the error "Timeout" gives "Failed · 2 sent · Timeout"; with
// nothing sent the middle part disappears.
QString Enrollment::stateLine() const {
    QStringList parts{stateLabel(state)};
    if (sent > 0) parts << QString::number(sent) + QStringLiteral(" sent");
    if (replySummary) parts << *replySummary;
    if (lastError) parts << *lastError;
    return parts.join(dot);
}

// A reply that is no map, or has no list, gives an empty list, so the caller can't tell it from a
// reply without previews.
QList<CampaignPreview> CampaignPreview::listOf(const Json& reply) {
    QList<CampaignPreview> previews;
    if (!reply.is_object()) return previews;
    for (const Json& item : listAt(reply, "previews")) {
        if (!item.is_object()) continue;
        CampaignPreview preview;
        preview.to = caps::optPlainText(item, "to", caps::line).value_or(QString());
        preview.text = caps::textOrNone(item, "text", caps::paragraph);
        // An empty text is made none, which leaves the caller a single case to test for "the
        // writer gave nothing".
        if (preview.text && preview.text->isEmpty()) preview.text.reset();
        preview.note = caps::textOrNone(item, "note", caps::paragraph);
        if (preview.note && preview.note->isEmpty()) preview.note.reset();
        previews.append(std::move(preview));
    }
    return previews;
}

Campaign Campaign::fromJson(const Json& map) {
    return readCampaign(map);
}

Campaign Campaign::fromJson(const json::Node& map) {
    return readCampaign(map);
}

// The status is a plain text, so its emptiness is tested; the other values are optional, and one
// that is present but empty shows as empty, not as a dash.
QString Campaign::figures() const {
    const QString zero = QStringLiteral("0");
    return (status.isEmpty() ? dash : status) + dot + mode.value_or(dash) + QStringLiteral(" \u00b7 up to ") +
           dailyLimit.value_or(dash) + QStringLiteral(" a day") + dot + people.value_or(zero) +
           QStringLiteral(" people") + dot + reached.value_or(zero) + QStringLiteral(" reached") + dot +
           replied.value_or(zero) + QStringLiteral(" replied") + dot + interested.value_or(zero) +
           QStringLiteral(" interested");
}

// Names the full number of entries, so a campaign with 620 asks about 620 even though the page
// lists at most 500.
QString Campaign::launchTitle() const {
    return QStringLiteral("Launch to ") + QString::number(enrollmentCount) + QStringLiteral(" people?");
}

QString Campaign::launchText() const {
    // Only "auto" gets the text about sending on schedule; a missing or unfamiliar mode falls
    // through to the one that promises approval first.
    if (mode == QStringLiteral("auto"))
        return QStringLiteral(
            "Messages go out on schedule within the daily caps, each written for its reader. "
            "A reply stops that person's sequence.");
    return QStringLiteral(
        "Each message is written for its reader and waits in Review for your OK before anything is sent.");
}

// "skipped" arrives as a list and only its length is kept, whatever its elements are; "added" is
// taken as the service's own text.
AddedPeople AddedPeople::fromJson(const Json& map) {
    AddedPeople added;
    if (!map.is_object()) return added;
    added.added = json::optValueText(map, "added").value_or(QStringLiteral("0"));
    if (const Json* skipped = json::find(map, "skipped"); skipped && skipped->is_array())
        added.skipped = qsizetype(skipped->size());
    return added;
}

QString AddedPeople::note() const {
    QString text = QStringLiteral("Added ") + added;
    if (skipped > 0) text += QStringLiteral(", skipped ") + QString::number(skipped);
    return text + QStringLiteral(".");
}
