/*
 * Turns failures, byte counts, file references and dates into the texts the views show. Each date
 * function hands a short format and one with the year to localText or dayText, which picks one by
 * the distance from today. writtenText then writes the common fields itself, and QLocale writes
 * the whole text when a format holds anything else. Both ways must give the same text for a
 * format, or dates would change their look with the path taken.
 */
#include "ui/Texts.h"

#include "base/Clock.h"
#include "base/UrlJoin.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <optional>

namespace {

const QLocale& usEnglish() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// `format` for a day less than a year from today, before or after; `withYear` for one further
// away, whose short text would read as a nearer day.
const QString& yearFormat(const QDate& day, const QString& format, const QString& withYear) {
    const QDate today = Clock::today();
    // Both limits are strict: with today at 10 March 2026, 9 March 2027 takes the short format and
    // 10 March 2027 the one with the year. The result refers to one of the arguments, so both must
    // outlive its use.
    return day > today.addYears(-1) && day < today.addYears(1) ? format : withYear;
}

// The locale's text of `day` (and `time`, when given) in `format`, written directly for the few
// fields the client's formats use; none for anything else, which the locale then writes. The
// locale reads the format anew for every date, and lists write thousands of them.
std::optional<QString> writtenText(const QDate& day, const QTime* time, QStringView format) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const weekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // Every field is at most five characters for a character of the format.
    constexpr qsizetype longest = 32;
    // This check is the buffer's only guard, since the writers below do not test for room: 32
    // characters of format fill at most 160 places.
    if (format.size() > longest) return std::nullopt;
    char16_t out[longest * 5];
    qsizetype n = 0;
    const auto put = [&](const char* text) {
        while (*text)
            out[n++] = char16_t(*text++);
    };
    // Digits are gathered lowest first and copied out backwards, padded with zeros to `digits`: 7
    // with two digits gives "07". The loop runs at least once, so 0 gives "0". The value must not
    // be negative.
    const auto number = [&](int value, int digits) {
        char text[8];
        int length = 0;
        do {
            text[length++] = char('0' + value % 10);
            value /= 10;
        } while (value > 0 || length < digits);
        while (length > 0)
            out[n++] = char16_t(text[--length]);
    };
    // The hour is written before its AM/PM marker is reached, so the whole format is searched for
    // "AP" first.
    bool twelveHours = false;
    for (qsizetype at = 0; at + 1 < format.size(); ++at)
        twelveHours = twelveHours || (format[at] == QLatin1Char('A') && format[at + 1] == QLatin1Char('P'));
    for (qsizetype at = 0; at < format.size();) {
        const char16_t c = format[at].unicode();
        // A run of one letter is one field, and its length chooses the form: "d" is the day's
        // number, "ddd" the weekday's name.
        qsizetype run = 1;
        while (at + run < format.size() && format[at + run].unicode() == c)
            ++run;
        if (c == u'M' && run == 3) {
            put(months[day.month() - 1]);
        } else if (c == u'd' && run == 3) {
            put(weekdays[day.dayOfWeek() - 1]);
        } else if (c == u'd' && run == 1) {
            number(day.day(), 1);
        } else if (c == u'y' && run == 4 && day.year() >= 1000 && day.year() <= 9999) {
            number(day.year(), 4);
        } else if (time && c == u'h' && run == 1) {
            const int hour = time->hour();
            // On the twelve-hour clock 0 and 12 both show as 12, and 15 as 3.
            number(twelveHours ? (hour % 12 == 0 ? 12 : hour % 12) : hour, 1);
        } else if (time && c == u'm' && run == 2) {
            number(time->minute(), 2);
        } else if (time && c == u'A' && run == 1 && at + 1 < format.size() &&
                   format[at + 1] == QLatin1Char('P') &&
                   (at + 2 == format.size() || format[at + 2] != QLatin1Char('P'))) {
            put(time->hour() < 12 ? "AM" : "PM");
            // The marker is two different letters, so the run counted only the A; two steps over
            // the P as well.
            run = 2;
        } else if (c == u' ' || c == u',' || c == u':') {
            for (qsizetype i = 0; i < run; ++i)
                out[n++] = c;
        } else {
            // What was written so far is dropped, and the caller lets the locale write the whole
            // text. Time fields end here too when no time is given.
            return std::nullopt;
        }
        at += run;
    }
    return QString(reinterpret_cast<const QChar*>(out), n);
}

QString localText(const QDateTime& time, const QString& format, const QString& withYear) {
    if (!time.isValid()) return {};
    // The conversion comes before the year is chosen, so the local day decides and not the day in
    // the time's own zone.
    const QDateTime local = time.toLocalTime();
    const QString& chosen = yearFormat(local.date(), format, withYear);
    const QTime clock = local.time();
    if (std::optional<QString> written = writtenText(local.date(), &clock, chosen)) return *written;
    return usEnglish().toString(local, chosen);
}

// A format without a year, the same for any year.
QString localText(const QDateTime& time, const QString& format) {
    return localText(time, format, format);
}

