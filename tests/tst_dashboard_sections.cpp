/*
 * Checks the dashboard sections from the bottom up: first the functions that turn loosely typed
 * JSON and dates into text and numbers, then the models built from a payload by a static read,
 * then the widgets that show them. Table-driven tests keep their cases in a slot ending in _data
 * and their assertions in the slot of the same name without it. Widget tests put the section into
 * a ViewHost of a chosen size and find its parts by object name or type, so those names are part
 * of what is tested. Expected texts that depend on the present day rest on a FixedClock, which
 * stands at 14 March 2026, 9:30, or on a date passed in.
 */
#include "screens/dashboards/BreakdownSection.h"
#include "screens/dashboards/DashGrid.h"
#include "screens/dashboards/DeltaPill.h"
#include "screens/dashboards/HeroCard.h"
#include "screens/dashboards/MonthlySection.h"
#include "screens/dashboards/SectionFrames.h"
#include "screens/dashboards/SectionReaders.h"
#include "screens/dashboards/ShareDonut.h"
#include "screens/dashboards/SourceBanner.h"
#include "support/FixedClock.h"
#include "support/TestCase.h"
#include "support/ViewHost.h"
#include "theme/KeltoThemeX.h"
#include "ui/TintChip.h"

#include <QAbstractButton>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace dash;

