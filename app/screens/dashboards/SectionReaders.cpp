/*
 * Turns loosely typed JSON values into text, numbers and lists of maps, and formats the short
 * texts shown from them. The overloads that take a map and a key look the value up with at() and
 * pass the pointer on, so a missing key, a value that is not a map and a null pointer take the
 * same path. Failures come back as an empty result, none or the unchanged text. Nothing is kept
 * between calls except a constant list of month names; agoText also depends on the current time.
 */
#include "SectionReaders.h"

#include "base/Clock.h"
#include "ui/Texts.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace dash {

namespace {

// The calendar order matters: previousMonthName steps through the list by index, modulo 12.
const QStringList& monthNames() {
    static const QStringList names{"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    return names;
}

// A date-only text or a date-time, formatted as it was written (a date is never moved by the
// time zone); a text that is no date is kept.
QString formatDate(const QString& text, QString (*format)(const QDate&)) {
    // Trimming serves the parse alone; a text that is no date comes back with its spaces.
    const auto parsed = json::parseIsoDate(text.trimmed());
    return parsed ? format(parsed->date()) : text;
}

} // namespace

// The result points into `map`, so it must not be used after the map is destroyed or the entry
// removed.
const Json* at(const Json& map, std::string_view key) {
    if (!map.is_object()) return nullptr;
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &*found;
}

QString readText(const Json* value) {
    if (!value || value->is_null()) return {};
    return json::anyText(*value);
}

QString readText(const Json& map, std::string_view key) {
    return readText(at(map, key));
}

std::optional<qint64> readInt(const Json* value) {
    if (!value || value->is_null() || value->is_boolean()) return std::nullopt;
    if (value->is_number()) {
        const double number = value->get<double>();
        // The bound lies just under the qint64 limit of about 9.223e18, so the cast below cannot
        // overflow. It also turns away larger unsigned whole numbers.
        if (!std::isfinite(number) || std::abs(number) >= 9.2e18) return std::nullopt;
        return value->is_number_integer() ? json::truncate(*value) : qint64(std::trunc(number));
    }
    if (!value->is_string()) return std::nullopt;
    bool ok = false;
    const qint64 whole = json::toQString(value->get<std::string>()).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(whole) : std::nullopt;
}

std::optional<qint64> readInt(const Json& map, std::string_view key) {
    return readInt(at(map, key));
}

std::optional<double> readNum(const Json* value) {
    if (!value || value->is_null() || value->is_boolean()) return std::nullopt;
    double number = 0;
    if (value->is_number()) {
        number = value->get<double>();
    } else if (value->is_string()) {
        bool ok = false;
        number = json::toQString(value->get<std::string>()).trimmed().toDouble(&ok);
        if (!ok) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

std::optional<double> readNum(const Json& map, std::string_view key) {
    return readNum(at(map, key));
}

// The elements are copied, so the list may outlive the payload. Skipped elements leave no gap:
// positions here can differ from those in the payload.
QList<Json> readMaps(const Json* value) {
    QList<Json> out;
    if (!value || !value->is_array()) return out;
    for (const Json& element : *value)
        if (element.is_object()) out.append(element);
    return out;
}

QList<Json> readMaps(const Json& map, std::string_view key) {
    return readMaps(at(map, key));
}

std::optional<double> parseMoney(const QString& text) {
    // Everything but the digits, points and minus signs is dropped and the rest read as one
    // number, so "₹1,234 approx" is 1234. A "L" or "Cr" suffix is dropped with the letters:
    // "₹2.3L" reads as 2.3, and "Rs. 99" as 0.99 (its point is kept).
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
            c == QLatin1Char('-'))
            kept.append(c);
    if (kept.isEmpty()) return std::nullopt;
    bool ok = false;
    // The whole of `kept` must form one number. Grouping commas are already gone, so "1,23,456"
    // gives 123456, while "500-" gives none.
    const double amount = kept.toDouble(&ok);
    if (!ok || !std::isfinite(amount)) return std::nullopt;
    return amount;
}

QString plural(qint64 count, const QString& word) {
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

QString agoText(const QDateTime& moment) {
    if (!moment.isValid()) return {};
    const qint64 ms = moment.msecsTo(Clock::now());
    const qint64 minutes = ms / 60'000;
    // A moment in the future gives a negative difference and also ends here.
    if (minutes < 1) return QStringLiteral("just now");
    if (minutes < 60) return QString::number(minutes) + QStringLiteral(" min ago");
    // Each unit is divided from the milliseconds and cut, not rounded: 119 minutes show as "1 h
    // ago".
    const qint64 hours = ms / 3'600'000;
    if (hours < 24) return QString::number(hours) + QStringLiteral(" h ago");
    const qint64 days = ms / 86'400'000;
    if (days < 7) return QString::number(days) + QStringLiteral(" d ago");
    return ui::dateTimeText(moment);
}

QString shortDate(const QString& text) {
    return formatDate(text, ui::dayMonthText);
}

QString dayDate(const Json* value) {
    return formatDate(readText(value), ui::weekdayDayMonthText);
}

// The lambdas capture nothing, so they convert to plain function pointers that a view can keep and
// call again with new tokens.
DueTone dueTone(qint64 daysLeft) {
    if (daysLeft < 0) return [](const KeltoTokens& t) { return t.danger; };
    if (daysLeft <= 3) return [](const KeltoTokens& t) { return t.warning; };
    return [](const KeltoTokens& t) { return t.textSecondary; };
}

QPair<QString, QColor> dueLabel(const KeltoTokens& tokens, qint64 daysLeft) {
    const QColor color = dueTone(daysLeft)(tokens);
    if (daysLeft < 0) {
        // The most negative whole number has no positive twin.
        const qint64 overdue =
            daysLeft == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -daysLeft;
        return {plural(overdue, QStringLiteral("day")) + QStringLiteral(" overdue"), color};
    }
    if (daysLeft == 0) return {QStringLiteral("Due today"), color};
    return {QStringLiteral("Due in ") + plural(daysLeft, QStringLiteral("day")), color};
}

QString maskEmail(const QString& address) {
    const qsizetype atSign = address.indexOf(QLatin1Char('@'));
    if (atSign < 0) return address.size() > 3 ? address.left(3) + QStringLiteral("…") : address;
    return address.left(std::min<qsizetype>(atSign, 3)) + QStringLiteral("…") + address.mid(atSign);
}

std::optional<QString> previousMonthName(const QString& label) {
    const QString wanted = label.trimmed().toLower();
    const QStringList& names = monthNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names[i].toLower();
        // Adding 11 steps back one month without going negative: March (2) gives 13 % 12 = 1,
        // February, and January (0) gives 11, December.
        if (name == wanted || name.left(3) == wanted) return names[(i + 11) % 12];
    }
    return std::nullopt;
}

} // namespace dash
