/*
 * Reads a person with message facts and a thread from one map, then words them for display. The
 * reader leaves missing details as none, and the line builders use that to skip a part or show a
 * question mark. The methods after it only read the finished record.
 */
#include "PersonRecord.h"

#include "Contact.h"
#include "base/TextCaps.h"

#include <QStringList>

PersonRecord PersonRecord::fromJson(const Json& map) {
    PersonRecord person;
    if (!map.is_object()) return person;
    person.name = caps::textOrNone(map, "name", caps::line).value_or(QString());
    person.title = caps::textOrNone(map, "title", caps::line);
    person.company = caps::textOrNone(map, "company", caps::line);
    person.city = caps::textOrNone(map, "city", caps::line);
    person.summary = caps::textOrNone(map, "summary", caps::paragraph);
    person.profileUrl = caps::textOrNone(map, "profile_url", caps::line);
    person.optedOut = json::onlyTrue(map, "opted_out");
    if (const Json* facts = json::find(map, "facts"); facts && facts->is_object()) {
        person.facts.messagesIn = Contact::count(*facts, "messages_in");
        person.facts.messagesOut = Contact::count(*facts, "messages_out");
        // Kept apart from 0, because factsLine shows 0 as "today" and a missing number as "?".
        if (const Json* days = json::find(*facts, "days_since_contact"); days && days->is_number())
            person.facts.daysSinceContact = json::truncate(*days);
        person.facts.theyWroteLast = json::onlyTrue(*facts, "they_wrote_last");
    }
    if (const Json* thread = json::find(map, "thread"); thread && thread->is_array()) {
        for (const Json& item : *thread) {
            if (!item.is_object()) continue;
            const std::optional<QString> direction = json::textOrNone(item, "direction");
            // A message counts as outgoing only when its direction is exactly "out"; a missing
            // direction compares as false.
            person.thread.append({direction == QLatin1String("out"),
                                  caps::textOrNone(item, "text", caps::paragraph).value_or(QString())});
        }
    }
    return person;
}

QString PersonRecord::roleLine() const {
    QStringList parts;
    // Missing parts are left out before joining, so no separator stands beside a gap: a title and
    // a city alone give one dot between them.
    for (const auto* part : {&title, &company, &city})
        if (*part) parts << **part;
    return parts.join(QStringLiteral(" \u00b7 "));
}

QString PersonRecord::factsLine() const {
    const qint64 total = facts.messagesIn + facts.messagesOut;
    // Returns before the days are looked at, so a record without messages never shows a last
    // contact.
    if (total == 0) return QStringLiteral("No messages yet");
    QString last;
    if (!facts.daysSinceContact)
        last = QStringLiteral("?");
    else if (*facts.daysSinceContact == 0)
        last = QStringLiteral("today");
    else if (*facts.daysSinceContact == 1)
        last = QStringLiteral("1 day ago");
    else
        last = QString::number(*facts.daysSinceContact) + QStringLiteral(" days ago");
    // Two messages in and one out, last contact 1 day ago, read "3 messages · last 1 day ago".
    QString line = QString::number(total) +
                   (total == 1 ? QStringLiteral(" message") : QStringLiteral(" messages")) +
                   QStringLiteral(" \u00b7 last ") + last;
    if (facts.theyWroteLast) line += QStringLiteral(" \u00b7 they wrote last");
    return line;
}

// Walks back from the end of the thread, so the result is in reverse order: five messages and a
// count of 3 give indexes 4, 3 and 2. A count of 0 or less gives an empty list, and a short thread
// is returned whole.
QList<PersonMessage> PersonRecord::latest(int count) const {
    QList<PersonMessage> out;
    for (qsizetype i = thread.size() - 1; i >= 0 && out.size() < count; --i)
        out.append(thread.at(i));
    return out;
}