namespace {

// Takes JSON as a literal so that a test can show its input in place; the raw strings in the
// callers keep quotes and rupee signs unescaped.
Json payload(const char* text) {
    return json::parse(QByteArray(text));
}

// Ten shops and what they leave out; amounts as paise.
Json tenShops() {
    // Amounts fall by ₹50 per shop, from ₹1000 for Shop 0 to ₹550 for Shop 9, and the paise field
    // is the same amount times 100. The breakdown tests depend on these figures: the first eight
    // shops make ₹6,600, and the ₹400 of others brings that to the ₹7,000 expected in the donut.
    Json slices = Json::array();
    for (int i = 0; i < 10; ++i)
        slices.push_back({{"name", "Shop " + std::to_string(i)},
                          {"amount", "₹" + std::to_string(1000 - 50 * i)},
                          {"paise", (1000 - 50 * i) * 100},
                          {"share_pct", 9.5 - 0.4 * i},
                          {"orders", 1 + i}});
    return {{"slices", slices}, {"others", {{"paise", 40000}, {"amount", "₹400"}}}, {"window", "since June"}};
}

// Gathers the text of the SectionText descendants of root that carry the given object name, at
// whatever depth they sit. A null name matches all of them, which is how the donut centre is read.
// The root is dereferenced, so it must not be null.
QStringList texts(const QWidget* root, const QString& name) {
    QStringList out;
    for (const auto* text : root->findChildren<SectionText*>(name))
        out << text->text();
    return out;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them as tests, calling a slot
// once per row if a _data partner exists. A failed QVERIFY or QCOMPARE returns from the slot it
// stands in, so the checks after it in that slot are skipped for that row.
class TstDashboardSections : public TestCase {
    Q_OBJECT
private Q_SLOTS:
    void moneyWrittenForPeople_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount"); // -1: none
        // Separators are dropped wherever they stand, so Indian grouping reads like any other:
        // 1,23,456 becomes 123456.
        QTest::newRow("rupee sign and separators") << "₹1,23,456" << 123456.0;
        QTest::newRow("words after the number") << "₹1,234 approx" << 1234.0;
        QTest::newRow("decimals kept") << "₹1,234.50" << 1234.5;
        QTest::newRow("a suffix is a letter like any other") << "₹2.3L" << 2.3;
        QTest::newRow("crores too") << "₹1.2Cr" << 1.2;
        QTest::newRow("the point after Rs stays") << "Rs. 99" << 0.99;
        QTest::newRow("negative") << "-₹750" << -750.0;
        // From here on the rows hold text with no single number in it. The reader must answer with
        // nothing rather than with 0, so that a caller can tell an unreadable amount from a free
        // one.
        QTest::newRow("two points") << "1.2.3" << -1.0;
        QTest::newRow("a lone minus") << "₹ -" << -1.0;
        QTest::newRow("a lone point") << "." << -1.0;
        QTest::newRow("no digits") << "about a lakh" << -1.0;
        QTest::newRow("two numbers") << "₹10 - ₹20" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
    }
    void moneyWrittenForPeople() {
        QFETCH(QString, text);
        QFETCH(double, amount);
        const std::optional<double> read = parseMoney(text);
        // The table marks "no number" with -1, since a column of doubles can't hold an empty
        // optional. Negative amounts are valid results, so a new row must not use -1 as a real
        // amount.
        if (amount == -1) {
            QCOMPARE(read, std::nullopt);
        } else {
            // Stops the test before the dereference below if nothing was read. The comparison of
            // doubles after it is Qt's fuzzy one, so 2.3 needs no exact binary match.
            QVERIFY(read);
            QCOMPARE(*read, amount);
        }
    }

    void payloadReaders() {
        // One field per kind of value a payload may hold: number, whole and decimal text, boolean,
        // null, mixed list, plain text, a number too large for 64 bits and a negative one.
        const Json p = payload(R"({"n":7.9,"t":"7","d":"7.9","b":true,"x":null,"m":[{"a":1},3,"s",{"b":2}],
                                   "s":"text","big":1e300,"neg":-7.9})");
        // Fractions are cut towards zero, not rounded: 7.9 gives 7 and -7.9 gives -7.
        QCOMPARE(readInt(p, "n"), std::optional<qint64>(7));
        QCOMPARE(readInt(p, "neg"), std::optional<qint64>(-7));
        // Whole numbers may arrive as text, but "7.9" as text is refused here while readNum
        // accepts it. A boolean isn't taken as 0 or 1, and 1e300 gives nothing instead of an
        // overflowed integer.
        QCOMPARE(readInt(p, "t"), std::optional<qint64>(7));
        QCOMPARE(readInt(p, "d"), std::nullopt);
        QCOMPARE(readInt(p, "b"), std::nullopt);
        QCOMPARE(readInt(p, "big"), std::nullopt);
        QCOMPARE(readNum(p, "d"), std::optional<double>(7.9));
        QCOMPARE(readNum(p, "x"), std::nullopt);
        QCOMPARE(readNum(p, "missing"), std::nullopt);
        QCOMPARE(readText(p, "n"), QStringLiteral("7.9"));
        QCOMPARE(readText(p, "t"), QStringLiteral("7"));
        QCOMPARE(readText(p, "x"), QString());
        // Of the four list entries just the two objects survive; the 3 and the "s" are dropped. A
        // field that is text or absent reads as an empty list, so callers can loop without
        // checking first.
        QCOMPARE(readMaps(p, "m").size(), 2);
        QVERIFY(readMaps(p, "s").isEmpty());
        QVERIFY(readMaps(p, "missing").isEmpty());
        QCOMPARE(plural(1, QStringLiteral("order")), QStringLiteral("1 order"));
        QCOMPARE(plural(0, QStringLiteral("order")), QStringLiteral("0 orders"));
        QCOMPARE(plural(2, QStringLiteral("order")), QStringLiteral("2 orders"));
        // Dates less than a year from the clock's day go without their year.
        const FixedClock clock;
        // 5 January 2025 lies 433 days before the clock's day and keeps its year, while 1
        // September 2025 is within a year and loses it. Text that isn't a date comes back
        // unchanged.
        QCOMPARE(shortDate(QStringLiteral("2025-01-05")), QStringLiteral("5 Jan 2025"));
        QCOMPARE(shortDate(QStringLiteral("2025-09-01")), QStringLiteral("1 Sep"));
        QCOMPARE(shortDate(QStringLiteral("2026-01-05")), QStringLiteral("5 Jan"));
        QCOMPARE(shortDate(QStringLiteral("soon")), QStringLiteral("soon"));
        // This is a JSON string value, not text to be parsed. dayDate takes a pointer so that an
        // absent field can be passed as null, which gives empty text.
        const Json day("2026-03-16");
        QCOMPARE(dayDate(&day), QStringLiteral("Mon 16 Mar"));
        QCOMPARE(dayDate(nullptr), QString());
    }

