// Texts far longer than anything the service could mean: a field is cut when it is read, and a
// text shown in a row is cut to what the row can show before anything lays it out.
#include "base/TextCaps.h"
#include "models/AppNotification.h"
#include "models/Campaign.h"
#include "models/CampaignSummary.h"
#include "models/CategoryInfo.h"
#include "models/ComputerRecords.h"
#include "models/ConnectorInfo.h"
#include "models/DashboardSummary.h"
#include "models/Goal.h"
#include "models/Idea.h"
#include "models/IntegrationCatalogue.h"
#include "models/PhoneInfo.h"
#include "models/Profile.h"
#include "models/Reminder.h"
#include "models/ReviewItem.h"
#include "models/Thread.h"
#include "models/TodayPick.h"
#include "models/TopicChip.h"
#include "models/TripsReply.h"
#include "models/WaitingTask.h"
#include "models/Watch.h"
#include "models/WorkTask.h"
#include "screens/dashboards/SectionFrames.h"
#include "screens/network/NetworkScreen.h"
#include "screens/network/PersonRow.h"
#include "screens/network/TodayTab.h"
#include "state/Prefs.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"
#include "ui/PlainLabel.h"
#include "ui/RowListModel.h"
#include "ui/RowText.h"

#include <QLabel>
#include <QTextLayout>
#include <QVBoxLayout>
#include <functional>

namespace {

// What a text shows: zero-width characters draw nothing, and a cut may leave a long run of them
// out.
QString shown(QString text) {
    // The text is a copy, so the caller's string keeps its hidden characters. The two categories
    // cover the zero-width spaces, joiners, byte order marks, soft hyphens and combining accents
    // the rows below use. Halves of a surrogate pair have a category of their own, so emoji stay
    // whole.
    text.removeIf([](QChar c) {
        return c.category() == QChar::Other_Format || c.category() == QChar::Mark_NonSpacing;
    });
    return text;
}

// Applied to both sides of a comparison, so that two lists differing only in characters that draw
// nothing count as equal.
QStringList shownLines(QStringList lines) {
    for (QString& line : lines)
        line = shown(line);
    return lines;
}

// What a line shows in a box `width` wide: the most of its start that fits; the rest is cut off.
QString fitting(const QString& line, const QFontMetrics& metrics, int width) {
    // A bisection: a start of `fits` characters fits, one of `over` does not or is longer than the
    // line. With 4 characters of which 2 fit, the pair goes from (0, 5) to (2, 5) and then (2, 3),
    // and the first 2 are returned. It relies on a longer start never being narrower.
    qsizetype fits = 0;
    qsizetype over = line.size() + 1;
    while (over - fits > 1) {
        // While the two are more than one apart, mid lies strictly between them, so each pass
        // narrows the range and the loop ends.
        const qsizetype mid = (fits + over) / 2;
        (metrics.horizontalAdvance(line.left(mid)) <= width ? fits : over) = mid;
    }
    return line.left(fits);
}

// Built once and shared by the rows of cutWhenRead, as 10 MiB would be costly to make again for
// each field. It is all ASCII, so bytes and UTF-16 units count the same.
const std::string huge(10 * 1024 * 1024, 'x');

// A field read from an answer whose every text is `text`.
using Read = std::function<QString(const std::string& text)>;

// Fills a JSON template for fields too deeply nested to write as braces. The text goes in after
// parsing, so it needs no escaping and the parser never sees its 10 MiB.
Json withText(const char* json, const std::string& text) {
    Json value = Json::parse(json);
    // Every string "@" of the template becomes the text.
    std::function<void(Json&)> fill = [&](Json& node) {
        // A node that has just become the text is a string, so the next line returns and the new
        // content is not searched for further marks.
        if (node.is_string() && node.get<std::string>() == "@") node = text;
        // Iterating over a plain JSON value yields the value itself, so without this return the
        // recursion would never end on a number or a string.
        if (!node.is_structured()) return;
        // Children are taken by reference, because a copy would be filled and then thrown away.
        for (Json& child : node)
            fill(child);
    };
    // The marks are looked for below the root; a template that is nothing but "@" comes back
    // unchanged.
    if (value.is_structured()) {
        for (auto& item : value.items())
            fill(item.value());
    }
    return value;
}

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row.
// Some tests check sizes against the caps; others lay out the whole text with Qt itself and use
// that as the reference for what the shortened text must show.
class TstLongStrings : public TestCase, public StateTestBed {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot once, before the first test, so it takes effect before any window is
    // shown.
    void initTestCase() { allowOffscreenWindowLimits(); }

