#pragma once

#include "base/Json.h"
#include "theme/KeltoTokens.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <string_view>

// How the dashboard sections read their loose payloads, and the small texts they share. Free of
// widgets; a missing or malformed value becomes "", none or an empty list, and the section
// leaves out what depends on it.
namespace dash {

// The value under `key` of a map; nullptr when the key is missing or `map` is not a map.
const Json* at(const Json& map, std::string_view key);

// "" for none or null; texts as they are; whole numbers without a fraction; anything else in its
// JSON form.
QString readText(const Json* value);
QString readText(const Json& map, std::string_view key);
// A finite number truncated toward zero, or a text of a whole number ("7", not "7.9").
std::optional<qint64> readInt(const Json* value);
std::optional<qint64> readInt(const Json& map, std::string_view key);
// A finite number, or a text that reads as one.
std::optional<double> readNum(const Json* value);
std::optional<double> readNum(const Json& map, std::string_view key);
// The elements of a list that are maps; anything that is not a list reads as empty.
QList<Json> readMaps(const Json* value);
QList<Json> readMaps(const Json& map, std::string_view key);

// An amount written for people, read as its digits, points and minus signs alone: "₹1,234 approx"
// gives 1234, "-₹750" gives -750; none when nothing of those is left or they are not one number
// ("1.2.3", "₹10 - ₹20").
std::optional<double> parseMoney(const QString& text);

// "1 order", "0 orders", "2 orders".
QString plural(qint64 count, const QString& word);
// How long ago `moment` was: "just now", "5 min ago", "3 h ago", "2 d ago", then the date and time.
QString agoText(const QDateTime& moment);
// "5 Jan" for a date or date-time text; any other text unchanged.
QString shortDate(const QString& text);
// "Mon 5 Jan" for a date or date-time; the value's text otherwise ("" for none).
QString dayDate(const Json* value);
// The due text of a number of days left and its colour.
QPair<QString, QColor> dueLabel(const KeltoTokens& tokens, qint64 daysLeft);
// The theme colour of dueLabel, for views that follow theme changes: danger when overdue,
// warning up to 3 days, else the secondary text colour.
using DueTone = QColor (*)(const KeltoTokens&);
DueTone dueTone(qint64 daysLeft);
// "rah…@example.in": the local part cut to 3 characters, then "…".
QString maskEmail(const QString& address);
// "February" for "March", "mar" or " MARCH "; none for anything that names no month.
std::optional<QString> previousMonthName(const QString& label);

} // namespace dash
