/*
 * Checks how free text, tool names and agent steps are turned into a life category, and how the
 * use of categories decides which are pinned and focused. Most tests are table-driven: a _data
 * method fills rows of inputs with the expected result, and the method of the same name runs once
 * for a row. Text cases build on one another: stemming feeds the word sets, and these feed the
 * scored guess over the sample catalogue. The last two tests work with a fake preference store and
 * follow one use count from its stored list through restoring to activation, where the order of
 * calls matters.
 */
#include "state/CategoryFocus.h"
#include "state/CategoryInference.h"
#include "support/FakePreferenceStore.h"
#include "support/TestCase.h"

using namespace CategoryInference;

namespace {

// Catalogues are written as JSON text and read through CategoryInfo::fromJson, so a test's
// catalogue keeps the order of the array. That order decides exact matches and ties.
QList<CategoryInfo> catalogue(const char* text) {
    QList<CategoryInfo> out;
    for (const Json& c : json::parse(std::string_view(text)))
        out << CategoryInfo::fromJson(c);
    return out;
}

// One prompt, "Plan my monthly budget", stands twice on purpose: as a topic prompt of finance and
// as a plain prompt of travel. Tax has no topics, so a guess for it can rest on its title or its
// one prompt alone.
QList<CategoryInfo> sampleCatalogue() {
    return catalogue(R"([
        {"id":"finance","title":"Money and Wealth",
         "topics":[{"label":"Budget","prompt":"Plan my monthly budget"},
                   {"label":"Stocks","prompt":"Review my stock portfolio"}],
         "prompts":["What is my net worth?"]},
        {"id":"health","title":"Health",
         "topics":[{"label":"Sleep","prompt":"How did I sleep"}],
         "prompts":["Log my running"]},
        {"id":"travel","title":"Travel",
         "topics":[{"label":"Trips","prompt":"Plan a trip to the hills"}],
         "prompts":["Plan my monthly budget"]},
        {"id":"tax","title":"Taxes","topics":[],"prompts":["File my return"]}
    ])");
}

// A QSet iterates in no fixed order, so the words are sorted before a comparison. The order is by
// character code: digits, then lower-case letters, then signs such as the rupee's.
QStringList sorted(const QSet<QString>& set) {
    QStringList out(set.begin(), set.end());
    out.sort();
    return out;
}

} // namespace

