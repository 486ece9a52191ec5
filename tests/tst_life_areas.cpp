/*
 * Checks how dashboard summaries become areas of sections, and the texts and counts taken from
 * them. Most tests build summaries from JSON text and a catalogue from compact rows, pass both
 * through life::areas, and compare a one-line text form of the result, so a mismatch is readable
 * in the failure output. The remaining ones call a section or a text helper directly. Tests share
 * only the constant accent colour, so they don't depend on the order they run in.
 */
#include "screens/life/LifeAreas.h"
#include "support/TestCase.h"

#include <QColor>

namespace {

// Differs from both fixed group colours expected below, so getting it back proves that the
// fallback was taken.
const QColor accent(0x12, 0x34, 0x56);

// Keeps the order of the JSON array, which the tie rules in the grouping rows depend on.
QList<DashboardSummary> summaries(const char* list) {
    QList<DashboardSummary> out;
    for (const Json& item : Json::parse(list))
        out.append(DashboardSummary::fromJson(item));
    return out;
}

// Categories as "id:group:title:icon:order"; empty parts stay empty, a missing order is 99.
QList<CategoryInfo> catalogue(const QStringList& rows) {
    QList<CategoryInfo> out;
    for (const QString& row : rows) {
        const QStringList parts = row.split(QLatin1Char(':'));
        CategoryInfo category;
        // value() gives an empty string past the end, so a short row such as "a:money" is valid.
        category.id = parts.value(0);
        category.groupId = parts.value(1);
        category.groupTitle = parts.value(2);
        category.groupIcon = parts.value(3);
        // Converting an empty part would give 0 and sort the group ahead of one with order 1, so
        // the default is left alone.
        if (!parts.value(4).isEmpty()) category.order = parts.value(4).toLongLong();
        out.append(category);
    }
    return out;
}

// "area(title,icon)[section,section]" for each area in order.
QString describe(const QList<life::Area>& areas) {
    // With no areas the join gives an empty string, which is what the empty list row expects.
    QStringList out;
    for (const life::Area& area : areas) {
        QStringList ids;
        for (const life::Section& section : area.sections)
            ids << section.id();
        // The four-argument arg() substitutes in one pass, so a percent sign inside a title can't
        // be taken for a placeholder.
        out << QStringLiteral("%1(%2,%3)[%4]")
                   .arg(area.id, area.title, area.icon, ids.join(QLatin1Char(',')));
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot it is named after. The values in a row must follow the order and types of the
// columns.
class TstLifeAreas : public TestCase {
    Q_OBJECT

private Q_SLOTS:
    void grouping_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QString>("areas");
        QTest::newRow("empty list") << "[]" << QStringList{} << "";
        // The row for bank leaves title and icon empty, so "Money" and its icon come from the
        // looks built in for that group.
        QTest::newRow("numeric or missing category is skipped")
            << R"([{"category": 7}, {"title": "x"}, {"category": "bank"}])" << QStringList{"bank:money:::1"}
            << "money(Money,💰)[bank]";
        QTest::newRow("first category of a group sets the looks")
            << R"([{"category": "rent"}, {"category": "kids"}])"
            << QStringList{"rent:home:Household:🏡:2", "kids:home:Family:👪:5"}
            << "home(Household,🏡)[rent,kids]";
        QTest::newRow("unknown group without title: More and bullet")
            << R"([{"category": "dog"}])" << QStringList{"dog:pets:::3"} << "pets(More,•)[dog]";
        // "misc" has no catalogue entry and "plain" has one with an empty group; both must end up
        // in the same area, not in two.
        QTest::newRow("uncatalogued and groupless land in life")
            << R"([{"category": "misc"}, {"category": "plain"}])" << QStringList{"plain::::1"}
            << "life(Life & Services,🧭)[misc,plain]";
        // Order 1 puts m first; w, h and s share order 5 and must stay as listed, so the sort has
        // to be stable.
        QTest::newRow("areas by order, ties in first appearance")
            << R"([{"category": "w"}, {"category": "h"}, {"category": "m"}, {"category": "s"}])"
            << QStringList{"w:work:::5", "h:health:::5", "m:money:::1", "s:spending:::5"}
            << "money(Money,💰)[m] work(Work,💼)[w] health(Health,❤️)[h] spending(Spending,🛒)[s]";
        QTest::newRow("later catalogue entry of an id wins")
            << R"([{"category": "x"}])" << QStringList{"x:money:::1", "x:work:::2"} << "work(Work,💼)[x]";
        // Having data outranks any high count: b with data and 0 comes before d with 9. Within
        // each half the larger high leads, giving c (2), b (0), then d (9), a (5).
        QTest::newRow("sections: data first, then high")
            << R"([{"category": "a", "high": 5}, {"category": "b", "has_data": true},
                  {"category": "c", "has_data": true, "high": 2}, {"category": "d", "high": 9}])"
            << QStringList{"a:money", "b:money", "c:money", "d:money"} << "money(Money,💰)[c,b,d,a]";
    }
    void grouping() {
        QFETCH(QString, list);
        QFETCH(QStringList, categories);
        QFETCH(QString, areas);
        // The temporary byte array lives until the full expression ends, so the pointer stays
        // valid while the summaries are parsed.
        QCOMPARE(describe(life::areas(summaries(list.toUtf8().constData()), catalogue(categories), accent)),
                 areas);
    }