QString dayText(const QDate& day, const QString& format, const QString& withYear) {
    if (!day.isValid()) return {};
    const QString& chosen = yearFormat(day, format, withYear);
    // Without a time, a format with hours or minutes is declined here and goes to the locale.
    if (std::optional<QString> written = writtenText(day, nullptr, chosen)) return *written;
    return usEnglish().toString(day, chosen);
}

} // namespace

namespace ui {

// "ApiException: HTTP 404: Not found" becomes "Not found" in the first step. "Upload:
// ApiException: Timed out" does not match the prefix and becomes "Upload: Timed out" in the
// second, where 14 is the length of "ApiException: ".
QString errText(const QString& failure) {
    static const QRegularExpression prefix(QStringLiteral("^(ApiException: )?HTTP \\d+: "));
    QString text = failure;
    text.remove(prefix);
    const qsizetype at = text.indexOf(QLatin1String("ApiException: "));
    if (at >= 0) text.remove(at, 14);
    return text;
}

QString errText(const std::exception& failure) {
    return errText(QString::fromUtf8(failure.what()));
}

QString stripHttpPrefix(const QString& text) {
    static const QRegularExpression prefix(QStringLiteral("^HTTP \\d+: "));
    QString out = text;
    out.remove(prefix);
    return out;
}

QString keptPieces(const QString& joined) {
    const QString separator = QStringLiteral(" \u00b7 ");
    // Split before the blanks are replaced, or the separators would no longer be found. Joining
    // puts a non-breaking blank before each dot and a plain one after it, which is the only place
    // left to break.
    QStringList pieces = joined.split(separator);
    for (QString& piece : pieces)
        piece.replace(QLatin1Char(' '), QChar(QChar::Nbsp));
    return pieces.join(QStringLiteral("\u00a0\u00b7 "));
}

QString fileSizeText(qint64 n) {
    // The limits are tested on the bytes, before rounding: 1536 gives "2 KB", 1048575 still gives
    // "1024 KB", and 1048576 gives "1.0 MB".
    if (n > 1048575) return QString::number(double(n) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    if (n < 1024) return QString::number(n) + QStringLiteral(" B");
    return QString::number(qRound64(double(n) / 1024.0)) + QStringLiteral(" KB");
}

QString fileSizeText(const Json& value) {
    if (value.is_number_integer()) return fileSizeText(value.get<qint64>());
    if (value.is_number_unsigned())
        return fileSizeText(qint64(qMin<quint64>(value.get<quint64>(), LLONG_MAX)));
    if (value.is_number_float()) {
        // A fraction is cut off, so 1023.9 shows as "1023 B". The bounds keep the value within
        // qint64, since converting a larger double is undefined.
        const double v = std::trunc(value.get<double>());
        if (!std::isfinite(v)) return json::valueText(value);
        return fileSizeText(qint64(qBound(-9.2e18, v, 9.2e18)));
    }
    return json::valueText(value);
}

QUrl resolveFileUrl(const QString& raw, const QUrl& base) {
    // A service file is addressed from the service's root: anything else relative ("@host",
    // ":port", "javascript:") is no address of a file.
    if (!raw.startsWith(QLatin1String("http")) && !raw.startsWith(QLatin1Char('/'))) return {};
    return joinUnderBase(base, raw);
}

QUrl resolveFileUrl(const Json& value, const QUrl& base) {
    return resolveFileUrl(json::valueText(value), base);
}

QString dateTimeText(const QDateTime& time) {
    // One conversion and one pass: lists format thousands of these.
    return localText(time, QStringLiteral("MMM d h:mm AP"), QStringLiteral("MMM d, yyyy h:mm AP"));
}

QString timeText(const QDateTime& time) {
    // One format serves near and far days alike, as no day is shown.
    return localText(time, QStringLiteral("h:mm AP"));
}

QString monthDayText(const QDateTime& time) {
    return localText(time, QStringLiteral("MMM d"), QStringLiteral("MMM d, yyyy"));
}

QString dayMonthText(const QDateTime& time) {
    return localText(time, QStringLiteral("d MMM"), QStringLiteral("d MMM yyyy"));
}

QString weekdayDayMonthText(const QDateTime& time) {
    return localText(time, QStringLiteral("ddd d MMM"), QStringLiteral("ddd d MMM yyyy"));
}

QString monthDayText(const QDate& day) {
    return dayText(day, QStringLiteral("MMM d"), QStringLiteral("MMM d, yyyy"));
}

QString dayMonthText(const QDate& day) {
    return dayText(day, QStringLiteral("d MMM"), QStringLiteral("d MMM yyyy"));
}

QString weekdayDayMonthText(const QDate& day) {
    return dayText(day, QStringLiteral("ddd d MMM"), QStringLiteral("ddd d MMM yyyy"));
}

QString isoDateTimeText(const QString& iso) {
    const auto parsed = json::parseIsoDate(iso);
    return parsed ? dateTimeText(*parsed) : QString();
}

} // namespace ui