    // One row per field: a reader that builds the smallest answer holding the text and returns the
    // parsed field, and the cap that field must keep. A new capped field needs a row here.
    void cutWhenRead_data() {
        // QFETCH finds a column by its name and checks its type, so names and types here must
        // match those fetched in cutWhenRead.
        QTest::addColumn<Read>("read");
        QTest::addColumn<qsizetype>("cap");
        // The parameter types do the converting: a bare lambda streamed into the row would have
        // its own closure type, which does not match the Read column, and the cap must arrive as a
        // qsizetype.
        const auto row = [](const char* name, Read read, qsizetype cap) {
            QTest::newRow(name) << read << cap;
        };
        row(
            "contact name",
            [](const std::string& s) {
                return Contact::fromJson(Json{{"name", s}}).name;
            },
            caps::line);
        row(
            "contact company",
            [](const std::string& s) {
                return Contact::fromJson(Json{{"company", s}}).company;
            },
            caps::line);
        row(
            "today pick reason",
            [](const std::string& s) {
                // The reason is optional and is dereferenced unchecked, so the parser has to set
                // it whenever the key holds text.
                return *TodayPick::fromJson(Json{{"why", s}}).why;
            },
            caps::paragraph);
        row(
            "today pick opener",
            [](const std::string& s) {
                return TodayPick::fromJson(Json{{"opener", s}}).opener;
            },
            caps::paragraph);
        row(
            "integration app name",
            [](const std::string& s) {
                return IntegrationApp::fromJson(Json{{"name", s}}).name;
            },
            caps::line);
        row(
            "integration app description",
            [](const std::string& s) {
                return IntegrationApp::fromJson(Json{{"description", s}}).description;
            },
            caps::paragraph);
        row(
            "integration account label",
            [](const std::string& s) {
                // The inner braces make an array of one object with an id and a label. Reading
                // with value(0) gives a default account if the list is empty, so a dropped account
                // shows as a failed size comparison and not as an access out of range.
                return IntegrationApp::fromJson(Json{{"accounts", {{{"id", "a"}, {"label", s}}}}})
                    .accounts.value(0)
                    .label;
            },
            caps::line);
        row(
            "integration category",
            [](const std::string& s) {
                return IntegrationCatalogue::fromJson(Json{{"categories", {s}}}).categories.value(0);
            },
            caps::line);
        row(
            "campaign row name",
            [](const std::string& s) {
                return CampaignSummary::fromJson(Json{{"name", s}}).name;
            },
            caps::line);
        row(
            "campaign goal",
            [](const std::string& s) {
                return Campaign::fromJson(Json{{"goal", s}}).goal;
            },
            caps::paragraph);
        row(
            "review draft",
            [](const std::string& s) {
                // Here the whole item is optional, not just its text: the arrow reads it
                // unchecked, so the template must be one the parser accepts.
                return ReviewItem::fromJson(withText(R"({"enrollment_id": "e1", "draft": {"text": "@"}})", s))
                    ->text;
            },
            caps::paragraph);
        row(
            "trip destination",
            [](const std::string& s) {
                return TripsReply::fromJson(withText(R"({"trips": [{"destination": "@"}]})", s))
                    .trips.first()
                    .destination;
            },
            caps::line);
        row(
            "idea title",
            [](const std::string& s) {
                return Idea::fromJson(Json{{"title", s}}).title;
            },
            caps::line);
        row(
            "idea reason",
            [](const std::string& s) {
                return *Idea::fromJson(Json{{"why", s}}).why;
            },
            caps::paragraph);
        row(
            "command",
            [](const std::string& s) {
                return Receipt::fromJson(Json{{"command", s}}).command;
            },
            caps::paragraph);
        row(
            "file name",
            [](const std::string& s) {
                return FileEntry::fromJson(Json{{"name", s}}).name;
            },
            caps::line);
        row(
            "tool description",
            [](const std::string& s) {
                return SavedTool::fromJson(Json{{"description", s}}).description;
            },
            caps::paragraph);
        row(
            "thread title",
            [](const std::string& s) {
                // Member access binds before the star, so it is the title that is dereferenced,
                // not the thread.
                return *Thread::fromJson(Json{{"id", "t"}, {"title", s}}).title;
            },
            caps::line);
        row(
            "category title",
            [](const std::string& s) {
                return CategoryInfo::fromJson(Json{{"id", "c"}, {"title", s}}).title;
            },
            caps::line);
        row(
            "connector description",
            [](const std::string& s) {
                return ConnectorInfo::fromJson(Json{{"id", "c"}, {"name", "n"}, {"description", s}})
                    .description;
            },
            caps::paragraph);
        row(
            "notification body",
            [](const std::string& s) {
                return *AppNotification::fromJson(
                            Json{{"id", "n"}, {"kind", "k"}, {"title", "t"}, {"body", s}})
                            .body;
            },
            caps::paragraph);
        // The lists every start loads.
        row(
            "goal title",
            [](const std::string& s) {
                return Goal::fromJson(Json{{"title", s}}).title;
            },
            caps::line);
        row(
            "reminder of the work list",
            [](const std::string& s) {
                return Reminder::fromWorkList(Json{{"id", "r"}, {"text", s}}).text;
            },
            caps::paragraph);
        row(
            "watch condition",
            [](const std::string& s) {
                return Watch::fromJson(Json{{"condition", s}}).condition;
            },
            caps::paragraph);
        row(
            "task title",
            [](const std::string& s) {
                return WorkTask::fromJson(Json{{"title", s}}).title;
            },
            caps::line);
        row(
            "waiting task question",
            [](const std::string& s) {
                return WaitingTask::fromJson(Json{{"question", s}}).question;
            },
            caps::paragraph);
        row(
            "profile display name",
            [](const std::string& s) {
                return *Profile::fromJson(Json{{"display_name", s}}).displayName;
            },
            caps::line);
        row(
            "waiting task title",
            [](const std::string& s) {
                return WaitingTask::fromJson(Json{{"title", s}}).title;
            },
            caps::line);
        row(
            "phone number",
            [](const std::string& s) {
                return *PhoneInfo::fromJson(Json{{"phone", s}}).phone;
            },
            caps::line);
        row(
            "profile time zone",
            [](const std::string& s) {
                return *Profile::fromJson(Json{{"tz", s}}).tz;
            },
            caps::line);
        row(
            "profile hidden feature",
            [](const std::string& s) {
                return Profile::fromJson(Json{{"features_hidden", {s}}}).featuresHidden.first();
            },
            caps::line);
        row(
            "profile reply language",
            [](const std::string& s) {
                // The languages stay JSON after parsing, so the first one is converted here to the
                // QString a Read returns. at(0) throws if the array came back empty.
                return json::toQString(
                    Profile::fromJson(Json{{"languages", {s}}}).languages->at(0).get<std::string>());
            },
            caps::line);
        row(
            "dashboard category",
            [](const std::string& s) {
                return DashboardSummary::fromJson(Json{{"category", s}}).category;
            },
            caps::line);
        row(
            "dashboard headline",
            [](const std::string& s) {
                return DashboardSummary::fromJson(Json{{"headline", s}}).headline;
            },
            caps::paragraph);
        row(
            "goal title read in place",
            [](const std::string& s) {
                // Filled from inside the callback and returned after it. If the callback did not
                // run, the title would stay empty and the size comparison would fail.
                QString title;
                // The object is dumped to text first because this path reads from the raw answer.
                // The inner lambda is generic, so Goal::fromJson is tried with whatever map type
                // the answer hands over, beside the Json overload used above.
                json::readAnswer(Json{{"title", s}}.dump(), false, [&](const json::Answer& answer) {
                    title = answer.read([](const auto& map) { return Goal::fromJson(map).title; });
                });
                return title;
            },
            caps::line);
        row(
            "category icon",
            [](const std::string& s) {
                // Icons are held to a cap of their own, not to that of a line, so a reader using
                // the wrong one fails here.
                return CategoryInfo::fromJson(Json{{"id", "c"}, {"title", "t"}, {"icon", s}}).icon;
            },
            caps::icon);
        row(
            "category group title",
            [](const std::string& s) {
                return CategoryInfo::fromJson(
                           withText(R"({"id": "c", "title": "t", "group": {"title": "@"}})", s))
                    .groupTitle;
            },
            caps::line);
        row(
            "category group icon",
            [](const std::string& s) {
                return CategoryInfo::fromJson(
                           withText(R"({"id": "c", "title": "t", "group": {"icon": "@"}})", s))
                    .groupIcon;
            },
            caps::icon);
        row(
            "topic chip icon",
            [](const std::string& s) {
                return TopicChip::fromJson(Json{{"icon", s}}).icon;
            },
            caps::icon);
        row(
            "topic chip label",
            [](const std::string& s) {
                return TopicChip::fromJson(Json{{"label", s}}).label;
            },
            caps::line);
        row(
            "dashboard icon",
            [](const std::string& s) {
                return DashboardSummary::fromJson(Json{{"icon", s}}).icon;
            },
            caps::icon);
        // Preferences are read again at every change of state.
        row(
            "preference text",
            [](const std::string& s) {
                // The template mirrors the nesting of the settings, since the preference is looked
                // up by its key only after the whole document has been read.
                return Preferences::read(
                           withText(R"({"settings": {"personalization": {"nickname": "@"}}})", s))
                    .get(prefs::nickname);
            },
            caps::paragraph);
        row(
            "location city",
            [](const std::string& s) {
                return *Preferences::read(
                            withText(R"({"settings": {"data_controls": {"location": {"city": "@"}}}})", s))
                            .get(prefs::location)
                            .city;
            },
            caps::line);
    }
    void cutWhenRead() {
        QFETCH(Read, read);
        QFETCH(qsizetype, cap);
        // Just over the cap, and far over it.
        QCOMPARE(read(std::string(size_t(cap) + 1, 'x')).size(), cap);
        // The size must equal the cap exactly: a reader that keeps less fails just as one that
        // keeps more.
        QCOMPARE(read(huge).size(), cap);
        // Text under the cap comes back untouched. It has five characters, so the row of a field
        // with a smaller cap could not pass.
        QCOMPARE(read("short"), QStringLiteral("short"));
    }