    void colours_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("money") << "money" << QColor::fromRgba(0xFF10B981);
        QTest::newRow("life") << "" << QColor::fromRgba(0xFFF97316);
        QTest::newRow("unknown takes the accent") << "pets" << accent;
    }
    void colours() {
        QFETCH(QString, group);
        QFETCH(QColor, colour);
        const auto areas = life::areas(summaries(R"([{"category": "x"}])"),
                                       catalogue({QStringLiteral("x:") + group}), accent);
        // QCOMPARE leaves the test on failure, so first() is never reached with an empty list.
        QCOMPARE(areas.size(), 1);
        QCOMPARE(areas.first().color, colour);
    }

    void counts() {
        const auto areas = life::areas(summaries(R"([
            {"category": "a", "has_data": true, "high": 2, "actions": 0},
            {"category": "b", "has_data": true, "high": 0, "actions": 3},
            {"category": "c", "has_data": false, "high": 2.9, "actions": 5},
            {"category": "d", "has_data": true},
            {"category": 12, "has_data": true, "high": 40}])"),
                                       catalogue({"a:money", "b:work", "c:work", "d:health"}), accent);
        // The entry with category 12 is dropped, so its 40 counts nowhere. Four remain, a, b and d
        // have data, and the highs add up to 2 + 0 + 2.
        const life::Summary summary = life::countsOf(areas);
        QCOMPARE(summary.total, 4);
        QCOMPARE(summary.active, 3);
        QCOMPARE(summary.needYou, 4); // 2.9 counts as 2
        // High is compared before actions, across areas. Having data is not required: c has none
        // and still leads.
        QStringList needs;
        for (const life::Section& section : life::needsYou(areas))
            needs << section.id();
        // (2,0), (0,3), (2,5): the third, the first, the second; no (0,0).
        QCOMPARE(needs, (QStringList{"c", "a", "b"}));
        // All orders are equal, so areas follow first appearance and index 1 is work, with b and
        // c. Only b has data; the highs are 0 + 2.
        QCOMPARE(areas[1].lit(), 1);
        QCOMPARE(areas[1].high(), 2);
    }

    // The overview keeps the first sections over all areas; what it leaves out still counts in
    // its area, and an area left with none goes.
    void keepFirst_data() {
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("counts"); // per area kept: "more/lit/high/total"
        QTest::newRow("all fit") << 5 << "money(Money,💰)[a,b] work(Work,💼)[c,d,e]"
                                 << "0/2/3/2 0/2/0/3";
        // Money uses two of the three places, leaving one for c; d and e become the 2 in "more",
        // while lit and total still cover all three.
        QTest::newRow("cut inside the second area") << 3 << "money(Money,💰)[a,b] work(Work,💼)[c]"
                                                    << "0/2/3/2 2/2/0/3";
        QTest::newRow("second area goes") << 2 << "money(Money,💰)[a,b]"
                                          << "0/2/3/2";
        QTest::newRow("cut inside the first area") << 1 << "money(Money,💰)[a]"
                                                   << "1/2/3/2";
    }

    void keepFirst() {
        QFETCH(int, shown);
        QFETCH(QString, kept);
        QFETCH(QString, counts);
        QList<life::Area> areas = life::areas(
            summaries(R"([
            {"category": "a", "has_data": true, "high": 2},
            {"category": "b", "has_data": true, "high": 1},
            {"category": "c", "has_data": true},
            {"category": "d", "has_data": true},
            {"category": "e", "has_data": false}])"),
            catalogue({"a:money:::1", "b:money:::1", "c:work:::2", "d:work:::2", "e:work:::2"}), accent);
        // Trims the list in place; the counts are read afterwards to show that they survive the
        // removal of sections.
        life::keepFirst(areas, shown);
        QCOMPARE(describe(areas), kept);
        QStringList got;
        for (const life::Area& area : areas)
            got << QStringLiteral("%1/%2/%3/%4")
                       .arg(area.more)
                       .arg(area.lit())
                       .arg(area.high())
                       .arg(area.total());
        QCOMPARE(got.join(QLatin1Char(' ')), counts);
    }

    void sectionLine_data() {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("line");
        QTest::newRow("first top item wins over the headline")
            << R"({"category": "a", "has_data": true, "headline": "H", "top": [{"text": "Rent &amp; bills"}]})"
            << "Rent & bills";
        // An object as first item settles the line even when it has no text, so the result is
        // empty and not the headline.
        QTest::newRow("top item without text")
            << R"({"category": "a", "has_data": true, "headline": "H", "top": [{}]})"
            << "";
        QTest::newRow("top not a map falls back")
            << R"({"category": "a", "has_data": true, "headline": "H", "top": ["x"]})"
            << "H";
        QTest::newRow("empty top, headline")
            << R"({"category": "a", "has_data": true, "headline": "H", "top": []})"
            << "H";
        QTest::newRow("without data, hint") << R"({"category": "a", "empty_hint": "add a bill"})"
                                            << "Start now — add a bill";
        // The headline is ignored when there is no data.
        QTest::newRow("without data or hint") << R"({"category": "a", "headline": "H"})"
                                              << "Start now — nothing here yet";
    }
    void sectionLine() {
        QFETCH(QString, summary);
        QFETCH(QString, line);
        const life::Section section{DashboardSummary::fromJson(Json::parse(summary.toStdString()))};
        QCOMPARE(section.line(), line);
    }

    void sectionDefaults() {
        // With no catalogue entry to draw on, the title falls back to the category id and the icon
        // to the bullet.
        const life::Section bare{DashboardSummary::fromJson(Json{{"category", "kids"}})};
        QCOMPARE(bare.title(), QStringLiteral("kids"));
        QCOMPARE(bare.icon(), QStringLiteral("•"));
        QCOMPARE(bare.high(), 0);
    }

    void plain_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Needs two rounds of decoding: "&amp;lt;" becomes "&lt;" and then "<".
        QTest::newRow("double escape") << "&amp;lt;b&amp;gt;"
                                       << "<b>";
        QTest::newRow("all six") << "&amp;&lt;&gt;&quot;&#39;&nbsp;"
                                 << "&<>\"' ";
        // Tags pass through unchanged, so the result can still contain markup.
        QTest::newRow("others untouched") << "&copy; <i>x</i>"
                                          << "&copy; <i>x</i>";
    }
    void plain() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(life::plain(in), out);
    }

    void displayName_data() {
        QTest::addColumn<QString>("name"); // "-": none
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name trimmed") << "  Asha "
                                      << "a@x.in"
                                      << "u1"
                                      << "Asha";
        // A name of spaces only counts as missing, which means trimming comes before the test for
        // empty.
        QTest::newRow("blank name: e-mail") << "   "
                                            << "a@x.in"
                                            << "u1"
                                            << "a@x.in";
        QTest::newRow("no e-mail: user id") << "-"
                                            << "-"
                                            << "u1"
                                            << "u1";
        QTest::newRow("nothing: You") << "-"
                                      << "-"
                                      << "-"
                                      << "You";
    }
    void displayName() {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, user);
        QFETCH(QString, shown);
        // Turns the marker into a missing value, so a row can tell "none" from a blank string.
        const auto opt = [](const QString& v) {
            return v == QLatin1String("-") ? std::nullopt : std::optional<QString>(v);
        };
        QCOMPARE(life::displayName(opt(name), opt(email), opt(user)), shown);
    }
};

// Runs without a GUI application, which is enough because QColor is a plain value type. The moc
// include must follow the class, since Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(TstLifeAreas)
#include "tst_life_areas.moc"