class TstCategory : public TestCase {
    Q_OBJECT
private Q_SLOTS:
    // The rows pin the length limits of the suffix rules as well as the rules. A stem need not be
    // a real word; it only has to come out the same for the text and for the catalogue.
    void stem_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("stem");
        QTest::newRow("ies to y") << "categories"
                                  << "category";
        // With so few letters the "ies" to "y" rule must not apply, or the result would be "ty".
        // Dropping the plain s gives "tie".
        QTest::newRow("short ies keeps") << "ties"
                                         << "tie";
        // "taxes" has five letters, so just the s goes. The e then stays because four letters are
        // too few for the trailing e rule, as with "care".
        QTest::newRow("es needs more than five") << "taxes"
                                                 << "taxe";
        QTest::newRow("es dropped") << "classes"
                                    << "class";
        // Two rules run one after the other: "bookings" becomes "booking", then "book".
        QTest::newRow("s then ing") << "bookings"
                                    << "book";
        QTest::newRow("plain s") << "bills"
                                 << "bill";
        // The doubled consonant is left as it is, so "running" and "run" do not share a stem.
        QTest::newRow("ing") << "running"
                             << "runn";
        // The s is dropped first, and the "sing" that is left is too short to lose its "ing".
        QTest::newRow("short ing kept") << "sings"
                                        << "sing";
        QTest::newRow("bus stays") << "bus"
                                   << "bus";
        QTest::newRow("trailing e") << "finance"
                                    << "financ";
        QTest::newRow("short e kept") << "care"
                                      << "care";
        QTest::newRow("upper case") << "Bills"
                                    << "bill";
    }

    // The column variable hides the function of the same name, hence the qualified call.
    void stem() {
        QFETCH(QString, word);
        QFETCH(QString, stem);
        QCOMPARE(CategoryInference::stem(word), stem);
    }

    // The expected lists must be written in the order that sorted() gives, not in the order of the
    // words in the text.
    void words_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("stems");
        QTest::newRow("stop words and short words")
            << "What is the plan for my taxes?" << QStringList{"plan", "taxe"};
        // Accented letters act as separators just like the hyphen, so "café" leaves "caf" and
        // "über" leaves "ber".
        QTest::newRow("accents split words") << "café-bills über" << QStringList{"ber", "bill", "caf"};
        QTest::newRow("other script only")
            << QStringLiteral("\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e")
            << QStringList{};
        QTest::newRow("rupee and digits")
            << "pay \u20b9500 in 2026" << QStringList{"2026", "pay", "\u20b9500"};
        // Lower-casing and stemming come before the set is formed, so three spellings end as one
        // entry.
        QTest::newRow("duplicates collapse") << "Bills bill BILLS" << QStringList{"bill"};
    }

    void words() {
        QFETCH(QString, text);
        QFETCH(QStringList, stems);
        QCOMPARE(sorted(CategoryInference::words(text)), stems);
    }

    // A title word counts 3 and a word offered by a topic or prompt counts 2. A total of 3 is
    // enough for a guess and 2 is not.
    void guess_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("category"); // empty: no guess
        QTest::addColumn<QString>("topic");    // empty: no topic
        // The exact pass runs first and in catalogue order: a topic prompt of finance wins over
        // the same text as a prompt of travel.
        QTest::newRow("topic prompt exact") << "  PLAN my monthly budget "
                                            << "finance"
                                            << "Budget";
        // A prompt of the category itself gives no topic, even though it matches exactly apart
        // from case.
        QTest::newRow("category prompt exact") << "log my running"
                                               << "health"
                                               << "";
        QTest::newRow("title word scores 3") << "wealth"
                                             << "finance"
                                             << "";
        QTest::newRow("topic word alone scores 2") << "portfolio"
                                                   << ""
                                                   << "";
        // The title word gives 3 and "portfolio" adds 2, so finance reaches 5. The topic is Stocks
        // because its prompt holds "portfolio".
        QTest::newRow("topic word plus title") << "wealth portfolio"
                                               << "finance"
                                               << "Stocks";
        // "hills" and "trip" are both offered by the Trips topic: 2 + 2 = 4, enough without a
        // title word.
        QTest::newRow("two offered words reach 4") << "hills trip"
                                                   << "travel"
                                                   << "Trips";
        // The title "Taxes" stems to "taxe", which "tax" does not equal. The id "tax" is not
        // compared with the text either.
        QTest::newRow("stemmed title") << "tax"
                                       << ""
                                       << "";
        QTest::newRow("stemmed title match") << "my taxes"
                                             << "tax"
                                             << "";
        // The words are in another order than in the prompt, so the exact pass finds nothing.
        // Finance and travel both offer the two words, and on equal scores the one listed first
        // stays.
        QTest::newRow("tie keeps earlier") << "budget monthly"
                                           << "finance"
                                           << "Budget";
        QTest::newRow("only stop words") << "what about the next day"
                                         << ""
                                         << "";
        QTest::newRow("empty") << "   "
                               << ""
                               << "";
        QTest::newRow("other script")
            << QStringLiteral("\u0938\u094d\u0935\u093e\u0938\u094d\u0925\u094d\u092f") << ""
            << "";
    }

    void guess() {
        QFETCH(QString, text);
        QFETCH(QString, category);
        QFETCH(QString, topic);
        const std::optional<Guess> g = guessCategoryAndTopic(text, sampleCatalogue());
        if (category.isEmpty()) {
            // The conditional keeps the failure message from reading a category out of an empty
            // optional.
            QVERIFY2(!g, g ? qPrintable(g->category) : "");
            return;
        }
        // A failed QVERIFY leaves the method, so the lines below can read g without a check.
        QVERIFY(g);
        QCOMPARE(g->category, category);
        QCOMPARE(g->topic.value_or(QString()), topic);
    }

    void categoryForTool_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("category");
        QTest::newRow("upper-case prefix") << "GMAIL_SEND_EMAIL"
                                           << "inbox";
        // The same letters as the row above in lower case match no prefix, so names are compared
        // without folding case.
        QTest::newRow("prefix is case-sensitive") << "gmail_send_email"
                                                  << "";
        QTest::newRow("whole-name prefix") << "track_categories_update"
                                           << "finance";
        QTest::newRow("first row wins") << "wealth_summary"
                                        << "finance";
        QTest::newRow("calendar") << "GOOGLECALENDAR_CREATE"
                                  << "calendar";
        QTest::newRow("goals") << "reminder_create"
                               << "goals";
        // This tool's name alone says nothing about a category; categoryFromStep looks at the path
        // it read instead.
        QTest::newRow("read file") << "read_file"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void categoryForTool() {
        QFETCH(QString, tool);
        QFETCH(QString, category);
        QCOMPARE(CategoryInference::categoryForTool(tool).value_or(QString()), category);
    }

    // Three roads are covered: tracker tools are judged by the first word of the detail, read_file
    // by the folder under /skills/, and other tools by the prefix of their name.
    void categoryFromStep_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("category");
        QTest::newRow("tracker kind") << "tracker_update"
                                      << "vehicle \u00b7 service due"
                                      << "vehicle";
        QTest::newRow("tracker leading blanks") << "tracker_add"
                                                << "   exams;x"
                                                << "exams";
        QTest::newRow("tracker em dash") << "tracker_add"
                                         << "travel\u2014goa"
                                         << "travel";
        // A tracker tool whose detail names no known kind ends without a category. It does not go
        // on to the prefix road, although "finance" stands in both the name and the detail.
        QTest::newRow("tracker unknown kind stops") << "tracker_finance_x"
                                                    << "finance"
                                                    << "";
        QTest::newRow("tracker is case-sensitive") << "tracker_add"
                                                   << "Vehicle"
                                                   << "";
        // The folder name is looked up in a mapping, so it can differ from the category it leads
        // to.
        QTest::newRow("skill folder") << "read_file"
                                      << "/skills/kundli-matching/SKILL.md"
                                      << "astro";
        QTest::newRow("skill same name") << "read_file"
                                         << "/skills/travel/a.md"
                                         << "travel";
        QTest::newRow("skills alone") << "read_file"
                                      << "/skills/"
                                      << "";
        QTest::newRow("unknown skill") << "read_file"
                                       << "/skills/unknown/a.md"
                                       << "";
        QTest::newRow("read file elsewhere") << "read_file"
                                             << "/home/x"
                                             << "";
        QTest::newRow("prefix road") << "health_log"
                                     << ""
                                     << "health";
    }

    void categoryFromStep() {
        QFETCH(QString, tool);
        QFETCH(QString, detail);
        QFETCH(QString, category);
        QCOMPARE(CategoryInference::categoryFromStep(tool, detail).value_or(QString()), category);
    }

    // Each use entry is "id=count", listed in order of first use. Category c is expected even when
    // unused, because it has a connected app.
    void pinned_data() {
        QTest::addColumn<QStringList>("use");
        QTest::addColumn<QStringList>("pinned");
        QTest::newRow("used once is not pinned") << QStringList{"a=1"} << QStringList{"c"};
        QTest::newRow("used twice is pinned") << QStringList{"a=2"} << QStringList{"a", "c"};
        // d leads with 3. b and a both have 2, and b comes first because it stands earlier in the
        // use list; the unused c closes the row.
        QTest::newRow("by count then first use")
            << QStringList{"b=2", "d=3", "a=2"} << QStringList{"d", "b", "a", "c"};
        // a and c tie at 2 for the fourth and last place. a was used first, so c drops out in
        // spite of its connected app.
        QTest::newRow("five used: four most used")
            << QStringList{"a=2", "b=5", "c=2", "d=4", "e=3"} << QStringList{"b", "d", "e", "a"};
        QTest::newRow("unknown ids ignored") << QStringList{"zzz=9"} << QStringList{"c"};
    }

    void pinned() {
        QFETCH(QStringList, use);
        QFETCH(QStringList, pinned);
        // c has a connected app; e's only connected app is built in; b's app is not connected.
        const QList<CategoryInfo> cats = catalogue(R"([
            {"id":"a","title":"A"},
            {"id":"b","title":"B","connectors":[{"id":"x","name":"X"}]},
            {"id":"c","title":"C","connectors":[{"id":"y","name":"Y","connected":true}]},
            {"id":"d","title":"D"},
            {"id":"e","title":"E","connectors":[{"id":"z","name":"Z","connected":true,"status":"builtin"}]}
        ])");
        // The ids are gathered in the order returned, since the order of the pins is checked along
        // with their choice.
        QStringList ids;
        for (const CategoryInfo& c : pinnedCategories(cats, CategoryUse::fromStored(use)))
            ids << c.id;
        QCOMPARE(ids, pinned);
    }

    void useRestore() {
        FakePreferenceStore store;
        // Entries without a plain number after a single equals sign are dropped one by one without
        // losing the rest. For a repeated id the later count holds, so health ends at 4.
        store.setTextList(CategoryUse::deviceKey, {"money=3", "x=y", "a=b=2", "health=1", "health=4"});
        const CategoryUse use = CategoryUse::restore(store);
        QCOMPARE(use.toStored(), (QStringList{"money=3", "health=4"}));

        // A stored value that is text and not a list restores as no use at all.
        store.setRaw(CategoryUse::deviceKey, QStringLiteral("money=3"));
        QVERIFY(CategoryUse::restore(store).entries().isEmpty());
    }

    void activation() {
        FakePreferenceStore store;
        CategoryFocus focus;
        // Without a category there is nothing to activate, and neither force nor a topic changes
        // that.
        QVERIFY(!focus.activate(std::nullopt, true, QStringLiteral("t"), &store));

        QVERIFY(focus.activate(QStringLiteral("finance"), false, QStringLiteral("Budget"), &store));
        QCOMPARE(focus.activeTopic, std::optional<QString>(QStringLiteral("Budget")));
        QCOMPARE(focus.changeCount, 1);
        // The use is written to the store within the same call, so no separate save is needed.
        QCOMPARE(store.textList(CategoryUse::deviceKey),
                 std::optional<QStringList>(QStringList{"finance=1"}));

        // Same category, no topic, no force: nothing, not even a notification.
        QVERIFY(!focus.activate(QStringLiteral("finance"), false, std::nullopt, &store));
        // Same topic again: nothing.
        QVERIFY(!focus.activate(QStringLiteral("finance"), true, QStringLiteral("Budget"), &store));
        QCOMPARE(focus.changeCount, 1);

        // A new topic of the same category: accepted, no use counted.
        QVERIFY(focus.activate(QStringLiteral("finance"), false, QStringLiteral("Stocks"), &store));
        QCOMPARE(focus.activeTopic, std::optional<QString>(QStringLiteral("Stocks")));
        // Force without topic clears the topic, counts no use.
        QVERIFY(focus.activate(QStringLiteral("finance"), true, std::nullopt, &store));
        QVERIFY(!focus.activeTopic);
        // The three accepted calls so far are the first activation, the change to Stocks and the
        // forced clearing of the topic.
        QCOMPARE(focus.changeCount, 3);
        QCOMPARE(focus.use.count(QStringLiteral("finance")), 1);

        // Another category counts and goes to the end; coming back counts again.
        QVERIFY(focus.activate(QStringLiteral("health"), false, std::nullopt, &store));
        QVERIFY(focus.activate(QStringLiteral("finance"), false, std::nullopt, &store));
        // Finance keeps its first place when it is used again; only its count rises from 1 to 2.
        QCOMPARE(store.textList(CategoryUse::deviceKey),
                 std::optional<QStringList>(QStringList{"finance=2", "health=1"}));
        QCOMPARE(focus.activeCategory, std::optional<QString>(QStringLiteral("finance")));
        QCOMPARE(focus.changeCount, 5);
    }
};

// Nothing here draws, so a core application without a GUI is enough. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstCategory)
#include "tst_category.moc"