    void agoTexts_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        // Qt Test requires the streamed type to match the column's type, so the plain int
        // expressions are converted to qint64.
        QTest::newRow("half a minute") << qint64(30) << "just now";
        QTest::newRow("in the future") << qint64(-600) << "just now";
        // Units are cut down, not rounded: 3599 seconds are still 59 minutes, and 2 days 23 hours
        // are still 2 days. From exactly seven days on, the text changes to a date and time.
        QTest::newRow("59 min 59 s") << qint64(59 * 60 + 59) << "59 min ago";
        QTest::newRow("an hour") << qint64(3600) << "1 h ago";
        QTest::newRow("61 min") << qint64(61 * 60) << "1 h ago";
        QTest::newRow("23 h 59") << qint64(23 * 3600 + 59 * 60) << "23 h ago";
        QTest::newRow("2 d 23 h") << qint64((2 * 24 + 23) * 3600) << "2 d ago";
        QTest::newRow("7 days") << qint64(7 * 86400) << "Mar 7 9:30 AM";
        QTest::newRow("10 days") << qint64(10 * 86400) << "Mar 4 9:30 AM";
    }
    void agoTexts() {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        FixedClock clock;
        // The moment is counted back from the same fixed clock that agoText measures against, so
        // the distance is exact. A negative secondsAgo gives a moment in the future.
        QCOMPARE(agoText(clock.now().addSecs(-secondsAgo)), text);
    }

    void shortTexts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output"); // "<none>" for none
        // With an at sign, up to three characters before it are kept and the ellipsis is added
        // even when nothing was cut. Without one, the ellipsis appears just for text longer than
        // three characters, so "abc" stays whole and "hello" becomes "hel…".
        QTest::newRow("mail, short local part") << "mask"
                                                << "x@y.in"
                                                << "x…@y.in";
        QTest::newRow("mail, long local part") << "mask"
                                               << "rahul.verma@example.in"
                                               << "rah…@example.in";
        QTest::newRow("no at sign, long") << "mask"
                                          << "hello"
                                          << "hel…";
        QTest::newRow("no at sign, short") << "mask"
                                           << "ab"
                                           << "ab";
        QTest::newRow("three without at") << "mask"
                                          << "abc"
                                          << "abc";
        QTest::newRow("nothing before at") << "mask"
                                           << "@x.com"
                                           << "…@x.com";
        // Month names are matched without regard to case or outer spaces, as a full name or its
        // first three letters, and the answer is a full name. January wraps round to December.
        // Anything else, such as "Sept" or a name followed by a year, gives no month.
        QTest::newRow("january padded") << "month"
                                        << " january "
                                        << "December";
        QTest::newRow("three letters") << "month"
                                       << "Oct"
                                       << "September";
        QTest::newRow("capitals") << "month"
                                  << " MARCH "
                                  << "February";
        QTest::newRow("four letters") << "month"
                                      << "Sept"
                                      << "<none>";
        QTest::newRow("with a year") << "month"
                                     << "March 2026"
                                     << "<none>";
    }
    void shortTexts() {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, output);
        // Two functions share this table, and kind picks the one to call; a value other than
        // "mask" goes to previousMonthName.
        if (kind == QLatin1String("mask")) {
            QCOMPARE(maskEmail(input), output);
        } else {
            QCOMPARE(previousMonthName(input).value_or(QStringLiteral("<none>")), output);
        }
    }

    void dueLabels_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tone");
        // Days count down to the due date and turn negative once it has passed. The warning tone
        // covers 0 to 3 days and ends at 4, and the rows for 1 and -1 pin the singular "day".
        QTest::newRow("today") << 0 << "Due today"
                               << "warning";
        QTest::newRow("three days") << 3 << "Due in 3 days"
                                    << "warning";
        QTest::newRow("one day") << 1 << "Due in 1 day"
                                 << "warning";
        QTest::newRow("four days") << 4 << "Due in 4 days"
                                   << "textSecondary";
        QTest::newRow("two overdue") << -2 << "2 days overdue"
                                     << "danger";
        QTest::newRow("one overdue") << -1 << "1 day overdue"
                                     << "danger";
    }
    void dueLabels() {
        QFETCH(int, days);
        QFETCH(QString, text);
        QFETCH(QString, tone);
        const KeltoTokens& t = KeltoThemeX::tokens();
        // The table names a tone and the colour is looked up here from the current theme tokens,
        // so the rows hold no colour values. A misspelt tone yields an invalid colour and fails
        // the comparison.
        const QHash<QString, QColor> tones{
            {"warning", t.warning}, {"danger", t.danger}, {"textSecondary", t.textSecondary}};
        const auto [shown, color] = dueLabel(t, days);
        QCOMPARE(shown, text);
        QCOMPARE(color, tones.value(tone));
    }

    void framesFollowDensity() {
        // Dense padding caps left and right at 12 and top and bottom at 10; loose padding passes
        // through unchanged.
        QCOMPARE(SectionCard::paddingFor(QMargins(16, 16, 16, 16), true), QMargins(12, 10, 12, 10));
        QCOMPARE(SectionCard::paddingFor(QMargins(14, 12, 14, 12), false), QMargins(14, 12, 14, 12));
        // The cap only lowers: 4 and 8 stay as they are, 40 comes down to 10, and the negative
        // left margin is raised to 0.
        QCOMPARE(SectionCard::paddingFor(QMargins(-3, 4, 8, 40), true), QMargins(0, 4, 8, 10));
        // Braces are needed here, because with round brackets C++ would read the line as the
        // declaration of a function. A sentence without text must take up no height.
        SectionSentence empty{QString()};
        QVERIFY(empty.isHidden());
        QCOMPARE(empty.heightForWidth(300), 0);

        // This text has to need more than three lines at width 200, or the dense check below would
        // find no ellipsis.
        const QString words =
            QStringLiteral("You spent most on groceries this month, mostly on weekends, and "
                           "about a fifth more than in a usual month. Zepto and Swiggy together "
                           "make up nearly half of it.");
        // The host is wider than the 1280 the grid is later resized to; the grid starts at 500,
        // where it is loose.
        ViewHost host(QSize(1400, 600));
        auto* grid = new DashGrid;
        auto* card = new SectionCard(QMargins(16, 16, 16, 16));
        auto* sentence = new SectionSentence(words, card);
        card->content()->addWidget(sentence);
        grid->setCells({{QStringLiteral("hero"), card}});
        QVERIFY(host.hold(grid, QSize(500, 400)));
        // Measured while the grid is still loose, for comparison once it is dense; it must stay
        // above the resize.
        const int loose = sentence->heightForWidth(200);
        // The card itself keeps no margins: its padding sits on the content layout, which is where
        // the dense values are looked for next.
        QCOMPARE(card->contentsMargins(), QMargins());
        // Width alone switches the grid to dense, and the grid passes that on to the card and the
        // sentence inside it. The checks follow without a wait, so the switch must be complete
        // when resize returns.
        grid->resize(1280, 400);
        QCOMPARE(card->content()->contentsMargins(), QMargins(12, 10, 12, 10));
        QCOMPARE(sentence->lines(200).size(), 3); // dense: at most three lines
        QVERIFY(sentence->lines(200).last().endsWith(QStringLiteral("…")));
        QVERIFY(sentence->heightForWidth(200) < loose);
    }

    // A caption sits 6 below its chart; dense, it keeps one line ending in an ellipsis.
    void captionLines_data() {
        QTest::addColumn<bool>("dense");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut"); // the last line ends in an ellipsis
        const QString longer = QStringLiteral("Each bar is one month of spending; the highlighted bar is the "
                                              "month so far, which is still filling in.");
        // The same long text fills three lines when loose and is cut to one when dense, while the
        // short text looks the same in both. The line counts hold for the width of 200 used in the
        // test.
        QTest::newRow("dense, long") << true << longer << 1 << true;
        QTest::newRow("dense, short") << true << "Per month" << 1 << false;
        QTest::newRow("loose, long") << false << longer << 3 << false;
        QTest::newRow("loose, short") << false << "Per month" << 1 << false;
    }
    void captionLines() {
        QFETCH(bool, dense);
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        ViewHost host(QSize(400, 400));
        // Density is set directly on a DashDensity container, so the caption is tested without a
        // grid or a particular screen width. The caption has to be adopted, as being in the layout
        // is a separate matter from following the density.
        auto* density = new DashDensity;
        auto* column = new QVBoxLayout(density);
        column->setContentsMargins(0, 0, 0, 0);
        auto* caption = new SectionCaption(text);
        column->addWidget(caption);
        density->adopt(caption);
        density->setDense(dense);
        QVERIFY(host.hold(density, QSize(200, 300)));
        const QStringList shown = caption->lines(200);
        // The count is compared first because last() below needs a list that isn't empty.
        QCOMPARE(shown.size(), lines);
        QCOMPARE(shown.last().endsWith(QStringLiteral("…")), cut);
        // The gap to the chart belongs to the caption's own margins and is the same in all four
        // rows, so density changes the lines but not the spacing.
        QCOMPARE(caption->contentsMargins(), QMargins(0, 6, 0, 0));
    }

    void sourceSummary_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("summary");
        // Parts are joined by a middle dot. The mailbox with an empty address is skipped, the
        // address is masked as in maskEmail, and 7:30 against the clock's 9:30 gives "2 h ago".
        QTest::newRow("everything")
            << QByteArray(R"({"mailboxes":[{"email":"rahul.verma@example.in"},{"email":""}],"months":3,
                           "from":"2025-09-01","to":"2026-02-28","purchases":12,
                           "last_synced_at":"2026-03-14T07:30:00"})")
            << "From your Gmail rah…@example.in · 3 months of mails (1 Sep → 28 Feb) · 12 purchases "
               "· synced "
               "2 h ago";
        QTest::newRow("text replaces all")
            << QByteArray(R"({"mailboxes":[{"email":"a@b.in"}],"months":3,"text":"Read from 2 inboxes"})")
            << "Read from 2 inboxes";
        // Without a usable address the summary falls back to the bare "From your Gmail".
        QTest::newRow("empty mails") << QByteArray(R"({"mailboxes":[{"email":""},{}]})") << "From your Gmail";
        // A date range needs both ends. With a month count it goes in brackets behind the count,
        // without one it becomes a part of its own, and a single date is left out.
        QTest::newRow("months without both dates")
            << QByteArray(R"({"months":1,"from":"2025-01-05"})") << "From your Gmail · 1 month of mails";
        QTest::newRow("dates without months") << QByteArray(R"({"from":"2025-01-05","to":"2025-04-02"})")
                                              << "From your Gmail · mails from 5 Jan 2025 to 2 Apr";
        QTest::newRow("one date only") << QByteArray(R"({"from":"2025-01-05"})") << "From your Gmail";
        QTest::newRow("sync in the future") << QByteArray(R"({"last_synced_at":"2026-03-15T07:30:00"})")
                                            << "From your Gmail · synced just now";
        // A sync time that can't be read drops its part, and mailboxes given as text count as
        // none.
        QTest::newRow("unreadable sync")
            << QByteArray(R"({"last_synced_at":"yesterday","mailboxes":"x"})") << "From your Gmail";
    }
    void sourceSummary() {
        QFETCH(QByteArray, source);
        QFETCH(QString, summary);
        // The clock must exist before read is called, because the finished sentence, with its
        // "ago" text and shortened dates, is made there.
        FixedClock clock;
        QCOMPARE(SourceModel::read(json::parse(source)).summary, summary);
    }

    void sourceAsksForMoreHistory() {
        // The callback below writes into this list by reference, so it is declared before the host
        // and outlives it.
        QStringList asked;
        ViewHost host;
        auto* banner =
            new SourceBanner(payload(R"({"more_prompt":"Fetch a year of order mails","note":"Only mails"})"),
                             [&asked](const QString& text) { asked << text; });
        QVERIFY(host.hold(banner, QSize(600, 120)));
        auto* more = banner->findChild<QToolButton*>(QStringLiteral("source-more"));
        QVERIFY(more);
        // The prompt isn't the button's label: the label falls back to a standard text, and the
        // click hands the prompt to the callback.
        QCOMPARE(more->text(), QStringLiteral("Get more history"));
        QTest::mouseClick(more, Qt::LeftButton);
        QCOMPARE(asked, QStringList{QStringLiteral("Fetch a year of order mails")});
        QCOMPARE(texts(banner, QStringLiteral("source-note")), QStringList{QStringLiteral("Only mails")});
        QVERIFY(!banner->findChild<QLabel*>(QStringLiteral("source-note-icon")));
    }

    void heroReadsItsPayload() {
        // Each value tests a wording: one order and one day for the singular, a decimal percentage
        // for rounding, zero for the neutral tone, and 1800000 paise for ₹18,000.
        const Json p = payload(R"({"month_label":"Oct","spent":"₹12,400","vs_last_month_pct":-8.6,
                                   "vs_typical_pct":0,"orders":1,"days_left":1,"forecast_paise":1800000})");
        const HeroModel m = HeroModel::read(p);
        QCOMPARE(m.title, QStringLiteral("Oct so far"));
        QCOMPARE(m.amount, QStringLiteral("₹12,400"));
        QCOMPARE(m.facts, QStringLiteral("1 order · 1 day left"));
        QCOMPARE(m.forecast, QStringLiteral("Likely by month end ₹18,000"));
        QVERIFY(!m.showsJourney());

        ViewHost host;
        auto* hero = new HeroCard(p);
        QVERIFY(host.hold(hero, QSize(600, 300)));
        QCOMPARE(hero->findChild<QLabel*>(QStringLiteral("hero-amount"))->text(), QStringLiteral("₹12,400"));
        const QList<DeltaPill*> pills = hero->findChildren<DeltaPill*>();
        // The count guards the indexing below, which relies on the comparison with last month
        // coming before the one with the usual month.
        QCOMPARE(pills.size(), 2);
        QCOMPARE(pills[0]->objectName(), QStringLiteral("hero-delta"));
        // The sign moves into the arrow and -8.6 is rounded to 9. Spending less is shown in the
        // success colour, while a change of 0 keeps the upward arrow but is muted. September is
        // derived from the label "Oct".
        QCOMPARE(pills[0]->text(), QStringLiteral("▼ 9% vs September"));
        QCOMPARE(pills[0]->color(), KeltoThemeX::tokens().success);
        QCOMPARE(pills[1]->text(), QStringLiteral("▲ 0% vs your usual"));
        QCOMPARE(pills[1]->color(), KeltoThemeX::tokens().textMuted);
        // Without journey data neither the chart nor a caption is created, rather than being
        // created and hidden.
        QVERIFY(!hero->findChild<JourneyLineChart*>());
        QVERIFY(!hero->findChild<SectionCaption*>());
    }

    void heroLabelsAndJourney_data() {
        QTest::addColumn<QByteArray>("hero");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("vsLast");
        QTest::addColumn<QStringList>("legend");
        QTest::addColumn<bool>("chart");
        // The last month has four points for three days, which tests the length limit checked at
        // the end of the test.
        QTest::newRow("named month")
            << QByteArray(
                   R"({"month_label":"March","journey":{"days":[1,2,3],"this":[10,20],"last":[5,9,14,30]}})")
            << "March so far"
            << "vs February" << QStringList{"March", "February"} << true;
        // One line with points is enough for a chart, so an empty current month still shows the
        // last one. Without a label, generic wording replaces the month names.
        QTest::newRow("no label") << QByteArray(
                                         R"({"journey":{"days":[1,"2",null],"this":[],"last":[1,2,3]}})")
                                  << "This month so far"
                                  << "vs last month" << QStringList{"This month", "Last month"} << true;
        // "March 2026" isn't a bare month name, so no previous month can be derived and the
        // generic "last month" is used. Days without points in either line give no chart.
        QTest::newRow("label with a year")
            << QByteArray(R"({"month_label":"March 2026","journey":{"days":[1,2],"this":[],"last":[]}})")
            << "March 2026 so far"
            << "vs last month" << QStringList{"March 2026", "Last month"} << false;
        QTest::newRow("no days") << QByteArray(R"({"journey":{"days":[],"this":[1],"last":[2]}})")
                                 << "This month so far"
                                 << "vs last month" << QStringList{"This month", "Last month"} << false;
        QTest::newRow("malformed journey")
            << QByteArray(R"({"journey":[1,2,3],"paise":99900})") << "This month so far"
            << "vs last month" << QStringList{"This month", "Last month"} << false;
    }
    void heroLabelsAndJourney() {
        QFETCH(QByteArray, hero);
        QFETCH(QString, title);
        QFETCH(QString, vsLast);
        QFETCH(QStringList, legend);
        QFETCH(bool, chart);
        const HeroModel m = HeroModel::read(json::parse(hero));
        QCOMPARE(m.title, title);
        QCOMPARE(m.vsLastLabel, vsLast);
        // The extra brackets keep the comma in the braced list from being read as a separator
        // between macro arguments.
        QCOMPARE((QStringList{m.thisLegend, m.lastLegend}), legend);
        QCOMPARE(m.showsJourney(), chart);
        // Neither line may have more points than there are days, since a point needs a day to
        // stand on. With no days, both must be empty.
        QVERIFY(m.journey.thisMonth.size() <= m.journey.days.size());
        QVERIFY(m.journey.lastMonth.size() <= m.journey.days.size());
    }

    void monthlyHighlightsTheCurrentMonth_data() {
        QTest::addColumn<QByteArray>("monthly");
        QTest::addColumn<int>("highlight");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QStringList>("labels");
        // Values are in rupees: 120000 paise become 1200, the written amount is read up to its
        // words, and "n/a" counts as 0 so that the bar keeps its place. An empty label is replaced
        // by the year and month.
        QTest::newRow("current in the middle")
            << QByteArray(R"({"months":[{"ym":"2026-02","label":"Feb","spent_paise":120000},
                                        {"ym":"2026-03","label":"Mar","spent":"₹4,500 approx"},
                                        {"ym":"2026-04","label":"","spent":"n/a"}]})")
            << 1 << QList<double>{1200, 4500, 0} << QStringList{"Feb", "Mar", "2026-04"};
        // With no entry for March 2026 the last bar is highlighted. A spent_paise given as text
        // counts as 0 here.
        QTest::newRow("current missing: the last")
            << QByteArray(R"({"months":[{"ym":"2025-11","label":"Nov","spent":"₹1,234"},
                                        {"ym":"2025-12","label":"Dec","spent_paise":"500"}]})")
            << 1 << QList<double>{1234, 0} << QStringList{"Nov", "Dec"};
    }
    void monthlyHighlightsTheCurrentMonth() {
        QFETCH(QByteArray, monthly);
        QFETCH(int, highlight);
        QFETCH(QList<double>, values);
        QFETCH(QStringList, labels);
        // The day is passed in, so this test needs no fixed clock; it decides which entry counts
        // as current.
        const MonthlyModel m = MonthlyModel::read(json::parse(monthly), QDate(2026, 3, 14));
        QCOMPARE(m.chart.highlight, highlight);
        QCOMPARE(m.chart.values, values);
        QCOMPARE(m.chart.labels, labels);
        for (int i = 0; i < m.chips.size(); ++i)
            QCOMPARE(m.chips[i].selected, i == highlight);
    }

    void monthlyTooltipsChipsAndEmpty() {
        const MonthlyModel m = MonthlyModel::read(
            payload(
                R"({"months":[{"ym":"2026-03","label":"Mar","spent":"₹4,500","orders":1,"avg_order_paise":45000,
                                   "top_merchant":"Zepto","delta_pct":12},{"ym":"2026-02","spent_paise":9900,"orders":"3"}],
                        "worst_month_label":"Mar"})"),
            QDate(2026, 3, 14));
        // Fields that are missing leave no gap in the tooltip: the second month has just its
        // amount and its orders, which may be text. 45000 paise become an average of ₹450.
        QCOMPARE(m.chart.tooltips,
                 (QStringList{"Mar · ₹4,500 · 1 order · avg ₹450 · most at Zepto", "₹99 · 3 orders"}));
        QCOMPARE(m.chips[1].label, QString()); // the chip keeps the empty label
        QCOMPARE(m.worst, QStringLiteral("Mar"));
        QVERIFY(m.best.isEmpty());

        ViewHost host;
        auto* section =
            new MonthlySection(payload(R"({"months":[{"ym":"2026-03","label":"Mar","spent":"₹4,500"}],
                                                      "worst_month_label":"Mar"})"));
        QVERIFY(host.hold(section, QSize(600, 400)));
        QCOMPARE(section->findChildren<QWidget*>(QStringLiteral("month-chip")).size(), 1);
        // The payload names the heaviest month and no lightest one, so a single chip is expected.
        QCOMPARE(section->findChildren<TintChip*>().size(), 1);
        QCOMPARE(section->findChild<TintChip*>()->text(), QStringLiteral("Heaviest month: Mar"));

        // Months given as text are treated as no months. This section is never shown, so its empty
        // message must be built by the constructor.
        MonthlySection empty(payload(R"({"months":"soon"})"));
        QVERIFY(empty.findChild<SectionEmpty*>());
        QCOMPARE(empty.findChild<SectionEmpty*>()->message(), QStringLiteral("No monthly numbers yet."));
    }

    void breakdownRowsAndSelection() {
        ViewHost host;
        auto* section = new BreakdownSection(tenShops());
        QVERIFY(host.hold(section, QSize(640, 500)));
        const QList<QAbstractButton*> rows =
            section->findChildren<QAbstractButton*>(QStringLiteral("legend-row"));
        // Eight shops are listed and the ninth row stands for everything else.
        QCOMPARE(rows.size(), 9);
        QCOMPARE(rows.last()->accessibleName(), QStringLiteral("Everything else"));
        // Looks the texts up afresh at each call, since a selection changes what the centre says.
        const auto centre = [section] {
            return texts(section->findChild<QWidget*>(QStringLiteral("donut-centre")), {});
        };
        QCOMPARE(centre(), (QStringList{"₹7,000", "since June"}));

        // The row pointers fetched above are used again after clicks, so selecting must not
        // rebuild the rows. Shop 2 has 1000 - 2 × 50 = ₹900, and its share of 9.5 - 0.8 = 8.7 is
        // shown as 9%.
        QTest::mouseClick(rows[2], Qt::LeftButton);
        QCOMPARE(section->selected(), std::optional<int>(2));
        QCOMPARE(centre(), (QStringList{"Shop 2", "₹900", "9% of the total"}));
        QCOMPARE(section->findChild<ShareDonut*>()->data().selected, std::optional<int>(2));
        // Clicking another row moves the selection there; clicking the selected row again clears
        // it and brings the total back.
        QTest::mouseClick(rows[4], Qt::LeftButton);
        QCOMPARE(section->selected(), std::optional<int>(4));
        QTest::mouseClick(rows[4], Qt::LeftButton);
        QCOMPARE(section->selected(), std::nullopt);
        QCOMPARE(centre(), (QStringList{"₹7,000", "since June"}));

        // A selection that no longer names a row counts as none.
        section->select(8);
        // Index 8 was valid for nine rows, but the new payload has one.
        section->setPayload(payload(R"({"slices":[{"name":"Amazon","paise":500}]})"));
        QCOMPARE(section->selected(), std::nullopt);
    }

    void breakdownOthersAndShares_data() {
        QTest::addColumn<QByteArray>("breakdown");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("centre");
        // Others get a row when they carry money or a share: with 0 paise and no share there is
        // none, while a share of "12", even as text, brings it back.
        QTest::newRow("others without money or share")
            << QByteArray(R"({"slices":[{"name":"A","paise":100}],"others":{"paise":0}})") << 1
            << QStringList{"₹1", "in total"};
        QTest::newRow("others with a share")
            << QByteArray(R"({"slices":[{"name":"A","paise":100}],"others":{"paise":0,"share_pct":"12"}})")
            << 2 << QStringList{"₹1", "in total"};
        // With no money to add up, the centre shows the number of shops instead.
        QTest::newRow("shares only")
            << QByteArray(R"({"slices":[{"name":"A","share_pct":60},{"name":"B","share_pct":40}]})") << 2
            << QStringList{"2", "shops"};
        // Written amounts are summed as well: 230000 + 1234 = 231234, grouped the Indian way.
        QTest::newRow("written amounts")
            << QByteArray(R"({"slices":[{"name":"A","amount":"₹2,30,000"},{"name":"B","amount":"₹1,234"}]})")
            << 2 << QStringList{"₹2,31,234", "in total"};
    }
    void breakdownOthersAndShares() {
        QFETCH(QByteArray, breakdown);
        QFETCH(int, rows);
        QFETCH(QStringList, centre);
        const BreakdownModel m = BreakdownModel::read(json::parse(breakdown));
        QCOMPARE(m.rows.size(), rows);
        // No selection is passed, so this is the resting text; without a window in the payload the
        // second line reads "in total".
        QCOMPARE(m.centre(std::nullopt), centre);
    }

    void breakdownEmptyAndStacked() {
        BreakdownSection empty(payload(R"({"slices":[]})"));
        QCOMPARE(empty.findChild<SectionEmpty*>()->message(),
                 QStringLiteral("No spending to break down yet."));

        ViewHost host;
        auto* section = new BreakdownSection(tenShops());
        QVERIFY(host.hold(section, QSize(400, 700)));
        auto* donut = section->findChild<ShareDonut*>();
        const auto* firstRow = section->findChildren<QAbstractButton*>(QStringLiteral("legend-row")).first();
        // geometry() is relative to the parent widget, so row and donut can be compared like this
        // as long as both are placed in the same parent.
        QVERIFY(firstRow->geometry().top() > donut->geometry().bottom()); // stacked below 560
        section->resize(700, 500);
        // Retries while events are processed, as the new arrangement may settle after resize has
        // returned.
        QTRY_VERIFY(firstRow->geometry().left() > donut->geometry().right()); // side by side
    }
};

// Creates the application object that widgets need and then runs the class. The moc file is
// included after it because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TstDashboardSections)
#include "tst_dashboard_sections.moc"
