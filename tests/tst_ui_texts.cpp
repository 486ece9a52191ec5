/*
 * Checks the functions that turn service values, file sizes, links, error messages and times into
 * the text a user sees. Nearly every test is a table: a _data function fills rows, and the
 * function of the same name runs once per row and compares the result. The setup fixes the zone,
 * the locale and the current day for the whole run, and the expected dates hold only under those.
 * The last test changes the process's zone and sets it back as it goes.
 */
#include "base/LocalZone.h"
#include "support/FixedClock.h"
#include "support/TestCase.h"
#include "ui/Texts.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <ctime>
#include <stdexcept>

// The clock is held as a member so that it stays fixed for all tests, not just during the setup.
class TstUiTexts : public TestCase {
    Q_OBJECT
    std::unique_ptr<FixedClock> m_clock;

private Q_SLOTS:
    // The order matters: the fixed clock is given in local time, so the zone has to be set first.
    // Noon on 1 June 2026 then means noon in Kolkata.
    void initTestCase() {
        // A system that is neither in US English nor on UTC: the texts must not follow either.
        qputenv("TZ", "Asia/Kolkata");
        // Changing the environment alone is not enough: tzset() makes the C library read TZ again.
        tzset();
        // Text that followed this locale would show up at once, for example as "4,8 MB" in place
        // of "4.8 MB", or with German month and day names.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The texts name the year of a day a year or more from the clock's day.
        m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    }

