/*
 * Turns moments and byte counts into short texts. The agoText overloads narrow down to the one
 * taking a text and a now, and bytesText picks its unit by size.
 */
#include "SettingsTexts.h"

#include "base/Clock.h"

#include <cmath>

namespace settings {

QString agoText(const QString& iso, const QDateTime& now) {
    const auto when = json::parseIsoDate(iso);
    if (!when) return {};
    // Negative for a moment ahead, which then falls under the 2 minute case.
    const qint64 seconds = when->secsTo(now);
    const qint64 minutes = seconds / 60;
    // Each division drops the remainder: 7199 seconds are 119 minutes and so "1 h ago".
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    if (minutes < 2) return QStringLiteral("just now");
    if (minutes < 60) return QString::number(minutes) + QStringLiteral(" min ago");
    if (hours < 24) return QString::number(hours) + QStringLiteral(" h ago");
    if (days < 30) return QString::number(days) + QStringLiteral(" d ago");
    const QDate day = when->toLocalTime().date();
    // Without leading zeros: 5 March 2024 gives "5/3/2024".
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QString agoText(const Json& value, const QDateTime& now) {
    if (value.is_null()) return {};
    return agoText(json::anyText(value), now);
}

QString agoText(const QString& iso) {
    return agoText(iso, Clock::now());
}

QString bytesText(double bytes) {
    // Rounds to `decimals` places, halves away from zero (std::round does so).
    const auto rounded = [](double value, int decimals) {
        const double scale = std::pow(10.0, decimals);
        // 1.25 with one decimal: 12.5 rounds to 13, giving "1.3"; 'f' keeps trailing zeros, as in
        // "1.50".
        return QString::number(std::round(value * scale) / scale, 'f', decimals);
    };
    constexpr double kb = 1024.0;
    constexpr double mb = kb * 1024.0;
    constexpr double gb = mb * 1024.0;
    if (bytes >= gb) return rounded(bytes / gb, 2) + QStringLiteral(" GB");
    if (bytes >= mb) return rounded(bytes / mb, 1) + QStringLiteral(" MB");
    if (bytes >= kb) return rounded(bytes / kb, 0) + QStringLiteral(" KB");
    return QString::number(qint64(bytes)) + QStringLiteral(" B");
}

} // namespace settings
