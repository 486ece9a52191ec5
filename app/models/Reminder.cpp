/*
 * Reads reminders under two sets of rules and words their state for display. The strict reader
 * throws on a missing id or a wrong kind, the lenient one falls back to the defaults of the
 * struct, and each is a template so that the Json and json::Node overloads cannot drift apart. The
 * state tests compare the status text; snoozed() also asks the clock, so the status line can
 * change while the record does not.
 */
#include "Reminder.h"

#include "base/Clock.h"
#include "base/TextCaps.h"

namespace {

template <typename Map> Reminder readReminder(const Map& map) {
    Reminder r;
    r.id = json::requiredAnyText(map, "id");
    r.text = caps::text(map, "text", caps::paragraph);
    r.at = json::optDate(map, "at");
    r.status = json::text(map, "status", QStringLiteral("pending"));
    r.chase = json::text(map, "chase", QStringLiteral("normal"));
    r.deadlineAt = json::optDate(map, "deadline_at");
    r.attempts = json::integer(map, "attempts", 0);
    r.nextAttemptAt = json::optDate(map, "next_attempt_at");
    r.lastChannel = json::optText(map, "last_channel");
    r.repeat = json::optText(map, "repeat");
    // No field takes this key; the call only names the kind expected of it.
    json::readNotKept(map, "thread_id", Json::value_t::string);
    return r;
}

} // namespace

Reminder Reminder::fromJson(const Json& map) {
    return readReminder(map);
}

Reminder Reminder::fromJson(const json::Node& map) {
    return readReminder(map);
}

namespace {

template <typename Map> Reminder readWorkListEntry(const Map& map) {
    Reminder r;
    r.id = json::optPlainText(map, "id").value_or(QString());
    r.text = caps::optPlainText(map, "text", caps::paragraph).value_or(QString());
    r.at = json::dateOrNone(map, "at");
    // Assigned only when present, so a missing status stays "pending" and, below, a missing chase
    // stays "normal".
    if (auto status = json::optPlainText(map, "status")) r.status = *status;
    if (auto chase = json::optPlainText(map, "chase")) r.chase = *chase;
    r.deadlineAt = json::dateOrNone(map, "deadline_at");
    // The kind is tested before the conversion, so the text "3" leaves the count at 0.
    if (const auto attempts = json::find(map, "attempts"); attempts && attempts->is_number())
        r.attempts = json::truncate(*attempts);
    r.nextAttemptAt = json::dateOrNone(map, "next_attempt_at");
    r.lastChannel = json::optPlainText(map, "last_channel");
    r.repeat = json::optPlainText(map, "repeat");
    return r;
}

} // namespace

Reminder Reminder::fromWorkList(const Json& map) {
    return readWorkListEntry(map);
}

Reminder Reminder::fromWorkList(const json::Node& map) {
    return readWorkListEntry(map);
}

bool Reminder::active() const {
    return status == QLatin1String("pending") || status == QLatin1String("chasing");
}

bool Reminder::chasing() const {
    return status == QLatin1String("chasing");
}

bool Reminder::snoozed() const {
    if (status != QLatin1String("pending") || !nextAttemptAt) return false;
    // The attempt must lie strictly ahead: one due at this very moment is no longer snoozed.
    if (*nextAttemptAt <= Clock::now()) return false;
    // An attempt set for the due time itself is ordinary waiting. Due at 09:00 with the next
    // attempt at 09:30, the reminder is snoozed until 09:30; with both at 09:30 it is not.
    return !at || *nextAttemptAt > *at;
}

QString Reminder::chaseLabel() const {
    if (chase == QLatin1String("gentle")) return QStringLiteral("Gentle");
    if (chase == QLatin1String("normal")) return QStringLiteral("Normal");
    if (chase == QLatin1String("hard")) return QStringLiteral("Hard");
    return chase;
}

namespace {

QString channelLabel(const QString& channel) {
    if (channel == QLatin1String("alarm")) return QStringLiteral("Alarm");
    if (channel == QLatin1String("push")) return QStringLiteral("Push");
    if (channel == QLatin1String("whatsapp")) return QStringLiteral("WhatsApp");
    if (channel == QLatin1String("call")) return QStringLiteral("Call");
    return channel;
}

// "chasing" has no entry because statusLine() handles it before coming here; an unlisted status is
// returned unchanged.
QString statusLabel(const QString& status) {
    if (status == QLatin1String("pending")) return QStringLiteral("Pending");
    if (status == QLatin1String("acked")) return QStringLiteral("Done");
    if (status == QLatin1String("sent")) return QStringLiteral("Sent");
    if (status == QLatin1String("expired")) return QStringLiteral("Expired");
    if (status == QLatin1String("cancelled")) return QStringLiteral("Cancelled");
    return status;
}

} // namespace

QString Reminder::statusLine(const std::function<QString(const QDateTime&)>& format) const {
    if (chasing()) {
        // With 2 attempts and the last channel "call" this gives "Chasing · attempt 2 · last:
        // Call".
        QString line = QStringLiteral("Chasing \u00b7 attempt ") + QString::number(attempts);
        if (lastChannel) line += QStringLiteral(" \u00b7 last: ") + channelLabel(*lastChannel);
        return line;
    }
    // snoozed() is true only when nextAttemptAt holds a value, which makes the dereference valid.
    // `format` is called on this path alone and must not be empty here.
    if (snoozed()) return QStringLiteral("Snoozed until ") + format(*nextAttemptAt);
    return statusLabel(status);
}