    // Converting only what the cap keeps gives what converting the whole text and then cutting it
    // gives, whatever the width of the characters at the cut or a broken sequence there.
    void fromUtf8AsWholeThenCut_data() {
        // The unit is a byte sequence that the test repeats, so that the cap falls at different
        // places in it.
        QTest::addColumn<QByteArray>("unit");
        QTest::newRow("one byte") << QByteArray("a");
        QTest::newRow("two bytes") << QByteArray("\xc3\xa9");
        QTest::newRow("three bytes") << QByteArray("\xe2\x82\xac");
        // One such character takes four bytes but two UTF-16 units, so a count of bytes cannot
        // stand in for the count the cap is measured in.
        QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80");
        QTest::newRow("mixed") << QByteArray("a\xe2\x82\xac\xf0\x9f\x98\x80\xc3\xa9");
        // The literal is split because "a" is a hex digit and would be read as part of the escape
        // before it. The bytes are a three-byte character missing its end, a letter, a stray
        // continuation byte and a four-byte character missing its second half.
        QTest::newRow("broken sequences") << QByteArray("\xe2\x82"
                                                        "a\x80\xf0\x9f");
    }
    void fromUtf8AsWholeThenCut() {
        QFETCH(QByteArray, unit);
        // Small enough for the repeats to give texts below, at and beyond it: with the one-byte
        // unit, the tenth repeat meets it exactly.
        constexpr qsizetype cap = 10;
        for (int repeat = 1; repeat < 40; ++repeat) {
            // The extra bytes can end the text inside a character. With the three-byte unit and a
            // repeat of 4, that is 12 bytes plus 4 % 3 = 1, a lone lead byte at the end.
            const QByteArray text = unit.repeated(repeat) + unit.left(repeat % unit.size());
            const std::string bytes = text.toStdString();
            // The right side is the reference: it converts everything and cuts afterwards.
            QCOMPARE(caps::fromUtf8(bytes, cap), caps::cut(QString::fromUtf8(text), cap));
        }
    }

