/*
 * Maps a tool name to its category through a table of name prefixes, scanned from the top.
 */
#include "ToolCategory.h"

#include <utility>

namespace {

// Searched in order; the first prefix that the tool name starts with wins.
const std::pair<const char*, const char*> toolPrefixes[] = {
    {"wealth_", "finance"},  {"finance_", "finance"}, {"track_categories", "finance"},
    {"health_", "health"},   {"family_", "family"},   {"school_", "school"},
    {"money_", "money"},     {"banking_", "banking"}, {"panchang", "astro"},
    {"kundli", "astro"},     {"transits", "astro"},   {"numerology", "astro"},
    {"GMAIL", "inbox"},      {"OUTLOOK", "inbox"},    {"GOOGLECALENDAR", "calendar"},
    {"browser_", "browser"}, {"goal_", "goals"},      {"reminder_", "goals"},
    {"watch_", "goals"},     {"task_", "goals"},      {"SLACK", "work"},
    {"NOTION", "work"},      {"GITHUB", "work"},
};

} // namespace

std::optional<QString> toolCategory(const QString& tool) {
    for (const auto& [prefix, category] : toolPrefixes) {
        // Case counts: "GMAIL_SEND" is "inbox", while "gmail_send" matches nothing. No listed
        // prefix begins with another, so order starts to matter only when an overlapping one is
        // added; the longer must then stand first.
        if (tool.startsWith(QLatin1String(prefix))) return QString::fromLatin1(category);
    }
    return std::nullopt;
}
