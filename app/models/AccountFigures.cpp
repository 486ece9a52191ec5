/*
 * Turns the service's answers on usage, storage, analytics, shared links and archived chats into
 * plain records. The three read functions refuse only an answer that is not a map; inside one,
 * each missing or mistyped field falls back by itself, so one bad field does not lose the rest.
 * The small readers above them set those fallbacks: zero, "0", an empty text or an empty map.
 */
#include "AccountFigures.h"

#include <cmath>

namespace {

const Json& emptyMap() {
    // One lasting empty map, so that mapAt can return a reference even when nothing was found.
    static const Json empty = Json::object();
    return empty;
}

// The map under key, or an empty map for anything else.
const Json& mapAt(const Json& map, std::string_view key) {
    const Json* v = json::find(map, key);
    return v && v->is_object() ? *v : emptyMap();
}

// A finite number under key; 0 for anything else.
double numberAt(const Json& map, std::string_view key) {
    const Json* v = json::find(map, key);
    if (!v || !v->is_number()) return 0;
    const double d = v->get<double>();
    return std::isfinite(d) ? d : 0;
}

// None keeps a missing number apart from a sent 0; callers that don't need the difference add
// value_or(0).
std::optional<qint64> wholeAt(const Json& map, std::string_view key) {
    const Json* v = json::find(map, key);
    if (!v || !v->is_number()) return std::nullopt;
    return json::truncate(*v);
}

// A number as sent; "0" when missing or not a number.
QString countText(const Json& map, std::string_view key) {
    const Json* v = json::find(map, key);
    return v && v->is_number() ? json::anyText(*v) : QStringLiteral("0");
}

QString plainText(const Json& map, std::string_view key) {
    return json::optPlainText(map, key).value_or(QString());
}

// An entry {"mind": "a", "n": 3} gives the label "a", the number 3 and the text "3"; without "n"
// it gives 0 and "0". Entries that are not maps are skipped, and the others keep their order,
// duplicates included.
QList<CountEntry> counts(const Json& answer, std::string_view list, std::string_view label) {
    QList<CountEntry> out;
    const Json* v = json::find(answer, list);
    if (!v || !v->is_array()) return out;
    for (const Json& item : *v)
        if (item.is_object()) out.append({plainText(item, label), numberAt(item, "n"), countText(item, "n")});
    return out;
}

StorageFigures::Group group(const Json& answer, std::string_view key) {
    const Json& map = mapAt(answer, key);
    StorageFigures::Group out;
    out.bytes = numberAt(map, "bytes");
    // The count is the one sent, not the length of the list read below, so the two may differ.
    out.count = wholeAt(map, "count").value_or(0);
    if (const Json* items = json::find(map, "items"); items && items->is_array())
        for (const Json& item : *items)
            if (item.is_object())
                out.items.append({plainText(item, "id"), plainText(item, "name"), numberAt(item, "size"),
                                  json::textOrNone(item, "created_at").value_or(QString())});
    return out;
}

} // namespace

std::optional<AnalyticsFigures> AnalyticsFigures::read(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    AnalyticsFigures out;
    out.turns = numberAt(answer, "turns");
    out.byDay = counts(answer, "turns_by_day", "day");
    out.byMind = counts(answer, "by_mind", "mind");
    out.categories = counts(answer, "category_activity", "category");
    out.tools = counts(answer, "tool_activity", "tool");
    return out;
}

std::optional<UsageFigures> UsageFigures::read(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    UsageFigures out;
    const Json& daily = mapAt(answer, "daily");
    // The limit stays unset when none was sent, so that it can't be mistaken for a limit of 0,
    // while a missing `used` does count as 0.
    out.limit = wholeAt(daily, "limit");
    out.used = wholeAt(daily, "used").value_or(0);
    // A missing "month" becomes the empty map, so the reads below yield their fallbacks without a
    // check of their own.
    const Json& month = mapAt(answer, "month");
    out.monthTurns = countText(month, "turns");
    out.inputTokens = numberAt(month, "input_tokens");
    out.outputTokens = numberAt(month, "output_tokens");
    out.resetsAt = json::dateOrNone(month, "resets_at");
    out.backgroundTasks = countText(answer, "background_tasks");
    out.creditsAvailable = countText(mapAt(answer, "credits"), "available");
    return out;
}

std::optional<StorageFigures> StorageFigures::read(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    StorageFigures out;
    out.usedBytes = wholeAt(answer, "used_bytes").value_or(0);
    out.quotaBytes = wholeAt(answer, "quota_bytes").value_or(0);
    out.files = group(answer, "files");
    out.images = group(answer, "images");
    return out;
}

// The title stays optional, so a link without one can be told apart; the other fields fall back to
// an empty text.
SharedLink SharedLink::fromJson(const Json& map) {
    return {json::optPlainText(map, "title"), plainText(map, "url"),
            json::textOrNone(map, "created_at").value_or(QString()), plainText(map, "token")};
}

ArchivedChat ArchivedChat::fromJson(const Json& map) {
    return {plainText(map, "id"), json::optPlainText(map, "title"),
            json::textOrNone(map, "archived_at").value_or(QString())};
}