    // A cut never splits a character outside the basic plane.
    void cutKeepsWholeCharacters() {
        // One letter short of the cap, then two characters of two units each. The first pair
        // straddles the cap, with its high half as the last unit that would still fit.
        const QString faces = QString(caps::line, QLatin1Char('a')).left(caps::line - 1) +
                              QStringLiteral("\U0001F600\U0001F600");
        const QString cut = caps::cut(faces, caps::line);
        // The whole pair has to go, which leaves one unit less than the cap allows.
        QCOMPARE(cut.size(), caps::line - 1);
        QVERIFY(!cut.back().isHighSurrogate());
    }

    void rowsCutBeforeLayout_data() {
        QTest::addColumn<int>("lines");
        QTest::newRow("one line") << 1;
        QTest::newRow("three lines") << 3;
    }
    void rowsCutBeforeLayout() {
        QFETCH(int, lines);
        // Five characters 2,097,152 times, over 10 million in all, with a space after each word so
        // that lines can break normally.
        const QString text = QStringLiteral("word ").repeated(2 * 1024 * 1024);
        // Called without a width, rowText allows a fixed number of characters for each line asked
        // for.
        QCOMPARE(ui::rowText(text, lines).size(), ui::lineChars * lines);

        RowListModel model;
        // The braces fill the row by position, so a field inserted into ListRow shifts the values
        // after it.
        model.setRows({ui::ListRow{
            QStringLiteral("k"), {}, text, text, QFont::Medium, false, false, {}, ui::Ink::muted, {}, text}});
        QCOMPARE(model.rowAt(0).title.size(), ui::lineChars);
        // The subtitle and the trailing text get the allowance of two lines, the title above that
        // of one.
        QCOMPARE(model.rowAt(0).subtitle.size(), 2 * ui::lineChars);
        QCOMPARE(model.rowAt(0).trailing.size(), 2 * ui::lineChars);

        // Within this body the local name hides the helper function shown.
        const QStringList shown = ElidedLabel::linesFor(text, ui::textFont(13), 300, lines);
        QCOMPARE(shown.size(), lines);
        // The text goes on past the last line, so that line has to end in an ellipsis.
        QVERIFY(shown.last().endsWith(QChar(0x2026)));
        const QStringList second = PersonRow::secondLines(text, 300);
        QCOMPARE(second.size(), 2);
        QVERIFY(second.join(QString()).size() < 2 * ui::lineChars);
    }

