/*
 * Builds fixed data for a category catalogue and for thread lists of any length. Categories are
 * parsed from embedded JSON through CategoryInfo::fromJson(), so they pass through the same
 * conversion as other JSON given to it. Threads are filled in directly, with times counted back
 * from a moment the caller passes, which keeps the results repeatable.
 */
#pragma once

#include "models/CategoryInfo.h"
#include "models/Thread.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

// Catalogue, threads and work lists for the left panel's tests, gallery entries and benchmark.
namespace panelfixture {

// The entries differ on purpose in which keys they carry: "mail" has every list and a filled
// "more", "goals" has topics alone, "money" has an empty "more", "health" is marked as coming soon
// although its connector is connected, and "lab" carries a rollout value. Tests may depend on
// these gaps, so filling one in removes a case.
inline QList<CategoryInfo> categories() {
    const Json list = json::parse(std::string_view(
        "["
        "      {\"id\": \"mail\", \"title\": \"Mail\", \"icon\": \"✉️\","
        "       \"connectors\": [{\"id\": \"gmail\", \"name\": \"Gmail\", \"connected\": true},"
        "                      {\"id\": \"outlook\", \"name\": \"Outlook\"}],"
        "       \"topics\": [{\"icon\": \"📥\", \"label\": \"Inbox zero\", \"prompt\": \"Sort my inbox\"}],"
        "       \"prompts\": [\"Summarise today's mail\"],"
        "       \"more\": {\"query\": \"mail\", \"category\": \"\"}},"
        "      {\"id\": \"travel\", \"title\": \"Travel\", \"icon\": \"✈️\","
        "       \"topics\": [{\"icon\": \"🛫\", \"label\": \"Flights\", \"prompt\": \"Find me a flight\"},"
        "                  {\"icon\": \"🏨\", \"label\": \"Hotels\", \"prompt\": \"Book a hotel near the "
        "beach\"}],"
        "       \"prompts\": [\"Plan a weekend in Goa\"]},"
        "      {\"id\": \"goals\", \"title\": \"Goals\", \"icon\": \"🎯\","
        "       \"topics\": [{\"icon\": \"🌅\", \"label\": \"Daily briefing\", \"prompt\": \"Send me a daily "
        "briefing\"}]},"
        "      {\"id\": \"money\", \"title\": \"Money\", \"icon\": \"💰\", \"more\": {}},"
        "      {\"id\": \"health\", \"title\": \"Health\", \"icon\": \"❤️\", \"coming_soon\": true,"
        "       \"connectors\": [{\"id\": \"fit\", \"name\": \"Fit\", \"connected\": true}]},"
        "      {\"id\": \"lab\", \"title\": \"Lab\", \"icon\": \"🧪\", \"rollout\": \"testing\"}"
        "    ]"));
    QList<CategoryInfo> out;
    for (const Json& c : list)
        out.append(CategoryInfo::fromJson(c));
    return out;
}

inline Thread thread(const QString& id, const QString& title, const QDateTime& updated) {
    Thread t;
    t.id = id;
    t.title = title;
    t.updatedAt = updated;
    return t;
}

// `count` threads spread over the days before `now`, five a day, with long titles now and then.
inline QList<Thread> manyThreads(int count, const QDateTime& now) {
    static const QStringList titles = {
        QStringLiteral("Trip to Goa"),
        QStringLiteral("Quarterly taxes and the advance payment schedule for the year"),
        QStringLiteral("Sourdough starter"), QStringLiteral("Weekly groceries"),
        QStringLiteral("Compare two phone plans with unlimited data and international roaming")};
    QList<Thread> out;
    out.reserve(count);
    // Newest first: each step goes back 17280 seconds (4 h 48 min), starting one minute before
    // now, so thread 5 lies one day and one minute back. The index is widened to 64 bits before
    // multiplying, which keeps large counts from overflowing. Titles repeat every five threads,
    // and the appended index keeps them distinct: thread 7 is "Sourdough starter 7".
    for (int i = 0; i < count; ++i)
        out.append(thread(QStringLiteral("t%1").arg(i),
                          titles[i % titles.size()] + QStringLiteral(" %1").arg(i),
                          now.addSecs(-qint64(i) * 24 * 3600 / 5 - 60)));
    return out;
}

} // namespace panelfixture
