#include "ui/Texts.h"

#include "base/Clock.h"
#include "base/UrlJoin.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace {

const QLocale& usEnglish() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// `format` for a day of this year, `withYear` for any other.
const QString& yearFormat(const QDate& day, const QString& format, const QString& withYear) {
    return day.year() == Clock::currentYear() ? format : withYear;
}

QString localText(const QDateTime& time, const QString& format) {
    if (!time.isValid()) return {};
    return usEnglish().toString(time.toLocalTime(), format);
}

QString localText(const QDateTime& time, const QString& format, const QString& withYear) {
    if (!time.isValid()) return {};
    const QDateTime local = time.toLocalTime();
    return usEnglish().toString(local, yearFormat(local.date(), format, withYear));
}

QString dayText(const QDate& day, const QString& format, const QString& withYear) {
    return day.isValid() ? usEnglish().toString(day, yearFormat(day, format, withYear)) : QString();
}

} // namespace

namespace ui {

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
    QStringList pieces = joined.split(separator);
    for (QString& piece : pieces)
        piece.replace(QLatin1Char(' '), QChar(QChar::Nbsp));
    return pieces.join(QStringLiteral("\u00a0\u00b7 "));
}

QString fileSizeText(qint64 n) {
    if (n > 1048575) return QString::number(double(n) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    if (n < 1024) return QString::number(n) + QStringLiteral(" B");
    return QString::number(qRound64(double(n) / 1024.0)) + QStringLiteral(" KB");
}

QString fileSizeText(const Json& value) {
    if (value.is_number_integer()) return fileSizeText(value.get<qint64>());
    if (value.is_number_unsigned())
        return fileSizeText(qint64(qMin<quint64>(value.get<quint64>(), LLONG_MAX)));
    if (value.is_number_float()) {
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