    // A text cut to what a line of a width can show elides there as the whole text does, even a
    // text of the narrowest characters, or one whose zero-width characters would push what shows
    // past a count of characters.
    void widthCutShowsWhatTheWholeShows_data() {
        QTest::addColumn<QString>("unit");
        QTest::newRow("narrow letters") << QStringLiteral("il");
        QTest::newRow("spaces and stops") << QStringLiteral(" .");
        QTest::newRow("words") << QStringLiteral("congratulations on the new role ");
        QTest::newRow("wide script") << QStringLiteral("\u6f22\u5b57");
        QTest::newRow("emoji") << QStringLiteral("\U0001F600 ");
        // A cut that merely counted characters could stop inside the run and lose the visible
        // words behind it. With a run of 200 the unit has 215 characters, of which 15 show.
        const auto hidden = [](char16_t zeroWidth, qsizetype run) {
            return QStringLiteral("Hi") + QString(run, QChar(zeroWidth)) + QStringLiteral(" SECRET tail ");
        };
        QTest::newRow("zero-width spaces") << hidden(u'\u200b', 200);
        QTest::newRow("zero-width joiners") << hidden(u'\u200d', 200);
        QTest::newRow("word joiners") << hidden(u'\u2060', 200);
        QTest::newRow("byte order marks") << hidden(u'\ufeff', 200);
        QTest::newRow("soft hyphens") << hidden(u'\u00ad', 200);
        QTest::newRow("combining marks") << hidden(u'\u0301', 200);
        QTest::newRow("a run longer than a cut keeps") << hidden(u'\u200b', 6000);
    }
    void widthCutShowsWhatTheWholeShows() {
        QFETCH(QString, unit);
        // Some 4,000 characters that take width, and no more than 400,000 in all.
        const qsizetype widths = qMax<qsizetype>(1, shown(unit).size());
        // For "il" this is 4000 / 2 = 2000 repeats. For the run of 6000, 15 of 6015 characters
        // show: 4000 / 15 allows 266 repeats, but 400000 / 6015 allows 66, and the smaller wins.
        const QString whole = unit.repeated(qMax<qsizetype>(2, qMin(4000 / widths, 400000 / unit.size())));
        for (const QFont& font : {ui::textFont(11), ui::textFont(13.5), ui::textFont(12.5, QFont::Bold)}) {
            const QFontMetrics metrics(font);
            for (int width : {40, 300, 1200}) {
                const QString cut = ui::rowText(whole, 1, width);
                // Without a real cut the comparison below would set a text against itself and
                // prove nothing.
                QVERIFY(cut.size() < whole.size());
                const QString elided = shown(metrics.elidedText(cut, Qt::ElideRight, width));
                QCOMPARE(elided, shown(metrics.elidedText(whole, Qt::ElideRight, width)));
                // Both sides could agree and still hide the words, so at the widest width they
                // must really appear. Narrower widths may rightly elide them.
                if (unit.contains(QStringLiteral("SECRET")) && width == 1200)
                    QVERIFY(elided.contains(QStringLiteral("SECRET")));
            }
        }
    }

