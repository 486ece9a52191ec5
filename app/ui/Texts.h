#pragma once

#include "base/Json.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <exception>

namespace ui {

// The user-facing text of a failure: its text form without a leading "HTTP <status>: " (which may
// follow "ApiException: "), then without the first "ApiException: " left anywhere.
QString errText(const QString& failure);
QString errText(const std::exception& failure);
// The text without one leading "HTTP <digits>: ".
QString stripHttpPrefix(const QString& text);

// A line of pieces joined by " · " as a wrapping label shows it: the blanks inside each piece
// become non-breaking, so the line breaks only after a separator and a piece such as
// "+91 98765 43210" or "0 interested" never splits or starts a line with the dot.
QString keptPieces(const QString& joined);

// A byte count as "1023 B", "2 KB" (rounded), "4.8 MB" (one decimal).
QString fileSizeText(qint64 bytes);
// The same for any value: a number's whole part; any other value its text form.
QString fileSizeText(const Json& value);

// The link of a file reference: a text beginning with "http" must be an http or https address and
// is kept; a text beginning with "/" is a path on the service, joined under `base` by the client's
// one join (joinUnderBase), which keeps the base's scheme, host and port and stays under its
// path. Anything else, and an empty result, means no link.
QUrl resolveFileUrl(const QString& raw, const QUrl& base);
QUrl resolveFileUrl(const Json& value, const QUrl& base);

// Local date and time texts in US English whatever the system locale, as the views show them. A
// day a year or more from today (of the clock) names its year: "Mar 5, 2027 3:07 PM", "Mar 5,
// 2027", "5 Mar 2027", "Thu 5 Mar 2027".
QString dateTimeText(const QDateTime& time);        // "Mar 5 3:07 PM"
QString timeText(const QDateTime& time);            // "3:07 PM"
QString monthDayText(const QDateTime& time);        // "Mar 5"
QString dayMonthText(const QDateTime& time);        // "5 Mar"
QString weekdayDayMonthText(const QDateTime& time); // "Thu 5 Mar"
// The same for a day as written (no zone moves it).
QString monthDayText(const QDate& day);
QString dayMonthText(const QDate& day);
QString weekdayDayMonthText(const QDate& day);
// An ISO 8601 date-time text as dateTimeText; empty when it does not parse.
QString isoDateTimeText(const QString& iso);

} // namespace ui