    void valueText_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << QByteArray(R"("a b")") << "a b";
        QTest::newRow("whole") << QByteArray("31") << "31";
        QTest::newRow("negative whole") << QByteArray("-7") << "-7";
        // This is 2^64 - 1, too large for a signed 64-bit number and not exact as a double, so it
        // must be kept as unsigned up to the text.
        QTest::newRow("big unsigned") << QByteArray("18446744073709551615") << "18446744073709551615";
        QTest::newRow("real keeps .0") << QByteArray("3.0") << "3.0";
        QTest::newRow("real") << QByteArray("12.5") << "12.5";
        // The fewest digits that read back as the same double. Printing 17 digits would give
        // 0.10000000000000001.
        QTest::newRow("real shortest exact") << QByteArray("0.1") << "0.1";
        QTest::newRow("real with exponent") << QByteArray("1e21") << "1e+21";
        QTest::newRow("true") << QByteArray("true") << "true";
        QTest::newRow("false") << QByteArray("false") << "false";
        // A null on its own gives empty text, but inside a list it is written out as in the row
        // "list with null", so that the list does not look shorter than it is.
        QTest::newRow("null is absent") << QByteArray("null") << "";
        // Items follow the same rules as single values: 2.0 keeps its .0 and text has no quotes.
        QTest::newRow("list") << QByteArray(R"([1, 2.0, "x", true])") << "[1, 2.0, x, true]";
        QTest::newRow("list with null") << QByteArray("[null]") << "[null]";
        QTest::newRow("empty list") << QByteArray("[]") << "[]";
        // "b" comes first because it was written first; a map sorted by key would put "a" in
        // front.
        QTest::newRow("map keeps order") << QByteArray(R"({"b": 1, "a": [2]})") << "{b: 1, a: [2]}";
        QTest::newRow("empty map") << QByteArray("{}") << "{}";
    }
    // The input goes through the parser, so whether a number is whole, unsigned or real is decided
    // by how it is written, just as for a real answer.
    void valueText() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(json::valueText(json::parse(json)), expected);
    }

    void missingValueIsEmpty() { QCOMPARE(json::valueText(Json()), QString()); }

    void fileSizeText_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << QByteArray("0") << "0 B";
        QTest::newRow("1023") << QByteArray("1023") << "1023 B";
        QTest::newRow("1024") << QByteArray("1024") << "1 KB";
        // 1536 / 1024 is 1.5, and KB are shown without decimals, so it becomes 2.
        QTest::newRow("1536 rounds up") << QByteArray("1536") << "2 KB";
        // The unit is chosen from the bytes before rounding. One byte short of 1048576 is still
        // KB, and 1023.999 rounds to 1024, so "1024 KB" is expected here and not "1.0 MB".
        QTest::newRow("1048575 stays KB") << QByteArray("1048575") << "1024 KB";
        QTest::newRow("1048576") << QByteArray("1048576") << "1.0 MB";
        // 5000000 / 1048576 is about 4.77, shown with one decimal as 4.8.
        QTest::newRow("5000000") << QByteArray("5000000") << "4.8 MB";
        // Rounding would make this 1024 and so "1 KB"; cutting the fraction first keeps it in
        // bytes.
        QTest::newRow("real cut toward zero") << QByteArray("1023.9") << "1023 B";
        // Text is not read as a number and passes through unchanged.
        QTest::newRow("text") << QByteArray(R"("12 pages")") << "12 pages";
        QTest::newRow("null") << QByteArray("null") << "";
    }
    void fileSizeText() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(ui::fileSizeText(json::parse(json)), expected);
    }

    // A raw value that is not an absolute http or https link is appended to the base as text, and
    // the result counts only if it still lies under the base. Many rows show appended text that
    // changes what the whole address means.
    void resolveFileUrl_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected"); // empty: no link
        const QString svc = QStringLiteral("https://svc.example:8443");
        QTest::newRow("service path") << svc << "/files/a b.pdf"
                                      << "https://svc.example:8443/files/a%20b.pdf";
        QTest::newRow("service path with query") << svc << "/f?id=2"
                                                 << "https://svc.example:8443/f?id=2";
        QTest::newRow("absolute https") << svc << "https://cdn.other/x.png"
                                        << "https://cdn.other/x.png";
        QTest::newRow("absolute http") << svc << "http://cdn.other/x.png"
                                       << "http://cdn.other/x.png";
        QTest::newRow("empty") << svc << ""
                               << "";
        // Starting with the letters "http" does not make a link absolute; the scheme itself has to
        // match.
        QTest::newRow("not http but starts so") << svc << "httpx://a/b"
                                                << "";
        QTest::newRow("http without host") << svc << "http:/etc/passwd"
                                           << "";
        QTest::newRow("javascript") << svc << "javascript:alert(1)"
                                    << "";
        QTest::newRow("file scheme") << svc << "file:///etc/passwd"
                                     << "";
        QTest::newRow("user info moves the host") << svc << "@evil.example/x"
                                                  << "";
        // With no slash in between, the text runs on into the port, which becomes
        // "8443.evil.example" and is not a number.
        QTest::newRow("glued to the host") << svc << ".evil.example/x"
                                           << "";
        // The base has no port here, so the appended text supplies one. The host stays the same,
        // but another port is not the same service.
        QTest::newRow("port change") << "https://svc.example"
                                     << ":9999/x"
                                     << "";
        // /api/../admin resolves to /admin, which is on the same host but outside /api.
        QTest::newRow("climbs out of base path") << "https://svc.example/api"
                                                 << "/../admin"
                                                 << "";
        // %2e is an encoded dot, so this is the same climb as above and has to be recognised after
        // decoding.
        QTest::newRow("encoded climb") << "https://svc.example/api"
                                       << "/%2e%2e/admin"
                                       << "";
        QTest::newRow("under base path") << "https://svc.example/api"
                                         << "/files/1"
                                         << "https://svc.example/api/files/1";
        QTest::newRow("no base") << ""
                                 << "/files/1"
                                 << "";
    }
    void resolveFileUrl() {
        QFETCH(QString, base);
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        const QUrl url = ui::resolveFileUrl(raw, QUrl(base));
        // Compared in encoded form, so that the space in the first row must appear as %20. The
        // second check asks for an empty QUrl on refusal, not just one that prints as nothing.
        QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
        QCOMPARE(url.isEmpty(), expected.isEmpty());
    }

    // The overload for Json values uses their text form. Port 8000 followed by 5 reads as 80005,
    // which is neither the base's port nor within the valid range up to 65535.
    void resolveFileUrlOfValues() {
        const QUrl base(QStringLiteral("http://127.0.0.1:8000"));
        QVERIFY(ui::resolveFileUrl(Json(), base).isEmpty());
        QCOMPARE(ui::resolveFileUrl(Json("/f/1"), base), QUrl(QStringLiteral("http://127.0.0.1:8000/f/1")));
        // A number's text form is glued onto the port and changes it: no link.
        QVERIFY(ui::resolveFileUrl(Json(5), base).isEmpty());
    }

    void stripHttpPrefix_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("expected");
        QTest::newRow("status and detail") << "HTTP 404: Not found"
                                           << "Not found";
        // One prefix goes and the next stays, since it belongs to the detail the service sent.
        QTest::newRow("only once") << "HTTP 500: HTTP 502: Bad gateway"
                                   << "HTTP 502: Bad gateway";
        QTest::newRow("not at the start") << "Failed: HTTP 500: x"
                                          << "Failed: HTTP 500: x";
        // Without a colon there is no detail to show, so the whole text is kept rather than
        // leaving nothing.
        QTest::newRow("no colon") << "HTTP 400"
                                  << "HTTP 400";
        QTest::newRow("no digits") << "HTTP : x"
                                   << "HTTP : x";
        QTest::newRow("network error") << "Network error: refused"
                                       << "Network error: refused";
    }
    void stripHttpPrefix() {
        QFETCH(QString, in);
        QFETCH(QString, expected);
        QCOMPARE(ui::stripHttpPrefix(in), expected);
    }

    void errText_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("expected");
        QTest::newRow("service failure") << "HTTP 500: Boom"
                                         << "Boom";
        // The name has to be removed first. Only then does "HTTP 400: " stand at the start, where
        // the prefix is looked for.
        QTest::newRow("named failure") << "ApiException: HTTP 400: Bad"
                                       << "Bad";
        QTest::newRow("no colon kept") << "HTTP 400"
                                       << "HTTP 400";
        // Unlike the HTTP prefix, the name is removed wherever it first occurs, but a second one
        // stays.
        QTest::newRow("name inside removed once") << "Oops ApiException: x ApiException: y"
                                                  << "Oops x ApiException: y";
        QTest::newRow("other failure") << "Network error: Connection refused"
                                       << "Network error: Connection refused";
        // The colon is there, so the prefix goes even though nothing follows, and the result is
        // empty.
        QTest::newRow("empty detail") << "HTTP 502: "
                                      << "";
    }
    void errText() {
        QFETCH(QString, in);
        QFETCH(QString, expected);
        QCOMPARE(ui::errText(in), expected);
    }

    // The exception overload works on the message the exception carries and applies the same
    // rules.
    void errTextOfException() {
        QCOMPARE(ui::errText(std::runtime_error("HTTP 403: Forbidden")), QStringLiteral("Forbidden"));
    }

    void dateTexts_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("time12");
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<QString>("dayMonth");
        // Kolkata is UTC+5:30 all year.
        QTest::newRow("afternoon") << QDateTime(QDate(2026, 3, 5), QTime(9, 37), Qt::UTC) << "Mar 5 3:07 PM"
                                   << "3:07 PM"
                                   << "Thu 5 Mar"
                                   << "5 Mar";
        // 18:45 + 5:30 is 00:15 on 1 January 2027, so day, month and weekday must all come from
        // local time. That day is seven months from the clock's day, so no year is named.
        QTest::newRow("crosses midnight into next year")
            << QDateTime(QDate(2026, 12, 31), QTime(18, 45), Qt::UTC) << "Jan 1 12:15 AM"
            << "12:15 AM"
            << "Fri 1 Jan"
            << "1 Jan";
        // 18:29 + 5:30 is 23:59, one minute before the local year changes.
        QTest::newRow("last moment of the year")
            << QDateTime(QDate(2026, 12, 31), QTime(18, 29), Qt::UTC) << "Dec 31 11:59 PM"
            << "11:59 PM"
            << "Thu 31 Dec"
            << "31 Dec";
        // Less than a year from today, before or after: the short forms, whatever the year.
        QTest::newRow("last year") << QDateTime(QDate(2025, 12, 16), QTime(6, 30), Qt::UTC)
                                   << "Dec 16 12:00 PM"
                                   << "12:00 PM"
                                   << "Tue 16 Dec"
                                   << "16 Dec";
        // Rows without Qt::UTC are in local time, so 9:00 is shown as it stands.
        QTest::newRow("a day short of a year ahead")
            << QDateTime(QDate(2027, 5, 31), QTime(9, 0)) << "May 31 9:00 AM"
            << "9:00 AM"
            << "Mon 31 May"
            << "31 May";
        QTest::newRow("a day short of a year back")
            << QDateTime(QDate(2025, 6, 2), QTime(9, 0)) << "Jun 2 9:00 AM"
            << "9:00 AM"
            << "Mon 2 Jun"
            << "2 Jun";
        // A year away or more the short form would read as a day of this year: the year is named.
        QTest::newRow("a year ahead") << QDateTime(QDate(2027, 6, 1), QTime(9, 0)) << "Jun 1, 2027 9:00 AM"
                                      << "9:00 AM"
                                      << "Tue 1 Jun 2027"
                                      << "1 Jun 2027";
        // Days are compared, not moments. In the row above, 9:00 on 1 June 2027 is three hours
        // short of 365 full days after the clock's noon, and the year is still named.
        QTest::newRow("a year back") << QDateTime(QDate(2025, 6, 1), QTime(9, 0)) << "Jun 1, 2025 9:00 AM"
                                     << "9:00 AM"
                                     << "Sun 1 Jun 2025"
                                     << "1 Jun 2025";
        // Far years are given in local time: the zone's offset then was not today's.
        QTest::newRow("300 years ahead")
            << QDateTime(QDate(2326, 12, 16), QTime(12, 0)) << "Dec 16, 2326 12:00 PM"
            << "12:00 PM"
            << "Thu 16 Dec 2326"
            << "16 Dec 2326";
        QTest::newRow("300 years behind")
            << QDateTime(QDate(1726, 12, 16), QTime(12, 0)) << "Dec 16, 1726 12:00 PM"
            << "12:00 PM"
            << "Mon 16 Dec 1726"
            << "16 Dec 1726";
        // 3:35 + 5:30 is 9:05: the hour has no leading zero, while the minutes keep theirs.
        QTest::newRow("morning") << QDateTime(QDate(2026, 3, 5), QTime(3, 35), Qt::UTC) << "Mar 5 9:05 AM"
                                 << "9:05 AM"
                                 << "Thu 5 Mar"
                                 << "5 Mar";
        // Noon is 12 PM, not 0 PM; its counterpart just after midnight is the 12:15 AM above.
        QTest::newRow("noon") << QDateTime(QDate(2026, 9, 14), QTime(6, 30), Qt::UTC) << "Sep 14 12:00 PM"
                              << "12:00 PM"
                              << "Mon 14 Sep"
                              << "14 Sep";
    }
    void dateTexts() {
        QFETCH(QDateTime, time);
        QFETCH(QString, dateTime);
        QFETCH(QString, time12);
        QFETCH(QString, weekday);
        QFETCH(QString, dayMonth);
        QCOMPARE(ui::dateTimeText(time), dateTime);
        QCOMPARE(ui::timeText(time), time12);
        QCOMPARE(ui::weekdayDayMonthText(time), weekday);
        QCOMPARE(ui::dayMonthText(time), dayMonth);
        // The month and day, with ", year" when there is one.
        const QString monthDay =
            dateTime.left(dateTime.indexOf(QRegularExpression(QStringLiteral(" \\d+:"))));
        // The expected text is cut from the dateTime column at the first space followed by digits
        // and a colon. In "Jun 1, 2027 9:00 AM" neither " 1," nor " 2027 " matches, so "Jun 1,
        // 2027" is left.
        QCOMPARE(ui::monthDayText(time), monthDay);
        // A day as written gives the same texts as its moment.
        const QDate day = time.toLocalTime().date();
        // The day is taken after conversion to local time. For 31 December 18:45 UTC the UTC date
        // would still be the 31st, while the texts speak of 1 January.
        QCOMPARE(ui::weekdayDayMonthText(day), weekday);
        QCOMPARE(ui::dayMonthText(day), dayMonth);
        QCOMPARE(ui::monthDayText(day), monthDay);
    }

    void isoDateTimeText_data() {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("expected");
        QTest::newRow("utc") << "2026-03-05T09:37:00Z"
                             << "Mar 5 3:07 PM";
        // 10:37 at +01:00 is 9:37 UTC, the same moment as the row before, so the offset in the
        // text must be applied.
        QTest::newRow("offset") << "2026-03-05T10:37:00+01:00"
                                << "Mar 5 3:07 PM";
        QTest::newRow("no zone is local") << "2026-03-05T15:07:00"
                                          << "Mar 5 3:07 PM";
        // Text that cannot be read as a time gives an empty string, not the raw input.
        QTest::newRow("garbage") << "yesterday"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void isoDateTimeText() {
        QFETCH(QString, iso);
        QFETCH(QString, expected);
        QCOMPARE(ui::isoDateTimeText(iso), expected);
    }

    void invalidTimeGivesNothing() {
        QCOMPARE(ui::dateTimeText(QDateTime()), QString());
        QCOMPARE(ui::timeText(QDateTime()), QString());
    }

    // Pinning the zone file must leave the zone as the system gives it, and a zone the user set
    // alone.
    void localZonePinKeepsTheZone() {
        // This is 6 December 2025, 05:46:40 UTC. Kolkata adds 5:30, which gives the 11:16 AM at
        // the end; seconds are not shown.
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(1765000000000LL, Qt::UTC);
        // The zone set up for the other tests has to go first, since pin() leaves a TZ that is set
        // alone. The zone and text are then recorded before pin() runs, so there is something to
        // compare with.
        qunsetenv("TZ");
        tzset();
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        const QString text = ui::dateTimeText(moment);
        localzone::pin();
        // Systems without this file skip the check on TZ, but the zone and the text must be
        // unchanged there as well.
        if (QFile::exists(QStringLiteral("/etc/localtime")))
            QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        QCOMPARE(QTimeZone::systemTimeZoneId(), zone);
        QCOMPARE(ui::dateTimeText(moment), text);

        // Covers the case of a zone set by the user, and at the same time puts back the zone the
        // other tests expect.
        qputenv("TZ", "Asia/Kolkata");
        tzset();
        localzone::pin();
        QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Kolkata"));
        QCOMPARE(ui::dateTimeText(moment), QStringLiteral("Dec 6 11:16 AM"));
    }
};

// No widgets are used here, so the variant without a GUI application is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TstUiTexts)
#include "tst_ui_texts.moc"