    // A word longer than a line breaks anywhere: the kit's wrapping labels keep to their box and
    // show the word over many lines, instead of growing as wide as it.
    void aLongWordWrapsWithinTheWidth_data() {
        QTest::addColumn<int>("alignment");
        QTest::newRow("left") << int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("centred") << int(Qt::AlignCenter);
    }
    void aLongWordWrapsWithinTheWidth() {
        QFETCH(int, alignment);
        // No spaces, so there is no word boundary to wrap at.
        const QString word(20000, QLatin1Char('x'));
        const QFont font = ui::textFont(13);
        QWidget box;
        // The box goes through show, layout and painting without appearing on screen.
        box.setAttribute(Qt::WA_DontShowOnScreen);
        auto* column = new QVBoxLayout(&box);
        // The prefix adds one ordinary word boundary ahead of the long word. Both labels belong to
        // the box, which deletes them when it leaves scope.
        auto* plain = new ui::PlainLabel(QStringLiteral("Note: ") + word, &box);
        plain->setWordWrap(true);
        plain->setAlignment(Qt::Alignment(alignment));
        // The side margins take 48 of the 300 pixels, so the label has to count them when it wraps
        // and when it works out its height.
        plain->setContentsMargins(24, 6, 24, 2);
        plain->setFont(font);
        auto* elided = new ElidedLabel(word, 3, font, Qt::black, &box);
        column->addWidget(plain);
        column->addWidget(elided);
        // A layout keeps its window at least as large as its minimum size, so a wide hint from
        // either label would defeat the resize below.
        QVERIFY(box.minimumSizeHint().width() < 300);
        box.resize(300, 100);
        box.show();
        QTRY_VERIFY(plain->width() > 0);
        QVERIFY(box.width() <= 300);
        QVERIFY(plain->width() <= 300);
        // A low bound: at 50 lines, each would have to hold some 400 characters in about 250
        // pixels.
        QVERIFY(plain->heightForWidth(300) > 50 * plain->fontMetrics().lineSpacing());
        // Grabbing renders the box, so the paint code of both labels runs on the long word too.
        QVERIFY(!box.grab().isNull());
        const QStringList lines = ElidedLabel::linesFor(word, font, 300, 3);
        QCOMPARE(lines.size(), 3);
        for (const QString& line : lines)
            QVERIFY(QFontMetrics(font).horizontalAdvance(line) <= 300);
        // The count has to agree with the lines returned above, since a height taken from it must
        // hold what is painted.
        QCOMPARE(ElidedLabel::lineCountFor(word, font, 300, 3), 3);
    }

