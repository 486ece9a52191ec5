#pragma once

#include "base/Json.h"

#include <QDateTime>
#include <QString>

// Texts the settings share. These are not the dashboards' time texts nor the kit's file sizes:
// their steps differ.
namespace settings {

// A moment told relative to `now`: "just now" under 2 minutes (and for a moment ahead), then
// "7 min ago", "5 h ago", "3 d ago", and from 30 days the local date as "d/m/yyyy". A text that
// is not an ISO 8601 date and time, or no value, gives "". A text without a zone is local time.
QString agoText(const QString& iso, const QDateTime& now);
QString agoText(const Json& value, const QDateTime& now);
// agoText at the clock's now.
QString agoText(const QString& iso);

// A byte count in steps of 1024: "1023 B", "5 KB" (whole), "1.3 MB" (one decimal), "1.50 GB"
// (two decimals); halves round away from zero.
QString bytesText(double bytes);

} // namespace settings