    // A section's text wraps between words only, and its long words are cut to what a line shows
    // before it is laid out: every line shows what the whole text's line does.
    void sectionLinesShowWhatTheWholeShows_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        // 20,000 characters without a place to break.
        const QString word = QStringLiteral("abcdefghij").repeated(2000);
        const QString address =
            QStringLiteral("https://example.com/") + QStringLiteral("a-long-path-segment/").repeated(60);
        const QString words = QStringLiteral("Lorem ipsum dolor sit amet. ").repeated(40);
        // Zero stands for no limit, so each text runs once in full and once held to three lines.
        for (int lines : {0, 3}) {
            const QString limit = lines ? QStringLiteral(", three lines") : QString();
            QTest::newRow(qPrintable(QStringLiteral("words") + limit)) << words << lines;
            QTest::newRow(qPrintable(QStringLiteral("a long word") + limit)) << word << lines;
            // The newline makes two paragraphs: the long word stands inside the first, and
            // ordinary words fill the second.
            QTest::newRow(qPrintable(QStringLiteral("a long word between words") + limit))
                << QStringLiteral("Spent on ") + word + QStringLiteral(" this month.\n") + words << lines;
            QTest::newRow(qPrintable(QStringLiteral("an address that breaks at its slashes") + limit))
                << QStringLiteral("See ") + address << lines;
        }
    }
    void sectionLinesShowWhatTheWholeShows() {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        dash::SectionText section(text, 14, dash::textOf);
        section.setMaxLines(maxLines);
        // The font comes from the section itself, so the reference layout measures with the same
        // one.
        const QFontMetrics metrics(section.font());
        for (int width : {40, 300, 900}) {
            // The whole text laid out as it is, and the rest of its paragraph from each line on.
            QStringList whole;
            // Runs parallel to `whole`: entry i starts where line i starts but goes on to the end
            // of the paragraph.
            QStringList rest;
            // QTextLayout lays out one paragraph and does not start a new one at a newline, so the
            // text is split beforehand.
            for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
                // No text option is set, so the default applies: wrapping between words only, with
                // a long word running past the line width.
                QTextLayout layout(paragraph, section.font());
                layout.beginLayout();
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    // Setting the width is what breaks the line, so it has to come before
                    // textStart and textLength are read and before the next line is created.
                    line.setLineWidth(width);
                    whole << paragraph.mid(line.textStart(), line.textLength()).trimmed();
                    // Simplified, because what is left of the paragraph is to be elided as a
                    // single line.
                    rest << paragraph.mid(line.textStart()).simplified();
                }
                layout.endLayout();
            }
            const QStringList lines = section.lines(width);
            // Asking twice must give the same lines, whatever the first call may have left behind.
            QCOMPARE(lines, section.lines(width));
            // With a limit of 3, a text of 2 lines gives 2 and one of 40 gives 3.
            QCOMPARE(lines.size(), maxLines ? qMin(whole.size(), qsizetype(maxLines)) : whole.size());
            for (qsizetype i = 0; i < lines.size(); ++i) {
                // The last line a limit allows takes the rest of its paragraph, elided.
                if (maxLines && i == maxLines - 1) {
                    // If the paragraph ends on this line, elidedText returns it unchanged, so the
                    // same comparison serves both cases.
                    QCOMPARE(lines.at(i), metrics.elidedText(rest.at(i), Qt::ElideRight, width));
                    continue;
                }
                // An overlong word's line may be shorter than the reference line, so just the part
                // visible within the width is compared.
                QCOMPARE(fitting(lines.at(i), metrics, width), fitting(whole.at(i), metrics, width));
                // Shows that the long word was really cut, as the comparison above would also pass
                // with the whole word.
                QVERIFY(lines.at(i).size() <= ui::lineCharsIn(width));
            }
        }
    }

    // Labels and rows lay out a likely part of a long text first. The lines they show are those of
    // the whole text, and the line counts that size them are those they paint.
    void likelyPartShowsWhatTheWholeShows_data() { widthCutShowsWhatTheWholeShows_data(); }
    void likelyPartShowsWhatTheWholeShows() {
        QFETCH(QString, unit);
        const QFont font = ui::textFont(13);
        for (const qsizetype length : {qsizetype(12), qsizetype(90), qsizetype(4000)}) {
            // Whole units, and at least one: a length of 12 gives six of "il", but one of the
            // 32-character phrase, as 12 / 32 is 0.
            QString whole = unit.repeated(qMax<qsizetype>(1, length / unit.size()));
            // A line separator forces a break whatever the width, so one length also covers a text
            // that does not simply fill its lines.
            if (length == 90) whole.insert(40, QChar(QChar::LineSeparator));
            for (int width : {40, 300, 900}) {
                QTextLayout layout(whole, font);
                QTextOption option;
                // Breaks inside a word when it does not fit, unlike the section test above,
                // because these labels wrap that way.
                option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                layout.setTextOption(option);
                layout.beginLayout();
                QStringList direct;
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    line.setLineWidth(width);
                    direct << whole.mid(line.textStart(), line.textLength()).trimmed();
                }
                layout.endLayout();
                for (int lines : {1, 4}) {
                    const QStringList shown = ElidedLabel::linesFor(whole, font, width, lines);
                    // The count may come by a shorter way than the lines, so both are asked and
                    // must agree at each width and limit.
                    QCOMPARE(ElidedLabel::lineCountFor(whole, font, width, lines), int(shown.size()));
                    QCOMPARE(shown.size(), qMin(direct.size(), qsizetype(lines)));
                    // The last line is left out: it may be elided, while the direct layout holds
                    // just its own stretch of text. With a limit of 1, nothing is left to compare
                    // and the checks above do the work.
                    QCOMPARE(shownLines(shown.mid(0, shown.size() - 1)),
                             shownLines(direct.mid(0, shown.size() - 1)));
                }
                // The second line of a row is checked as running text, so the forced break becomes
                // a space.
                const QString second = QString(whole).replace(QChar(QChar::LineSeparator), QLatin1Char(' '));
                QCOMPARE(PersonRow::secondLineCount(second, width),
                         int(PersonRow::secondLines(second, width).size()));
            }
        }
    }
};

// Supplies main with the application object that fonts and widgets need. The include after it
// brings in the meta-object code, needed because a Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstLongStrings)
#include "tst_long_strings.moc"
